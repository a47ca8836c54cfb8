#pragma once

// Every text the workbook library says, in one place, exactly as it is shown. The library stands
// on its own (it is fuzzed alone and knows nothing of the program that uses it), so its texts live
// here in its own room rather than in the program's catalogue: an error names the workbook by its
// file name and gives one of the reasons below.

#include <QString>

namespace spreadsheet::detail {

inline QString cannotOpenWorkbook(const QString& fileName, const QString& reason) {
    return QStringLiteral("无法打开工作簿“%1”：%2").arg(fileName, reason);
}
inline QString cannotSaveWorkbook(const QString& fileName, const QString& reason) {
    return QStringLiteral("无法保存工作簿“%1”：%2").arg(fileName, reason);
}

// Why a workbook can't be read.
inline QString reasonMissing() {
    return QStringLiteral("文件不存在。");
}
inline QString reasonEncrypted() {
    return QStringLiteral("文件已加密（有密码保护），无法读取。");
}
inline QString reasonCorrupt() {
    return QStringLiteral("文件已损坏或不是有效的工作簿。");
}
inline QString reasonUnreadable() {
    return QStringLiteral("没有读取权限或文件被占用，无法读取。");
}
inline QString reasonTooLarge() {
    return QStringLiteral("文件过大，无法读取。");
}
inline QString reasonOldFormatForExport() {
    return QStringLiteral("导出只能写入 .xlsx 格式的工作簿，这个文件是旧的 .xls 格式。");
}
inline QString reasonSheetNotPlain() {
    return QStringLiteral("当前工作表不是普通的数据表，无法写入。");
}

// Why a workbook can't be written.
inline QString writeFailed(const QString& reason) {
    return QStringLiteral("无法写入文件（%1）。").arg(reason);
}
inline QString reasonNoFolder() {
    return QStringLiteral("所在的文件夹不存在。");
}
inline QString reasonFolderNotWritable(const QString& cause) {
    return QStringLiteral("无法在所在的文件夹中写入文件（%1）。").arg(cause);
}
inline QString reasonFolderNotWritable() {
    return QStringLiteral("无法在所在的文件夹中写入文件。");
}
inline QString reasonNoStyles() {
    return QStringLiteral("工作簿没有样式表，无法设置单元格格式。");
}
inline QString reasonStylesIncomplete() {
    return QStringLiteral("工作簿的样式表不完整，无法设置单元格格式。");
}

} // namespace spreadsheet::detail
