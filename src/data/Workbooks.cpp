/*
 * Derives the paths of the import and export workbooks from fixed base names in the data folder,
 * and tells whether the export workbook is held open by looking for the lock files that
 * spreadsheet programs leave beside it.
 */
#include "data/Workbooks.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString importPath(const QString& dataDir, const QString& name) {
    const QDir dir(dataDir);
    const QString xlsx = dir.filePath(name + QStringLiteral(".xlsx"));
    const QString xls = dir.filePath(name + QStringLiteral(".xls"));
    // The .xlsx wins whenever it exists. The .xls is used only when it alone exists; with neither
    // file, the .xlsx path comes back so the reader reports it as missing.
    if (!QFileInfo::exists(xlsx) && QFileInfo::exists(xls))
        return xls;
    return xlsx;
}

} // namespace

namespace Workbooks {

QString catalogueImportName() { return QStringLiteral("书籍批量录入"); }
QString readerImportName() { return QStringLiteral("借阅人员批量录入"); }
QString exportName() { return QStringLiteral("导出查询结果"); }

QString catalogueImportPath(const QString& dataDir) { return importPath(dataDir, catalogueImportName()); }
QString readerImportPath(const QString& dataDir) { return importPath(dataDir, readerImportName()); }
QString exportPath(const QString& dataDir) { return QDir(dataDir).filePath(exportName() + QStringLiteral(".xlsx")); }

bool isExportWorkbookOpen(const QString& dataDir) {
    const QDir dir(dataDir);
    const QString file = exportName() + QStringLiteral(".xlsx");
    // For the export workbook the two names checked are ".~lock.导出查询结果.xlsx#" and "~$导出查询结果.xlsx".
    return QFileInfo::exists(dir.filePath(QStringLiteral(".~lock.") + file + QLatin1Char('#')))
        || QFileInfo::exists(dir.filePath(QStringLiteral("~$") + file));
}

} // namespace Workbooks
