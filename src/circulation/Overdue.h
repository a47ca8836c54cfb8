#pragma once

#include "common/Columns.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

namespace spreadsheet {
class ExportWorkbook;
}

// Books kept past their due day. A copy that is out carries the due day of
// its open loan (图书目录.应还日期, fixed by the lending rules when it was
// lent or renewed); it is overdue from the day after: due on 3-31, it is one
// day overdue on 4-1. Days overdue are calendar days, closed days included.
// For a view of "what if the loan period were N days" (the command line's
// --days), a copy is due N days after its lend day instead. No widgets: the
// overdue panel, the desk's loans grid, the statistics and the command line
// all ask here.
namespace Overdue {

// Days past the due day `dueOn` on `today`: 0 or less while it is not
// overdue, and for a null day.
int daysOverdue(QDate dueOn, QDate today);

// A loan as the desk's loans grid lists it (stored due and return days) is
// still open and overdue.
bool isOverdueLoan(const QVariant& dueOn, const QVariant& returnedOn, QDate today);

// How the list judges a copy: by the due day of its loan (no value), or by
// its lend day plus a loan period of that many days ("what if the period
// were N").
using WhatIf = std::optional<int>;

// One overdue copy with its holder. A card that no reader holds leaves the
// name and phone empty.
struct Loan {
    qint64 copyId = 0;
    QString card;
    QString name;
    QString phone;
    QString barcode;
    QString title;
    QDate lentOn;
    QDate dueOn; // in a "what if" view, the lend day plus its period
    int daysOverdue = 0;
};

// The columns of the list, for its grid, its export and the reminder slips
// (those with a share of the slip's width).
enum class Column { Card, Name, Phone, Barcode, Title, LentOn, DueOn, DaysOverdue };
const Columns::Table<Column>& columns();

// The values of a loan in the order of columns().
QVariantList cells(const Loan& loan);

// Every overdue copy on `today`, most overdue first; of copies due on the
// same day, by card and then in the order the copies were entered.
// Throws DatabaseError.
QList<Loan> list(const QSqlDatabase& db, QDate today, WhatIf whatIf = {});

// How many copies are overdue on `today`. Throws DatabaseError.
qint64 count(const QSqlDatabase& db, QDate today, WhatIf whatIf = {});

// The overdue copies of one reader, for one reminder slip.
struct Reader {
    QString card;
    QString name;
    QString phone;
    QList<Loan> loans; // most overdue first
};

// The list by reader, in the order of the list: the reader with the most
// overdue book first. Cards are told apart as the desk tells them (without
// regard to ASCII letter case).
QList<Reader> byReader(const QList<Loan>& loans);

// The list in the active sheet of an export workbook, cleared before: the
// title block (how the list was judged and the day), the headings of
// columns() and one row per copy.
void write(spreadsheet::ExportWorkbook& workbook, const QList<Loan>& loans, QDate today, WhatIf whatIf = {});

} // namespace Overdue
