#pragma once

#include <QString>
#include <QStringList>

// Every text the system says, in one place, exactly as it is shown:
// full-width punctuation and leading blanks included. That is the messages,
// questions and busy notices of the window, what a panel says of its state,
// what the command line prints (its --help too), the sentences of a printed
// slip or of the import's report, and the errors of the database and of
// files. Texts that name a value take it as an argument.
//
// Captions stay with what they caption: the captions of controls in the
// panels' layout tables, the headings of grids and the titles and headings
// of exported sheets with their layouts, menu entries, dialog titles and the
// names of tables, columns and files. The workbook library, which stands on
// its own, keeps its texts in spreadsheet/WorkbookMessages.h.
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
// A lend or return that found its copy taken by other desks time after time.
inline QString copyKeptChanging(qint64 copyId) {
    return QStringLiteral("书藉ID %1 一再被其他服务台同时借还，这次没有进行，请重新扫描。").arg(copyId);
}
// One holder of a copy in allCopiesOut().
inline QString holder(const QString& card, const QString& name) {
    return card + QLatin1Char('(') + name + QLatin1Char(')') + QLatin1Char(' ');
}
// Every copy of `title` is out; `holders` names each holder as holder() does.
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
// 修改 with no row of the reader grid chosen.
inline QString chooseReaderToChange() {
    return QStringLiteral("请先在右边的读者表中点选要修改的读者！");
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

// --- Scans that arrive where codes are not taken (ScanGuard) ----------------

// The codes, each in quotation marks, one after another: “30009”、“9787111”.
inline QString quotedCodes(const QStringList& codes) {
    QStringList quoted;
    for (const QString& code : codes)
        quoted << QStringLiteral("“") + code + QStringLiteral("”");
    return quoted.join(QStringLiteral("、"));
}
// Added to a message box under which scans arrived: they did not close it and were not taken.
inline QString scansNotTakenInBox(const QStringList& codes) {
    return QStringLiteral("本提示未关闭时扫描的%1没有收下，关闭本提示后请重新扫描。").arg(quotedCodes(codes));
}
// Beside the box that has the keyboard once such a message box is closed.
inline QString scansNotTakenAfterBox(const QStringList& codes) {
    return QStringLiteral("提示框未关闭时扫描的%1没有收下，请重新扫描。").arg(quotedCodes(codes));
}
// A scan typed into a box that takes no codes (a setting, a day, a name, a
// number); `box` is the box's caption, empty when it has none.
inline QString scanNotTakenByBox(const QString& code, const QString& box) {
    if (box.isEmpty())
        return QStringLiteral("扫描的“%1”没有收下：这个框不收条形码和阅览证，框中内容没有改动。").arg(code);
    return QStringLiteral("扫描的“%1”没有收下：“%2”框不收条形码和阅览证，框中内容没有改动。").arg(code, box);
}
// A scan where nothing takes codes (a button, a grid of a panel that uses none).
inline QString scanNotTakenHere(const QString& code) {
    return QStringLiteral("扫描的“%1”没有收下：这里不收条形码和阅览证。").arg(code);
}
// The desk after a card that no reader holds: nobody is current, and no book
// is lent to the reader shown before.
inline QString unknownCardNoReader(const QString& card) {
    return QStringLiteral("阅览证“%1”无此读者，目前没有借阅人员，请扫描阅览证。").arg(card);
}
// The desk after the reader shown was cleared.
inline QString noReaderAtDesk() {
    return QStringLiteral("目前没有借阅人员，请扫描阅览证。");
}
// A card or barcode scanned on the overdue list.
inline QString overdueOfCode(const QString& code, qsizetype copies) {
    return QStringLiteral("阅览证或条形码“%1”：超期图书 %2 册，已选中。").arg(code, QString::number(copies));
}
inline QString noOverdueOfCode(const QString& code) {
    return QStringLiteral("超期名单中没有阅览证或条形码为“%1”的图书。").arg(code);
}
// A code scanned on the card panel: a card chooses its reader in the reader grid.
inline QString readerChosenByCard(const QString& card) {
    return QStringLiteral("已在读者表中选中阅览证“%1”的读者。").arg(card);
}
inline QString noReaderWithCard(const QString& card) {
    return QStringLiteral("读者表中没有阅览证为“%1”的读者。").arg(card);
}
inline QString scanIsNoCard(const QString& code) {
    return QStringLiteral("扫描的“%1”不是阅览证（阅览证为5个字符），没有收下。").arg(code);
}

// --- Overdue reminders and loan statistics ----------------------------------

inline QString cannotSaveSetting(const QString& file) {
    return QStringLiteral("借期没有保存：无法写入 %1。").arg(file);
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
// --overdue --export given a name that is no .xlsx workbook's.
inline QString overdueExportNotXlsx(const QString& file) {
    return QStringLiteral("“%1”不是 .xlsx 工作簿：--overdue 只写入扩展名为 .xlsx 的工作簿。").arg(file);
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

// --- The command line: --init, --check, --restore ---------------------------

// --init: one line per file made.
inline QString created(const QString& path) {
    return QStringLiteral("Created %1").arg(path);
}
// --check: one line per rule that does not hold, `rule` as Invariants::describe names it.
inline QString violation(const QString& rule, const QString& text) {
    return rule + QStringLiteral("：") + text;
}
inline QString allRulesHold(const QString& database) {
    return QStringLiteral("数据库 %1 符合全部规则。").arg(database);
}
inline QString rulesBroken(qsizetype count) {
    return QStringLiteral("发现 %1 处不符合规则。").arg(count);
}
inline QString restoreOnlyEmbedded() {
    return QStringLiteral("--restore 只用于程序自带的数据库文件；服务器上的数据库请用服务器自己的备份恢复"
                          "（pg_dump / pg_restore）。");
}
inline QString backupNotFound(const QString& file) {
    return QStringLiteral("找不到备份文件 %1。").arg(file);
}
inline QString backupIsTheDatabase(const QString& file) {
    return QStringLiteral("%1 就是现在的数据库。").arg(file);
}
inline QString cannotCopyBackup(const QString& file, const QString& copy) {
    return QStringLiteral("无法把 %1 复制到 %2。").arg(file, copy);
}
// Why a backup can't be restored: the reasons below, or the engine's.
inline QString backupNotUsable(const QString& file, const QString& reason) {
    return QStringLiteral("%1 不能用来恢复：%2。数据库没有改变。").arg(file, reason);
}
inline QString fileDamaged(const QString& check) {
    return QStringLiteral("文件已损坏（%1）").arg(check);
}
inline QString tableMissing(const QString& table) {
    return QStringLiteral("缺少数据表 %1").arg(table);
}
inline QString backupFromNewerProgram(int version, int known) {
    return QStringLiteral("它的结构版本是 %1，这个 Folivant 只认识到版本 %2").arg(version).arg(known);
}
// The question before a restore, then confirmRestore() on the same line.
inline QString replaceDatabaseQuestion(const QString& file, const QString& database,
                                       const QString& backupsFolder) {
    return QStringLiteral("用 %1 替换数据库 %2？替换前的数据库会保存在 %3 文件夹。\n")
        .arg(file, database, backupsFolder);
}
inline QString restoreDatabaseQuestion(const QString& file, const QString& database) {
    return QStringLiteral("把 %1 恢复为数据库 %2？\n").arg(file, database);
}
inline QString confirmRestore() {
    return QStringLiteral("恢复前请关闭正在使用这个数据库的 Folivant。输入 y 确认：");
}
// Also after the reason the database could not be kept.
inline QString notRestored() {
    return QStringLiteral("没有恢复，数据库没有改变。");
}
inline QString cannotKeepReplacedDatabase(const QString& database, const QString& copy) {
    return QStringLiteral("无法把现在的数据库 %1 保存到 %2。").arg(database, copy);
}
inline QString cannotReplaceDatabase(const QString& database, const QString& cause) {
    return QStringLiteral("无法替换数据库 %1：%2。数据库没有改变。").arg(database, cause);
}
inline QString databaseRestored(const QString& file, const QString& database) {
    return QStringLiteral("已从 %1 恢复数据库 %2。").arg(file, database);
}
inline QString replacedDatabaseKept(const QString& copy) {
    return QStringLiteral("替换前的数据库保存为 %1。").arg(copy);
}

// --- What went wrong with the database (DatabaseProblem) --------------------

// A server database as the messages below name it: the database, then
// host[:port] in brackets.
inline QString databaseOnServer(const QString& databaseName, const QString& server) {
    return QStringLiteral("%1（%2）").arg(databaseName, server);
}
inline QString databaseFileMissing(const QString& file) {
    return QStringLiteral("找不到数据库文件 %1。").arg(file);
}
inline QString notADatabaseFile(const QString& file) {
    return QStringLiteral("%1 不是数据库文件，无法打开。它可能被别的文件替换或覆盖了：请从备份恢复这个文件。")
        .arg(file);
}
inline QString databaseFileDamaged(const QString& file) {
    return QStringLiteral("数据库文件 %1 已损坏，无法读取。请从备份恢复这个文件。").arg(file);
}
inline QString noPermissionOnDatabaseFile(const QString& file) {
    return QStringLiteral("没有读写数据库文件 %1 的权限。请让管理员给当前用户读写这个文件的权限。").arg(file);
}
inline QString databaseFolderReadOnly(const QString& file, const QString& folder) {
    return QStringLiteral(
               "数据库文件 %1 所在的文件夹 %2 是只读的，无法写入：程序要在这个文件夹里写入数据库和它的"
               "日志文件。请把数据文件夹放到可以写入的地方，或让管理员给当前用户写入的权限。")
        .arg(file, folder);
}
inline QString databaseFileReadOnly(const QString& file) {
    return QStringLiteral("数据库文件 %1 是只读的，无法写入。请让管理员给当前用户写入这个文件的权限。")
        .arg(file);
}
inline QString diskFull(const QString& file) {
    return QStringLiteral("磁盘已满，无法写入数据库文件 %1。请腾出磁盘空间后再试。").arg(file);
}
inline QString databaseFileBusy(const QString& file) {
    return QStringLiteral("数据库文件 %1 正被另一个程序或另一台服务台占用，等待之后仍无法写入。请稍后再试。")
        .arg(file);
}
inline QString connectionLost(const QString& database, const QString& detail) {
    return QStringLiteral("与数据库 %1 的连接中断，此次操作没有完成：%2").arg(database, detail);
}
inline QString databaseError(const QString& database, const QString& detail) {
    return QStringLiteral("数据库 %1 出错：%2").arg(database, detail);
}
// The lock file beside the database vanished each time it was made.
inline QString lockFileKeepsVanishing() {
    return QStringLiteral("锁定文件一再被删除");
}

// --- Backups ----------------------------------------------------------------

inline QString backupFileExists(const QString& file) {
    return QStringLiteral("备份文件 %1 已经存在").arg(file);
}
inline QString cannotMakeFolder(const QString& folder) {
    return QStringLiteral("无法创建文件夹 %1").arg(folder);
}
inline QString cannotBackUp(const QString& file, const QString& cause) {
    return QStringLiteral("无法备份数据库到 %1：%2").arg(file, cause);
}
// A clearing whose backup failed, after the failure's text.
inline QString nothingDeletedWithoutBackup(const QString& failure) {
    return failure + QStringLiteral("。为了安全，没有删除任何数据。");
}

// --- The rules of the database (Invariants, --check) ------------------------

// The name of each rule.
inline QString ruleLentCopyWithoutReader() {
    return QStringLiteral("已出借的书没有借阅人");
}
inline QString ruleLentCopyOpenLoans() {
    return QStringLiteral("已出借的书没有恰好一条未还的借阅记录");
}
inline QString ruleOpenLoanOnCopyNotOut() {
    return QStringLiteral("未还的借阅记录对应的书不在借阅人手中");
}
inline QString ruleCatalogueNumbering() {
    return QStringLiteral("图书目录的序号不是 1 到 N");
}
inline QString ruleReaderNumbering() {
    return QStringLiteral("用户数据的序号不是 1 到 N");
}
inline QString ruleDuplicateCard() {
    return QStringLiteral("阅览证重复");
}
inline QString ruleCopyOutToNoReader() {
    return QStringLiteral("已出借的书的阅览证没有读者持有");
}
inline QString ruleOpenLoanOfNoReader() {
    return QStringLiteral("未还的借阅记录的阅览证没有读者持有");
}
inline QString ruleDayAfterToday() {
    return QStringLiteral("借阅日期在今天之后");
}

// What breaks a rule, naming the rows (values as stored, "Null" for none).
inline QString lentCopyWithoutReader(const QString& id, const QString& barcode) {
    return QStringLiteral("书藉ID %1（条形码 %2）已出借，但没有借阅人。").arg(id, barcode);
}
inline QString lentCopyOpenLoans(const QString& id, const QString& barcode, const QString& card,
                                 qint64 loans) {
    return QStringLiteral("书藉ID %1（条形码 %2）借给 %3，但有 %4 条未还的借阅记录。")
        .arg(id, barcode, card)
        .arg(loans);
}
inline QString openLoanOnCopyNotOut(const QString& loan, const QString& copy, const QString& barcode,
                                    const QString& card) {
    return QStringLiteral("借阅记录 ID %1（书藉ID %2，条形码 %3，阅览证 %4）未还，但该书不在此人手中。")
        .arg(loan, copy, barcode, card);
}
inline QString numberOutOfRange(const QString& table, const QString& id, qint64 rows) {
    return QStringLiteral("%1 ID %2 的序号不在 1 到 %3 之间。").arg(table, id).arg(rows);
}
inline QString numberRepeated(const QString& table, const QString& number, const QString& times,
                              const QStringList& ids) {
    return QStringLiteral("%1 的序号 %2 出现 %3 次（ID %4）。")
        .arg(table, number, times, ids.join(QStringLiteral(", ")));
}
// One reader of a card held twice: its key and the card as stored.
inline QString readerOfCard(const QString& id, const QString& card) {
    return QStringLiteral("ID %1 %2").arg(id, card);
}
inline QString duplicateCards(const QStringList& readers) {
    return QStringLiteral("阅览证重复：%1。").arg(readers.join(QStringLiteral("；")));
}
inline QString copyOutToNoReader(const QString& id, const QString& barcode, const QString& card) {
    return QStringLiteral("书藉ID %1（条形码 %2）借给阅览证 %3，但没有读者持有这个阅览证。")
        .arg(id, barcode, card);
}
inline QString openLoanOfNoReader(const QString& loan, const QString& copy, const QString& barcode,
                                  const QString& card) {
    return QStringLiteral("借阅记录 ID %1（书藉ID %2，条形码 %3）未还，但没有读者持有阅览证 %4。")
        .arg(loan, copy, barcode, card);
}
// `rowName`: how the row is named (书藉ID, 借阅记录 ID); `column`: the day's field.
inline QString dayAfterToday(const QString& rowName, const QString& id, const QString& column,
                             const QString& day) {
    return QStringLiteral("%1 %2 的%3 %4 在今天之后。").arg(rowName, id, column, day);
}

// --- The command line's help (--help) ---------------------------------------

// Followed by dataFolderOrder().
inline QString helpDescription() {
    return QStringLiteral("Folivant: the lending desk of a library room.\n\n");
}
inline QString dataFolderOrder() {
    return QStringLiteral("The data folder is the first of: --data-dir DIR; the environment variable "
                          "FOLIVANT_DATA_DIR; the program's own folder when a Folivant.db lies there; "
                          "the user's data folder ($XDG_DATA_HOME/folivant, by default "
                          "~/.local/share/folivant). With no database anywhere, the first start offers "
                          "to create one in the user's data folder.");
}
inline QString helpDataDir() {
    return QStringLiteral("Folder of the database, settings and workbooks.");
}
inline QString helpInit() {
    return QStringLiteral("Create an empty database and the missing workbooks in the data folder "
                          "and exit; an existing database is never overwritten.");
}
inline QString helpCheck() {
    return QStringLiteral("Check the database against the rules of lending, returning, "
                          "numbering and reader cards; exit 0 when they all hold.");
}
inline QString helpRestore() {
    return QStringLiteral("Put the backup FILE back as the database, after a confirmation on "
                          "the terminal; the replaced database is kept in backups/.");
}
inline QString helpImportMdb() {
    return QStringLiteral(
        "Import every copy, reader and loan of the old desk program's Access database FILE "
        "(Folivant.mdb) into an empty database of the data folder and exit; a database that "
        "holds rows is never overwritten.");
}
inline QString helpCopyToServer() {
    return QStringLiteral(
        "Copy the data folder's Folivant.db, every row, into the empty server database that "
        "the folder's folivant.ini names, and exit.");
}
inline QString helpOverdue() {
    return QStringLiteral(
        "Write the books kept past the loan period into the workbook given by --export, print "
        "how many there are and exit.");
}
inline QString helpDays() {
    return QStringLiteral(
        "With --overdue: the loan period in days (default: [loans] period_days of folivant.ini, "
        "else 30).");
}
inline QString helpExport() {
    return QStringLiteral(
        "With --overdue: the .xlsx workbook to write (made when missing; refused while a spreadsheet "
        "program has it open).");
}
inline QString helpPrintCards() {
    return QStringLiteral(
        "Write the reader cards (ten to an A4 page, each with the card number as a Code 128 "
        "barcode) into the PDF FILE and exit.");
}
inline QString helpCards() {
    return QStringLiteral(
        "With --print-cards: the cards of all readers (the default) or of the readers numbered "
        "N to M.");
}

// --- Importing the old desk program's database (--import-mdb) --------------

inline QString mdbTargetHasRows(const QString& database, qint64 rows) {
    return QStringLiteral("数据库 %1 中已有 %2 行数据，导入不会覆盖它。请换一个数据文件夹，"
                          "或使用空的数据库。")
        .arg(database)
        .arg(rows);
}
inline QString mdbDatabaseFailed(const QString& file, const QString& cause) {
    return QStringLiteral("导入 %1 时数据库出错，没有写入任何数据：%2").arg(file, cause);
}
inline QString mdbCannotWriteReport(const QString& report, const QString& cause) {
    return QStringLiteral("无法写入导入报告 %1，没有写入任何数据：%2").arg(report, cause);
}

// The lines printed after the import.
inline QString mdbImported(const QString& database) {
    return QStringLiteral("已导入 %1：").arg(database);
}
inline QString mdbCopiesImported(qint64 copies, qint64 returned, qint64 neverLent) {
    return QStringLiteral(
               "图书目录 %1 行（在库的书中 %2 本有借阅记录，阅览证记为空文本；%3 本没有，记为 Null）")
        .arg(copies)
        .arg(returned)
        .arg(neverLent);
}
inline QString mdbReadersImported(qint64 readers, qsizetype leftOut) {
    return QStringLiteral("用户数据 %1 行").arg(readers) +
           (leftOut == 0 ? QString() : QStringLiteral("（另有 %1 位读者因阅览证重复未导入）").arg(leftOut));
}
inline QString mdbLoansImported(qint64 loans, qsizetype withoutCopy) {
    return QStringLiteral("借阅记录 %1 行").arg(loans) +
           (withoutCopy == 0
                ? QString()
                : QStringLiteral("（其中 %1 条的书藉ID 找不到对应的图书，已照原样保留）").arg(withoutCopy));
}
inline QString mdbReaderLeftOut(const QString& id, const QString& card, const QString& name, qint64 keptId) {
    return QStringLiteral("未导入的读者：ID %1 阅览证 %2 姓名 %3（该阅览证已导入为 ID %4 的读者）")
        .arg(id, card, name)
        .arg(keptId);
}
inline QString mdbLoanWithoutCopy(const QString& id, const QString& copy, const QString& barcode,
                                  const QString& card) {
    return QStringLiteral("找不到图书的借阅记录：ID %1 书藉ID %2 条形码 %3 阅览证 %4")
        .arg(id, copy, barcode, card);
}
inline QString mdbDoubtfulText(const QString& table, const QString& id, const QString& column,
                               const QString& value) {
    return QStringLiteral("可能有字未能读出：%1 ID %2 %3 = %4").arg(table, id, column, value);
}
inline QString mdbRulesHold() {
    return QStringLiteral("导入后检查：借阅与序号的规则都成立。");
}
inline QString mdbRulesBroken(qsizetype count) {
    return QStringLiteral("导入后检查发现 %1 个问题（旧数据原样导入，未作修改）：").arg(count);
}
inline QString mdbViolation(const QString& rule, const QString& text) {
    return QStringLiteral("  %1：%2").arg(rule, text);
}
inline QString mdbMoreInReport(int shown) {
    return QStringLiteral("（以上每类最多列出 %1 条，全部见报告。）").arg(shown);
}
inline QString mdbColumnsIgnored(const QStringList& columns) {
    return QStringLiteral("新数据库没有的字段，未导入：%1").arg(columns.join(QStringLiteral("、")));
}
inline QString mdbReport(const QString& report) {
    return QStringLiteral("报告：%1").arg(report);
}

// The import's report workbook: its title and the titles of its sections.
inline QString mdbReportTitle(const QString& file) {
    return QStringLiteral("从旧数据库 %1 导入的报告").arg(file);
}
inline QString mdbReportReadersLeftOut() {
    return QStringLiteral("未导入的读者：阅览证已属于 ID 更小的读者（借阅记录只记阅览证，全部保留）");
}
inline QString mdbReportLoansWithoutCopy() {
    return QStringLiteral("书藉ID 找不到对应图书的借阅记录（已照原样导入）");
}
inline QString mdbReportDoubtfulTexts() {
    return QStringLiteral("可能有字未能读出的文本（mdbtools 把基本平面以外的字写成 ??，已照读出的导入）");
}
inline QString mdbReportViolations() {
    return QStringLiteral("导入后检查发现的问题（未作修改，请馆员处理）");
}

// Reading the old database (OldDatabase, MdbTools).
inline QString mdbNotFound(const QString& file) {
    return QStringLiteral("找不到旧数据库 %1。").arg(file);
}
inline QString mdbCannotRead(const QString& file, const QString& cause) {
    return QStringLiteral("无法读取旧数据库 %1：%2").arg(file, cause);
}
inline QString mdbNotAccess(const QString& file) {
    return QStringLiteral("%1 不是 Access 数据库文件。").arg(file);
}
// `format`: one of the mdbFormat texts below.
inline QString mdbWrongFormat(const QString& file, const QString& format) {
    return QStringLiteral("%1 是%2的数据库，只能导入 Access 2000–2003（Jet 4）格式的 Folivant.mdb。")
        .arg(file, format);
}
inline QString mdbFormatJet3() {
    return QStringLiteral("Access 97（Jet 3）格式");
}
inline QString mdbFormatAce(int versionByte) {
    return QStringLiteral("Access 2007 或更新版本（ACE，版本字节 %1）格式").arg(versionByte);
}
inline QString mdbFormatUnknown(int versionByte) {
    return QStringLiteral("未知版本（版本字节 %1）").arg(versionByte);
}
inline QString mdbTruncated(const QString& file, qint64 size, qint64 pageSize) {
    return QStringLiteral("旧数据库 %1 不完整：大小 %2 字节不是页大小 %3 的整数倍，文件可能在复制时被截断。")
        .arg(file)
        .arg(size)
        .arg(pageSize);
}
inline QString mdbWrongVersion(const QString& file, const QString& version) {
    return QStringLiteral("%1 的格式是 %2，只能导入 Access 2000–2003（JET4）格式。").arg(file, version);
}
// After the reason a file with an encoding key could not be read.
inline QString mdbEncoded(const QString& failure) {
    return failure + QStringLiteral("（该文件除数据库密码外还经过加密编码，请先在 Access 中解密后再导入。）");
}
inline QString mdbTableMissing(const QString& file, const QString& table) {
    return QStringLiteral("旧数据库 %1 中没有数据表 %2。").arg(file, table);
}
inline QString mdbColumnMissing(const QString& file, const QString& table, const QString& column) {
    return QStringLiteral("旧数据库 %1 的数据表 %2 缺少字段 %3。").arg(file, table, column);
}
// `expected`: one of the mdbExpects texts below.
inline QString mdbColumnType(const QString& file, const QString& table, const QString& column,
                             const QString& type, const QString& expected) {
    return QStringLiteral("旧数据库 %1 的字段 %2.%3 的类型是 %4，应为%5。")
        .arg(file, table, column, type, expected);
}
inline QString mdbExpectsWholeNumber() {
    return QStringLiteral("整数（Long Integer 或 Integer）");
}
inline QString mdbExpectsText() {
    return QStringLiteral("文本（Text）");
}
inline QString mdbExpectsDate() {
    return QStringLiteral("日期/时间（DateTime）");
}
inline QString mdbExpectsTextOrNumber() {
    return QStringLiteral("文本或数字");
}
inline QString mdbTableNotExported(const QString& file, const QString& table) {
    return QStringLiteral("mdb-export 没有读出 %1 的数据表 %2。").arg(file, table);
}
inline QString mdbExportedColumnMissing(const QString& file, const QString& table, const QString& column) {
    return QStringLiteral("mdb-export 读出的 %1 数据表 %2 缺少字段 %3。").arg(file, table, column);
}
inline QString mdbRowWidth(const QString& file, const QString& table, qint64 row, qsizetype fields,
                           int width) {
    return QStringLiteral("无法读取旧数据库 %1 的数据表 %2 第 %3 行：有 %4 个字段，应为 %5 个。")
        .arg(file, table)
        .arg(row)
        .arg(fields)
        .arg(width);
}
inline QString mdbValueUnreadable(const QString& file, const QString& table, qint64 row,
                                  const QString& column, const QString& value) {
    return QStringLiteral("旧数据库 %1 的数据表 %2 第 %3 行的字段 %4 无法读取：%5")
        .arg(file, table)
        .arg(row)
        .arg(column, value);
}
inline QString mdbToolMissing(const QString& program, const QString& file) {
    return QStringLiteral(
               "找不到 mdbtools 的程序 %1，无法读取 %2。请先安装 mdbtools（apt-get install mdbtools）。")
        .arg(program, file);
}
inline QString mdbToolNotStarted(const QString& program, const QString& file, const QString& cause) {
    return QStringLiteral("无法启动 %1 读取 %2：%3").arg(program, file, cause);
}
inline QString mdbToolOutputStopped(const QString& program, const QString& file, qint64 megabytes) {
    return QStringLiteral("%1 读取 %2 时输出超过 %3 MB，已停止：文件可能已损坏。")
        .arg(program, file)
        .arg(megabytes);
}
inline QString mdbToolTimedOut(const QString& program, const QString& file, int seconds) {
    return QStringLiteral("%1 读取 %2 超过 %3 秒仍未结束，已停止：文件可能已损坏。")
        .arg(program, file)
        .arg(seconds);
}
inline QString mdbToolOutputTooLong(const QString& program, const QString& file, qint64 megabytes) {
    return QStringLiteral("%1 读取 %2 时输出超过 %3 MB：文件可能已损坏。").arg(program, file).arg(megabytes);
}
inline QString mdbToolCrashed(const QString& program, const QString& file) {
    return QStringLiteral("%1 读取 %2 时异常终止：文件已损坏或不完整。").arg(program, file);
}
// `detail`: the first lines the program wrote on its error output, maybe none.
inline QString mdbToolFailed(const QString& program, const QString& file, int exitCode,
                             const QString& detail) {
    return QStringLiteral("%1 无法读取 %2（退出码 %3）%4")
        .arg(program, file)
        .arg(exitCode)
        .arg(detail.isEmpty() ? QStringLiteral("。") : QStringLiteral("：") + detail);
}

// --- Actions, as "<action>没有完成：<cause>" names them ----------------------

// An action that failed at a step, with the error's text.
inline QString actionNotDone(const QString& action, const QString& cause) {
    return QStringLiteral("%1没有完成：%2").arg(action, cause);
}
inline QString actionFindCard() {
    return QStringLiteral("查找阅览证");
}
inline QString actionFindBook() {
    return QStringLiteral("查找书籍");
}
inline QString actionLend() {
    return QStringLiteral("出借");
}
inline QString actionReturn() {
    return QStringLiteral("归还");
}
inline QString actionReadLoans() {
    return QStringLiteral("读取借阅记录");
}
inline QString actionAddBook() {
    return QStringLiteral("新增图书");
}
inline QString actionChangeBook() {
    return QStringLiteral("修改图书");
}
inline QString actionDeleteBook() {
    return QStringLiteral("删除图书");
}
inline QString actionClearCatalogue() {
    return QStringLiteral("清空图书目录");
}
// After a write of the catalogue, what can fail is the re-reading.
inline QString actionReadCatalogue() {
    return QStringLiteral("读取图书目录");
}
inline QString actionAddReader() {
    return QStringLiteral("新增借阅人员");
}
inline QString actionChangeReader() {
    return QStringLiteral("修改借阅人员");
}
inline QString actionClearReaders() {
    return QStringLiteral("清空借阅人员");
}
inline QString actionReadReaders() {
    return QStringLiteral("读取借阅人员");
}
inline QString actionDeleteReturnedLoans() {
    return QStringLiteral("删除已归还的借阅记录");
}
inline QString actionStocktakeScan() {
    return QStringLiteral("盘点扫描");
}
inline QString actionStartStocktake() {
    return QStringLiteral("开始盘点");
}
inline QString actionEndStocktake() {
    return QStringLiteral("结束盘点");
}

// --- What the panels show of their state -------------------------------------

// The desk's word for the last scan.
inline QString wordLent() {
    return QStringLiteral("出借");
}
inline QString wordNotRecognised() {
    return QStringLiteral("未识别");
}
inline QString wordReturned() {
    return QStringLiteral("入库");
}
// The overdue list's summary.
inline QString overdueSummary(qsizetype copies, qsizetype readers) {
    return QStringLiteral("超期图书 %1 册，涉及读者 %2 人").arg(copies).arg(readers);
}
// The stocktake: its state, its totals and the last scan; times as shown.
inline QString noStocktakeYet() {
    return QStringLiteral("还没有盘点过");
}
inline QString stocktakeOpenSince(const QString& started) {
    return QStringLiteral("盘点进行中，%1开始").arg(started);
}
inline QString lastStocktake(const QString& started, const QString& ended) {
    return QStringLiteral("上次盘点 %1 至 %2").arg(started, ended);
}
inline QString copiesCount(qint64 copies) {
    return QStringLiteral("%1 册").arg(copies);
}
inline QString timesCount(qint64 times) {
    return QStringLiteral("%1 次").arg(times);
}
inline QString unknownBarcode() {
    return QStringLiteral("未识别的条形码");
}
inline QString unknownBarcodeScans(qint64 scans) {
    return QStringLiteral("已扫描 %1 次").arg(scans);
}
inline QString barcodeScans(qint64 scans, qint64 onShelf) {
    return QStringLiteral("已扫描 %1 册 / 应在架 %2 册").arg(scans).arg(onShelf);
}

// --- The printed reminder slip ------------------------------------------------

// The reader's line: full-width blanks between the parts.
inline QString slipReader(const QString& card, const QString& name, const QString& phone) {
    return QStringLiteral("阅览证：%1　　姓名：%2　　联系电话：%3").arg(card, name, phone);
}
inline QString slipRequest(int periodDays) {
    return QStringLiteral("您借阅的下列图书已超过借期（%1天），请尽快归还。").arg(periodDays);
}
// `day` as shown.
inline QString slipDate(const QString& day) {
    return QStringLiteral("催还日期：%1").arg(day);
}

// --- The command line: --print-cards ------------------------------------------

inline QString badCardsChoice(const QString& given) {
    return QStringLiteral("--cards 只接受 all 或 N-M（序号从 N 到 M），不认识“%1”。").arg(given);
}
inline QString cardsWritten(int cards, const QString& path, int pages) {
    return QStringLiteral("已把 %1 张借阅证写入 %2，共 %3 页。").arg(cards).arg(path).arg(pages);
}

// --- The command line: progress of long work -----------------------------------

// A part of --copy-to-server: the rows of `table` copied onto the server.
inline QString progressCopying(const QString& table) {
    return QStringLiteral("复制 %1").arg(table);
}
// A part of --import-mdb: the rows of the old database's `table` read.
inline QString progressReading(const QString& table) {
    return QStringLiteral("读取旧数据库 %1").arg(table);
}
// A part of --import-mdb: the rows of `table` written into the database.
inline QString progressWriting(const QString& table) {
    return QStringLiteral("写入 %1").arg(table);
}
// How far `part` is: `done` of `total` rows, or `done` rows when the total is not known (-1).
inline QString progressLine(const QString& part, qint64 done, qint64 total) {
    if (total < 0)
        return QStringLiteral("%1：%2 行").arg(part, QString::number(done));
    return QStringLiteral("%1：%2/%3 行").arg(part, QString::number(done), QString::number(total));
}

// --- Help ---------------------------------------------------------------------

// 关于: the version, the data folder, the database (aboutDatabaseFile or
// aboutServerDatabase) and the licence, which packaging/copyright states.
inline QString aboutProgram(const QString& version, const QString& dataDir, const QString& database) {
    return QStringLiteral("Folivant 图书借阅\n版本：%1\n\n数据文件夹：%2\n数据库：%3\n\n"
                          "许可：Folivant 的许可尚未选定；在选定之前保留所有权利，"
                          "未授予复制、修改或分发本程序的许可。")
        .arg(version, dataDir, database);
}
inline QString aboutDatabaseFile(const QString& file) {
    return QStringLiteral("SQLite，数据库文件 %1").arg(file);
}
// `server` as Database::serverName names it.
inline QString aboutServerDatabase(const QString& server) {
    return QStringLiteral("PostgreSQL，%1").arg(server);
}

} // namespace Messages
