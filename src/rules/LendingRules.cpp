/*
 * Reads the lending rules from the database and turns them into due days. Reader categories come
 * from 读者类别 through one column list, which categoryFrom reads back by position; a reader's
 * category is taken through categoryJoin and categoryValue, falling back to the default category.
 * Closed days become a ClosedDays whose openFrom moves a day past every closure; dueDay and
 * renewedDueDay add days and then call it. ClosedDaysCache reloads the closed days only for a
 * rules version other than the one it holds.
 */
#include "rules/LendingRules.h"

#include "common/Dates.h"
#include "db/DatabaseError.h"
#include "db/Dialect.h"
#include "db/Sql.h"
#include "log/OperationLog.h"
#include "rules/CopyState.h"

#include <QSqlQuery>

namespace {

// The days openFrom() looks ahead before it gives up on finding an open day.
constexpr int lookAhead = 3660;

// Reads by position in the order of categoryColumns, so the two must change together. A Null 最多册数
// leaves mostCopies as ReaderCategory sets it.
ReaderCategory categoryFrom(const QSqlQuery& row) {
    ReaderCategory category;
    category.id = row.value(0).toLongLong();
    category.name = Sql::textOf(row.value(1));
    category.loanDays = row.value(2).toInt();
    if (!row.value(3).isNull())
        category.mostCopies = row.value(3).toInt();
    category.mostRenewals = row.value(4).toInt();
    category.renewalDays = row.value(5).toInt();
    // Any nonzero 超期停借 is true, while 默认 counts only when it is exactly 1.
    category.overdueBars = row.value(6).toInt() != 0;
    category.isDefault = row.value(7).toInt() == 1;
    return category;
}

const QString categoryColumns =
    QStringLiteral("ID, 名称, 借期, 最多册数, 最多续借, 续借天数, 超期停借, 默认");

} // namespace

bool ClosedDays::Day::contains(QDate day) const {
    if (weekday != 0)
        return day.dayOfWeek() == weekday;
    // A range with no end day is the single day `from`; a row with neither a weekday nor a valid
    // start day matches nothing.
    return from.isValid() && day >= from && day <= (to.isValid() ? to : from);
}

bool ClosedDays::isClosed(QDate day) const {
    return std::any_of(m_days.begin(), m_days.end(),
                       [day](const Day& closed) { return closed.contains(day); });
}

QDate ClosedDays::openFrom(QDate day) const {
    if (!day.isValid())
        return day;
    // Example: a candidate on a closed Monday (weekday 1) moves to Tuesday; if a range covers
    // Tuesday to Thursday, it jumps to Friday. The scan then starts again over every closure until
    // none contains the candidate.
    QDate candidate = day;
    while (day.daysTo(candidate) <= lookAhead) {
        bool moved = false;
        for (const Day& closed : m_days) {
            if (!closed.contains(candidate))
                continue;
            // Past a range at once, past a weekday by one day.
            candidate = closed.weekday != 0 ? candidate.addDays(1)
                                            : (closed.to.isValid() ? closed.to : closed.from).addDays(1);
            moved = true;
            break;
        }
        if (!moved)
            return candidate;
    }
    // When no open day is found within lookAhead days, the day asked for is returned unchanged.
    return day;
}

