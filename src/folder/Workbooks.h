#pragma once

#include <QString>
#include <QStringList>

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
// programs leave a lock file beside it (".~lock.<name>#" or "~$<name>"). A
// lock file left by a program that ended without removing it does not count
// (OfficeLock::isWorkbookOpen).
bool isExportWorkbookOpen(const QString& dataDir);

// Creates the workbooks that are missing from the data folder: the two
// import workbooks with their heading row (the barcode, card and phone
// columns formatted as text, so leading zeros stay as typed) and an empty
// export workbook. An import workbook counts as present when its .xlsx or
// its legacy .xls is there. First removes what interrupted saves of these
// workbooks left beside them. Returns the paths created. Throws
// spreadsheet::WorkbookError.
QStringList createMissing(const QString& dataDir);

} // namespace Workbooks
