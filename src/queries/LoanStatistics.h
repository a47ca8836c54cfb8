#pragma once

#include "common/Columns.h"
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace spreadsheet {
class ExportWorkbook;
}

// How much the library is used: the loans of a range of days month by month,
// the titles and readers with the most loans in it, and the counts of the
// catalogue, the register and the books out. No widgets: the statistics
// panel shows these, its export writes them.
//
// A loan counts in the month and range of its lend day. The titles are
// counted through the copy a loan names (a loan whose copy left the
// catalogue counts in the months and for its reader, not for a title);
// copies that share a title count together.
namespace LoanStatistics {

struct Range {
    QDate first; // both days included
    QDate last;
};

// The twelve months up to `today`: from the first day of the month eleven
// months before today's, to today.
Range defaultRange(QDate today);

struct Month {
    QDate first; // the month's first day
    qint64 loans = 0;
};

// The two lists of the panel: the most lent titles and the most active readers.
enum class TitleColumn { Rank, Title, Loans };
const Columns::Table<TitleColumn>& titleColumns();
enum class ReaderColumn { Card, Name, Loans };
const Columns::Table<ReaderColumn>& readerColumns();

struct Title {
    QString title;
    qint64 loans = 0;
};

struct Reader {
    QString card;
    QString name; // empty when no reader holds the card now
    qint64 loans = 0;
};

struct Counts {
    qint64 copies = 0;        // copies in the catalogue
    qint64 titles = 0;        // different titles among them
    qint64 onLoan = 0;        // copies out now
    qint64 overdue = 0;       // of them, kept past their due day
    qint64 lost = 0;          // copies marked 遗失
    qint64 damaged = 0;       // copies marked 损坏
    qint64 readers = 0;       // readers in the register
    qint64 activeReaders = 0; // cards that borrowed in the range
    qint64 loans = 0;         // loans lent in the range
};

struct Figures {
    Range range;
    QDate today;
    QList<Month> months;   // every month the range touches, in order, also those without loans
    QList<Title> titles;   // at most 10, most loans first, then by title
    QList<Reader> readers; // at most 10, most loans first, then by card
    Counts counts;
};

// The counts as the panel and the export name them, in their order.
struct CountLine {
    QString caption;
    qint64 value = 0;
};
QList<CountLine> countLines(const Counts& counts);

// The figures of the range, each counted by the database along the index on
// the loans' lend day; a range whose first day is after its last has no
// months and no loans. Throws DatabaseError.
Figures gather(const QSqlDatabase& db, const Range& range, QDate today);

// The figures in the active sheet of an export workbook, cleared before: the
// title block (the range and the day), the counts under the
// headings 项目 and 数量, then, each after a free row under a title of its
// own, the loans per month, the most lent titles and the most active readers.
void write(spreadsheet::ExportWorkbook& workbook, const Figures& figures);

// "2024-3": how the months are named in the export.
QString monthName(QDate month);

} // namespace LoanStatistics
