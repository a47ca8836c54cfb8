/*
 * Gathers the library's loan figures for a range of days and writes them into an export workbook.
 * `gather` runs the range queries only when the range is not empty. Those queries are the loans
 * per month (spread over every month of the range by `months`), the loans per card (cut to the ten
 * busiest by `readers`) and the most lent titles. It then reads the catalogue and register counts
 * in any case. `write` lays out the counts and then three tables, keeping one row counter that the
 * local lambdas and the layout's callback all advance.
 */
#include "queries/LoanStatistics.h"

#include "circulation/Overdue.h"
#include "common/Dates.h"
#include "db/DatabaseError.h"
#include "db/Dialect.h"
#include "db/Sql.h"
#include "exchange/ExportLayout.h"
#include "rules/CopyMarks.h"
#include "spreadsheet/ExportValues.h"
#include "spreadsheet/Workbook.h"

#include <QCoreApplication>
#include <QHash>
#include <QSqlError>
#include <algorithm>

namespace LoanStatistics {

// Built once, on the first call, and returned by reference; the headings are marked for
// translation under the context "Columns", the widths are in twips, and every column has export
// value 0.
const Columns::Table<TitleColumn>& titleColumns() {
    using enum TitleColumn;
    using Columns::Cell;
    // clang-format off
    static const Columns::Table<TitleColumn> table{
        // id  heading                                         twips  export  cell
        {Rank,  QT_TRANSLATE_NOOP("Columns", "名次"),             600,  0,      Cell::Number},
        {Title, QT_TRANSLATE_NOOP("Columns", "借阅最多的图书"),  3150,  0,      Cell::Text},
        {Loans, QT_TRANSLATE_NOOP("Columns", "借阅次数"),        1000,  0,      Cell::Number},
    };
    // clang-format on
    return table;
}

const Columns::Table<ReaderColumn>& readerColumns() {
    using enum ReaderColumn;
    using Columns::Cell;
    // clang-format off
    static const Columns::Table<ReaderColumn> table{
        // id  heading                                         twips  export  cell
        {Card,  QT_TRANSLATE_NOOP("Columns", "阅览证"),           900,  0,      Cell::Text},
        {Name,  QT_TRANSLATE_NOOP("Columns", "姓名"),            1300,  0,      Cell::Text},
        {Loans, QT_TRANSLATE_NOOP("Columns", "借阅次数"),        1000,  0,      Cell::Number},
    };
    // clang-format on
    return table;
}

namespace {

// The loans lent in the range, along the index on the loans' lend day.
QString lentIn(const QString& table) {
    // The day-range condition on the given table's lend day; its placeholders are filled by
    // `rangeValues`, so a statement using it must bind those values in that order.
    return Dialect::dayRange(table + QStringLiteral(".出借时间"));
}

QVariantList rangeValues(const Range& range) {
    return Dialect::dayRangeValues(range.first, range.last);
}

// A read failure ends the `next()` loop like the last row would; this check after the loop turns
// it into a DatabaseError instead of returning a partial count.
void checkRead(const QSqlQuery& rows) {
    if (rows.lastError().isValid())
        throw DatabaseError(rows.lastError().text());
}

// The statement's single value as a 64-bit count; a null or unconvertible value reads as 0.
qint64 number(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {}) {
    return Sql::scalar(db, statement, values).toLongLong();
}

} // namespace

// Going back eleven months from the first of today's month gives twelve months with today's
// included: a today in March yields a range from the first of April a year before.
Range defaultRange(QDate today) {
    const QDate month(today.year(), today.month(), 1);
    return Range{month.addMonths(-11), today};
}

// Month without a leading zero, for display only; the month keys looked up in `months` use
// "yyyy-MM".
QString monthName(QDate month) {
    return month.toString(QStringLiteral("yyyy-M"));
}

namespace {

// A range is empty when either day is invalid or the first is after the last; equal days make a
// one-day range.
bool isEmpty(const Range& range) {
    return !range.first.isValid() || !range.last.isValid() || range.first > range.last;
}

// The loans of the range by month ("yyyy-MM").
QHash<QString, qint64> loansByMonth(const QSqlDatabase& db, const Range& range) {
    // Keyed by the first seven characters of the stored lend day; `months` looks them up as
    // "yyyy-MM", so a month's loans are found only when the stored text begins that way.
    QHash<QString, qint64> counted;
    QSqlQuery rows = Sql::run(
        db,
        QStringLiteral("SELECT substr(借阅记录.出借时间, 1, 7), COUNT(*) FROM 借阅记录 WHERE ") +
            lentIn(QStringLiteral("借阅记录")) + QStringLiteral(" GROUP BY substr(借阅记录.出借时间, 1, 7)"),
        rangeValues(range));
    while (rows.next())
        counted.insert(rows.value(0).toString(), rows.value(1).toLongLong());
    checkRead(rows);
    return counted;
}

// The cards of the range's loans, as the desk tells them apart (without
// regard to ASCII letter case), each shown as the least of its spellings,
// with their loans.
QList<Reader> cardsOfLoans(const QSqlDatabase& db, const Range& range) {
    QSqlQuery rows =
        Sql::run(db,
                 QStringLiteral("SELECT 借阅记录.阅览证, COUNT(*) FROM 借阅记录 WHERE ") +
                     lentIn(QStringLiteral("借阅记录")) + QStringLiteral(" GROUP BY 借阅记录.阅览证"),
                 rangeValues(range));
    QHash<QString, Reader> folded;
    while (rows.next()) {
        const QString card = Sql::textOf(rows.value(0));
        // Loans with an empty card still count toward the range's loans, but not as an active
        // reader.
        if (card.isEmpty())
            continue;
        // All spellings that fold to one key add their loans together; the kept spelling is the
        // least in QString order, so "AB12" is kept over "ab12" because 'A' sorts before 'a'.
        Reader& reader = folded[Dialect::foldedCode(card)];
        if (reader.card.isEmpty() || card < reader.card)
            reader.card = card;
        reader.loans += rows.value(1).toLongLong();
    }
    checkRead(rows);
    // QHash gives no order; `readers` sorts the list before it is shown.
    return folded.values();
}

// The titles with the most loans: the loans counted by copy along the index
// on their lend day first, then the copies' titles looked up in key order.
QList<Title> mostLentTitles(const QSqlDatabase& db, const Range& range, int limit) {
    // Counting per copy in the subquery first and then summing per title merges copies that share
    // a title; the inner join drops loans whose copy is no longer catalogued. Ties on the count go
    // by title ascending, nulls first, and `limit` is spliced in as an integer.
    QSqlQuery rows = Sql::run(
        db,
        QStringLiteral(
            "SELECT 图书目录.书名, SUM(按册.次数) FROM (SELECT 借阅记录.书藉ID, COUNT(*) AS 次数 FROM "
            "借阅记录 WHERE ") +
            lentIn(QStringLiteral("借阅记录")) +
            QStringLiteral(" GROUP BY 借阅记录.书藉ID) 按册 INNER JOIN 图书目录 ON 图书目录.ID = 按册.书藉ID "
                           "GROUP BY 图书目录.书名 ORDER BY SUM(按册.次数) DESC, ") +
            Dialect::of(db).ascNullsFirst(QStringLiteral("图书目录.书名")) +
            QStringLiteral(" LIMIT %1").arg(limit),
        rangeValues(range));
    QList<Title> titles;
    while (rows.next())
        titles << Title{Sql::textOf(rows.value(0)), rows.value(1).toLongLong()};
    checkRead(rows);
    return titles;
}

// Most loans first, then by `key`; the first `limit`.
template <class T, class Key> QList<T> top(QList<T> list, Key key, int limit) {
    // The key breaks ties, so the result is deterministic as long as the keys are distinct, as
    // folded cards are.
    std::sort(list.begin(), list.end(), [&](const T& a, const T& b) {
        return a.loans != b.loans ? a.loans > b.loans : key(a) < key(b);
    });
    // A list shorter than `limit` is kept whole.
    if (list.size() > limit)
        list.resize(limit);
    return list;
}

QList<Month> months(const QHash<QString, qint64>& byMonth, const Range& range) {
    QList<Month> list;
    if (isEmpty(range))
        return list;
    // Starts at the first of the range's first month and steps while that day is not after the
    // last day, so partial months at both ends are listed. The 3rd of January to the 2nd of March
    // gives three months; a month missing from the hash gets 0.
    for (QDate month(range.first.year(), range.first.month(), 1); month <= range.last;
         month = month.addMonths(1))
        list << Month{month, byMonth.value(month.toString(QStringLiteral("yyyy-MM")))};
    return list;
}

// The cards with the most loans, with the names of their readers now.
QList<Reader> readers(const QSqlDatabase& db, const QList<Reader>& cards, int limit) {
    QList<Reader> list = top(
        cards, [](const Reader& r) { return r.card; }, limit);
    // Names are looked up only after the cut to `limit`, so there is at most one lookup per listed
    // reader; the card is matched with the dialect's code comparison.
    for (Reader& reader : list)
        reader.name = Sql::textOf(Sql::scalar(db,
                                              QStringLiteral("SELECT 姓名 FROM 用户数据 WHERE ") +
                                                  Dialect::of(db).sameCode(QStringLiteral("阅览证")),
                                              {reader.card}));
    return list;
}

} // namespace

Figures gather(const QSqlDatabase& db, const Range& range, QDate today) {
    Figures f;
    f.range = range;
    f.today = today;
    // For an empty range the months, titles and readers stay empty and the range counts stay 0,
    // but the catalogue and register counts below are still read.
    if (!isEmpty(range)) {
        const QHash<QString, qint64> byMonth = loansByMonth(db, range);
        f.months = months(byMonth, range);
        for (const Month& month : f.months)
            f.counts.loans += month.loans;
        const QList<Reader> cards = cardsOfLoans(db, range);
        // Counted over all folded cards, before the top ten are taken.
        f.counts.activeReaders = cards.size();
        f.readers = readers(db, cards, 10);
        f.titles = mostLentTitles(db, range, 10);
    }
    f.counts.copies = number(db, QStringLiteral("SELECT COUNT(*) FROM 图书目录"));
    // Grouped rather than COUNT(DISTINCT ...), which a server sorts for.
    f.counts.titles =
        number(db, QStringLiteral("SELECT COUNT(*) FROM (SELECT 书名 FROM 图书目录 WHERE 书名 IS NOT "
                                  "NULL GROUP BY 书名) 书目"));
    // Comparing with '' leaves out both empty and NULL lend days, so only copies with a lend day
    // count as out.
    f.counts.onLoan = number(db, QStringLiteral("SELECT COUNT(*) FROM 图书目录 WHERE 出借时间 > ''"));
    f.counts.overdue = Overdue::count(db, today);
    // Along the index on the mark.
    const QString marked = QStringLiteral("SELECT COUNT(*) FROM 图书目录 WHERE 标记 = ?");
    // One statement serves both marks, bound with each mark's stored value.
    f.counts.lost = number(db, marked, {CopyMarks::stored(CopyMarks::Mark::Lost)});
    f.counts.damaged = number(db, marked, {CopyMarks::stored(CopyMarks::Mark::Damaged)});
    f.counts.readers = number(db, QStringLiteral("SELECT COUNT(*) FROM 用户数据"));
    return f;
}

QList<CountLine> countLines(const Counts& c) {
    return {{QCoreApplication::translate("LoanStatistics", "藏书册数"), c.copies},
            {QCoreApplication::translate("LoanStatistics", "图书种数"), c.titles},
            {QCoreApplication::translate("LoanStatistics", "在借册数"), c.onLoan},
            {QCoreApplication::translate("LoanStatistics", "超期册数"), c.overdue},
            {QCoreApplication::translate("LoanStatistics", "遗失册数"), c.lost},
            {QCoreApplication::translate("LoanStatistics", "损坏册数"), c.damaged},
            {QCoreApplication::translate("LoanStatistics", "读者人数"), c.readers},
            {QCoreApplication::translate("LoanStatistics", "期间借书读者"), c.activeReaders},
            {QCoreApplication::translate("LoanStatistics", "期间借阅次数"), c.loans}};
}

void write(spreadsheet::ExportWorkbook& workbook, const Figures& f) {
    using spreadsheet::Alignment;
    // A table below the counts: its title in column A, its headings under it,
    // its rows centred; one row left free before it.
    int row = 0;
    // Each table first skips one row to leave a gap, then writes its title in column A and its
    // headings centred on the next row; `row` ends on the first data row.
    const auto table = [&](const QString& title, const QStringList& headings) {
        row += 1;
        workbook.setText(row, 1, title);
        workbook.setHorizontalAlignment(row, 1, Alignment::Left);
        ++row;
        for (int column = 1; column <= headings.size(); ++column) {
            workbook.setText(row, column, headings[column - 1]);
            workbook.setHorizontalAlignment(row, column, Alignment::Center);
        }
        ++row;
    };
    // Every row of the tables: centred, its count as a plain number whatever an
    // earlier export left in the cell's format.
    const auto centred = [&](int columns) {
        for (int column = 1; column <= columns; ++column)
            workbook.setHorizontalAlignment(row, column, Alignment::Center);
        // Applied to the current row before its values are written, so column 2 shows the count as
        // a plain number.
        workbook.setNumberFormat(row, 2, QStringLiteral("General"));
    };
    // The title block lines (caption, blank, start, end and statistics day), the headings of the
    // counts, and three column widths for columns A to C.
    const ExportLayout layout{
        {QCoreApplication::translate("LoanStatistics", "借阅统计"), QString(),
         QCoreApplication::translate("LoanStatistics", "起始日期(%1)").arg(Dates::toDisplay(f.range.first)),
         QCoreApplication::translate("LoanStatistics", "终止日期(%1)").arg(Dates::toDisplay(f.range.last)),
         QCoreApplication::translate("LoanStatistics", "统计日期(%1)").arg(Dates::toDisplay(f.today))},
        {QCoreApplication::translate("LoanStatistics", "项目"),
         QCoreApplication::translate("LoanStatistics", "数量")},
        {25, 10, 10}};
    // The callback receives the first row under the title block and headings; every write inside
    // it moves the shared `row`.
    layout.write(workbook, [&](int first) {
        row = first;
        for (const CountLine& line : countLines(f.counts)) {
            centred(2);
            workbook.setText(row, 1, line.caption);
            workbook.setNumber(row, 2, double(line.value));
            ++row;
        }
        table(QCoreApplication::translate("LoanStatistics", "每月借阅次数"),
              {QCoreApplication::translate("LoanStatistics", "月份"),
               QCoreApplication::translate("LoanStatistics", "借阅次数")});
        for (const Month& month : f.months) {
            centred(2);
            workbook.setText(row, 1, monthName(month.first));
            workbook.setNumber(row, 2, double(month.loans));
            ++row;
        }
        table(QCoreApplication::translate("LoanStatistics", "借阅最多的图书"),
              {QCoreApplication::translate("LoanStatistics", "书名"),
               QCoreApplication::translate("LoanStatistics", "借阅次数")});
        for (const Title& title : f.titles) {
            centred(2);
            // Titles, cards and names go through `ExportValues::writeText`, while the count
            // captions and month names are set directly.
            ExportValues::writeText(workbook, row, 1, title.title);
            workbook.setNumber(row, 2, double(title.loans));
            ++row;
        }
        table(QCoreApplication::translate("LoanStatistics", "借阅最多的读者"),
              {QCoreApplication::translate("LoanStatistics", "阅览证"),
               QCoreApplication::translate("LoanStatistics", "借阅次数"),
               QCoreApplication::translate("LoanStatistics", "姓名")});
        // This table puts the count before the name, unlike `readerColumns`, which lists the name
        // second.
        for (const Reader& reader : f.readers) {
            centred(3);
            ExportValues::writeText(workbook, row, 1, reader.card);
            workbook.setNumber(row, 2, double(reader.loans));
            ExportValues::writeText(workbook, row, 3, reader.name);
            ++row;
        }
    });
}

} // namespace LoanStatistics
