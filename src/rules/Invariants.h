#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// The rules that lending, returning and numbering keep, checked over the whole
// database. Used after an import, by --check and by the tests that run several
// desks at once. Reads only; works on every engine.
//
//  - a copy is out exactly when its 出借时间 holds a day, and then names its
//    reader in 阅览证;
//  - every copy that is out has exactly one open loan (入库时间 Null or ""),
//    of the same reader, found through the copy's key 书藉ID;
//  - every open loan belongs to a copy that is out to that reader;
//  - 序号 runs 1..N without gap or repeat in 图书目录 and in 用户数据;
//  - no reader card is held twice (compared without regard to ASCII case);
//  - every copy out and every open loan names a card a reader holds (else no
//    desk can ever take the copy back);
//  - no lend or return day lies after today;
//  - no due day (应还日期) of a loan or of a copy out lies before its lend day;
//  - a lost copy (标记 遗失) is neither out nor the copy of an open loan;
//  - a loan closed as lost (结果 遗失) belongs to a copy marked lost, unless
//    the copy's mark was changed since (found again: 标记日期 on or after the
//    day the loan was closed) or the copy has left the catalogue.
// The limits of a reader's category and the most renewals bind new actions
// only: a reader holding more than the limit, or a loan renewed more often
// than its category now allows, is no fault.
namespace Invariants {

enum class Rule {
    LentCopyWithoutReader,
    LentCopyOpenLoans,    // a lent copy with no open loan, or with more than one
    OpenLoanOnCopyNotOut, // an open loan whose copy is in, missing, or out to another reader
    CatalogueNumbering,   // 序号 of 图书目录 not 1..N
    ReaderNumbering,      // 序号 of 用户数据 not 1..N
    DuplicateCard,
    CopyOutToNoReader,   // a copy out to a card that no reader holds
    OpenLoanOfNoReader,  // an open loan of a card that no reader holds
    DayAfterToday,       // a lend or return day after today
    DueBeforeLent,       // a due day before the lend day
    LostCopyOnLoan,      // a lost copy out, or with an open loan
    LostLoanCopyNotLost, // a loan closed as lost whose copy is not marked lost
};

struct Violation {
    Rule rule;
    QString text;      // one line a librarian can read, naming the rows
    QVariantList keys; // the ID values of the rows concerned
};

// Every violation found; empty when all rules hold. "Today" is Dates::today().
// Throws DatabaseError when the database can't be read.
QList<Violation> check(const QSqlDatabase& db);

// The rule's name as a report shows it.
QString describe(Rule rule);

} // namespace Invariants
