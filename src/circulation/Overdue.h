#pragma once

#include "common/Columns.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace spreadsheet {
class ExportWorkbook;
}

// Books kept longer than the loan period. A book is out while its copy
// carries a lend day (the copy's 出借时间, as the desk keeps it); it is
// overdue once more days than the period have passed since that day: lent
// on 3-1 with a period of 30 days, it is due on 3-31 and one day overdue on
// 4-1. No widgets: the overdue panel, the desk's loans grid and the command
// line all ask here.
namespace Overdue {

// Days past the period on `today` for a book lent on `lentOn`: 0 or less
// while it is not overdue, and for a null day.
int daysOverdue(QDate lentOn, QDate today, int periodDays);

// A loan as the desk's loans grid lists it (stored lend and return days) is
// still open and overdue.
bool isOverdueLoan(const QVariant& lentOn, const QVariant& returnedOn, QDate today, int periodDays);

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
    int daysOverdue = 0;
};

// The columns of the list, for its grid, its export and the reminder slips
// (those with a share of the slip's width).
enum class Column { Card, Name, Phone, Barcode, Title, LentOn, DaysOverdue };
const Columns::Table<Column>& columns();

// The values of a loan in the order of columns().
QVariantList cells(const Loan& loan);

// Every overdue copy on `today`, most overdue first; of copies lent on the
// same day, by card and then in the order the copies were entered.
// Throws DatabaseError.
QList<Loan> list(const QSqlDatabase& db, int periodDays, QDate today);

// How many copies are overdue on `today`. Throws DatabaseError.
qint64 count(const QSqlDatabase& db, int periodDays, QDate today);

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
// title block (the period and the day), the headings of columns() and one
// row per copy.
void write(spreadsheet::ExportWorkbook& workbook, const QList<Loan>& loans, int periodDays, QDate today);

} // namespace Overdue
