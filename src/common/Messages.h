#pragma once

#include <QString>

// Every text the system shows a librarian in a message, a question or a busy
// notice, in one place, exactly as it is shown: full-width punctuation and
// leading blanks included. Texts that name a value take it as an argument.
// Captions of controls stay with the panels that lay them out.
namespace Messages {

// --- The lending desk -------------------------------------------------------

inline QString noSuchBook() {
    return QStringLiteral("在数据库中无此书藉！");
}

// --- The catalogue ----------------------------------------------------------

// --- The reader register ----------------------------------------------------

// --- Queries ----------------------------------------------------------------

// --- Imports ----------------------------------------------------------------

// The import workbook `file` (its name with its ending) has no row of data.
inline QString importNoData(const QString& file) {
    return file + QStringLiteral("文件中没有实存的数据，此次导入结束！");
}

inline QString importConfirmation(const QString& file, qint64 records) {
    return file + QStringLiteral("文件中检索到共有") + QString::number(records) +
           QStringLiteral("条记录，是否确定导入？（是/否）");
}

// The end of the reader import: five blanks in front.
inline QString importEnd() {
    return QStringLiteral("     导入结束！");
}

inline QString checkingCardsNotice() {
    return QStringLiteral("系统正在进行阅览证重号检测，请稍侯……");
}

inline QString importingNotice() {
    return QStringLiteral("系统正为您导入到数据库，请稍侯……");
}

// Refusals of a catalogue import row.
inline QString importBarcodeOfFive(const QString& file, int row) {
    return QStringLiteral("在“") + file + QStringLiteral("”文件的第") + QString::number(row) +
           QStringLiteral("行中发现条形码号为5位的数据，5位数据为阅览证号的专用数位，请改成非5位。");
}

inline QString importTooManyCopies(const QString& file, int row, const QString& copies, int most) {
    return QStringLiteral("在“") + file + QStringLiteral("”文件的第") + QString::number(row) +
           QStringLiteral("行中发现数量为") + copies + QStringLiteral("的数据，每行最多") +
           QString::number(most) + QStringLiteral("本，请改正。");
}

// Refusals of a reader import row.
inline QString importCardNotFive(const QString& file, int row) {
    return QStringLiteral("在“") + file + QStringLiteral("”文件中的第") + QString::number(row) +
           QStringLiteral("行中发现阅览证号非5位的数据，请改成5位。");
}

inline QString importCardHeld(const QString& file, int row, const QString& holder) {
    return QStringLiteral("在“") + file + QStringLiteral("”文件中的第") + QString::number(row) +
           QStringLiteral("行中发现阅览证号与数据库中 ") + holder +
           QStringLiteral("  的阅览证号重名，新输入的阅览证号需重新输入！");
}

inline QString importCardTwice(const QString& file, int row, int earlierRow) {
    return QStringLiteral("在“") + file + QStringLiteral("”文件中的第") + QString::number(row) +
           QStringLiteral("行中发现阅览证号与本文件第") + QString::number(earlierRow) +
           QStringLiteral("行的阅览证号重名，新输入的阅览证号需重新输入！");
}

// --- Exports ----------------------------------------------------------------

// The end of the book-list, catalogue and reader exports: six blanks in front.
inline QString exportEnd() {
    return QStringLiteral("      导出结束！");
}

// The end of the loan-record exports: five blanks in front.
inline QString loanRecordsExportEnd() {
    return QStringLiteral("     导出结束！");
}

inline QString nothingToExport() {
    return QStringLiteral("查询结果为0，无结果可供导出！");
}

inline QString exportingNotice() {
    return QStringLiteral("系统正为您导出到EXCEL文件，请稍侯……");
}

inline QString exportWorkbookOpen() {
    return QStringLiteral("系统检测到已打开EXCEL文档，需要关闭EXCEL文档才能运行！");
}

// --- The database and the data folder ---------------------------------------

} // namespace Messages
