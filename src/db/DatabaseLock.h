#pragma once

#include "db/FileGuard.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

// What keeps --restore from replacing the database under a program that has
// it open. Every program that opens the embedded database holds a shared lock
// on the file Folivant.db-inuse beside it for as long as its connection lives;
// --restore holds it exclusively from its first step to its last. Neither
// waits for the other: a restore refuses while any program has the database
// open, and a program started during a restore refuses to open it. The lock
// goes with the process, however it ends (a desk that crashed holds nothing);
// the file lies in the folder only while the database is in use.
//
// The shared lock also guards the database's files (FileGuard), whether or
// not the lock file could be made: while a program has the database open,
// nothing in it but SQLite opens them. The restore, which holds the lock
// exclusively and no connection, copies them as files.
class DatabaseLock {
public:
    enum class Mode { Shared, Exclusive };
    enum class Outcome {
        Held,   // taken
        Busy,   // another program holds it the other way
        Failed, // the lock file can't be made or opened: error() says why
    };

    static QString filePath(const QString& dataDir);

    // Takes the lock of the database in dataDir, without waiting.
    static DatabaseLock take(const QString& dataDir, Mode mode);

    DatabaseLock() = default;
    DatabaseLock(DatabaseLock&& other) noexcept;
    DatabaseLock& operator=(DatabaseLock&& other) noexcept;
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;
    ~DatabaseLock();

    Outcome outcome() const { return m_outcome; }
    QString error() const { return m_error; }

    // Hands the lock and the guard over to the connection: held until the
    // connection is removed (QSqlDatabase::removeDatabase), or the program ends.
    void keepWith(const QSqlDatabase& db);

private:
    void release();

    FileGuard m_guard;
    int m_fd = -1;
    QByteArray m_file;
    Outcome m_outcome = Outcome::Failed;
    QString m_error;
};
