/*
 * Reads every reader from the database into value lists and writes them to the export workbook
 * under a one-line title. readers() runs statement() and copies the first columns().size() values
 * of each record by index. The statement's select list must therefore follow the order of the
 * Column enum. write hands ExportLayout a callback that puts the readers on consecutive rows.
 */
#include "readers/ReaderExport.h"

#include "db/Sql.h"
#include "exchange/ExportLayout.h"
#include "spreadsheet/Workbook.h"

#include <QCoreApplication>
#include <QSqlQuery>

// The Phone column's "@" is the spreadsheet text format, which keeps leading zeros.
const Columns::Table<ReaderExport::Column>& ReaderExport::columns() {
    using enum Column;
    using Columns::Cell;
    // clang-format off
    static const Columns::Table<Column> table{
        // id    heading                                   twips  export  cell           format
        {Number,  QT_TRANSLATE_NOOP("Columns", "序号"),        0,  7,      Cell::Integer},
        {Card,    QT_TRANSLATE_NOOP("Columns", "阅览证"),      0, 12,      Cell::Text},
        {Name,    QT_TRANSLATE_NOOP("Columns", "姓名"),        0,  9,      Cell::Text},
        {Sex,     QT_TRANSLATE_NOOP("Columns", "性别"),        0,  8,      Cell::Text},
        {Phone,   QT_TRANSLATE_NOOP("Columns", "联系电话"),    0, 14,      Cell::Text,    "@"},
        {Address, QT_TRANSLATE_NOOP("Columns", "住址"),        0, 28,      Cell::Text},
        {Category, QT_TRANSLATE_NOOP("Columns", "读者类别"),   0, 12,      Cell::Text},
    };
    // clang-format on
    return table;
}

// The LEFT JOIN keeps readers without a category, whose category value is null. Ties in 序号 are
// ordered by ID.
QString ReaderExport::statement() {
    // The category by its name; none for a reader who follows the default one.
    return QStringLiteral(
        "SELECT 用户数据.序号, 用户数据.阅览证, 用户数据.姓名, 用户数据.性别, 用户数据.联系电话, "
        "用户数据.地址, 读者类别.名称 FROM 用户数据 "
        "LEFT JOIN 读者类别 ON 读者类别.ID = 用户数据.类别ID ORDER BY 用户数据.序号, 用户数据.ID");
}

std::vector<ReaderExport::Reader> ReaderExport::readers(QSqlDatabase db) {
    QSqlQuery q = Sql::run(db, statement());
    // Seven columns, matching the seven values selected, so column i reads select item i.
    const int count = columns().size();
    std::vector<Reader> out;
    while (q.next()) {
        Reader reader;
        reader.reserve(count);
        for (int column = 0; column < count; ++column)
            reader << q.value(column);
        out.push_back(std::move(reader));
    }
    return out;
}

void ReaderExport::write(spreadsheet::ExportWorkbook& book, const std::vector<Reader>& readers) {
    const ExportLayout layout =
        ExportLayout::of({QCoreApplication::translate("ReaderExport", "借阅人员数据导出")}, columns());
    // Starts at the row the layout gives and moves down one row per reader, so an empty list
    // writes headings but no rows.
    layout.write(book, [&](int row) {
        for (const Reader& reader : readers) {
            ExportColumns::writeRow(book, row, columns(), [&](int column) { return reader.value(column); });
            ++row;
        }
    });
}
