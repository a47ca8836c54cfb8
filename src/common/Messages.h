#pragma once

#include <QString>

// Every text the system shows a librarian in a message, a question or a busy
// notice, in one place, exactly as it is shown: full-width punctuation and
// leading blanks included. Texts that name a value take it as an argument.
// Captions of controls stay with the panels that lay them out.
namespace Messages {

// A reader card as the messages below name it: the card, then the reader's
// name in brackets, or a blank when there is no name.
inline QString cardAndName(const QString& card, const QString& name) {
    if (name.isEmpty())
        return card + QLatin1Char(' ');
    return card + QStringLiteral("（") + name + QStringLiteral("）");
}

// --- The lending desk -------------------------------------------------------

inline QString noSuchBook() {
    return QStringLiteral("在数据库中无此书藉！");
}
// Every copy of `title` is out; `holders` names each holder as "card(name) ".
inline QString allCopiesOut(const QString& title, const QString& holders) {
    return title + QStringLiteral(" 已被阅览证号为 ") + holders +
           QStringLiteral("的读者借走，此次操作为误操作,或为非登记在数据库中的外来书籍！");
}
inline QString noSuchReaderCard() {
    return QStringLiteral("    无此阅览证号！");
}
inline QString noCurrentReader() {
    return QStringLiteral("目前借阅人员的编号还未输入，不能进行书籍的借阅归还操作！");
}
// The reader shown at the desk no longer holds the card: another desk changed
// the card or deleted the reader after it was scanned.
inline QString currentReaderGone(const QString& card, const QString& name) {
    return QStringLiteral("阅览证号为 ") + cardAndName(card, name) +
           QStringLiteral("的读者已被另一台服务台修改或删除，此次借还没有进行，请重新扫描阅览证！");
}

// --- The catalogue ----------------------------------------------------------

// A barcode of five characters, which only a reader card may have.
inline QString barcodeLikeReaderCard() {
    return QStringLiteral("5位编号为阅览证的专有编号，书籍条形码不可能也不可以为5位，以免阅览证和条形浑淆。");
}
inline QString incompleteEntry() {
    return QStringLiteral("请把各数据填写完整！");
}
inline QString barcodeFound() {
    return QStringLiteral("找到相同条形码的书藉！");
}
// After the first record of an empty catalogue: the program ends.
inline QString restartNeeded() {
    return QStringLiteral(
        "此提示窗口为设计人设定的正常的无错提示：本程序在此时必需要重启方可！按确定将自动退出");
}
// The copy a grid row showed (`title` as stored, with its marks) is gone or
// no longer what the row showed.
inline QString copyChangedMeanwhile(const QString& title, const QString& barcode) {
    return title + QStringLiteral("（条形码 ") + barcode +
           QStringLiteral("）已被另一台服务台修改或删除，列表已刷新，请重新选择要操作的书籍。");
}
// The copy to delete is out with the reader of `card`, named `name`.
inline QString copyOutNotDeleted(const QString& title, const QString& barcode, const QString& card,
                                 const QString& name) {
    return title + QStringLiteral("（条形码 ") + barcode + QStringLiteral("）已被阅览证号为 ") +
           cardAndName(card, name) + QStringLiteral("的读者借走，请先归还再删除！");
}
inline QString clearCatalogueQuestion() {
    return QStringLiteral("警告：此按钮的作用为清空图书目录数据，请确认是否真的需要清空图书目录数据？");
}

// --- The reader register ----------------------------------------------------

inline QString badReaderCard() {
    return QStringLiteral("阅览证号只允许为5位数！");
}
// The card number typed is held by the reader `holderName`.
inline QString duplicateReaderCard(const QString& holderName) {
    return QStringLiteral("输入的阅览证号与数据库中 ") + holderName +
           QStringLiteral("  的阅览证号重名，新输入的阅览证号需重新输入！");
}
// The reader of `card` still has books out.
inline QString readerHasBooksOut(const QString& card) {
    return card + QStringLiteral(" 还有所借书藉没有归还，先进行归还完毕才可以修改阅览号！");
}
// The reader a grid row showed, with the card `card` and the name `name`, is
// gone or no longer what the row showed.
inline QString readerChangedMeanwhile(const QString& card, const QString& name) {
    return QStringLiteral("阅览证号为 ") + cardAndName(card, name) +
           QStringLiteral("的读者已被另一台服务台修改或删除，列表已刷新，请重新选择要修改的读者。");
}
// `copies` copies are out: the register can't be cleared.
inline QString readersNotClearedCopiesOut(qint64 copies) {
    return QStringLiteral("还有 ") + QString::number(copies) +
           QStringLiteral(" 本书藉借出没有归还，先进行归还完毕才可以清空用户数据！");
}
inline QString clearReadersQuestion() {
    return QStringLiteral("警告：此按钮的作用为清空用户数据，请确认是否真的需要清空用户数据？");
}

// --- Queries ----------------------------------------------------------------

inline QString queryDaysMissing() {
    return QStringLiteral("起始日期和终止日期尚未完全选定！");
}
inline QString deleteReturnedLoansQuestion() {
    return QStringLiteral("警告：此按钮的作用为删除已入库书籍的借阅记录（外借的书籍借阅记录不删除），"
                          "请确认是否真的需要删除？");
}
// After the history of returned loans was deleted, or found empty.
inline QString returnedLoansDeleted() {
    return QStringLiteral("所有阅览者的借阅记录全部清空！");
}

// --- Imports ----------------------------------------------------------------

// The book import notice: the folder and the file (its name with its ending)
// that the import reads. Four blanks in front.
inline QString catalogueImportNotice(const QString& folder, const QString& file) {
    return QStringLiteral("    批量导入说明：导入文件位于数据文件夹“%1”下的“%2”，其中“第5列”的“数量”"
                          "指同一条形码书的本数，不填表示1本。")
        .arg(folder, file);
}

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

// --- The window ---------------------------------------------------------------

// 界面缩放 was chosen but could not be kept in the settings file `path`.
inline QString cannotSaveScale(const QString& path, const QString& cause) {
    return QStringLiteral("界面缩放无法保存到 %1：%2\n\n这次运行按所选的大小显示，下次启动时不会保留。")
        .arg(path, cause);
}

// --- Overdue reminders and loan statistics ----------------------------------

inline QString cannotSaveSetting(const QString& file) {
    return QStringLiteral("借期没有保存：无法写入 %1。").arg(file);
}
// The library name typed on the card panel could not be kept.
inline QString cannotSaveLibraryName(const QString& file) {
    return QStringLiteral("馆名没有保存：无法写入 %1。").arg(file);
}
// The library name typed on the card panel could not be kept.
inline QString cannotSaveLibraryName(const QString& file) {
    return QStringLiteral("馆名没有保存：无法写入 %1。").arg(file);
}
inline QString noOverdueToPrint() {
    return QStringLiteral("目前没有超期未还的图书，无需打印催还单。");
}
inline QString slipsSaved(const QString& file) {
    return QStringLiteral("催还单已保存为 %1。").arg(file);
}
inline QString cannotWriteFile(const QString& file) {
    return QStringLiteral("无法写入文件 %1。").arg(file);
}
inline QString cannotPrint(const QString& printer) {
    return QStringLiteral("催还单没有打印：打印机 %1 不能使用。").arg(printer);
}
inline QString chartSaved(const QString& file) {
    return QStringLiteral("图表已保存为 %1。").arg(file);
}
inline QString statisticsDaysReversed() {
    return QStringLiteral("起始日期不能晚于终止日期！");
}
// The command line's --overdue.
inline QString overdueNeedsExport() {
    return QStringLiteral("--overdue 需要 --export 文件名.xlsx。");
}
inline QString badLoanPeriod(const QString& given) {
    return QStringLiteral("借期“%1”无效：请给出 1 到 3650 之间的天数。").arg(given);
}

// --- The database and the data folder ---------------------------------------

inline QString databaseFileExists(const QString& path) {
    return QStringLiteral("数据库文件 %1 已经存在，不会覆盖。").arg(path);
}
inline QString cannotMakeDataFolder(const QString& dataDir) {
    return QStringLiteral("无法创建数据文件夹 %1。").arg(dataDir);
}
inline QString cannotCreateDatabaseFile(const QString& cause) {
    return QStringLiteral("无法创建数据库文件：%1").arg(cause);
}
inline QString cannotBuildSchema(const QString& cause) {
    return QStringLiteral("无法建立数据库结构：%1").arg(cause);
}
inline QString cannotOpenDatabase(const QString& file, const QString& cause) {
    return QStringLiteral("无法打开数据库 %1：%2").arg(file, cause);
}
inline QString notAFolivantDatabase(const QString& file, const QString& missingTable) {
    return QStringLiteral("%1 不是 Folivant 的数据库：缺少数据表 %2。").arg(file, missingTable);
}
// How the messages name a server database: `where` is host[:port] or 本机.
inline QString serverDatabase(const QString& where, const QString& databaseName) {
    return QStringLiteral("数据库服务器 %1 上的数据库 %2").arg(where, databaseName);
}
inline QString thisMachine() {
    return QStringLiteral("本机");
}
// A [database] driver of the settings that names neither engine.
inline QString unknownDriver(const QString& settingsFile, const QString& driver) {
    return QStringLiteral("%1 的 [database] 中 driver=%2 不是可用的数据库：请写 QSQLITE（数据文件夹中的 "
                          "Folivant.db）或 QPSQL（数据库服务器）。")
        .arg(settingsFile, driver);
}
inline QString noDatabaseDriver(const QString& server, const QString& driver) {
    return QStringLiteral("无法连接%1：没有安装数据库驱动 %2。").arg(server, driver);
}
inline QString cannotConnect(const QString& server, const QString& cause) {
    return QStringLiteral("无法连接%1：%2").arg(server, cause);
}
inline QString serverTableMissing(const QString& server, const QString& missingTable) {
    return QStringLiteral("%1 缺少数据表 %2。").arg(server, missingTable);
}
inline QString serverHasTables(const QString& server) {
    return QStringLiteral("%1 已经有数据表，不会覆盖。").arg(server);
}
// The question of the first start; `folder` as the system writes paths.
inline QString firstStartQuestion(const QString& folder) {
    return QStringLiteral("还没有数据库。是否在 %1 创建新的数据库？\n\n"
                          "选“是”会在那里创建一个空的数据库和导入、导出用的工作簿，然后打开程序；"
                          "选“否”什么也不创建，程序退出。")
        .arg(folder);
}
// A program started while --restore puts a backup in place of the database.
inline QString databaseBeingRestored(const QString& file) {
    return QStringLiteral("数据库 %1 正在恢复，现在不能打开。请等恢复结束后再启动 Folivant。").arg(file);
}
// --restore while a program has the database open.
inline QString databaseInUse(const QString& file) {
    return QStringLiteral("数据库 %1 正在使用中：还有 Folivant（服务台的窗口或命令）打开着它。"
                          "请先关闭每一台服务台上的 Folivant，再恢复。数据库没有改变。")
        .arg(file);
}
inline QString cannotLockDatabase(const QString& lockFile, const QString& cause) {
    return QStringLiteral("无法锁定数据库（%1：%2），没有恢复，数据库没有改变。").arg(lockFile, cause);
}
// Added to the reason a missing database file can't be opened.
inline QString howToCreateDatabase(const QString& folder) {
    return QStringLiteral("\n\n创建新的数据库：folivant --init --data-dir \"%1\"").arg(folder);
}

// --- The stocktake ----------------------------------------------------------

// `started`: when the open stocktake began, as shown.
inline QString stocktakeAlreadyOpen(const QString& started) {
    return QStringLiteral("已有一次盘点正在进行（%1开始），请先结束它再开始新的盘点！").arg(started);
}
inline QString stocktakeEnded() {
    return QStringLiteral("这次盘点已经结束（可能是在另一台电脑上结束的），扫描没有计入！");
}
inline QString noOpenStocktake() {
    return QStringLiteral("目前没有进行中的盘点，请先按“开始盘点”！");
}
inline QString endStocktakeQuestion() {
    return QStringLiteral("确定结束这次盘点吗？结束后不能再为它扫描。（是/否）");
}

// --- Reader cards and book labels --------------------------------------------

inline QString badNumberRange() {
    return QStringLiteral("请填写正确的序号范围，例如从 1 到 20！");
}
inline QString noReaderChosen() {
    return QStringLiteral("请先在右边的读者表中点选要打印借阅证的读者！");
}
// Some readers chosen in the grid are no longer held as they were shown.
inline QString chosenReadersChanged() {
    return QStringLiteral(
        "选中的读者中有人已被修改或删除（可能是在另一台电脑上），读者表已重新读取，请重新选择！");
}
inline QString nothingToPrint() {
    return QStringLiteral("没有可以打印的内容！");
}
// `codes`: the card numbers or barcodes left out, separated by "、".
inline QString cardsLeftOut(const QString& codes) {
    return QStringLiteral("以下阅览证号不是5位或含有条形码不能表示的字符，没有打印：%1").arg(codes);
}
inline QString labelsLeftOut(const QString& codes) {
    return QStringLiteral("以下条形码为5位、过长或含有条形码不能表示的字符，没有打印：%1").arg(codes);
}
inline QString cannotStartPrinting() {
    return QStringLiteral("无法开始打印，请检查打印机！");
}
inline QString pdfWritten(const QString& path, int pages) {
    return QStringLiteral("已保存到 %1，共 %2 页。").arg(path).arg(pages);
}
inline QString cannotWritePdf(const QString& path, const QString& cause) {
    return QStringLiteral("无法保存 %1：%2").arg(path, cause);
}

// --- The database's schema --------------------------------------------------

inline QString noValidSchemaVersion() {
    return QStringLiteral("数据库没有记录有效的结构版本。");
}
inline QString cannotReadSchemaVersion(const QString& file, const QString& cause) {
    return QStringLiteral("无法读取数据库 %1 的结构版本：%2").arg(file, cause);
}
inline QString schemaFromNewerProgram(const QString& file, int version, int known) {
    return QStringLiteral("数据库 %1 的结构版本是 %2，这个 Folivant 只认识到版本 %3：它来自更新的 "
                          "Folivant。为了不丢失数据，不打开它；请用更新的 Folivant 打开。")
        .arg(file)
        .arg(version)
        .arg(known);
}
inline QString cannotCopyBeforeUpgrade(const QString& file, int from, int to, const QString& cause) {
    return QStringLiteral("数据库 %1 需要从结构版本 %2 升级到 %3，但升级前无法复制它：%4。数据库没有改变。")
        .arg(file)
        .arg(from)
        .arg(to)
        .arg(cause);
}
inline QString upgradeFailed(const QString& file, int from, int to, const QString& cause) {
    return QStringLiteral("数据库 %1 从结构版本 %2 升级到 %3 失败：%4。数据库没有改变。")
        .arg(file)
        .arg(from)
        .arg(to)
        .arg(cause);
}
// After an upgrade; `backup` is the copy made before it, empty when none was made.
inline QString schemaUpgraded(const QString& file, int from, int to, const QString& backup) {
    if (backup.isEmpty())
        return QStringLiteral("数据库 %1 的结构已从版本 %2 升级到版本 %3。").arg(file).arg(from).arg(to);
    return QStringLiteral("数据库 %1 的结构已从版本 %2 升级到版本 %3；升级前的数据库已复制为 %4。")
        .arg(file)
        .arg(from)
        .arg(to)
        .arg(backup);
}

// --- Copying a data folder onto the server (--copy-to-server) ----------------

inline QString noServerInSettings(const QString& settingsFile) {
    return QStringLiteral(
               "%1 的 [database] 没有指定数据库服务器（driver=QPSQL 以及 host、port、name、user）。")
        .arg(settingsFile);
}
inline QString serverHasSomeTables(const QString& server) {
    return QStringLiteral("%1 只有部分数据表。").arg(server);
}
inline QString serverTableHasRows(const QString& server, const QString& table) {
    return QStringLiteral("%1 的数据表 %2 已有数据，不会覆盖。").arg(server, table);
}
inline QString notAWholeNumber(const QString& table, qint64 id, const QString& column, const QString& value) {
    return QStringLiteral("%1 中 ID 为 %2 的行的 %3 不是整数：%4").arg(table).arg(id).arg(column, value);
}
inline QString rowsNotAllCopied(const QString& table, qint64 stored, qint64 there) {
    return QStringLiteral("%1：文件中 %2 行，复制了 %3 行。").arg(table).arg(stored).arg(there);
}
// One line of the copy's report per table.
inline QString rowsCopied(const QString& table, qint64 rows) {
    return QStringLiteral("%1：%2 行").arg(table).arg(rows);
}
inline QString copiedToServer(const QString& file, const QString& server) {
    return QStringLiteral("已把 %1 复制到%2。").arg(file, server);
}
inline QString nothingCopied(const QString& cause) {
    return QStringLiteral("没有复制任何数据：%1").arg(cause);
}

} // namespace Messages
