#include "db/Schema.h"

#include "common/Messages.h"
#include "db/Backups.h"
#include "db/DatabaseError.h"
#include "db/Sql.h"
#include "log/OperationLog.h"
#include "rules/LendingRules.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QStringList>

namespace {

// Version 1: the tables with their first indexes, in the engine's column
// types (EngineAbilities::keyColumn, textColumn, numberColumn). Field order
// matters: 出借时间 is column 7 of 图书目录, and the reader import and export
// address 用户数据 by position.
QStringList firstTables(const Dialect& dialect) {
    const EngineAbilities& engine = dialect.abilities();
    const QString& key = engine.keyColumn;
    const QString& text = engine.textColumn;
    const QString& number = engine.numberColumn;
    return {
        QStringLiteral("CREATE TABLE 图书目录 ( ID %1, 序号 %3, 条形码 %2, 书名 %2, 金额 %2, 所有者 %2, "
                       "录入日期 %2, 出借时间 %2, 阅览证 %2, 入库时间 %2)")
            .arg(key, text, number),
        QStringLiteral(
            "CREATE TABLE 用户数据 ( ID %1, 序号 %3, 阅览证 %2, 姓名 %2, 性别 %2, 联系电话 %2, 地址 %2)")
            .arg(key, text, number),
        QStringLiteral(
            "CREATE TABLE 借阅记录 ( ID %1, 阅览证 %2, 书藉ID %3, 条形码 %2, 出借时间 %2, 入库时间 %2)")
            .arg(key, text, number),
    };
}

// Version 1's indexes, the same on every engine. The desk: a barcode's
// copies, a reader's copies, a reader's loans, the open loan of a copy; a
// reader's loans and the loans of a range of lend days, each read from its
// index alone (the copy's key included) before the copies are looked up.
const char* const firstIndexes[] = {
    "CREATE INDEX 图书目录_条形码 ON 图书目录 (条形码)",
    "CREATE INDEX 图书目录_阅览证 ON 图书目录 (阅览证)",
    "CREATE INDEX 图书目录_序号 ON 图书目录 (序号)",
    "CREATE INDEX 图书目录_出借时间 ON 图书目录 (出借时间)",
    "CREATE UNIQUE INDEX 用户数据_阅览证 ON 用户数据 (阅览证)",
    "CREATE INDEX 用户数据_序号 ON 用户数据 (序号)",
    "CREATE INDEX 借阅记录_阅览证 ON 借阅记录 (阅览证, 入库时间, 出借时间, 书藉ID)",
    "CREATE INDEX 借阅记录_条形码 ON 借阅记录 (条形码, 阅览证, 出借时间)",
    "CREATE INDEX 借阅记录_书藉ID ON 借阅记录 (书藉ID)",
    "CREATE INDEX 借阅记录_出借时间 ON 借阅记录 (出借时间, 入库时间, 阅览证, 书藉ID)",
};

// The indexes on codes, rebuilt to compare without regard to ASCII case, so
// that the desk, the barcode lookup and the card checks find "AB123" for
// "ab123"; values keep the case typed. Each code column is indexed as the
// engine compares it (Dialect::codeKey).
QStringList caseInsensitiveCodes(const Dialect& dialect) {
    const auto code = [&dialect](const char* column) { return dialect.codeKey(QString::fromUtf8(column)); };
    struct Index {
        const char* name;
        const char* table;
        bool unique;
        QString columns;
    };
    const Index indexes[] = {
        {"图书目录_条形码", "图书目录", false, code("条形码")},
        {"图书目录_阅览证", "图书目录", false, code("阅览证")},
        {"用户数据_阅览证", "用户数据", true, code("阅览证")},
        {"借阅记录_阅览证", "借阅记录", false,
         code("阅览证") + QStringLiteral(", 入库时间, 出借时间, 书藉ID")},
        {"借阅记录_条形码", "借阅记录", false,
         code("条形码") + QStringLiteral(", ") + code("阅览证") + QStringLiteral(", 出借时间")},
    };
    QStringList statements;
    for (const Index& index : indexes) {
        const QString name = QString::fromUtf8(index.name);
        statements << QStringLiteral("DROP INDEX %1").arg(name)
                   << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                          .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), name,
                               QString::fromUtf8(index.table), index.columns);
    }
    return statements;
}

