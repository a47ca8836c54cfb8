// The embedded engine: SQLite, the file Folivant.db in the data folder.

#include "db/DatabaseProblem.h"
#include "db/Engines.h"

namespace {

// The file system's answer is asked where SQLite's code is only "can't
// open", "read-only" or "I/O error".
DatabaseProblem::Kind sortError(const QSqlError& error, const QSqlDatabase& db) {
    using Kind = DatabaseProblem::Kind;
    const QString file = db.databaseName();
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    if (!numeric)
        return DatabaseProblem::lookAtFile(file, Kind::Other);
    switch (code & 0xff) { // the primary code of an extended one
    case 5:                // SQLITE_BUSY
    case 6:                // SQLITE_LOCKED
        return Kind::Locked;
    case 13: // SQLITE_FULL
        return Kind::DiskFull;
    case 26: // SQLITE_NOTADB
        return Kind::NotADatabase;
    case 11: // SQLITE_CORRUPT
        return Kind::Damaged;
    case 8: // SQLITE_READONLY
        return DatabaseProblem::lookAtFile(file, Kind::ReadOnlyFile);
    case 3:  // SQLITE_PERM
    case 23: // SQLITE_AUTH
        return DatabaseProblem::lookAtFile(file, Kind::NoPermission);
    case 10: // SQLITE_IOERR
    case 14: // SQLITE_CANTOPEN
        return DatabaseProblem::lookAtFile(file, Kind::Other);
    default:
        return Kind::Other;
    }
}

} // namespace

namespace Engines {

const EngineAbilities& sqlite() {
    static const EngineAbilities abilities{
        .engine = Engine::SQLite,
        .dbms = QSqlDriver::SQLite,
        .embeddedFile = true,
        .backsUpByCopyingFile = true,
        // BEGIN IMMEDIATE: the writer holds the whole database until it ends.
        .locksRows = false,
        .readsResultsWhole = false,
        .cachesPagesPerConnection = true,
        // Every index entry carries the rowid.
        .indexesHoldRowKey = true,
        .sessionGone = nullptr,
        .sortError = &sortError,
        .keyColumn = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"),
        .textColumn = QStringLiteral("TEXT"),
        .numberColumn = QStringLiteral("INTEGER"),
        // WAL with full sync: a lend or return is on disk when the desk shows
        // it. A desk that meets another writer waits up to 5 s for it.
        .connectionSetUp = {QStringLiteral("PRAGMA journal_mode=WAL"),
                            QStringLiteral("PRAGMA synchronous=FULL"),
                            QStringLiteral("PRAGMA busy_timeout=5000"),
                            QStringLiteral("PRAGMA foreign_keys=OFF")},
        .probe = QStringLiteral("SELECT COUNT(*) FROM sqlite_master"),
        // NULL sorts first ascending and last descending by itself.
        .ascNullsFirst = QStringLiteral("%1"),
        .descNullsLast = QStringLiteral("%1 DESC"),
        .sameCode = QStringLiteral("%1 = ? COLLATE NOCASE"),
        .sameCodes = QStringLiteral("%1 = %2 COLLATE NOCASE"),
        .codeKey = QStringLiteral("%1 COLLATE NOCASE"),
        // LIKE ignores ASCII case and has no escape character unless told.
        .containsBound = QStringLiteral("%1 LIKE '%' || ? || '%'"),
        // A read-then-write action waits for the other writer instead of failing.
        .beginWrite = QStringLiteral("BEGIN IMMEDIATE"),
        .serialiseNumbering = {},
        .holdTable = {},
        .holdRowsRead = {},
        .holdRowsChanged = {},
        .returningKey = {},
        .moveKeyPast = {},
        // VACUUM INTO reads one consistent state of the database, WAL
        // included, and writes it as a new file; writers on other
        // connections may go on.
        .copyInto = QStringLiteral("VACUUM INTO ?"),
        .checkCopy = QStringLiteral("PRAGMA quick_check"),
    };
    return abilities;
}

} // namespace Engines
