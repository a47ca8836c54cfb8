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
    return QStringLiteral("%1（%2）").arg(db.databaseName(), server);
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
        return QStringLiteral("找不到数据库文件 %1。").arg(file);
    case Kind::NotADatabase:
        return QStringLiteral(
                   "%1 不是数据库文件，无法打开。它可能被别的文件替换或覆盖了：请从备份恢复这个文件。")
            .arg(file);
    case Kind::Damaged:
        return QStringLiteral("数据库文件 %1 已损坏，无法读取。请从备份恢复这个文件。").arg(file);
    case Kind::NoPermission:
        return QStringLiteral("没有读写数据库文件 %1 的权限。请让管理员给当前用户读写这个文件的权限。")
            .arg(file);
    case Kind::ReadOnlyFolder:
        return QStringLiteral(
                   "数据库文件 %1 所在的文件夹 %2 是只读的，无法写入：程序要在这个文件夹里写入数据库和它的"
                   "日志文件。请把数据文件夹放到可以写入的地方，或让管理员给当前用户写入的权限。")
            .arg(file, folderOf(file));
    case Kind::ReadOnlyFile:
        return QStringLiteral("数据库文件 %1 是只读的，无法写入。请让管理员给当前用户写入这个文件的权限。")
            .arg(file);
    case Kind::DiskFull:
        return QStringLiteral("磁盘已满，无法写入数据库文件 %1。请腾出磁盘空间后再试。").arg(file);
    case Kind::Locked:
        return QStringLiteral(
                   "数据库文件 %1 正被另一个程序或另一台服务台占用，等待之后仍无法写入。请稍后再试。")
            .arg(file);
    case Kind::ServerLost:
        return QStringLiteral("与数据库 %1 的连接中断，此次操作没有完成：%2").arg(file, detail.trimmed());
    case Kind::Other:
        break;
    }
    return QStringLiteral("数据库 %1 出错：%2").arg(file, detail);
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
