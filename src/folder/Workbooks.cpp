/*
 * Names and places the three workbooks of the data folder and creates any that are missing.
 * importPath prefers the .xlsx and falls back to a legacy .xls only when the .xlsx is absent and
 * the .xls exists. createMissing first clears leftovers of interrupted saves. It then builds each
 * absent import workbook with its headings, text-formatted columns and widths, creates an empty
 * export workbook if needed, and collects the paths it made. Whether the export workbook is open
 * is left to OfficeLock.
 */
#include "folder/Workbooks.h"

#include "folder/OfficeLock.h"
#include "spreadsheet/Workbook.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Neither file present gives the .xlsx path; only the .xls present gives the .xls; both present
// give the .xlsx.
QString importPath(const QString& dataDir, const QString& name) {
    const QDir dir(dataDir);
    const QString xlsx = dir.filePath(name + QStringLiteral(".xlsx"));
    const QString xls = dir.filePath(name + QStringLiteral(".xls"));
    if (!QFileInfo::exists(xlsx) && QFileInfo::exists(xls))
        return xls;
    return xlsx;
}

// A new import workbook: headings in row 1, the given columns formatted as
// text for the rows a librarian fills.
void createImportWorkbook(const QString& path, const QStringList& headings, const QList<int>& textColumns,
                          const QList<double>& widths) {
    // createWorkbook writes the headings into row 1; the book is then reopened to format the rows
    // below them.
    spreadsheet::createWorkbook(path, headings);
    spreadsheet::ExportWorkbook book = spreadsheet::ExportWorkbook::open(path);
    // Rows 2 to 1000 of each listed column get "@", the text number format, so codes typed with
    // leading zeros keep them.
    for (int row = 2; row <= 1000; ++row)
        for (int column : textColumns)
            book.setNumberFormat(row, column, QStringLiteral("@"));
    // Widths apply from column 1 in heading order; a list shorter than the headings leaves the
    // later columns at their default width.
    for (int column = 1; column <= widths.size(); ++column)
        book.setColumnWidth(column, widths[column - 1]);
    book.save();
}

// The .xlsx or the legacy .xls is there.
bool importPresent(const QString& dataDir, const QString& name) {
    return QFileInfo::exists(importPath(dataDir, name));
}

} // namespace

namespace Workbooks {

// The base names from which every path is built. A renamed one would leave existing workbooks
// unseen, and createMissing would make new ones.
QString catalogueImportName() {
    return QStringLiteral("书籍批量录入");
}
QString readerImportName() {
    return QStringLiteral("借阅人员批量录入");
}
QString exportName() {
    return QStringLiteral("导出查询结果");
}

QString catalogueImportPath(const QString& dataDir) {
    return importPath(dataDir, catalogueImportName());
}
QString readerImportPath(const QString& dataDir) {
    return importPath(dataDir, readerImportName());
}
// No .xls fallback here: a legacy export .xls beside it is ignored, and the .xlsx is made instead.
QString exportPath(const QString& dataDir) {
    return QDir(dataDir).filePath(exportName() + QStringLiteral(".xlsx"));
}

bool isExportWorkbookOpen(const QString& dataDir) {
    return OfficeLock::isWorkbookOpen(exportPath(dataDir));
}

QStringList createMissing(const QString& dataDir) {
    QStringList created;
    const QDir dir(dataDir);
    // What saves interrupted in an earlier run left beside the workbooks.
    for (const QString& name : {catalogueImportName(), readerImportName(), exportName()})
        spreadsheet::removeSaveLeftovers(dir.filePath(name + QStringLiteral(".xlsx")));
    // Runs after the leftover removal above, so presence is judged on the folder as cleaned.
    if (!importPresent(dataDir, catalogueImportName())) {
        const QString path = dir.filePath(catalogueImportName() + QStringLiteral(".xlsx"));
        createImportWorkbook(path,
                             {QStringLiteral("条形码"), QStringLiteral("书名"), QStringLiteral("金额"),
                              QStringLiteral("所有者"), QStringLiteral("数量")},
                             {1}, {17, 30, 8, 12, 6});
        created << path;
    }
    if (!importPresent(dataDir, readerImportName())) {
        const QString path = dir.filePath(readerImportName() + QStringLiteral(".xlsx"));
        createImportWorkbook(path,
                             {QStringLiteral("阅览证"), QStringLiteral("姓名"), QStringLiteral("性别"),
                              QStringLiteral("联系电话"), QStringLiteral("地址"), QStringLiteral("读者类别")},
                             {1, 4, 6}, {10, 12, 6, 16, 30, 12});
        created << path;
    }
    const QString exportFile = exportPath(dataDir);
    if (!QFileInfo::exists(exportFile)) {
        // Only the export workbook is created without headings.
        spreadsheet::createWorkbook(exportFile);
        created << exportFile;
    }
    // The paths come in creation order; the list is empty when every workbook was already there.
    return created;
}

} // namespace Workbooks
