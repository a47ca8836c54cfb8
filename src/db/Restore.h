#pragma once

#include "common/Verdict.h"
#include "db/DatabaseLock.h"
#include "settings/Engine.h"

#include <QString>

// A backup put back as the database of a data folder (--restore), in two
// steps with the user's answer between them. Made, it checks everything it
// can before asking: the engine of the folder's settings backs up by copying
// the file; the backup is a file and not the database itself; no program has
// the database open (the lock is held from here to the end, so that none
// opens it half restored); and a copy of the backup, made beside the
// database, is a database of this program, of no newer schema, not damaged.
// put() then writes the row 恢复 into the copy's operations log (the log
// otherwise as the backup holds it), keeps the database it replaces in the
// backups folder and puts the copy in its place. A restore that goes
// without put() leaves the folder as it was.
class Restore {
public:
    Restore(const QString& dataDir, const QString& file);
    ~Restore();
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

    // Whether it may go ahead; refused with what the user is to read.
    const Verdict& checked() const { return m_checked; }
    // The backup, and the database it becomes.
    const QString& source() const { return m_source; }
    const QString& database() const { return m_database; }
    // Whether a database is there that it replaces.
    bool replacing() const;

    // The database put back; `kept` names the copy of the one replaced
    // (empty when none was there). Refused with the reason, the folder as
    // it was, when the replaced database can't be kept or replaced.
    struct [[nodiscard]] Put : Verdict {
        QString kept;
    };
    Put put();

private:
    Verdict check();
    void discard();

    QString m_dataDir;
    QString m_source;
    QString m_database;
    Engine m_engine;
    QString m_incoming; // the checked copy beside the database, until put or discarded
    DatabaseLock m_lock;
    Verdict m_checked;
};
