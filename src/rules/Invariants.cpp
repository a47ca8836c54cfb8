/*
 * Runs read-only SQL checks of the loan, numbering, card, day and mark rules over the whole
 * database and collects one Violation per offending row or group. Each check appends to the same
 * list, so violations come grouped by rule in calling order and, within a rule, mostly by ID. Each
 * Violation carries a readable line from Messages and the ID values of the rows concerned. The
 * free, out and lost tests come from CopyState and the card comparisons from Dialect.
 */
#include "rules/Invariants.h"

#include "common/Dates.h"
#include "common/Messages.h"
#include "db/Dialect.h"
#include "db/Sql.h"
#include "rules/CopyState.h"

#include <QSqlQuery>

namespace Invariants {

namespace {

QString text(const QVariant& value) {
    // Null is shown as the word Null, so a message can tell it from an empty text.
    return value.isNull() ? QStringLiteral("Null") : value.toString();
}

// A loan is open while its 入库时间 holds no day.
const char* const openLoan = "(借阅记录.入库时间 IS NULL OR 借阅记录.入库时间 = '')";

void checkLentCopies(const QSqlDatabase& db, QList<Violation>& found) {
    // 出借时间 holds something while 阅览证 is free: a copy that looks lent to no one.
    QSqlQuery q = Sql::run(db, QStringLiteral("SELECT ID, 条形码 FROM 图书目录 WHERE 出借时间 IS NOT NULL "
                                              "AND %1 ORDER BY ID")
                                   .arg(CopyState::isFree()));
    while (q.next())
        found.append({Rule::LentCopyWithoutReader,
                      Messages::lentCopyWithoutReader(text(q.value(0)), text(q.value(1))),
                      {q.value(0)}});

    // Lent copies and how many open loans of their reader point at them.
    q = Sql::run(db,
                 QStringLiteral("SELECT 图书目录.ID, 图书目录.条形码, 图书目录.阅览证, "
                                "(SELECT COUNT(*) FROM 借阅记录 WHERE 借阅记录.书藉ID = 图书目录.ID AND %1 "
                                "AND 借阅记录.阅览证 = 图书目录.阅览证) "
                                "FROM 图书目录 WHERE 图书目录.出借时间 IS NOT NULL ORDER BY 图书目录.ID")
                     .arg(QString::fromUtf8(openLoan)));
    while (q.next()) {
        // Column 3 counts only open loans of the copy's own card. Exactly one passes; 0 and 2 or
        // more are both reported, with the count in the message.
        const qint64 loans = q.value(3).toLongLong();
        if (loans == 1)
            continue;
        found.append(
            {Rule::LentCopyOpenLoans,
             Messages::lentCopyOpenLoans(text(q.value(0)), text(q.value(1)), text(q.value(2)), loans),
             {q.value(0)}});
    }
}

void checkOpenLoans(const QSqlDatabase& db, QList<Violation>& found) {
    // The LEFT JOIN keeps loans whose copy is gone (图书目录.ID Null). A loan is reported when its
    // copy is gone, has no lend day, has no card, or has another card.
    QSqlQuery q =
        Sql::run(db, QStringLiteral("SELECT 借阅记录.ID, 借阅记录.书藉ID, 借阅记录.条形码, 借阅记录.阅览证 "
                                    "FROM 借阅记录 LEFT JOIN 图书目录 ON 图书目录.ID = 借阅记录.书藉ID "
                                    "WHERE %1 AND (图书目录.ID IS NULL OR 图书目录.出借时间 IS NULL "
                                    "OR 图书目录.阅览证 IS NULL OR 图书目录.阅览证 <> 借阅记录.阅览证) "
                                    "ORDER BY 借阅记录.ID")
                         .arg(QString::fromUtf8(openLoan)));
    while (q.next())
        found.append({Rule::OpenLoanOnCopyNotOut,
                      Messages::openLoanOnCopyNotOut(text(q.value(0)), text(q.value(1)), text(q.value(2)),
                                                     text(q.value(3))),
                      {q.value(0)}});
}

// 序号 must be exactly 1..N: no Null, no repeat, none outside the range.
void checkNumbering(const QSqlDatabase& db, const QString& table, Rule rule, QList<Violation>& found) {
    // N is the row count, so with 3 rows the allowed 序号 are 1, 2 and 3.
    const qint64 rows = Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
    QSqlQuery q = Sql::run(db,
                           QStringLiteral("SELECT ID FROM %1 WHERE 序号 IS NULL OR 序号 < 1 OR 序号 > ? "
                                          "ORDER BY ID")
                               .arg(table),
                           {rows});
    // Example with 3 rows numbered 1, 2, 4: 4 is above N and is reported here. The gap at 3 is
    // seen only through the out-of-range or repeated number that takes its place.
    while (q.next())
        found.append({rule, Messages::numberOutOfRange(table, text(q.value(0)), rows), {q.value(0)}});
    // Each repeated 序号 becomes one Violation listing every ID that holds it, so its rows can be
    // corrected together.
    q = Sql::run(db, QStringLiteral("SELECT 序号, COUNT(*) FROM %1 WHERE 序号 IS NOT NULL GROUP BY 序号 "
                                    "HAVING COUNT(*) > 1 ORDER BY 序号")
                         .arg(table));
    while (q.next()) {
        QVariantList keys;
        QSqlQuery ids = Sql::run(
            db, QStringLiteral("SELECT ID FROM %1 WHERE 序号 = ? ORDER BY ID").arg(table), {q.value(0)});
        QStringList shown;
        while (ids.next()) {
            keys << ids.value(0);
            shown << ids.value(0).toString();
        }
        found.append(
            {rule, Messages::numberRepeated(table, text(q.value(0)), q.value(1).toString(), shown), keys});
    }
}

void checkCards(const QSqlDatabase& db, QList<Violation>& found) {
    // Cards are grouped by LOWER, so two cards differing only in case form one group; Null cards
    // are left out.
    QSqlQuery q = Sql::run(db, QStringLiteral("SELECT LOWER(阅览证) FROM 用户数据 WHERE 阅览证 IS NOT NULL "
                                              "GROUP BY LOWER(阅览证) HAVING COUNT(*) > 1 ORDER BY 1"));
    while (q.next()) {
        QSqlQuery ids = Sql::run(
            db, QStringLiteral("SELECT ID, 阅览证 FROM 用户数据 WHERE LOWER(阅览证) = ? ORDER BY ID"),
            {q.value(0)});
        QVariantList keys;
        QStringList shown;
        while (ids.next()) {
            keys << ids.value(0);
            shown << Messages::readerOfCard(ids.value(0).toString(), ids.value(1).toString());
        }
        // One Violation per group, with the IDs of every reader sharing the card.
        found.append({Rule::DuplicateCard, Messages::duplicateCards(shown), keys});
    }
}

// No reader holds the card in `card` (compared as the desk compares cards).
QString noReaderHolds(const QSqlDatabase& db, const QString& card) {
    // sameCodes compares the reader's card with the outer row's column, so the test is correlated
    // per row.
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM 用户数据 WHERE %1)")
        .arg(Dialect::of(db).sameCodes(QStringLiteral("用户数据.阅览证"), card));
}

void checkCardsHeld(const QSqlDatabase& db, QList<Violation>& found) {
    // A copy counts here only when isOut holds, so an empty card is not judged.
    QSqlQuery q = Sql::run(db, QStringLiteral("SELECT ID, 条形码, 阅览证 FROM 图书目录 WHERE %1 AND %2 "
                                              "ORDER BY ID")
                                   .arg(CopyState::isOut(QStringLiteral("图书目录.阅览证")),
                                        noReaderHolds(db, QStringLiteral("图书目录.阅览证"))));
    while (q.next())
        found.append({Rule::CopyOutToNoReader,
                      Messages::copyOutToNoReader(text(q.value(0)), text(q.value(1)), text(q.value(2))),
                      {q.value(0)}});
    q = Sql::run(db,
                 QStringLiteral("SELECT ID, 书藉ID, 条形码, 阅览证 FROM 借阅记录 WHERE %1 AND %2 "
                                "ORDER BY ID")
                     .arg(QString::fromUtf8(openLoan), noReaderHolds(db, QStringLiteral("借阅记录.阅览证"))));
    while (q.next())
        found.append({Rule::OpenLoanOfNoReader,
                      Messages::openLoanOfNoReader(text(q.value(0)), text(q.value(1)), text(q.value(2)),
                                                   text(q.value(3))),
                      {q.value(0)}});
}

// Days are "yyyy-MM-dd" text, maybe with a time after them: a day after today
// sorts from tomorrow on; text that is no day at all (letters) sorts above
// every day and is not taken for one.
void checkDays(const QSqlDatabase& db, QList<Violation>& found) {
    // Any stored text from tomorrow's day upward and below ':' is after today: stored days start
    // with a digit, and digits sort below ':'.
    const QString tomorrow = Dates::toStored(Dates::today().addDays(1));
    struct Column {
        const char* table;
        const char* column;
        const char* shownAs;
    };
    // shownAs names the key in the message. The three columns are the lend day of copies, the lend
    // day of loans and the return day of loans.
    const Column columns[] = {
        {"图书目录", "出借时间", "书藉ID"},
        {"借阅记录", "出借时间", "借阅记录 ID"},
        {"借阅记录", "入库时间", "借阅记录 ID"},
    };
    for (const Column& c : columns) {
        const QString column = QString::fromUtf8(c.column);
        QSqlQuery q = Sql::run(db,
                               QStringLiteral("SELECT ID, %1 FROM %2 WHERE %1 >= ? AND %1 < ':' ORDER BY ID")
                                   .arg(column, QString::fromUtf8(c.table)),
                               {tomorrow});
        while (q.next())
            found.append({Rule::DayAfterToday,
                          Messages::dayAfterToday(QString::fromUtf8(c.shownAs), text(q.value(0)), column,
                                                  text(q.value(1))),
                          {q.value(0)}});
    }
}

// A due day before the lend day: of a loan, and of a copy out (the due day
// of its open loan). Days compared as stored days, a lend day's time of day
// left out; a row without a due day is not judged.
void checkDueDays(const QSqlDatabase& db, QList<Violation>& found) {
    struct Table {
        const char* table;
        const char* shownAs;
    };
    const Table tables[] = {{"借阅记录", "借阅记录 ID"}, {"图书目录", "书藉ID"}};
    for (const Table& t : tables) {
        // Both days must pass holdsDay before they are compared. substr keeps the first ten
        // characters of the lend day (yyyy-MM-dd), so a lend time of day cannot make a due day on
        // the same day look earlier.
        QSqlQuery q =
            Sql::run(db, QStringLiteral("SELECT ID, 应还日期, 出借时间 FROM %1 WHERE %2 AND %3 "
                                        "AND 应还日期 < substr(出借时间, 1, 10) ORDER BY ID")
                             .arg(QString::fromUtf8(t.table), Dialect::holdsDay(QStringLiteral("应还日期")),
                                  Dialect::holdsDay(QStringLiteral("出借时间"))));
        while (q.next())
            found.append({Rule::DueBeforeLent,
                          Messages::dueBeforeLent(QString::fromUtf8(t.shownAs), text(q.value(0)),
                                                  text(q.value(1)), text(q.value(2))),
                          {q.value(0)}});
    }
}

void checkLostCopies(const QSqlDatabase& db, QList<Violation>& found) {
    // A lost copy is reported when it is out, still holds a lend day, or has any open loan.
    QSqlQuery q = Sql::run(
        db, QStringLiteral("SELECT ID, 条形码 FROM 图书目录 WHERE %1 AND (%2 OR %3 OR EXISTS (SELECT 1 FROM "
                           "借阅记录 WHERE 借阅记录.书藉ID = 图书目录.ID AND %4)) ORDER BY ID")
                .arg(CopyState::isLost(QStringLiteral("图书目录.标记")),
                     CopyState::isOut(QStringLiteral("图书目录.阅览证")),
                     Dialect::holdsDay(QStringLiteral("图书目录.出借时间")), QString::fromUtf8(openLoan)));
    while (q.next())
        found.append({Rule::LostCopyOnLoan,
                      Messages::lostCopyOnLoan(text(q.value(0)), text(q.value(1))),
                      {q.value(0)}});
    // A loan closed as lost marked its copy lost in the same transaction; a
    // mark changed on that day or later was changed on purpose (found again).
    q = Sql::run(db, QStringLiteral("SELECT 借阅记录.ID, 借阅记录.书藉ID, 借阅记录.条形码 FROM 借阅记录 "
                                    "INNER JOIN 图书目录 ON 图书目录.ID = 借阅记录.书藉ID "
                                    "WHERE 借阅记录.结果 = '遗失' AND NOT %1 AND (图书目录.标记日期 IS NULL "
                                    "OR 图书目录.标记日期 < substr(借阅记录.入库时间, 1, 10)) "
                                    "ORDER BY 借阅记录.ID")
                         .arg(CopyState::isLost(QStringLiteral("COALESCE(图书目录.标记, '')"))));
    while (q.next())
        found.append({Rule::LostLoanCopyNotLost,
                      Messages::lostLoanCopyNotLost(text(q.value(0)), text(q.value(1)), text(q.value(2))),
                      {q.value(0)}});
}

} // namespace