// The stocktake: one row per stocktake (进行中 is 1 while it is open and
// Null once it has ended, so that its unique index lets one be open at a
// time) and one row per copy scanned, so that desks scanning at once only
// ever add rows. A barcode's scans are counted from the index on the code
// as the desk compares it.
QStringList stocktakeTables(const Dialect& dialect) {
    const EngineAbilities& engine = dialect.abilities();
    return {
        QStringLiteral("CREATE TABLE 盘点 (ID %1, 开始时间 %2 NOT NULL, 结束时间 %2, 进行中 %3)")
            .arg(engine.keyColumn, engine.textColumn, engine.numberColumn),
        QStringLiteral("CREATE UNIQUE INDEX 盘点_进行中 ON 盘点 (进行中)"),
        QStringLiteral("CREATE TABLE 盘点扫描 (ID %1, 盘点ID %3 NOT NULL, 条形码 %2 NOT NULL, "
                       "扫描时间 %2 NOT NULL, 已识别 %3 NOT NULL)")
            .arg(engine.keyColumn, engine.textColumn, engine.numberColumn),
        QStringLiteral("CREATE INDEX 盘点扫描_条形码 ON 盘点扫描 (盘点ID, %1)")
            .arg(dialect.codeKey(QStringLiteral("条形码"))),
        QStringLiteral("CREATE INDEX 盘点扫描_已识别 ON 盘点扫描 (盘点ID, 已识别)"),
    };
}

// The lending rules, kept in the database so that every desk on it lends by
// the same rules:
// - 读者类别: the reader categories (默认 is 1 for the one default and Null
//   for the others, so that its unique index allows one default; 最多册数
//   Null is no limit; 超期停借 1 bars a reader with an overdue book);
// - 闭馆日: the days the library is closed, a weekday every week (星期,
//   1 Monday to 7 Sunday) or a range of days (开始日 to 结束日, one day when
//   they are equal);
// - 馆务设置: the library's name and the version of the rules (规则版本),
//   which every change of a category or a closed day raises, so that a desk
//   sees another desk's change at its next lend;
// - a reader's category (用户数据.类别ID, Null for the default);
// - a loan's due day, its renewals and how it ended (结果: Null when the
//   book came back, 遗失 when it was lost); the copy carries the due day of
//   its open loan beside its lend day, so that the overdue books are read
//   from the copies along the index on the lend day (the due day has no
//   index: every lend and return would write it);
// - a copy's mark (标记: 遗失 or 损坏, Null for none) and the day it was made.
// The rows that the rules start with are written by seedRules().
QStringList lendingRules(const Dialect& dialect) {
    const EngineAbilities& engine = dialect.abilities();
    const QString& key = engine.keyColumn;
    const QString& text = engine.textColumn;
    const QString& number = engine.numberColumn;
    return {
        QStringLiteral("ALTER TABLE 图书目录 ADD COLUMN 应还日期 %1").arg(text),
        QStringLiteral("ALTER TABLE 图书目录 ADD COLUMN 标记 %1").arg(text),
        QStringLiteral("ALTER TABLE 图书目录 ADD COLUMN 标记日期 %1").arg(text),
        QStringLiteral("ALTER TABLE 用户数据 ADD COLUMN 类别ID %1").arg(number),
        QStringLiteral("ALTER TABLE 借阅记录 ADD COLUMN 应还日期 %1").arg(text),
        QStringLiteral("ALTER TABLE 借阅记录 ADD COLUMN 续借次数 %1").arg(number),
        QStringLiteral("ALTER TABLE 借阅记录 ADD COLUMN 结果 %1").arg(text),
        QStringLiteral("CREATE TABLE 读者类别 (ID %1, 名称 %2 NOT NULL, 借期 %3 NOT NULL, 最多册数 %3, "
                       "最多续借 %3 NOT NULL, 续借天数 %3 NOT NULL, 超期停借 %3 NOT NULL, 默认 %3)")
            .arg(key, text, number),
        QStringLiteral("CREATE UNIQUE INDEX 读者类别_名称 ON 读者类别 (名称)"),
        QStringLiteral("CREATE UNIQUE INDEX 读者类别_默认 ON 读者类别 (默认)"),
        QStringLiteral("CREATE TABLE 闭馆日 (ID %1, 星期 %3, 开始日 %2, 结束日 %2)").arg(key, text, number),
        QStringLiteral("CREATE TABLE 馆务设置 (ID %1, 项 %2 NOT NULL, 值 %2)").arg(key, text),
        QStringLiteral("CREATE UNIQUE INDEX 馆务设置_项 ON 馆务设置 (项)"),

        QStringLiteral("CREATE INDEX 图书目录_标记 ON 图书目录 (标记)"),
        QStringLiteral("CREATE INDEX 用户数据_类别ID ON 用户数据 (类别ID)"),
        // The desk's loans grid shows each loan's due day and renewals: the
        // card index holds them too, so that the grid still reads no loan row.
        QStringLiteral("DROP INDEX 借阅记录_阅览证"),
        engine.indexesHoldRowKey
            ? QStringLiteral("CREATE INDEX 借阅记录_阅览证 ON 借阅记录 (%1, 入库时间, 出借时间, 书藉ID, "
                             "应还日期, 续借次数)")
                  .arg(dialect.codeKey(QStringLiteral("阅览证")))
            : QStringLiteral("CREATE INDEX 借阅记录_阅览证 ON 借阅记录 (%1, 入库时间, 出借时间, 书藉ID) "
                             "INCLUDE (阅览证, ID, 应还日期, 续借次数)")
                  .arg(dialect.codeKey(QStringLiteral("阅览证"))),
    };
}

