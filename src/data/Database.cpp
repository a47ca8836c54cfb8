#include "data/Database.h"

#include "data/DatabaseError.h"
#include "data/DatabaseProblem.h"
#include "data/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>

namespace {

// Field order matters: 出借时间 is column 7 of 图书目录, and the reader
// import and export address 用户数据 by position.
const char* const schema[] = {
    "CREATE TABLE 图书目录 ("
    " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " 序号 INTEGER,"
    " 条形码 TEXT,"
    " 书名 TEXT,"
    " 金额 TEXT,"
    " 所有者 TEXT,"
    " 录入日期 TEXT,"
    " 出借时间 TEXT,"
    " 阅览证 TEXT,"
    " 入库时间 TEXT)",
    "CREATE TABLE 用户数据 ("
    " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " 序号 INTEGER,"
    " 阅览证 TEXT,"
    " 姓名 TEXT,"
    " 性别 TEXT,"
    " 联系电话 TEXT,"
    " 地址 TEXT)",
    "CREATE TABLE 借阅记录 ("
    " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " 阅览证 TEXT,"
    " 书藉ID INTEGER,"
    " 条形码 TEXT,"
    " 出借时间 TEXT,"
    " 入库时间 TEXT)",
    // The desk: a barcode's copies, a reader's copies, a reader's loans, the open loan of a copy.
    "CREATE INDEX 图书目录_条形码 ON 图书目录 (条形码)",
    "CREATE INDEX 图书目录_阅览证 ON 图书目录 (阅览证)",
    "CREATE INDEX 图书目录_序号 ON 图书目录 (序号)",
    "CREATE INDEX 图书目录_出借时间 ON 图书目录 (出借时间)",
    "CREATE UNIQUE INDEX 用户数据_阅览证 ON 用户数据 (阅览证)",
    "CREATE INDEX 用户数据_序号 ON 用户数据 (序号)",
    // A reader's loans and the loans of a range of lend days, each read from its
    // index alone (the copy's key included) before the copies are looked up.
    "CREATE INDEX 借阅记录_阅览证 ON 借阅记录 (阅览证, 入库时间, 出借时间, 书藉ID)",
    "CREATE INDEX 借阅记录_条形码 ON 借阅记录 (条形码, 阅览证, 出借时间)",
    "CREATE INDEX 借阅记录_书藉ID ON 借阅记录 (书藉ID)",
    "CREATE INDEX 借阅记录_出借时间 ON 借阅记录 (出借时间, 入库时间, 阅览证, 书藉ID)",
};

// open refuses a database that lacks any of these tables.
const char* const tables[] = {"图书目录", "用户数据", "借阅记录"};

// Connections of any other driver are left as the driver sets them.
void configure(QSqlDatabase& db) {
    if (db.driverName() != QStringLiteral("QSQLITE"))
        return;
    QSqlQuery q(db);
    // WAL with full sync: a lend or return is on disk when the desk shows it.
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    // A statement that meets another connection's lock retries for up to 5000 ms before failing as
    // busy.
    q.exec(QStringLiteral("PRAGMA busy_timeout=5000"));
    q.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
}

} // namespace

QString Database::filePath(const QString& dataDir) { return QDir(dataDir).absoluteFilePath(fileName()); }

bool Database::create(const QString& dataDir, QString* error) {
    const QString path = filePath(dataDir);
    // An existing file is never overwritten.
    if (QFileInfo::exists(path)) {
        *error = QStringLiteral("数据库文件 %1 已经存在，不会覆盖。").arg(path);
        return false;
    }
    if (!QDir().mkpath(dataDir)) {
        *error = QStringLiteral("无法创建数据文件夹 %1。").arg(dataDir);
        return false;
    }
    const QString name = QStringLiteral("folivant-init");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            *error =
                QStringLiteral("无法创建数据库文件：%1").arg(DatabaseError(db.lastError(), db).message());
            ok = false;
        } else {
            configure(db);
            // Tables, indexes and Schema's steps go in one transaction, so a failure rolls all of
            // them back.
            db.transaction();
            QSqlQuery q(db);
            // Stops at the first failing statement, keeping its error as the one reported.
            for (const char* statement : schema) {
                if (!q.exec(QString::fromUtf8(statement))) {
                    *error = QStringLiteral("无法建立数据库结构：%1")
                                 .arg(DatabaseError(q.lastError(), db).message());
                    ok = false;
                    break;
                }
            }
            if (ok) {
                try {
                    // Schema's further steps run on the fresh tables inside the same transaction,
                    // only once every base statement has succeeded.
                    Schema::applyNewSteps(db);
                } catch (const DatabaseError& failure) {
                    *error = QStringLiteral("无法建立数据库结构：%1").arg(failure.message());
                    ok = false;
                }
            }
            // A failed commit counts as a failure too, so the file is removed.
            if (ok)
                ok = db.commit();
            else
                db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    // The half-made file is deleted so that a later create does not find it and refuse.
    if (!ok)
        QFile::remove(path);
    return ok;
}

