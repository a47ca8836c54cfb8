#pragma once

#include "queries/LoanQueries.h"

#include <QDate>
#include <QString>

class QSqlQuery;

namespace spreadsheet {
class ExportWorkbook;
}

// The two layouts of a query result in the export workbook, in the export
// columns of the family (LoanQueries::columns). Each writer takes the export
// statement's result standing on its first row and writes every row from
// there. Text is written as text (a long barcode keeps its digits), the price
// as every export writes it (ExportValues::writeAmount), days as dates in the
// form yyyy-m-d.
namespace QueryExport {

// A1 the title "<kind's caption>查询记录", row 3 the headings, one row per
// copy from row 4: 条形码, 书名, 金额, 出借时间 ("在库" for a copy in stock),
// 阅览证, 姓名, 性别, 联系电话, 地址, 应还日期, 标记; for the lost copies the
// columns of their list (LoanQueries::columns of Family::Lost).
void writeBookList(spreadsheet::ExportWorkbook& workbook, QSqlQuery& rows, LoanQueries::Kind kind);

// The title block, then the headings 书名, 金额, 出借时间, 入库时间, 应还日期,
// 结果 and one row per loan. After a person search the title names the reader of the first
// loan (rows 3 to 7, headings in row 9); after a date search it gives the two
// days (rows 3 and 4, headings in row 6).
void writeLoanRecords(spreadsheet::ExportWorkbook& workbook, QSqlQuery& rows, LoanQueries::Kind kind,
                      QDate start, QDate end);

} // namespace QueryExport
