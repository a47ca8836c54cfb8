/*
 * Writes a query result into the export workbook in one of two layouts: a book list under a
 * one-line title, or loan records under a title block that depends on the kind of search. Each
 * public writer builds an ExportLayout from its title lines and the family's export columns. It
 * then hands the layout a callback that writes the rows from the row the layout passes in. The
 * query must already stand on its first record, because rows are written before the query is
 * advanced.
 */
#include "queries/QueryExport.h"

#include "common/Dates.h"
#include "exchange/ExportLayout.h"
#include "queries/LoanQueries.h"
#include "spreadsheet/Workbook.h"

#include <QCoreApplication>
#include <QSqlQuery>

using spreadsheet::ExportWorkbook;

namespace QueryExport {

namespace {

using LoanQueries::Family;

// The one column list used both for the layout's headings and for the rows, so headings and values
// stay aligned.
const Columns::List& exportColumns(Family family) {
    return LoanQueries::columns(family, LoanQueries::Columns::Export);
}

// Every row of the result, in the family's export columns.
void writeRows(ExportWorkbook& workbook, int row, QSqlQuery& rows, Family family) {
    const Columns::List& list = exportColumns(family);
    // Captures the query by reference, so each call reads the record that the latest next() moved
    // to.
    const auto value = [&rows](int column) { return rows.value(column); };
    // The current record is written first and next() is called afterwards, so a result starting at
    // row 4 with three records fills rows 4, 5 and 6.
    do
        ExportColumns::writeRow(workbook, row++, list, value);
    while (rows.next());
}

// The title block of a loan-record export.
QStringList loanTitles(const QSqlQuery& rows, LoanQueries::Kind kind, QDate start, QDate end) {
    // Reads the person's lines from the current record, so this has to run before writeRows moves
    // past the first loan.
    if (kind == LoanQueries::Kind::Person) {
        QStringList titles{QCoreApplication::translate("QueryExport", "个人导出记录"), QString()};
        return titles + ExportColumns::titleLines(exportColumns(Family::Loans),
                                                  [&rows](int column) { return rows.value(column); });
    }
    // A date search gives the caption, a blank line and the two days in display form.
    return {QCoreApplication::translate("QueryExport", "按日期借阅记录导出"), QString(),
            QCoreApplication::translate("QueryExport", "起始日期(%1)").arg(Dates::toDisplay(start)),
            QCoreApplication::translate("QueryExport", "终止日期(%1)").arg(Dates::toDisplay(end))};
}

} // namespace

void writeBookList(ExportWorkbook& workbook, QSqlQuery& rows, LoanQueries::Kind kind) {
    const ExportLayout layout = ExportLayout::of(
        {QCoreApplication::translate("QueryExport", "%1查询记录").arg(LoanQueries::caption(kind))},
        exportColumns(LoanQueries::familyOf(kind)));
    // The row family comes from the kind, as the headings do, so both use the same column list.
    layout.write(workbook, [&](int row) { writeRows(workbook, row, rows, LoanQueries::familyOf(kind)); });
}

void writeLoanRecords(ExportWorkbook& workbook, QSqlQuery& rows, LoanQueries::Kind kind, QDate start,
                      QDate end) {
    // loanTitles is evaluated here, before layout.write runs writeRows, so a person title is taken
    // from the first loan and not a later one.
    const ExportLayout layout =
        ExportLayout::of(loanTitles(rows, kind, start, end), exportColumns(Family::Loans));
    layout.write(workbook, [&](int row) { writeRows(workbook, row, rows, Family::Loans); });
}

} // namespace QueryExport
