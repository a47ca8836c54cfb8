#pragma once

#include <QString>

// The three workbooks the program reads and writes, all in the data folder.
namespace Workbooks {

// Base names without their ending.
QString catalogueImportName(); // 书籍批量录入
QString readerImportName();    // 借阅人员批量录入
QString exportName();          // 导出查询结果

// The import workbook: the .xlsx when it exists, else a legacy .xls of the
// same name when that exists, else the .xlsx path (which the reader then
// reports as missing).
QString catalogueImportPath(const QString& dataDir);
QString readerImportPath(const QString& dataDir);
// The export workbook, always an .xlsx.
QString exportPath(const QString& dataDir);

// True while a spreadsheet program has the export workbook open: such
// programs leave a lock file beside it (".~lock.<name>#" or "~$<name>").
bool isExportWorkbookOpen(const QString& dataDir);

} // namespace Workbooks
