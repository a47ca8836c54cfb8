/*
 * Turns engine errors and the state of the file system into DatabaseProblem kinds and messages.
 * classify defers to the engine's own sorter, and lookAtFile asks the kernel about the file and
 * its folder in a fixed order. describe maps each kind to a message naming the file. checkUsable
 * combines them after an open: first a real query, then, for file engines, the file checks.
 */
#include "db/DatabaseProblem.h"

#include "common/Messages.h"
#include "db/Engines.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStorageInfo>
#include <fcntl.h>
#include <unistd.h>

namespace DatabaseProblem {

namespace {

bool isFile(const QSqlDatabase& db) {
    return EngineAbilities::of(db).embeddedFile;
}

// Whether this process may do `mode` on the path, as the kernel decides it for
// the effective user: permissions, read-only mounts and immutable files alike.
bool allowed(const QString& path, int mode) {
    // AT_EACCESS checks with the effective user and group, the ones an open by this process would
    // get.
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0;
}

QString folderOf(const QString& file) {
    return QFileInfo(file).absolutePath();
}

// The file's folder is there but may not be read or entered. A folder that
// is not there at all leaves the file missing, not barred.
bool folderBarred(const QString& file) {
    const QString folder = folderOf(file);
    // Reaching the file needs both read and search permission on the folder.
    return QFileInfo::exists(folder) && !allowed(folder, R_OK | X_OK);
}

} // namespace

Kind lookAtFile(const QString& file, Kind otherwise) {
    if (file.isEmpty())
        return otherwise;
    // For a missing file the folder decides: a barred folder gives NoPermission, a writable one
    // gives Missing, and any other gives ReadOnlyFolder.
    if (!QFileInfo::exists(file)) {
        if (folderBarred(file))
            return Kind::NoPermission;
        return allowed(folderOf(file), W_OK) ? Kind::Missing : Kind::ReadOnlyFolder;
    }
    if (!allowed(file, R_OK))
        return Kind::NoPermission;
    // The order matters: an unreadable file is named before a read-only folder, and a read-only
    // folder before a read-only file.
    if (!allowed(folderOf(file), W_OK | X_OK))
        return Kind::ReadOnlyFolder;
    if (!allowed(file, W_OK))
        return Kind::ReadOnlyFile;
    const QStorageInfo storage(folderOf(file));
    // Under 64 KiB free counts as full; storage that cannot be queried never counts as full.
    if (storage.isValid() && storage.bytesAvailable() < 64 * 1024)
        return Kind::DiskFull;
    return otherwise;
}

QString fileOf(const QSqlDatabase& db) {
    if (isFile(db))
        return db.databaseName();
    // A port of 0 leaves only the host; host "db" with port 5432 gives "db:5432".
    const QString server =
        db.port() > 0 ? QStringLiteral("%1:%2").arg(db.hostName()).arg(db.port()) : db.hostName();
    return Messages::databaseOnServer(db.databaseName(), server);
}

Kind classify(const QSqlError& error, const QSqlDatabase& db) {
    return EngineAbilities::of(db).sortError(error, db);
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
    // Other ends up here as the general message, the only one that carries the engine's detail.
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
    // A query that gives no row counts as a failure too.
    if (!q.exec(EngineAbilities::of(db).probe) || !q.next()) {
        const QSqlError error = q.lastError();
        return Verdict::refuse(describe(classify(error, db), fileOf(db), error.text()));
    }
    // finish drops the query's result before the file is looked at.
    q.finish();
    if (isFile(db)) {
        const Kind kind = lookAtFile(db.databaseName(), Kind::Other);
        // A full disk does not refuse the open; only the other file kinds do.
        if (kind != Kind::Other && kind != Kind::DiskFull)
            return Verdict::refuse(describe(kind, db.databaseName(), QString()));
    }
    return Verdict::ok();
}

} // namespace DatabaseProblem
