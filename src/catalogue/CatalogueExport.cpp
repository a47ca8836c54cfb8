/*
 * Builds the catalogue sheet of the export workbook. lines() reads every record in title, barcode,
 * mark and entry order and folds each record into the line before it when both have the same
 * non-null barcode and the same mark. write() lays the lines out through the shared ExportLayout,
 * one row per line. The same columns() table serves as the layout's column list and, through each
 * entry's id, picks the Line field that valueOf puts in each cell.
 */
#include "catalogue/CatalogueExport.h"

#include "db/Sql.h"
#include "exchange/ExportLayout.h"
#include "spreadsheet/Workbook.h"

#include <QCoreApplication>
#include <QSqlQuery>

// The order of these entries is the sheet's column order, because write finds each cell's field
// from list[column].id.
const Columns::Table<CatalogueExport::Column>& CatalogueExport::columns() {
    using enum Column;
    using Columns::Cell;
    // clang-format off
    static const Columns::Table<Column> table{
        // id    heading                                   twips  export  cell           format
        {Barcode, QT_TRANSLATE_NOOP("Columns", "条形码"),      0, 17,      Cell::Text},
        {Title,   QT_TRANSLATE_NOOP("Columns", "书名"),        0, 20,      Cell::Text},
        {Price,   QT_TRANSLATE_NOOP("Columns", "金额"),        0,  8,      Cell::Amount},
        {Owner,   QT_TRANSLATE_NOOP("Columns", "所有者"),      0, 12,      Cell::Text},
        {Copies,  QT_TRANSLATE_NOOP("Columns", "数量"),        0,  0,      Cell::Number,  "@"}, // the sheet's width
        {Mark,    QT_TRANSLATE_NOOP("Columns", "标记"),        0,  0,      Cell::Text},
    };
    // clang-format on
    return table;
}

std::vector<CatalogueExport::Line> CatalogueExport::lines(QSqlDatabase db) {
    // Copies of one title and barcode come together; among equal titles the
    // order is the barcode's, then the mark's (none first), then the order of
    // entry.
    QSqlQuery q = Sql::run(
        db, QStringLiteral("SELECT 图书目录.序号, 图书目录.条形码, 图书目录.书名, 图书目录.金额, "
                           "图书目录.所有者,图书目录.录入日期, 图书目录.标记 FROM 图书目录 "
                           "ORDER BY 图书目录.书名 asc, 图书目录.条形码, COALESCE(图书目录.标记, ''), "
                           "图书目录.ID"));
    std::vector<Line> out;
    while (q.next()) {
        const QVariant barcode = q.value(1);
        const QString mark = Sql::textOf(q.value(6));
        // Only the last line can take a record, so copies merge only when the ORDER BY puts them
        // next to each other. Example: three copies of barcode X, one marked 遗失, come as two
        // unmarked (the empty mark sorts first) and then the lost one. That gives a line of 2
        // copies and a line of 1.
        if (!out.empty()) {
            const QVariant& previous = out.back().barcode;
            // Barcodes compared exactly, as stored; a missing barcode equals none.
            if (!barcode.isNull() && !previous.isNull() && barcode.toString() == previous.toString() &&
                mark == out.back().mark) {
                ++out.back().copies;
                continue;
            }
        }
        // A record that does not join the line before it starts a new line of one copy. A record
        // with no barcode always starts a line of its own.
        out.push_back({barcode, q.value(2), q.value(3), q.value(4), 1, mark});
    }
    return out;
}

namespace {

// Maps a sheet column to the field of the line that fills it. The return after the switch is
// reached only for a value outside the enum.
QVariant valueOf(const CatalogueExport::Line& line, CatalogueExport::Column column) {
    switch (column) {
    case CatalogueExport::Column::Barcode:
        return line.barcode;
    case CatalogueExport::Column::Title:
        return line.title;
    case CatalogueExport::Column::Price:
        return line.price;
    case CatalogueExport::Column::Owner:
        return line.owner;
    case CatalogueExport::Column::Copies:
        return line.copies;
    case CatalogueExport::Column::Mark:
        return line.mark;
    }
    return {};
}

} // namespace

void CatalogueExport::write(spreadsheet::ExportWorkbook& book, const std::vector<Line>& lines) {
    const Columns::Table<Column>& list = columns();
    const ExportLayout layout =
        ExportLayout::of({QCoreApplication::translate("CatalogueExport", "图书室所有书籍名册")}, list);
    // The callback gets the first data row and writes one row per line in the order lines()
    // produced them.
    layout.write(book, [&](int row) {
        for (const Line& line : lines) {
            ExportColumns::writeRow(book, row, list,
                                    [&](int column) { return valueOf(line, Column(list[column].id)); });
            ++row;
        }
    });
}