namespace LendingRules {

QDate dueDay(QDate lentOn, int loanDays, const ClosedDays& closed) {
    if (!lentOn.isValid())
        return {};
    // An invalid lend day gives an invalid due day; otherwise the first open day from loanDays on.
    return closed.openFrom(lentOn.addDays(loanDays));
}

QDate renewedDueDay(QDate due, QDate today, int renewalDays, const ClosedDays& closed) {
    // A renewal counts from the later of the due day and today, so an overdue or missing due day
    // counts from today.
    const QDate from = due.isValid() && due > today ? due : today;
    return closed.openFrom(from.addDays(renewalDays));
}

QList<ReaderCategory> categories(const QSqlDatabase& db) {
    QSqlQuery rows = Sql::run(
        db, QStringLiteral("SELECT %1 FROM 读者类别 ORDER BY CASE WHEN 默认 = 1 THEN 0 ELSE 1 END, 名称, ID")
                .arg(categoryColumns));
    QList<ReaderCategory> list;
    while (rows.next())
        list << categoryFrom(rows);
    return list;
}

ReaderCategory defaultCategory(const QSqlDatabase& db) {
    QSqlQuery row =
        Sql::run(db, QStringLiteral("SELECT %1 FROM 读者类别 WHERE 默认 = 1").arg(categoryColumns));
    if (!row.next())
        return {};
    return categoryFrom(row);
}

std::optional<ReaderCategory> categoryOfReader(const QSqlDatabase& db, const QString& card) {
    const Dialect dialect = Dialect::of(db);
    QStringList columns;
    // Each column becomes a CASE over the reader's own and the default category, in
    // categoryColumns' order for categoryFrom.
    for (const QString& column : categoryColumns.split(QStringLiteral(", ")))
        columns << categoryValue(column);
    QSqlQuery row =
        Sql::run(db,
                 QStringLiteral("SELECT %1 FROM 用户数据 %2 WHERE %3 ORDER BY 用户数据.ID LIMIT 1")
                     .arg(columns.join(QStringLiteral(", ")), categoryJoin(),
                          dialect.sameCode(QStringLiteral("用户数据.阅览证"))),
                 {card});
    // No reader with this card gives nullopt, and a reader whose category row is missing gets the
    // default category's values. Of several matching readers, the lowest ID is taken.
    if (!row.next())
        return std::nullopt;
    return categoryFrom(row);
}

ClosedDays closedDays(const QSqlDatabase& db) {
    QSqlQuery rows = Sql::run(db, QStringLiteral("SELECT ID, 星期, 开始日, 结束日 FROM 闭馆日 ORDER BY ID"));
    QList<ClosedDays::Day> days;
    while (rows.next()) {
        ClosedDays::Day day;
        day.id = rows.value(0).toLongLong();
        day.weekday = rows.value(1).toInt();
        day.from = Dates::fromStored(rows.value(2));
        day.to = Dates::fromStored(rows.value(3));
        // A weekday outside 1..7, or weekday 0 without a readable start day, drops the row, so
        // contains() never sees it.
        if ((day.weekday >= 1 && day.weekday <= 7) || (day.weekday == 0 && day.from.isValid()))
            days << day;
    }
    return ClosedDays(days);
}

qint64 version(const QSqlDatabase& db) {
    // Without the row, the scalar is invalid and reads as 0.
    return Sql::scalar(db, QStringLiteral("SELECT 值 FROM 馆务设置 WHERE 项 = '规则版本'")).toLongLong();
}

QString libraryName(const QSqlDatabase& db) {
    return Sql::textOf(Sql::scalar(db, QStringLiteral("SELECT 值 FROM 馆务设置 WHERE 项 = '馆名'")));
}

QString categoryJoin() {
    return QStringLiteral("LEFT JOIN 读者类别 类别 ON 类别.ID = 用户数据.类别ID "
                          "LEFT JOIN 读者类别 默认类别 ON 默认类别.默认 = 1");
}

QString categoryValue(const QString& column) {
    // Not COALESCE: a Null 最多册数 of the reader's own category is no limit.
    return QStringLiteral("CASE WHEN 类别.ID IS NULL THEN 默认类别.%1 ELSE 类别.%1 END").arg(column);
}

QString versionJoin() {
    // The row is always there (the schema writes it): an inner join, which
    // a statement may hold against a change of the rules.
    return QStringLiteral("INNER JOIN 馆务设置 规则 ON 规则.项 = '规则版本'");
}

void raiseVersion(const QSqlDatabase& db) {
    // One update, so that two desks changing the rules at once raise it twice.
    Sql::run(db, QStringLiteral("UPDATE 馆务设置 SET 值 = CAST(CAST(值 AS INTEGER) + 1 AS TEXT) "
                                "WHERE 项 = '规则版本'"));
}

void setLibraryName(const QSqlDatabase& db, const QString& name) {
    Transaction transaction(db);
    const QString before =
        Sql::textOf(Sql::scalar(db, QStringLiteral("SELECT 值 FROM 馆务设置 WHERE 项 = '馆名'")));
    // Returns before commit: an unchanged name writes no log row.
    if (before == name)
        return; // as it is: nothing to write
    QSqlQuery updated = Sql::run(db, QStringLiteral("UPDATE 馆务设置 SET 值 = ? WHERE 项 = '馆名'"), {name});
    // No row updated means the name row was missing, so it is inserted.
    if (updated.numRowsAffected() == 0)
        Sql::run(db, QStringLiteral("INSERT INTO 馆务设置 (项, 值) VALUES ('馆名', ?)"), {name});
    OperationLog::write(db, OperationLog::Entry(OperationLog::Kind::RulesChanged)
                                .says(OperationLog::changesText({{QStringLiteral("馆名"), before, name}})));
    transaction.commit();
}

void giveMissingDueDays(const QSqlDatabase& db) {
    // Every row gets the loan days of the default category, whatever its reader's category; in
    // 图书目录, only copies that are out are given one.
    const int loanDays = defaultCategory(db).loanDays;
    const ClosedDays closed = closedDays(db);
    // The lend days are few beside the rows: one update per day, along the
    // index on the lend day.
    const QString copiesOut = QStringLiteral(" AND ") + CopyState::isOut();
    for (const QString& table : {QStringLiteral("借阅记录"), QStringLiteral("图书目录")}) {
        const QString condition = QStringLiteral("出借时间 IS NOT NULL AND 应还日期 IS NULL") +
                                  (table == QStringLiteral("图书目录") ? copiesOut : QString());
        QStringList days;
        {
            QSqlQuery rows = Sql::run(
                db, QStringLiteral("SELECT DISTINCT 出借时间 FROM %1 WHERE %2").arg(table, condition));
            while (rows.next())
                days << rows.value(0).toString();
        }
        const QString update =
            QStringLiteral("UPDATE %1 SET 应还日期 = ? WHERE 出借时间 = ? AND %2").arg(table, condition);
        for (const QString& day : days) {
            // A lend day that Dates::fromStored cannot read gives an invalid due day, and its rows
            // keep a Null 应还日期.
            const QDate due = dueDay(Dates::fromStored(day), loanDays, closed);
            if (due.isValid())
                Sql::run(db, update, {Dates::toStored(due), day});
        }
    }
}

} // namespace LendingRules

const ClosedDays& ClosedDaysCache::at(const QSqlDatabase& db, qint64 version) {
    // Loads again only when the version differs from the one last loaded, so a rules change that
    // raised the version is picked up.
    if (version != m_version) {
        m_days = LendingRules::closedDays(db);
        m_version = version;
    }
    return m_days;
}
