#include "db/DatabaseProblem.h"

#include "common/Messages.h"
#include "db/Dialect.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStorageInfo>
#include <fcntl.h>
#include <unistd.h>

namespace DatabaseProblem {

namespace {

bool isSqlite(const QSqlDatabase& db) {
    return Dialect::of(db).engine() == Engine::SQLite;
}

// Whether this process may do `mode` on the path, as the kernel decides it for
// the effective user: permissions, read-only mounts and immutable files alike.
bool allowed(const QString& path, int mode) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0;
}

QString folderOf(const QString& file) {
    return QFileInfo(file).absolutePath();
}

// The file's folder is there but may not be read or entered. A folder that
// is not there at all leaves the file missing, not barred.
bool folderBarred(const QString& file) {
    const QString folder = folderOf(file);
    return QFileInfo::exists(folder) && !allowed(folder, R_OK | X_OK);
}

// The file system's answer where SQLite's code is only "can't open", "read-only"
// or "I/O error".
Kind lookAtFile(const QString& file, Kind otherwise) {
    if (file.isEmpty())
        return otherwise;
    if (!QFileInfo::exists(file)) {
        if (folderBarred(file))
            return Kind::NoPermission;
        return allowed(folderOf(file), W_OK) ? Kind::Missing : Kind::ReadOnlyFolder;
    }
    if (!allowed(file, R_OK))
        return Kind::NoPermission;
    if (!allowed(folderOf(file), W_OK | X_OK))
        return Kind::ReadOnlyFolder;
    if (!allowed(file, W_OK))
        return Kind::ReadOnlyFile;
    const QStorageInfo storage(folderOf(file));
    if (storage.isValid() && storage.bytesAvailable() < 64 * 1024)
        return Kind::DiskFull;
    return otherwise;
}

Kind classifySqlite(int code, const QString& file) {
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
        return lookAtFile(file, Kind::ReadOnlyFile);
    case 3:  // SQLITE_PERM
    case 23: // SQLITE_AUTH
        return lookAtFile(file, Kind::NoPermission);
    case 10: // SQLITE_IOERR
    case 14: // SQLITE_CANTOPEN
        return lookAtFile(file, Kind::Other);
    default:
        return Kind::Other;
    }
}

// A server connection that broke off: the server went away or ended this session.
bool connectionLost(const QSqlError& error, const QSqlDatabase& db) {
    const QSqlDriver* driver = db.driver();
    const QString text = error.text();
    return error.type() == QSqlError::ConnectionError || (driver && !driver->isOpen()) ||
           text.contains(QStringLiteral("server closed the connection")) ||
           text.contains(QStringLiteral("no connection to the server")) ||
           text.contains(QStringLiteral("terminating connection")) ||
           text.contains(QStringLiteral("could not send data"));
}

Kind classifyServer(const QString& state) {
    if (state == QStringLiteral("53100"))
        return Kind::DiskFull;
    if (state == QStringLiteral("55P03") || state == QStringLiteral("40P01"))
        return Kind::Locked;
    if (state == QStringLiteral("25006"))
        return Kind::ReadOnlyFile;
    if (state == QStringLiteral("42501"))
        return Kind::NoPermission;
    return Kind::Other;
}

} // namespace

QString fileOf(const QSqlDatabase& db) {
    if (isSqlite(db))
        return db.databaseName();
    const QString server =
        db.port() > 0 ? QStringLiteral("%1:%2").arg(db.hostName()).arg(db.port()) : db.hostName();
    return Messages::databaseOnServer(db.databaseName(), server);
}

Kind classify(const QSqlError& error, const QSqlDatabase& db) {
    const QString code = error.nativeErrorCode();
    if (isSqlite(db)) {
        bool numeric = false;
        const int value = code.toInt(&numeric);
        return numeric ? classifySqlite(value, db.databaseName())
                       : lookAtFile(db.databaseName(), Kind::Other);
    }
    return connectionLost(error, db) ? Kind::ServerLost : classifyServer(code);
}

QString describe(Kind kind, const QString& file, const QString& detail) {
    switch (kind) {
    case Kind::Missing:
        return Messages::databaseFileMissing(file);
    case Kind::NotADatabase:
        return Messages::notADatabaseFile(file);
    case Kind::Damaged:
        return Messages::databaseFileDamaged(file);
    case Kind::NoPermission:
        return Messages::noPermissionOnDatabaseFile(file);
    case Kind::ReadOnlyFolder:
        return Messages::databaseFolderReadOnly(file, folderOf(file));
    case Kind::ReadOnlyFile:
        return Messages::databaseFileReadOnly(file);
    case Kind::DiskFull:
        return Messages::diskFull(file);
    case Kind::Locked:
        return Messages::databaseFileBusy(file);
    case Kind::ServerLost:
        return Messages::connectionLost(file, detail.trimmed());
    case Kind::Other:
        break;
    }
    return Messages::databaseError(file, detail);
}

QString absent(const QString& file, const QString& dataDir) {
    if (folderBarred(file))
        return describe(Kind::NoPermission, file, QString());
    return describe(Kind::Missing, file, QString()) +
           Messages::howToCreateDatabase(QDir::toNativeSeparators(dataDir));
}

Verdict checkUsable(const QSqlDatabase& db) {
    // QSqlDatabase::tables() swallows the engine's error; a real statement doesn't.
    QSqlQuery q(db);
    const QString probe =
        isSqlite(db) ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master") : QStringLiteral("SELECT 1");
    if (!q.exec(probe) || !q.next()) {
        const QSqlError error = q.lastError();
        return Verdict::refuse(describe(classify(error, db), fileOf(db), error.text()));
    }
    q.finish();
    if (isSqlite(db)) {
        const Kind kind = lookAtFile(db.databaseName(), Kind::Other);
        if (kind != Kind::Other && kind != Kind::DiskFull)
            return Verdict::refuse(describe(kind, db.databaseName(), QString()));
    }
    return Verdict::ok();
}

} // namespace DatabaseProblem
