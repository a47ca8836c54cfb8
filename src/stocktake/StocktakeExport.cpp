/*
 * Writes a stocktake's result to an export workbook: a heading block laid out by ExportLayout, one
 * row per barcode with an outcome column, then, when there are any, the unknown codes under their
 * own heading and column titles. Cell values come from Stocktake::Row through valueOf().
 */
#include "stocktake/StocktakeExport.h"

#include "exchange/ExportLayout.h"
#include "spreadsheet/Workbook.h"

#include <QCoreApplication>

using spreadsheet::Alignment;

namespace StocktakeExport {

namespace {

// The outcome follows the sign of the difference: 2 seen of 3 expected gives -1, so 缺失; a
// difference of 0 leaves the cell empty.
QString outcome(const Stocktake::Row& row) {
    if (row.difference() < 0)
        return QCoreApplication::translate("StocktakeExport", "缺失");
    if (row.difference() > 0)
        return QCoreApplication::translate("StocktakeExport", "多出");
    return {};
}

QVariant valueOf(const Stocktake::Row& row, Stocktake::Column column) {
    switch (column) {
    case Stocktake::Column::Barcode:
        return row.barcode;
    case Stocktake::Column::Title:
        return row.title;
    case Stocktake::Column::OnShelf:
        return row.onShelf;
    case Stocktake::Column::Seen:
        return row.seen;
    case Stocktake::Column::Difference:
        return row.difference();
    case Stocktake::Column::Outcome:
        return outcome(row);
    }
    // Reached only for a value outside the enum, which then writes an empty cell.
    return {};
}

void writeRow(spreadsheet::ExportWorkbook& workbook, int row, const Columns::List& list,
              const Stocktake::Row& r) {
    // The callback gets a position in the list and turns its column id back into a
    // Stocktake::Column to pick the row's value.
    ExportColumns::writeRow(workbook, row, list,
                            [&](int column) { return valueOf(r, Stocktake::Column(list[column].id)); });
}

} // namespace

// Unlike the panel's columns, these set export widths instead of twips and add the 结果 column,
// which valueOf fills from outcome().
const Columns::Table<Stocktake::Column>& columns() {
    using enum Stocktake::Column;
    using Columns::Align;
    using Columns::Cell;
    // clang-format off
    static const Columns::Table<Stocktake::Column> table{
        // id       heading                                 twips  export  cell             format   align
        {Barcode,    QT_TRANSLATE_NOOP("Columns", "条形码"),    0, 17,      Cell::FixedText, nullptr, Align::Centre},
        {Title,      QT_TRANSLATE_NOOP("Columns", "书名"),      0, 25,      Cell::FixedText, nullptr, Align::Centre},
        {OnShelf,    QT_TRANSLATE_NOOP("Columns", "应在架"),    0,  8,      Cell::Number,    nullptr, Align::Centre},
        {Seen,       QT_TRANSLATE_NOOP("Columns", "已扫描"),    0,  8,      Cell::Number,    nullptr, Align::Centre},
        {Difference, QT_TRANSLATE_NOOP("Columns", "差异"),      0,  8,      Cell::Number,    nullptr, Align::Centre},
        {Outcome,    QT_TRANSLATE_NOOP("Columns", "结果"),      0,  8,      Cell::FixedText, nullptr, Align::Centre},
    };
    // clang-format on
    return table;
}

void write(spreadsheet::ExportWorkbook& workbook, const Contents& contents) {
    const Stocktake::Session& session = contents.session;
    const Stocktake::Totals& totals = contents.totals;
    // The heading lines, in order: title, an empty line, start time, end time (进行中 while the
    // stocktake is open), and the totals of scans, unknown scans and copies on the shelf.
    const ExportLayout layout = ExportLayout::of(
        {QCoreApplication::translate("StocktakeExport", "图书盘点结果"), QString(),
         QCoreApplication::translate("StocktakeExport", "开始时间(%1)")
             .arg(Stocktake::shownTime(session.started)),
         QCoreApplication::translate("StocktakeExport", "结束时间(%1)")
             .arg(session.isOpen() ? QCoreApplication::translate("StocktakeExport", "进行中")
                                   : Stocktake::shownTime(session.ended)),
         QCoreApplication::translate("StocktakeExport", "已扫描%1册，其中未识别%2次；应在架%3册")
             .arg(QString::number(totals.scans), QString::number(totals.unknownScans),
                  QString::number(totals.onShelf))},
        columns());
    // The layout hands over the first row for data; each barcode row then takes the next row.
    layout.write(workbook, [&](int row) {
        for (const Stocktake::Row& r : contents.rows)
            writeRow(workbook, row++, columns(), r);
        if (contents.unknown.isEmpty())
            return;
        ++row; // a free row
        workbook.setText(row, 1, QCoreApplication::translate("StocktakeExport", "未识别的条形码"));
        workbook.setHorizontalAlignment(row, 1, Alignment::Left);
        ++row;
        // The unknown codes use Stocktake's own Unknown columns (条形码, 已扫描), whose headings the
        // layout did not write, so they are written here.
        const Columns::List& unknown = Stocktake::columns(Stocktake::View::Unknown);
        const QStringList headings = unknown.headings();
        // Workbook columns count from 1 while headings count from 0.
        for (int column = 1; column <= headings.size(); ++column) {
            workbook.setText(row, column, headings[column - 1]);
            workbook.setHorizontalAlignment(row, column, Alignment::Center);
        }
        ++row;
        for (const Stocktake::Row& r : contents.unknown)
            writeRow(workbook, row++, unknown, r);
    });
}

} // namespace StocktakeExport
