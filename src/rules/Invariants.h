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
//  - no lend or return day lies after today.
namespace Invariants {

enum class Rule {
    LentCopyWithoutReader,
    LentCopyOpenLoans,    // a lent copy with no open loan, or with more than one
    OpenLoanOnCopyNotOut, // an open loan whose copy is in, missing, or out to another reader
    CatalogueNumbering,   // 序号 of 图书目录 not 1..N
    ReaderNumbering,      // 序号 of 用户数据 not 1..N
    DuplicateCard,
    CopyOutToNoReader,  // a copy out to a card that no reader holds
    OpenLoanOfNoReader, // an open loan of a card that no reader holds
    DayAfterToday,      // a lend or return day after today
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