// One version of the schema: the statements that lead to it from the one
// before, in one engine's words.
struct Step {
    int version;
    QStringList statements;
};

// Every step after version 1, written once and put in the engine's words by its dialect.
QList<Step> stepsIn(const Dialect& dialect) {
    const EngineAbilities& engine = dialect.abilities();
    QList<Step> steps;
    // The database records its schema version.
    steps.append({2, {QStringLiteral("CREATE TABLE 数据库版本 (版本 INTEGER NOT NULL)")}});
    // Codes compare without regard to ASCII case.
    steps.append({3, caseInsensitiveCodes(dialect)});
    // The stocktake with the scanner.
    steps.append({4, stocktakeTables(dialect)});
    // A reader's loans read from the card index alone on every engine: where
    // an index does not hold its row's key, the index holds the card as
    // stored and the key beside the folded card, so that the desk's loans
    // grid visits no loan row.
    QStringList coveringCardIndex;
    if (!engine.indexesHoldRowKey)
        coveringCardIndex = {
            QStringLiteral("DROP INDEX 借阅记录_阅览证"),
            QStringLiteral("CREATE INDEX 借阅记录_阅览证 ON 借阅记录 (%1, 入库时间, 出借时间, "
                           "书藉ID) INCLUDE (阅览证, ID)")
                .arg(dialect.codeKey(QStringLiteral("阅览证")))};
    steps.append({5, coveringCardIndex});
    // What the shelf should hold of a barcode as it is scanned (its
    // copies not on loan then), kept with each scan: a stocktake spans
    // days while the desk lends, and its result judges a barcode by what
    // the shelf held at its scans. Scans stored before hold Null.
    steps.append({6, {QStringLiteral("ALTER TABLE 盘点扫描 ADD COLUMN 应在架 %1").arg(engine.numberColumn)}});
    steps.append({7, lendingRules(dialect)});
    // The operations log: one row for every write.
    steps.append({8, OperationLog::schemaStatements(dialect)});
    // The card index in the order a reader's loans are shown (open loans
    // first, then by return day, the latest lending and the newest record
    // first), so that the desk reads a screenful of them without sorting
    // them all.
    const QString loansOrder = QStringLiteral("%1, %2, 出借时间 DESC, ID DESC")
                                   .arg(dialect.codeKey(QStringLiteral("阅览证")),
                                        dialect.ascNullsFirst(QStringLiteral("入库时间")));
    steps.append(
        {9,
         {QStringLiteral("DROP INDEX 借阅记录_阅览证"),
          engine.indexesHoldRowKey
              ? QStringLiteral("CREATE INDEX 借阅记录_阅览证 ON 借阅记录 (%1, 书藉ID, 应还日期, 续借次数)")
                    .arg(loansOrder)
              : QStringLiteral("CREATE INDEX 借阅记录_阅览证 ON 借阅记录 (%1) "
                               "INCLUDE (阅览证, 书藉ID, 应还日期, 续借次数)")
                    .arg(loansOrder)}});
    return steps;
}

const QList<Step>& steps(const Dialect& dialect) {
    static const PerEngine<QList<Step>> all(&stepsIn);
    return all[dialect];
}

const QString versionTable = QStringLiteral("数据库版本");

// The version that brought the lending rules into the database.
constexpr int rulesVersion = 7;

