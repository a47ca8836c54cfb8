#pragma once

#include "common/Verdict.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// What went wrong with the database, in words a librarian understands: the
// engine's own error is sorted into the causes a person can do something
// about, and each is worded naming the file.
namespace DatabaseProblem {

enum class Kind {
    Other,          // none of the below: the engine's text is shown
    Missing,        // the file is not there
    NotADatabase,   // the file is something else (a text file, a workbook)
    Damaged,        // a database file whose content is broken
    NoPermission,   // the user may not read the file
    ReadOnlyFolder, // the folder can't be written (a read-only share or mount, no permission)
    ReadOnlyFile,   // the file can't be written
    DiskFull,
    Locked,     // another program or desk holds the database past the wait
    ServerLost, // the connection to the database server broke off
};

// Sorts an error of the engine on the connection db, as the engine sorts its
// own (EngineAbilities::sortError). For a database file the file and its
// folder are looked at where the engine's code alone doesn't tell (an open
// that fails may be a missing file, a read-only folder or a file the user
// may not read).
Kind classify(const QSqlError& error, const QSqlDatabase& db);

// The file system's answer for the database file: missing, barred, in a
// read-only folder, read-only, on a full disk; `otherwise` when it is none of
// them (or no file is named). For an engine's error code that says only
// "can't open", "read-only" or "I/O error".
Kind lookAtFile(const QString& file, Kind otherwise);

// The cause in one or two sentences naming the file; `detail` (the engine's
// text) is shown only for Other.
QString describe(Kind kind, const QString& file, const QString& detail);

// After an open that succeeded: reads the database once for real and makes
// sure an SQLite file and its folder can be written, as every action at the
// desk writes. Refused with the worded cause when it is not usable.
Verdict checkUsable(const QSqlDatabase& db);

// The message for an SQLite file that is not there: how to create it with
// --init when it is absent, the missing permission when the folder can't be
// looked into.
QString absent(const QString& file, const QString& dataDir);

// The database a connection works on as a message names it: the file, or a
// server engine's database and host.
QString fileOf(const QSqlDatabase& db);

} // namespace DatabaseProblem
