/*
 * Builds the workbook library's texts. The two framing functions insert a file name and one
 * reason. The reasons are complete sentences, and writeFailed and reasonFolderNotWritable take a
 * system message inside parentheses.
 */
#include "WorkbookMessages.h"

#include <QCoreApplication>

namespace spreadsheet::detail {

QString cannotOpenWorkbook(const QString& fileName, const QString& reason) {
    // Both values go in through one arg() call, so a "%2" inside the file name is not replaced in
    // turn.
    return QCoreApplication::translate("Workbook", "无法打开工作簿“%1”：%2").arg(fileName, reason);
}

QString cannotSaveWorkbook(const QString& fileName, const QString& reason) {
    return QCoreApplication::translate("Workbook", "无法保存工作簿“%1”：%2").arg(fileName, reason);
}

// Why a workbook can't be read.
QString reasonMissing() {
    return QCoreApplication::translate("Workbook", "文件不存在。");
}

QString reasonEncrypted() {
    return QCoreApplication::translate("Workbook", "文件已加密（有密码保护），无法读取。");
}

QString reasonCorrupt() {
    return QCoreApplication::translate("Workbook", "文件已损坏或不是有效的工作簿。");
}

QString reasonUnreadable() {
    return QCoreApplication::translate("Workbook", "没有读取权限或文件被占用，无法读取。");
}

QString reasonTooLarge() {
    return QCoreApplication::translate("Workbook", "文件过大，无法读取。");
}

QString reasonOldFormatForExport() {
    return QCoreApplication::translate("Workbook",
                                       "导出只能写入 .xlsx 格式的工作簿，这个文件是旧的 .xls 格式。");
}

QString reasonSheetNotPlain() {
    return QCoreApplication::translate("Workbook", "当前工作表不是普通的数据表，无法写入。");
}

// Why a workbook can't be written.
QString writeFailed(const QString& reason) {
    // The system's message is placed in parentheses inside one sentence.
    return QCoreApplication::translate("Workbook", "无法写入文件（%1）。").arg(reason);
}

QString reasonNoFolder() {
    return QCoreApplication::translate("Workbook", "所在的文件夹不存在。");
}

QString reasonFolderNotWritable(const QString& cause) {
    return QCoreApplication::translate("Workbook", "无法在所在的文件夹中写入文件（%1）。").arg(cause);
}

// This is the form without a system message. The other overload puts the cause in parentheses.
QString reasonFolderNotWritable() {
    return QCoreApplication::translate("Workbook", "无法在所在的文件夹中写入文件。");
}

// StyleTable::resolve() throws this when load() read no styles part.
QString reasonNoStyles() {
    return QCoreApplication::translate("Workbook", "工作簿没有样式表，无法设置单元格格式。");
}

// StyleTable::resolve() throws this when there is no <cellXfs> or it holds no <xf>.
QString reasonStylesIncomplete() {
    return QCoreApplication::translate("Workbook", "工作簿的样式表不完整，无法设置单元格格式。");
}

} // namespace spreadsheet::detail