QSqlDatabase Database::open(const QString& dataDir, const Settings& settings, const QString& connectionName,
                            QString* error, QString* notice) {
    // The connection is registered before any check, so every failure path below must remove it
    // again.
    QSqlDatabase db = QSqlDatabase::addDatabase(settings.driver, connectionName);
    if (settings.driver == QStringLiteral("QSQLITE")) {
        const QString path = filePath(dataDir);
        // Checked before opening, since opening a missing SQLite file would create an empty one.
        if (!QFileInfo::exists(path)) {
            *error = DatabaseProblem::absent(path, dataDir);
            // The handle is dropped before removeDatabase so that no handle outlives the
            // connection.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            return {};
        }
        db.setDatabaseName(path);
    } else {
        db.setHostName(settings.host);
        // A port of zero or less leaves the driver's default port.
        if (settings.port > 0)
            db.setPort(settings.port);
        db.setDatabaseName(settings.databaseName);
        db.setUserName(settings.userName);
        db.setPassword(settings.password);
    }
    // SQLite's own error says what is wrong: worded, not swallowed.
    QString problem;
    if (!db.open()) {
        const QSqlError failure = db.lastError();
        const DatabaseProblem::Kind kind = DatabaseProblem::classify(failure, db);
        // A failure of kind Other gets the file name and the driver's raw text; a known kind is
        // worded by describe.
        problem =
            kind == DatabaseProblem::Kind::Other
                ? QStringLiteral("无法打开数据库 %1：%2").arg(DatabaseProblem::fileOf(db), failure.text())
                : DatabaseProblem::describe(kind, DatabaseProblem::fileOf(db), failure.text());
    } else if (problem = DatabaseProblem::checkUsable(db); problem.isEmpty()) {
        const QStringList present = db.tables();
        for (const char* table : tables) {
            if (!present.contains(QString::fromUtf8(table))) {
                problem = QStringLiteral("%1 不是 Folivant 的数据库：缺少数据表 %2。")
                              .arg(DatabaseProblem::fileOf(db), QString::fromUtf8(table));
                break;
            }
        }
    }
    if (!problem.isEmpty()) {
        *error = problem;
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return {};
    }
    configure(db);
    const QString shownName =
        settings.driver == QStringLiteral("QSQLITE") ? filePath(dataDir) : settings.databaseName;
    const Schema::Upgrade upgrade = Schema::upgrade(db, shownName);
    if (upgrade.outcome == Schema::Upgrade::Refused) {
        *error = upgrade.message;
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return {};
    }
    // The upgrade's message reaches the caller only when a notice pointer was given.
    if (upgrade.outcome == Schema::Upgrade::Upgraded && notice)
        *notice = upgrade.message;
    return db;
}

QSqlDatabase Database::clone(const QSqlDatabase& db, const QString& connectionName) {
    // The copy gets the source's driver and connection settings under the new name, and is opened
    // and configured like the original.
    QSqlDatabase copy = QSqlDatabase::cloneDatabase(db, connectionName);
    if (!copy.open())
        throw DatabaseError(copy.lastError(), copy);
    configure(copy);
    return copy;
}

// m_open is set only after the transaction has begun, so a failed begin throws without a rollback.
Transaction::Transaction(QSqlDatabase db) : m_db(std::move(db)) {
    if (!m_db.transaction())
        throw DatabaseError(m_db.lastError(), m_db);
    m_open = true;
}

// A transaction neither committed nor failed at commit is rolled back, so throwing out of its
// scope undoes its statements.
Transaction::~Transaction() {
    if (m_open)
        m_db.rollback();
}

void Transaction::commit() {
    if (!m_db.commit()) {
        // The error is taken before the rollback, which could replace the connection's last error.
        const QSqlError error = m_db.lastError();
        m_db.rollback();
        m_open = false;
        throw DatabaseError(error, m_db);
    }
    m_open = false;
}

namespace Sql {

namespace {

// The connection a query runs on (each connection has a driver of its own),
// so that its error can name the database file.
QSqlDatabase connectionOf(const QSqlQuery& query) {
    // Each connection has its own driver object, so the one whose driver is the query's is the
    // query's connection; none matching gives an invalid connection.
    for (const QString& name : QSqlDatabase::connectionNames()) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.driver() == query.driver())
            return db;
    }
    return {};
}

} // namespace

QSqlQuery prepare(const QSqlDatabase& db, const QString& statement) {
    QSqlQuery q(db);
    // Forward-only, since these queries read their rows once in order, letting the driver keep no
    // copy of rows already read.
    q.setForwardOnly(true);
    if (!q.prepare(statement))
        throw DatabaseError(q.lastError(), db);
    return q;
}

void exec(QSqlQuery& query) {
    if (!query.exec())
        throw DatabaseError(query.lastError(), connectionOf(query));
}

QSqlQuery run(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    QSqlQuery q = prepare(db, statement);
    // Values bind positionally, in order, to the statement's ? placeholders.
    for (const QVariant& value : values)
        q.addBindValue(value);
    exec(q);
    return q;
}

QVariant scalar(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    QSqlQuery q = run(db, statement, values);
    // The first column of the first row, or a null QVariant when there is no row.
    return q.next() ? q.value(0) : QVariant();
}

} // namespace Sql
