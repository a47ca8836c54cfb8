#include "stocktake/StocktakeExport.h"

#include "exchange/ExportLayout.h"
#include "spreadsheet/Workbook.h"

using spreadsheet::Alignment;

namespace StocktakeExport {

namespace {

QString outcome(const Stocktake::Row& row) {
    if (row.difference() < 0)
        return QStringLiteral("缺失");
    if (row.difference() > 0)
        return QStringLiteral("多出");
    return {};
}

} // namespace

void write(spreadsheet::ExportWorkbook& workbook, const Contents& contents) {
    const Stocktake::Session& session = contents.session;
    const Stocktake::Totals& totals = contents.totals;
    const ExportLayout layout{
        {QStringLiteral("图书盘点结果"), QString(),
         QStringLiteral("开始时间(%1)").arg(Stocktake::shownTime(session.started)),
         QStringLiteral("结束时间(%1)")
             .arg(session.isOpen() ? QStringLiteral("进行中") : Stocktake::shownTime(session.ended)),
         QStringLiteral("已扫描%1册，其中未识别%2次；应在架%3册")
             .arg(totals.scans)
             .arg(totals.unknownScans)
             .arg(totals.onShelf)},
        {QStringLiteral("条形码"), QStringLiteral("书名"), QStringLiteral("应在架"), QStringLiteral("已扫描"),
         QStringLiteral("差异"), QStringLiteral("结果")},
        {17, 25, 8, 8, 8, 8}};
    layout.write(workbook, [&](int row) {
        for (const Stocktake::Row& r : contents.rows) {
            for (int column = 1; column <= 6; ++column)
                workbook.setHorizontalAlignment(row, column, Alignment::Center);
            workbook.setText(row, 1, r.barcode);
            workbook.setText(row, 2, r.title);
            workbook.setNumber(row, 3, double(r.onShelf));
            workbook.setNumber(row, 4, double(r.seen));
            workbook.setNumber(row, 5, double(r.difference()));
            workbook.setText(row, 6, outcome(r));
            ++row;
        }
        if (contents.unknown.isEmpty())
            return;
        ++row; // a free row
        workbook.setText(row, 1, QStringLiteral("未识别的条形码"));
        workbook.setHorizontalAlignment(row, 1, Alignment::Left);
        ++row;
        const QString headings[] = {QStringLiteral("条形码"), QStringLiteral("已扫描")};
        for (int column = 1; column <= 2; ++column) {
            workbook.setText(row, column, headings[column - 1]);
            workbook.setHorizontalAlignment(row, column, Alignment::Center);
        }
        ++row;
        for (const Stocktake::Row& r : contents.unknown) {
            workbook.setHorizontalAlignment(row, 1, Alignment::Center);
            workbook.setHorizontalAlignment(row, 2, Alignment::Center);
            workbook.setText(row, 1, r.barcode);
            workbook.setNumber(row, 2, double(r.seen));
            ++row;
        }
    });
}

} // namespace StocktakeExport