// The rows the lending rules start with: one default category that lends
// as the desk lent before (the period of the settings, no limit, two
// renewals of that period), the library's name, and due days for the loans
// made before.
void seedRules(const QSqlDatabase& db, const Schema::Seed& seed) {
    Sql::run(db,
             QStringLiteral("INSERT INTO 读者类别 (名称, 借期, 最多册数, 最多续借, 续借天数, 超期停借, 默认) "
                            "VALUES (?, ?, NULL, ?, ?, 0, 1)"),
             {Schema::Seed::defaultCategoryName(), seed.loanPeriodDays, Schema::Seed::defaultRenewals,
              seed.loanPeriodDays});
    Sql::run(db, QStringLiteral("INSERT INTO 馆务设置 (项, 值) VALUES (?, ?)"),
             {QStringLiteral("馆名"), seed.libraryName});
    Sql::run(db, QStringLiteral("INSERT INTO 馆务设置 (项, 值) VALUES (?, ?)"),
             {QStringLiteral("规则版本"), QStringLiteral("1")});
    LendingRules::giveMissingDueDays(db);
}

void applyFrom(const QSqlDatabase& db, int from, const Schema::Seed& seed) {
    for (const Step& step : steps(Dialect::of(db))) {
        if (step.version <= from)
            continue;
        for (const QString& statement : step.statements)
            Sql::run(db, statement);
        if (step.version == rulesVersion)
            seedRules(db, seed);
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

QStringList tables() {
    return {QStringLiteral("图书目录"), QStringLiteral("用户数据"), QStringLiteral("借阅记录")};
}

QStringList keyedTables() {
    return tables() << QStringLiteral("盘点") << QStringLiteral("盘点扫描") << rulesTables()
                    << OperationLog::table();
}

QString Seed::defaultCategoryName() {
    return QStringLiteral("普通读者");
}

QStringList rulesTables() {
    return {QStringLiteral("读者类别"), QStringLiteral("闭馆日"), QStringLiteral("馆务设置")};
}

void create(const QSqlDatabase& db, const Seed& seed) {
    for (const QString& statement : firstTables(Dialect::of(db)))
        Sql::run(db, statement);
    for (const char* statement : firstIndexes)
        Sql::run(db, QString::fromUtf8(statement));
    applyFrom(db, 1, seed);
}

int current() {
    const QList<Step>& list = steps(Dialect());
    return list.isEmpty() ? 1 : list.last().version;
}

int version(const QSqlDatabase& db) {
    if (!db.tables().contains(versionTable))
        return 1;
    const QVariant recorded = Sql::scalar(db, QStringLiteral("SELECT MAX(版本) FROM 数据库版本"));
    bool ok = false;
    const int value = recorded.toInt(&ok);
    if (!ok || value < 1)
        throw DatabaseError(Messages::noValidSchemaVersion());
    return value;
}

void applyNewSteps(const QSqlDatabase& db, const Seed& seed) {
    applyFrom(db, version(db), seed);
}

Upgrade upgrade(const QSqlDatabase& db, const QString& file, const Seed& seed) {
    Upgrade result;
    result.to = current();
    const auto refuse = [&result](const QString& message) {
        static_cast<Verdict&>(result) = Verdict::refuse(message);
        return result;
    };
    try {
        result.from = version(db);
    } catch (const DatabaseError& failure) {
        return refuse(Messages::cannotReadSchemaVersion(file, failure.message()));
    }
    if (result.from == result.to)
        return result;
    if (result.from > result.to)
        return refuse(Messages::schemaFromNewerProgram(file, result.from, result.to));
    try {
        if (Backups::applies(db)) {
            result.backup = besidePath(file, result.from);
            Backups::copyTo(db, result.backup);
        }
    } catch (const DatabaseError& failure) {
        return refuse(Messages::cannotCopyBeforeUpgrade(file, result.from, result.to, failure.message()));
    }
    try {
        Transaction transaction(db);
        // Another desk on the same server may be upgrading it, or have done
        // so meanwhile: wait for it, then look again.
        transaction.holdTables(Schema::tables());
        if (version(db) == result.from) {
            applyFrom(db, result.from, seed);
            transaction.commit();
        }
    } catch (const DatabaseError& failure) {
        return refuse(Messages::upgradeFailed(file, result.from, result.to, failure.message()));
    }
    result.notice = Messages::schemaUpgraded(file, result.from, result.to, result.backup);
    result.tookSeed = result.from < rulesVersion;
    if (result.tookSeed)
        result.notice +=
            QLatin1Char('\n') + Messages::rulesTakenFromSettings(seed.loanPeriodDays, seed.libraryName);
    return result;
}

} // namespace Schema
