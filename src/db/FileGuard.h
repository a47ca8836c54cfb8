#pragma once

#include <QString>

#include <string>
#include <sys/types.h>

// Only SQLite opens the database's files. POSIX record locks belong to the
// process, not to the descriptor: closing any descriptor of Folivant.db, its
// -wal or its -shm drops every lock SQLite holds on that file. Another program
// then takes the database for unused, checkpoints it and deletes the
// write-ahead log under the desk, whose later writes go into a file nobody
// else sees and are lost when it ends. A file dialog working out the type of
// each file it lists is enough to do it.
//
// While a FileGuard lives, every open of the database's files in this process
// that does not come from SQLite (a dialog, a copy, a checksum; the C
// library's open, openat and fopen, whoever calls them) fails with EACCES.
// SQLite's own opens go around the guard. Guards are counted: the files stay
// guarded until the last guard of that database goes.
class FileGuard {
public:
    FileGuard() = default;
    // Guards the database file at that path, with its -wal, -shm and -journal.
    explicit FileGuard(const QString& databasePath);
    FileGuard(FileGuard&& other) noexcept;
    FileGuard& operator=(FileGuard&& other) noexcept;
    FileGuard(const FileGuard&) = delete;
    FileGuard& operator=(const FileGuard&) = delete;
    ~FileGuard();

    // Whether this guard guards a database (one whose folder could not be found does not).
    bool guards() const { return m_held; }

    // Whether this process may not open the file at that path now.
    static bool isGuarded(const QString& path);

private:
    void release();

    bool m_held = false;
    // The folder of the database, and its name there.
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    std::string m_name;
};
