/*
 * Lays out export sheets. ExportLayout::of takes the headings and leading widths from a list's
 * sheet columns. ExportLayout::write puts the title lines and headings on the sheet, hands the
 * first data row to the caller's row writer, and then sets the column widths.
 * ExportColumns::writeRow fills each sheet column's cell according to its cell kind.
 * ExportColumns::titleLines turns every column not in the sheet into a title line. In both, the
 * value callback is indexed by position in the whole list, while sheet columns are counted from 1
 * for sheet columns only.
 */
#include "exchange/ExportLayout.h"

#include "common/Dates.h"
#include "db/Sql.h"
#include "spreadsheet/ExportValues.h"
#include "spreadsheet/Workbook.h"

#include <QCoreApplication>

using spreadsheet::Alignment;

ExportLayout ExportLayout::of(QStringList titleLines, const Columns::List& list) {
    ExportLayout layout{std::move(titleLines), {}, {}};
    // Widths stop at the first sheet column without a positive width: with widths 10, 0, 12 only
    // 10 is kept, so column A gets it and the rest keep the sheet's.
    bool widths = true;
    for (const Columns::Column& column : list) {
        if (!column.inSheet())
            continue;
        layout.headings << column.title();
        widths = widths && column.exportWidth > 0;
        if (widths)
            layout.widths << column.exportWidth;
    }
    return layout;
}

void ExportLayout::write(spreadsheet::ExportWorkbook& book,
                         const std::function<void(int firstRow)>& writeRows) const {
    for (int line = 0; line < titleLines.size(); ++line) {
        book.setText(line + 1, 1, titleLines[line]);
        book.setHorizontalAlignment(line + 1, 1, Alignment::Left);
    }
    // Headings start at column 1, matching the sheet-column count that writeRow uses for cells.
    for (int column = 1; column <= headings.size(); ++column) {
        book.setText(headingRow(), column, headings[column - 1]);
        book.setHorizontalAlignment(headingRow(), column, Alignment::Center);
    }
    writeRows(firstRow());
    for (int column = 1; column <= widths.size(); ++column)
        book.setColumnWidth(column, widths[column - 1]);
}

namespace ExportColumns {

namespace {

using Sql::textOf;

// A stored day as a date; a value that is not a day is kept as its text.
void writeDay(spreadsheet::ExportWorkbook& book, int row, int column, const QVariant& value) {
    const QDate day = Dates::fromStored(value);
    if (day.isValid())
        book.setDate(row, column, day);
    else
        ExportValues::writeText(book, row, column, value);
}

void writeCell(spreadsheet::ExportWorkbook& book, int row, int column, const Columns::Column& spec,
               const QVariant& value) {
    using Columns::Cell;
    // An empty lend day is written as a fixed translated text, not a date, and it gets no number
    // format.
    if (spec.cell == Cell::LendDay && textOf(value).isEmpty()) {
        book.setText(row, column, QCoreApplication::translate("ExportLayout", "在库"));
        return;
    }
    // The format is set before the value, for every kind whose column has one.
    if (spec.format)
        book.setNumberFormat(row, column, QString::fromUtf8(spec.format));
    switch (spec.cell) {
    case Cell::Text:
    case Cell::TitleLine:
        ExportValues::writeText(book, row, column, value);
        return;
    case Cell::FixedText:
        book.setText(row, column, textOf(value));
        return;
    case Cell::Amount:
        ExportValues::writeAmount(book, row, column, value);
        return;
    case Cell::Integer:
        ExportValues::writeInteger(book, row, column, value);
        return;
    case Cell::Number:
        book.setNumber(row, column, value.toDouble());
        return;
    case Cell::Day:
    case Cell::LendDay:
        writeDay(book, row, column, value);
        return;
    }
}

} // namespace

// The first pass only centres cells; the second writes them.
void writeRow(spreadsheet::ExportWorkbook& book, int row, const Columns::List& list, const Values& value) {
    int column = 0;
    for (const Columns::Column& spec : list) {
        if (!spec.inSheet())
            continue;
        ++column;
        if (spec.align == Columns::Align::Centre)
            book.setHorizontalAlignment(row, column, Alignment::Center);
    }
    // With columns A (sheet), B (not), C (sheet), C goes to column 2 and is given value(2), its
    // list position.
    column = 0;
    for (int position = 0; position < list.size(); ++position) {
        const Columns::Column& spec = list[position];
        if (spec.inSheet())
            writeCell(book, row, ++column, spec, value(position));
    }
}

// Any column left out of the sheet becomes a line, and a Null value gives "heading()".
QStringList titleLines(const Columns::List& list, const Values& value) {
    QStringList lines;
    for (int position = 0; position < list.size(); ++position) {
        if (!list[position].inSheet())
            lines << list[position].title() + QLatin1Char('(') + textOf(value(position)) + QLatin1Char(')');
    }
    return lines;
}

} // namespace ExportColumns
