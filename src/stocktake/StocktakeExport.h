#pragma once

#include "stocktake/Stocktake.h"

namespace spreadsheet {
class ExportWorkbook;
}

// The result of a stocktake in the export workbook: the title block (when it
// began and ended, the totals), one row per barcode (条形码, 书名, 应在架,
// 已扫描, 差异 and 结果: 缺失 or 多出), then, after a free row, the codes no
// copy carries with the times each was scanned.
namespace StocktakeExport {

struct Contents {
    Stocktake::Session session;
    Stocktake::Totals totals;
    QList<Stocktake::Row> rows;    // View::All
    QList<Stocktake::Row> unknown; // View::Unknown
};

// The columns of the rows by barcode: those of the view and 结果. The codes
// no copy carries are written in the columns of the view View::Unknown.
const Columns::Table<Stocktake::Column>& columns();

void write(spreadsheet::ExportWorkbook& workbook, const Contents& contents);

} // namespace StocktakeExport
