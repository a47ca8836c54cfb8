/*
 * Records a database's schema version and brings an older database up to the newest step. Steps
 * are kept in order, each with the version it leads to; current() is the last step's version, and
 * version() reads the recorded one. upgrade() reads the version and refuses a newer database. It
 * then copies a file database beside itself, and runs the missing steps and rewrites the recorded
 * version in one transaction. Each result is returned as an outcome with a message rather than
 * thrown.
 */
#include "data/Schema.h"

#include "data/Backups.h"
#include "data/Database.h"
#include "data/DatabaseError.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QStringList>

namespace {

// One version of the schema: the statements that lead to it from the one
// before. Plain SQL that the embedded and the server engine both take.
struct Step {
    // Steps must stay in ascending order of version, because current() takes the last step and
    // applyFrom runs them in list order.
    int version;
    QStringList statements;
};

const QList<Step>& steps() {
    static const QList<Step> list = {
        // The database records its schema version.
        {2, {QStringLiteral("CREATE TABLE 数据库版本 (版本 INTEGER NOT NULL)")}},
    };
    return list;
}

const QString versionTable = QStringLiteral("数据库版本");

// Runs every step above `from`, then leaves exactly one row, holding current(). From version 1 it
// runs step 2's CREATE TABLE and records 2; from version 2 it runs no step and only rewrites the
// row. The first failing statement throws through Sql::run, and the caller's transaction undoes
// what ran before it.
void applyFrom(const QSqlDatabase& db, int from) {
    for (const Step& step : steps()) {
        if (step.version <= from)
            continue;
        for (const QString& statement : step.statements)
            Sql::run(db, statement);
    }
    Sql::run(db, QStringLiteral("DELETE FROM 数据库版本"));
    Sql::run(db, QStringLiteral("INSERT INTO 数据库版本 (版本) VALUES (?)"), {Schema::current()});
}

// Beside the database: Folivant-v1-20240305-141500.db for a database at version 1.
QString besidePath(const QString& file, int version) {
    const QFileInfo info(file);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = info.dir().filePath(
        QStringLiteral("%1-v%2-%3.%4").arg(info.completeBaseName()).arg(version).arg(stamp, info.suffix()));
    // When a copy stamped with the same second exists, a counter from 2 is added before the ending
    // (-2, -3, …) until the name is free.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = info.dir().filePath(QStringLiteral("%1-v%2-%3-%4.%5")
                                       .arg(info.completeBaseName())
                                       .arg(version)
                                       .arg(stamp)
                                       .arg(n)
                                       .arg(info.suffix()));
    return path;
}

} // namespace

namespace Schema {

int current() {
    // With no steps the schema is version 1, the version that a database without a version table
    // is taken to have.
    return steps().isEmpty() ? 1 : steps().last().version;
}

int version(const QSqlDatabase& db) {
    // A database made before the version table existed has none, so it counts as version 1.
    if (!db.tables().contains(versionTable))
        return 1;
    const QVariant recorded = Sql::scalar(db, QStringLiteral("SELECT MAX(版本) FROM 数据库版本"));
    bool ok = false;
    const int value = recorded.toInt(&ok);
    // An empty version table gives a null MAX, which fails toInt and is refused, as are 0 and
    // negative values.
    if (!ok || value < 1)
        throw DatabaseError(QStringLiteral("数据库没有记录有效的结构版本。"));
    return value;
}

// Opens no transaction of its own.
void applyNewSteps(const QSqlDatabase& db) {
    applyFrom(db, version(db));
}

Upgrade upgrade(const QSqlDatabase& db, const QString& file) {
    Upgrade result;
    result.to = current();
    try {
        result.from = version(db);
    } catch (const DatabaseError& failure) {
        result.outcome = Upgrade::Refused;
        result.message = QStringLiteral("无法读取数据库 %1 的结构版本：%2").arg(file, failure.message());
        return result;
    }
    // At the same version it returns at once: nothing is copied and no step is run.
    if (result.from == result.to)
        return result;
    if (result.from > result.to) {
        result.outcome = Upgrade::Refused;
        result.message =
            QStringLiteral("数据库 %1 的结构版本是 %2，这个 Folivant 只认识到版本 %3：它来自更新的 "
                           "Folivant。为了不丢失数据，不打开它；请用更新的 Folivant 打开。")
                .arg(file)
                .arg(result.from)
                .arg(result.to);
        return result;
    }
    try {
        // Only a file engine is copied. A server database upgrades with result.backup left empty,
        // which selects the shorter message below.
        if (Backups::applies(db)) {
            result.backup = besidePath(file, result.from);
            Backups::copyTo(db, result.backup);
        }
    } catch (const DatabaseError& failure) {
        result.outcome = Upgrade::Refused;
        result.message =
            QStringLiteral("数据库 %1 需要从结构版本 %2 升级到 %3，但升级前无法复制它：%4。数据库没有改变。")
                .arg(file)
                .arg(result.from)
                .arg(result.to)
                .arg(failure.message());
        return result;
    }
    try {
        // The version is read again inside the transaction. If it has changed, no step runs and
        // the uncommitted transaction is rolled back, yet the outcome below still reports the
        // upgrade.
        Transaction transaction(db);
        // Another desk on the same server may have upgraded it meanwhile.
        if (version(db) == result.from) {
            applyFrom(db, result.from);
            transaction.commit();
        }
    } catch (const DatabaseError& failure) {
        result.outcome = Upgrade::Refused;
        result.message = QStringLiteral("数据库 %1 从结构版本 %2 升级到 %3 失败：%4。数据库没有改变。")
                             .arg(file)
                             .arg(result.from)
                             .arg(result.to)
                             .arg(failure.message());
        return result;
    }
    result.outcome = Upgrade::Upgraded;
    result.message =
        result.backup.isEmpty()
            ? QStringLiteral("数据库 %1 的结构已从版本 %2 升级到版本 %3。")
                  .arg(file)
                  .arg(result.from)
                  .arg(result.to)
            : QStringLiteral("数据库 %1 的结构已从版本 %2 升级到版本 %3；升级前的数据库已复制为 %4。")
                  .arg(file)
                  .arg(result.from)
                  .arg(result.to)
                  .arg(result.backup);
    return result;
}

} // namespace Schema