QList<Violation> check(const QSqlDatabase& db) {
    QList<Violation> found;
    // The order of these calls is the order of the violations in the returned list.
    checkLentCopies(db, found);
    checkOpenLoans(db, found);
    checkNumbering(db, QStringLiteral("图书目录"), Rule::CatalogueNumbering, found);
    checkNumbering(db, QStringLiteral("用户数据"), Rule::ReaderNumbering, found);
    checkCards(db, found);
    checkCardsHeld(db, found);
    checkDays(db, found);
    checkDueDays(db, found);
    checkLostCopies(db, found);
    return found;
}

QString describe(Rule rule) {
    switch (rule) {
    case Rule::LentCopyWithoutReader:
        return Messages::ruleLentCopyWithoutReader();
    case Rule::LentCopyOpenLoans:
        return Messages::ruleLentCopyOpenLoans();
    case Rule::OpenLoanOnCopyNotOut:
        return Messages::ruleOpenLoanOnCopyNotOut();
    case Rule::CatalogueNumbering:
        return Messages::ruleCatalogueNumbering();
    case Rule::ReaderNumbering:
        return Messages::ruleReaderNumbering();
    case Rule::DuplicateCard:
        return Messages::ruleDuplicateCard();
    case Rule::CopyOutToNoReader:
        return Messages::ruleCopyOutToNoReader();
    case Rule::OpenLoanOfNoReader:
        return Messages::ruleOpenLoanOfNoReader();
    case Rule::DayAfterToday:
        return Messages::ruleDayAfterToday();
    case Rule::DueBeforeLent:
        return Messages::ruleDueBeforeLent();
    case Rule::LostCopyOnLoan:
        return Messages::ruleLostCopyOnLoan();
    case Rule::LostLoanCopyNotLost:
        return Messages::ruleLostLoanCopyNotLost();
    }
    // Reached only for a value outside the enumeration; gives an empty name.
    return {};
}

} // namespace Invariants
