/*
 * Builds every text the program shows or writes (dialogs, status words, command-line output, help,
 * import reports and log entries) as a QString. Each function hands a fixed literal and a context
 * name to QCoreApplication::translate, so an installed translator can swap in another language at
 * run time, then fills the %n markers with QString::arg. The functions keep no state and call
 * nothing but Qt and each other. A few build shared pieces, such as cardAndName, quotedCodes and
 * the short rule names, that other texts embed. A few choose between templates by an empty string,
 * a negative count or a flag, and with no translator installed each call returns its source
 * literal unchanged.
 */
#include "common/Messages.h"

#include <QCoreApplication>

// The texts of Messages.h. Each literal stands directly in its translate()
// call, where lupdate finds it; a context per section of the header.
namespace Messages {

// Formats a reader for the "… %1的读者" sentences below. An empty name yields the card followed by
// one space; otherwise the name follows the card in full-width parentheses. Card 12345 with no
// name gives "12345 ", so the space keeps the number apart from the next word. Card 12345 with
// name N gives "12345（N）", where the closing parenthesis does the same job. Only emptiness is
// tested, so a name made of blanks still gets parentheses.
QString cardAndName(const QString& card, const QString& name) {
    if (name.isEmpty())
        return QCoreApplication::translate("Desk", "%1 ").arg(card);
    // The two-argument arg fills %1 and %2 in one pass, so a card or name that itself contains
    // "%2" is inserted as it stands and is not expanded again.
    return QCoreApplication::translate("Desk", "%1（%2）").arg(card, name);
}

// --- The lending desk -------------------------------------------------------

QString noSuchBook() {
    // The source literal is also the lookup key for its translation. Changing even one character
    // or space here leaves existing translations of it unused until they are updated.
    return QCoreApplication::translate("Desk", "在数据库中无此书藉！");
}

// arg(qint64) writes the id in plain decimal with no padding or grouping, so copy 7 reads "书藉ID
// 7".
QString copyKeptChanging(qint64 copyId) {
    return QCoreApplication::translate("Desk",
                                       "书藉ID %1 一再被其他服务台同时借还，这次没有进行，请重新扫描。")
        .arg(copyId);
}

// Unlike cardAndName, this uses ASCII parentheses, always shows the name (an empty one gives
// "12345() ") and ends in a space. Results placed one after another therefore keep a gap between
// them.
QString holder(const QString& card, const QString& name) {
    return QCoreApplication::translate("Desk", "%1(%2) ").arg(card, name);
}

// The holders arrive as one preformatted string and the title as given. Both fill their markers in
// a single arg call, so text in the title can never be taken for the %2 marker.
QString allCopiesOut(const QString& title, const QString& holders) {
    return QCoreApplication::translate(
               "Desk", "%1 已被阅览证号为 %2的读者借走，此次操作为误操作,或为非登记在数据库中的外来书籍！")
        .arg(title, holders);
}

// The four leading spaces are part of the source text and so of its translation key. They cannot
// be trimmed here without also updating the translations.
QString noSuchReaderCard() {
    return QCoreApplication::translate("Desk", "    无此阅览证号！");
}

QString noCurrentReader() {
    return QCoreApplication::translate("Desk", "目前借阅人员的编号还未输入，不能进行书籍的借阅归还操作！");
}

// The template has no space between %1 and the next character. The separation comes from
// cardAndName, through its trailing space or its closing parenthesis.
QString currentReaderGone(const QString& card, const QString& name) {
    return QCoreApplication::translate(
               "Desk", "阅览证号为 %1的读者已被另一台服务台修改或删除，此次借还没有进行，请重新扫描阅览证！")
        .arg(cardAndName(card, name));
}

// --- The catalogue ----------------------------------------------------------

QString barcodeLikeReaderCard() {
    // Five-character codes are reserved for reader cards throughout these texts. The same rule
    // appears in importBarcodeOfFive, importCardNotFive, scanIsNoCard, cardsLeftOut and
    // labelsLeftOut, so the wording of all of them should change together.
    return QCoreApplication::translate(
        "Catalogue", "5位编号为阅览证的专有编号，书籍条形码不可能也不可以为5位，以免阅览证和条形浑淆。");
}

QString incompleteEntry() {
    return QCoreApplication::translate("Catalogue", "请把各数据填写完整！");
}

QString barcodeFound() {
    return QCoreApplication::translate("Catalogue", "找到相同条形码的书藉！");
}

// The text tells the user that pressing OK makes the program exit.
QString restartNeeded() {
    return QCoreApplication::translate(
        "Catalogue", "此提示窗口为设计人设定的正常的无错提示：本程序在此时必需要重启方可！按确定将自动退出");
}

// Title and barcode fill one template in a single pass, giving for example "T（条形码 0012）…", with
// full-width parentheses around the barcode.
QString copyChangedMeanwhile(const QString& title, const QString& barcode) {
    return QCoreApplication::translate(
               "Catalogue", "%1（条形码 %2）已被另一台服务台修改或删除，列表已刷新，请重新选择要操作的书籍。")
        .arg(title, barcode);
}

// The fourth-marker-free template takes three values. The third is composed by cardAndName, so the
// reader appears as a bare card number or as card plus name, depending on whether a name is known.
QString copyOutNotDeleted(const QString& title, const QString& barcode, const QString& card,
                          const QString& name) {
    return QCoreApplication::translate("Catalogue",
                                       "%1（条形码 %2）已被阅览证号为 %3的读者借走，请先归还再删除！")
        .arg(title, barcode, cardAndName(card, name));
}

QString clearCatalogueQuestion() {
    return QCoreApplication::translate(
        "Catalogue", "警告：此按钮的作用为清空图书目录数据，请确认是否真的需要清空图书目录数据？");
}

// --- The reader register ----------------------------------------------------

QString badReaderCard() {
    // The text states that a reader card is exactly five digits, the counterpart of the
    // five-character barcode rule in barcodeLikeReaderCard.
    return QCoreApplication::translate("Readers", "阅览证号只允许为5位数！");
}

// The two spaces after %1 are literal and belong to the translation key. The holder's name is
// inserted without quoting.
QString duplicateReaderCard(const QString& holderName) {
    return QCoreApplication::translate(
               "Readers", "输入的阅览证号与数据库中 %1  的阅览证号重名，新输入的阅览证号需重新输入！")
        .arg(holderName);
}

QString readerHasBooksOut(const QString& card) {
    // Only the card is shown here, not cardAndName, so the text reads the same whether or not the
    // reader has a name.
    return QCoreApplication::translate("Readers", "%1 还有所借书藉没有归还，先进行归还完毕才可以修改阅览号！")
        .arg(card);
}

QString chooseReaderToChange() {
    return QCoreApplication::translate("Readers", "请先在右边的读者表中点选要修改的读者！");
}

// Like currentReaderGone, it relies on cardAndName for the gap between the reader and the
// following word.
QString readerChangedMeanwhile(const QString& card, const QString& name) {
    return QCoreApplication::translate(
               "Readers",
               "阅览证号为 %1的读者已被另一台服务台修改或删除，列表已刷新，请重新选择要修改的读者。")
        .arg(cardAndName(card, name));
}

// arg(qint64) renders the count directly, so 3 outstanding copies read "还有 3 本".
QString readersNotClearedCopiesOut(qint64 copies) {
    return QCoreApplication::translate("Readers",
                                       "还有 %1 本书藉借出没有归还，先进行归还完毕才可以清空用户数据！")
        .arg(copies);
}

// This and the other warning questions only phrase the choice. What the answer does is decided
// wherever the text is shown.
QString clearReadersQuestion() {
    return QCoreApplication::translate("Readers",
                                       "警告：此按钮的作用为清空用户数据，请确认是否真的需要清空用户数据？");
}

// --- Queries ----------------------------------------------------------------

QString queryDaysMissing() {
    // The Queries context groups the texts of the loan-record queries, so the same sentence under
    // another context would be translated separately.
    return QCoreApplication::translate("Queries", "起始日期和终止日期尚未完全选定！");
}

QString deleteReturnedLoansQuestion() {
    // The two adjacent literals are joined by the compiler into one literal before translate sees
    // it. lupdate joins them the same way, so the translation key is the whole sentence, not
    // either half.
    return QCoreApplication::translate(
        "Queries", "警告：此按钮的作用为删除已入库书籍的借阅记录（外借的书籍借阅记录不删除），"
                   "请确认是否真的需要删除？");
}

QString returnedLoansDeleted() {
    // Reports the deletion in general words and carries no count. logHistoryDeleted is the variant
    // that records how many rows went.
    return QCoreApplication::translate("Queries", "所有阅览者的借阅记录全部清空！");
}

// --- Imports ----------------------------------------------------------------

QString catalogueImportNotice(const QString& folder, const QString& file) {
    // Folder and file are filled in one pass. The literal describes the import layout itself:
    // column 5 holds the number of copies sharing one barcode, and a blank cell means one copy.
    return QCoreApplication::translate(
               "Import", "    批量导入说明：导入文件位于数据文件夹“%1”下的“%2”，其中“第5列”的“数量”"
                         "指同一条形码书的本数，不填表示1本。")
        .arg(folder, file);
}

QString importNoData(const QString& file) {
    // The file name is placed directly before "文件中" with no space, so it should be passed without
    // trailing punctuation.
    return QCoreApplication::translate("Import", "%1文件中没有实存的数据，此次导入结束！").arg(file);
}

// The record count is turned into a string with QString::number because the multi-argument arg
// overload takes only strings. Both values are then placed in one pass; 120 records in f.xlsx give
// "f.xlsx文件中检索到共有120条记录…".
QString importConfirmation(const QString& file, qint64 records) {
    return QCoreApplication::translate("Import", "%1文件中检索到共有%2条记录，是否确定导入？（是/否）")
        .arg(file, QString::number(records));
}

QString importEnd() {
    return QCoreApplication::translate("Import", "     导入结束！");
}

QString checkingCardsNotice() {
    // Each import notice is a complete sentence with no placeholders. It can be shown while long
    // work runs, without any data.
    return QCoreApplication::translate("Import", "系统正在进行阅览证重号检测，请稍侯……");
}

QString importingNotice() {
    return QCoreApplication::translate("Import", "系统正为您导入到数据库，请稍侯……");
}

// Rows are numbered as the caller counts them and printed with QString::number. The text repeats
// the rule that five-character codes belong to reader cards.
QString importBarcodeOfFive(const QString& file, int row) {
    return QCoreApplication::translate(
               "Import",
               "在“%1”文件的第%2行中发现条形码号为5位的数据，5位数据为阅览证号的专用数位，请改成非5位。")
        .arg(file, QString::number(row));
}

// copies arrives as the text read from the file, so a non-numeric entry is shown exactly as typed.
// most is the per-row ceiling, printed as a number; with row 9, copies "50" and most 20 the text
// names all three.
QString importTooManyCopies(const QString& file, int row, const QString& copies, int most) {
    return QCoreApplication::translate("Import",
                                       "在“%1”文件的第%2行中发现数量为%3的数据，每行最多%4本，请改正。")
        .arg(file, QString::number(row), copies, QString::number(most));
}

// The counterpart of importBarcodeOfFive for the reader side: here a card whose length is not five
// is refused.
QString importCardNotFive(const QString& file, int row) {
    return QCoreApplication::translate("Import", "在“%1”文件中的第%2行中发现阅览证号非5位的数据，请改成5位。")
        .arg(file, QString::number(row));
}

// holder names the existing reader in the database who already has the card. The two spaces after
// %3 are literal, as in duplicateReaderCard.
QString importCardHeld(const QString& file, int row, const QString& holder) {
    return QCoreApplication::translate("Import", "在“%1”文件中的第%2行中发现阅览证号与数据库中 %3  "
                                                 "的阅览证号重名，新输入的阅览证号需重新输入！")
        .arg(file, QString::number(row), holder);
}

// earlierRow is the first row of the same file that used the card. Row 12 clashing with row 4
// therefore reads "第12行…本文件第4行".
QString importCardTwice(const QString& file, int row, int earlierRow) {
    return QCoreApplication::translate(
               "Import",
               "在“%1”文件中的第%2行中发现阅览证号与本文件第%3行的阅览证号重名，新输入的阅览证号需重新输入！")
        .arg(file, QString::number(row), QString::number(earlierRow));
}

// --- Exports ----------------------------------------------------------------

QString exportEnd() {
    // This text differs from loanRecordsExportEnd only in its count of leading spaces (six against
    // five). The two are therefore separate source texts with separate translation entries.
    return QCoreApplication::translate("Export", "      导出结束！");
}

QString loanRecordsExportEnd() {
    return QCoreApplication::translate("Export", "     导出结束！");
}

// States that the query returned zero rows, so no export file is produced.
QString nothingToExport() {
    return QCoreApplication::translate("Export", "查询结果为0，无结果可供导出！");
}

QString exportingNotice() {
    return QCoreApplication::translate("Export", "系统正为您导出到EXCEL文件，请稍侯……");
}

// Phrased as a check on an open spreadsheet document. Other texts, such as helpExportOverdueOrLog,
// describe the same refusal to write while a workbook is open.
QString exportWorkbookOpen() {
    return QCoreApplication::translate("Export", "系统检测到已打开EXCEL文档，需要关闭EXCEL文档才能运行！");
}

// --- The window ---------------------------------------------------------------

QString cannotSaveScale(const QString& path, const QString& cause) {
    // The blank line (\n\n) splits the message into the cause and a second paragraph. That
    // paragraph says the chosen scale still applies to this run but will not be kept for the next
    // start.
    return QCoreApplication::translate(
               "Window", "界面缩放无法保存到 %1：%2\n\n这次运行按所选的大小显示，下次启动时不会保留。")
        .arg(path, cause);
}

// --- Scans that arrive where codes are not taken (ScanGuard) ----------------

QString quotedCodes(const QStringList& codes) {
    // The quoting template is translated once, before the loop, and each code is wrapped in it.
    // The results are joined with a translated list separator, so codes {A1, B2} become
    // "“A1”、“B2”". An empty list gives an empty string.
    const QString quotedForm = QCoreApplication::translate("ScanGuard", "“%1”");
    QStringList quoted;
    for (const QString& code : codes)
        quoted << quotedForm.arg(code);
    // The separator is looked up in the same ScanGuard context, so a translation can change both
    // the quotes and the separator, for example to ASCII quotes and commas.
    return quoted.join(QCoreApplication::translate("ScanGuard", "、"));
}

// Both this and scansNotTakenAfterBox embed the output of quotedCodes. They differ only in whether
// the notice is still open (本提示未关闭时) or already closed (提示框未关闭时).
QString scansNotTakenInBox(const QStringList& codes) {
    return QCoreApplication::translate("ScanGuard",
                                       "本提示未关闭时扫描的%1没有收下，关闭本提示后请重新扫描。")
        .arg(quotedCodes(codes));
}

QString scansNotTakenAfterBox(const QStringList& codes) {
    return QCoreApplication::translate("ScanGuard", "提示框未关闭时扫描的%1没有收下，请重新扫描。")
        .arg(quotedCodes(codes));
}

// An empty box name selects the generic wording "这个框", which avoids showing an empty pair of
// quotes. Any other name is quoted in the second template.
QString scanNotTakenByBox(const QString& code, const QString& box) {
    if (box.isEmpty())
        return QCoreApplication::translate("ScanGuard",
                                           "扫描的“%1”没有收下：这个框不收条形码和阅览证，框中内容没有改动。")
            .arg(code);
    return QCoreApplication::translate("ScanGuard",
                                       "扫描的“%1”没有收下：“%2”框不收条形码和阅览证，框中内容没有改动。")
        .arg(code, box);
}

// Used where the place that received the scan has no name to show. It leaves out the "框中内容没有改动"
// clause of scanNotTakenByBox.
QString scanNotTakenHere(const QString& code) {
    return QCoreApplication::translate("ScanGuard", "扫描的“%1”没有收下：这里不收条形码和阅览证。").arg(code);
}

// The unknown card is quoted, and the text adds that no reader is current at the desk.
QString unknownCardNoReader(const QString& card) {
    return QCoreApplication::translate("ScanGuard", "阅览证“%1”无此读者，目前没有借阅人员，请扫描阅览证。")
        .arg(card);
}

QString noReaderAtDesk() {
    return QCoreApplication::translate("ScanGuard", "目前没有借阅人员，请扫描阅览证。");
}

// copies is a qsizetype printed with QString::number. Code AB with 2 overdue copies reads
// "阅览证或条形码“AB”：超期图书 2 册，已选中。".
QString overdueOfCode(const QString& code, qsizetype copies) {
    return QCoreApplication::translate("ScanGuard", "阅览证或条形码“%1”：超期图书 %2 册，已选中。")
        .arg(code, QString::number(copies));
}

QString noOverdueOfCode(const QString& code) {
    return QCoreApplication::translate("ScanGuard", "超期名单中没有阅览证或条形码为“%1”的图书。").arg(code);
}

// This and noReaderWithCard report the two outcomes of looking up a scanned card in the reader
// table.
QString readerChosenByCard(const QString& card) {
    return QCoreApplication::translate("ScanGuard", "已在读者表中选中阅览证“%1”的读者。").arg(card);
}

QString noReaderWithCard(const QString& card) {
    return QCoreApplication::translate("ScanGuard", "读者表中没有阅览证为“%1”的读者。").arg(card);
}

// The parenthesis restates that a reader card has 5 characters. This is the same length rule as
// badReaderCard and barcodeLikeReaderCard.
QString scanIsNoCard(const QString& code) {
    return QCoreApplication::translate("ScanGuard", "扫描的“%1”不是阅览证（阅览证为5个字符），没有收下。")
        .arg(code);
}

// --- Overdue reminders and loan statistics ----------------------------------

QString noOverdueToPrint() {
    // The Tools context covers reminder slips, charts and the command-line overdue export that
    // follow.
    return QCoreApplication::translate("Tools", "目前没有超期未还的图书，无需打印催还单。");
}

QString slipsSaved(const QString& file) {
    return QCoreApplication::translate("Tools", "催还单已保存为 %1。").arg(file);
}

QString cannotWriteFile(const QString& file) {
    return QCoreApplication::translate("Tools", "无法写入文件 %1。").arg(file);
}

QString cannotPrint(const QString& printer) {
    // printer is inserted between spaces, so a printer name containing spaces still reads as one
    // item.
    return QCoreApplication::translate("Tools", "催还单没有打印：打印机 %1 不能使用。").arg(printer);
}

QString chartSaved(const QString& file) {
    return QCoreApplication::translate("Tools", "图表已保存为 %1。").arg(file);
}

QString statisticsDaysReversed() {
    // A bare sentence with no placeholders: the dates themselves are not shown.
    return QCoreApplication::translate("Tools", "起始日期不能晚于终止日期！");
}

QString overdueNeedsExport() {
    // The option names --overdue and --export are literal inside the translatable text, so a
    // translation has to keep them unchanged to stay accurate.
    return QCoreApplication::translate("Tools", "--overdue 需要 --export 文件名.xlsx。");
}

QString badLoanPeriod(const QString& given) {
    // The accepted range 1 to 3650 is written into the literal, not passed as arguments. Any
    // change to the accepted range has to be made in this text and its translations as well;
    // helpWhatIfDays states the same range.
    return QCoreApplication::translate("Tools", "借期“%1”无效：请给出 1 到 3650 之间的天数。").arg(given);
}

QString overdueExportNotXlsx(const QString& file) {
    // Quotes the file as given and repeats that --overdue writes only .xlsx workbooks.
    // logExportNotXlsx is the parallel text for --log.
    return QCoreApplication::translate("Tools",
                                       "“%1”不是 .xlsx 工作簿：--overdue 只写入扩展名为 .xlsx 的工作簿。")
        .arg(file);
}

// --- The database and the data folder ---------------------------------------

QString databaseFileExists(const QString& path) {
    // This is a refusal, not a prompt: the text says the existing file will not be overwritten.
    return QCoreApplication::translate("Database", "数据库文件 %1 已经存在，不会覆盖。").arg(path);
}

QString cannotMakeDataFolder(const QString& dataDir) {
    return QCoreApplication::translate("Database", "无法创建数据文件夹 %1。").arg(dataDir);
}

QString cannotCreateDatabaseFile(const QString& cause) {
    // The cause is inserted after a full-width colon exactly as the caller passes it. Its language
    // and wording come from the caller, not from this translation.
    return QCoreApplication::translate("Database", "无法创建数据库文件：%1").arg(cause);
}

QString cannotBuildSchema(const QString& cause) {
    return QCoreApplication::translate("Database", "无法建立数据库结构：%1").arg(cause);
}

QString cannotOpenDatabase(const QString& file, const QString& cause) {
    // file and cause fill one template together, so a path that contains "%2" is shown literally.
    return QCoreApplication::translate("Database", "无法打开数据库 %1：%2").arg(file, cause);
}

QString notAFolivantDatabase(const QString& file, const QString& missingTable) {
    // missingTable is the first table found absent, named as the caller gives it.
    return QCoreApplication::translate("Database", "%1 不是 Folivant 的数据库：缺少数据表 %2。")
        .arg(file, missingTable);
}

QString serverDatabase(const QString& where, const QString& databaseName) {
    // Composes a description of a server database from its location and name. The result is a
    // phrase rather than a sentence, suited to the server slot of cannotConnect, noDatabaseDriver
    // and serverHasTables.
    return QCoreApplication::translate("Database", "数据库服务器 %1 上的数据库 %2").arg(where, databaseName);
}

QString thisMachine() {
    // A bare word with no placeholders, suitable as the location passed to serverDatabase.
    return QCoreApplication::translate("Database", "本机");
}

QString unknownDriver(const QString& settingsFile, const QString& driver) {
    // The literal names the two accepted driver values, QSQLITE and QPSQL, which are Qt SQL driver
    // names. driver is shown exactly as written in the settings file.
    return QCoreApplication::translate(
               "Database", "%1 的 [database] 中 driver=%2 不是可用的数据库：请写 QSQLITE（数据文件夹中的 "
                           "Folivant.db）或 QPSQL（数据库服务器）。")
        .arg(settingsFile, driver);
}

QString noDatabaseDriver(const QString& server, const QString& driver) {
    // There is no space between "连接" and %1, so the server phrase is expected to begin directly
    // after the verb.
    return QCoreApplication::translate("Database", "无法连接%1：没有安装数据库驱动 %2。").arg(server, driver);
}

QString cannotConnect(const QString& server, const QString& cause) {
    return QCoreApplication::translate("Database", "无法连接%1：%2").arg(server, cause);
}

QString serverTableMissing(const QString& server, const QString& missingTable) {
    return QCoreApplication::translate("Database", "%1 缺少数据表 %2。").arg(server, missingTable);
}

QString serverHasTables(const QString& server) {
    return QCoreApplication::translate("Database", "%1 已经有数据表，不会覆盖。").arg(server);
}

QString firstStartQuestion(const QString& folder) {
    // The three literals form one translation key. The question spells out both outcomes: "是"
    // creates an empty database and workbooks, and "否" exits without creating anything.
    return QCoreApplication::translate(
               "Database", "还没有数据库。是否在 %1 创建新的数据库？\n\n"
                           "选“是”会在那里创建一个空的数据库和导入、导出用的工作簿，然后打开程序；"
                           "选“否”什么也不创建，程序退出。")
        .arg(folder);
}

QString databaseBeingRestored(const QString& file) {
    // databaseBeingRestored and databaseInUse are the two refusals around a restore. The second
    // also says the database was left unchanged.
    return QCoreApplication::translate("Database",
                                       "数据库 %1 正在恢复，现在不能打开。请等恢复结束后再启动 Folivant。")
        .arg(file);
}

QString databaseInUse(const QString& file) {
    return QCoreApplication::translate("Database",
                                       "数据库 %1 正在使用中：还有 Folivant（服务台的窗口或命令）打开着它。"
                                       "请先关闭每一台服务台上的 Folivant，再恢复。数据库没有改变。")
        .arg(file);
}

QString cannotLockDatabase(const QString& lockFile, const QString& cause) {
    // The lock file and the cause appear together inside full-width parentheses, separated by a
    // colon. lockFileKeepsVanishing is one phrase that can fill the cause.
    return QCoreApplication::translate("Database", "无法锁定数据库（%1：%2），没有恢复，数据库没有改变。")
        .arg(lockFile, cause);
}

QString howToCreateDatabase(const QString& folder) {
    // The text begins with two line breaks, so when it is appended to another message it starts a
    // new paragraph. The folder is wrapped in ASCII double quotes so that a path with spaces can
    // be copied as one shell argument.
    return QCoreApplication::translate("Database", "\n\n创建新的数据库：folivant --init --data-dir \"%1\"")
        .arg(folder);
}

// --- The stocktake ----------------------------------------------------------

QString stocktakeAlreadyOpen(const QString& started) {
    // started is shown as passed, directly before "开始", so the caller decides the date format.
    return QCoreApplication::translate("Stocktake",
                                       "已有一次盘点正在进行（%1开始），请先结束它再开始新的盘点！")
        .arg(started);
}

QString stocktakeEnded() {
    // Explains that a scan was not counted because the stocktake had already been closed, possibly
    // from another computer.
    return QCoreApplication::translate("Stocktake",
                                       "这次盘点已经结束（可能是在另一台电脑上结束的），扫描没有计入！");
}

QString noOpenStocktake() {
    return QCoreApplication::translate("Stocktake", "目前没有进行中的盘点，请先按“开始盘点”！");
}

QString endStocktakeQuestion() {
    // The answer labels (是/否) are part of the literal, as in the other yes/no questions.
    return QCoreApplication::translate("Stocktake", "确定结束这次盘点吗？结束后不能再为它扫描。（是/否）");
}

// --- Reader cards and book labels --------------------------------------------

QString badNumberRange() {
    // The example range "从 1 到 20" is fixed text, not a real limit.
    return QCoreApplication::translate("Cards", "请填写正确的序号范围，例如从 1 到 20！");
}

QString noReaderChosen() {
    return QCoreApplication::translate("Cards", "请先在右边的读者表中点选要打印借阅证的读者！");
}

QString chosenReadersChanged() {
    // States that the reader table was reread after the change was detected, so the user must
    // choose again.
    return QCoreApplication::translate(
        "Cards", "选中的读者中有人已被修改或删除（可能是在另一台电脑上），读者表已重新读取，请重新选择！");
}

QString nothingToPrint() {
    return QCoreApplication::translate("Cards", "没有可以打印的内容！");
}

QString cardsLeftOut(const QString& codes) {
    // codes arrives already formatted as a single string. Unlike quotedCodes, nothing here quotes
    // or joins the entries.
    return QCoreApplication::translate("Cards", "以下阅览证号不是5位或含有条形码不能表示的字符，没有打印：%1")
        .arg(codes);
}

QString labelsLeftOut(const QString& codes) {
    // Lists three reasons a label can be left out: five characters, too long, or characters the
    // barcode cannot encode.
    return QCoreApplication::translate("Cards",
                                       "以下条形码为5位、过长或含有条形码不能表示的字符，没有打印：%1")
        .arg(codes);
}

QString cannotStartPrinting() {
    return QCoreApplication::translate("Cards", "无法开始打印，请检查打印机！");
}

QString pdfWritten(const QString& path, int pages) {
    // pages is turned into text so that path and count can be filled in one pass. "a.pdf" with 3
    // pages gives "已保存到 a.pdf，共 3 页。".
    return QCoreApplication::translate("Cards", "已保存到 %1，共 %2 页。").arg(path, QString::number(pages));
}

QString cannotWritePdf(const QString& path, const QString& cause) {
    return QCoreApplication::translate("Cards", "无法保存 %1：%2").arg(path, cause);
}

// --- The database's schema --------------------------------------------------

QString noValidSchemaVersion() {
    // The Schema context holds the texts about the database's structure version and its upgrade.
    return QCoreApplication::translate("Schema", "数据库没有记录有效的结构版本。");
}

QString cannotReadSchemaVersion(const QString& file, const QString& cause) {
    return QCoreApplication::translate("Schema", "无法读取数据库 %1 的结构版本：%2").arg(file, cause);
}

QString schemaFromNewerProgram(const QString& file, int version, int known) {
    // Three values are filled at once. version 5 with known 4 reads "结构版本是 5，…只认识到版本 4", and the
    // text says the file is left unopened so that no data is lost.
    return QCoreApplication::translate(
               "Schema", "数据库 %1 的结构版本是 %2，这个 Folivant 只认识到版本 %3：它来自更新的 "
                         "Folivant。为了不丢失数据，不打开它；请用更新的 Folivant 打开。")
        .arg(file, QString::number(version), QString::number(known));
}

QString cannotCopyBeforeUpgrade(const QString& file, int from, int to, const QString& cause) {
    // from and to name the upgrade that was about to run. cause is appended before a fixed closing
    // sentence stating that the database is unchanged.
    return QCoreApplication::translate(
               "Schema", "数据库 %1 需要从结构版本 %2 升级到 %3，但升级前无法复制它：%4。数据库没有改变。")
        .arg(file, QString::number(from), QString::number(to), cause);
}

QString upgradeFailed(const QString& file, int from, int to, const QString& cause) {
    // Shares its shape with cannotCopyBeforeUpgrade, so the same file and versions read the same
    // in both.
    return QCoreApplication::translate("Schema",
                                       "数据库 %1 从结构版本 %2 升级到 %3 失败：%4。数据库没有改变。")
        .arg(file, QString::number(from), QString::number(to), cause);
}

QString schemaUpgraded(const QString& file, int from, int to, const QString& backup) {
    // An empty backup path selects the shorter sentence, which does not mention a copy. Any other
    // path is named as the place where the pre-upgrade database was copied.
    if (backup.isEmpty())
        return QCoreApplication::translate("Schema", "数据库 %1 的结构已从版本 %2 升级到版本 %3。")
            .arg(file, QString::number(from), QString::number(to));
    return QCoreApplication::translate(
               "Schema", "数据库 %1 的结构已从版本 %2 升级到版本 %3；升级前的数据库已复制为 %4。")
        .arg(file, QString::number(from), QString::number(to), backup);
}

QString rulesTakenFromSettings(int periodDays, const QString& libraryName) {
    // periodDays and libraryName are the two values taken from the local settings file. The text
    // says both are from now on kept in the database and shared by every computer connected to it.
    return QCoreApplication::translate(
               "Schema", "借阅规则从此保存在数据库中，所有连到它的电脑共用：默认读者类别的借期取自本机 "
                         "folivant.ini 的借期 %1 天，馆名取自其中的“%2”。")
        .arg(QString::number(periodDays), libraryName);
}

// --- Copying a data folder onto the server (--copy-to-server) ----------------

QString noServerInSettings(const QString& settingsFile) {
    // The literal lists the keys a server entry needs: driver=QPSQL with host, port, name and
    // user.
    return QCoreApplication::translate(
               "ServerCopy",
               "%1 的 [database] 没有指定数据库服务器（driver=QPSQL 以及 host、port、name、user）。")
        .arg(settingsFile);
}

QString serverHasSomeTables(const QString& server) {
    // A partial set of tables makes the server unsuitable as the copy target, like serverHasTables
    // and serverTableHasRows.
    return QCoreApplication::translate("ServerCopy", "%1 只有部分数据表。").arg(server);
}

QString serverTableHasRows(const QString& server, const QString& table) {
    return QCoreApplication::translate("ServerCopy", "%1 的数据表 %2 已有数据，不会覆盖。")
        .arg(server, table);
}

QString notAWholeNumber(const QString& table, qint64 id, const QString& column, const QString& value) {
    // id is numeric and printed with QString::number; the other three are strings. Table T, id 4,
    // column C and value "x" give "T 中 ID 为 4 的行的 C 不是整数：x".
    return QCoreApplication::translate("ServerCopy", "%1 中 ID 为 %2 的行的 %3 不是整数：%4")
        .arg(table, QString::number(id), column, value);
}

QString rowsNotAllCopied(const QString& table, qint64 stored, qint64 there) {
    // stored is the row count in the source file and there is the count on the server. A mismatch
    // such as 100 against 98 is reported as "T：文件中 100 行，复制了 98 行。".
    return QCoreApplication::translate("ServerCopy", "%1：文件中 %2 行，复制了 %3 行。")
        .arg(table, QString::number(stored), QString::number(there));
}

QString rowsCopied(const QString& table, qint64 rows) {
    // A one-line tally per table, for instance "T：12 行". It uses the same full-width colon as
    // rowsNotAllCopied.
    return QCoreApplication::translate("ServerCopy", "%1：%2 行").arg(table, QString::number(rows));
}

QString copiedToServer(const QString& file, const QString& server) {
    return QCoreApplication::translate("ServerCopy", "已把 %1 复制到%2。").arg(file, server);
}

QString nothingCopied(const QString& cause) {
    // cause is shown after a statement that no data at all was copied.
    return QCoreApplication::translate("ServerCopy", "没有复制任何数据：%1").arg(cause);
}

// --- The command line: --init, --check, --restore ---------------------------

QString created(const QString& path) {
    // This source text is English and the other CommandLine texts are Chinese. A translation file
    // can still give it any target text.
    return QCoreApplication::translate("CommandLine", "Created %1").arg(path);
}

QString violation(const QString& rule, const QString& text) {
    // The rule name and the detail are joined with a full-width colon. mdbViolation is the same
    // pair indented by two spaces for the import report.
    return QCoreApplication::translate("CommandLine", "%1：%2").arg(rule, text);
}

QString allRulesHold(const QString& database) {
    return QCoreApplication::translate("CommandLine", "数据库 %1 符合全部规则。").arg(database);
}

QString rulesBroken(qsizetype count) {
    // count is a qsizetype given straight to arg.
    return QCoreApplication::translate("CommandLine", "发现 %1 处不符合规则。").arg(count);
}

QString restoreOnlyEmbedded() {
    // The literal names the server tools for backup and restore. It limits --restore to the file
    // database kept in the data folder.
    return QCoreApplication::translate(
        "CommandLine", "--restore 只用于程序自带的数据库文件；服务器上的数据库请用服务器自己的备份恢复"
                       "（pg_dump / pg_restore）。");
}

QString backupNotFound(const QString& file) {
    return QCoreApplication::translate("CommandLine", "找不到备份文件 %1。").arg(file);
}

QString backupIsTheDatabase(const QString& file) {
    return QCoreApplication::translate("CommandLine", "%1 就是现在的数据库。").arg(file);
}

QString cannotCopyBackup(const QString& file, const QString& copy) {
    return QCoreApplication::translate("CommandLine", "无法把 %1 复制到 %2。").arg(file, copy);
}

QString backupNotUsable(const QString& file, const QString& reason) {
    // reason is followed by a full stop and a fixed sentence. fileDamaged, tableMissing and
    // backupFromNewerProgram all end without a full stop, which fits this slot.
    return QCoreApplication::translate("CommandLine", "%1 不能用来恢复：%2。数据库没有改变。")
        .arg(file, reason);
}

QString fileDamaged(const QString& check) {
    // check is the name or result of the failed integrity check, shown inside parentheses.
    return QCoreApplication::translate("CommandLine", "文件已损坏（%1）").arg(check);
}

QString tableMissing(const QString& table) {
    return QCoreApplication::translate("CommandLine", "缺少数据表 %1").arg(table);
}

QString backupFromNewerProgram(int version, int known) {
    // Shorter than schemaFromNewerProgram: it leaves out the file name and the advice because it
    // is a reason fragment, not a full message.
    return QCoreApplication::translate("CommandLine", "它的结构版本是 %1，这个 Folivant 只认识到版本 %2")
        .arg(QString::number(version), QString::number(known));
}

QString replaceDatabaseQuestion(const QString& file, const QString& database, const QString& backupsFolder) {
    // Ends in a line break so that whatever is printed next, such as the confirmRestore prompt,
    // starts on its own line. restoreDatabaseQuestion ends the same way.
    return QCoreApplication::translate("CommandLine",
                                       "用 %1 替换数据库 %2？替换前的数据库会保存在 %3 文件夹。\n")
        .arg(file, database, backupsFolder);
}

QString restoreDatabaseQuestion(const QString& file, const QString& database) {
    return QCoreApplication::translate("CommandLine", "把 %1 恢复为数据库 %2？\n").arg(file, database);
}

QString confirmRestore() {
    // The prompt ends in a colon and asks the user to type y. Which answers count as confirmation
    // is decided where the answer is read.
    return QCoreApplication::translate("CommandLine",
                                       "恢复前请关闭正在使用这个数据库的 Folivant。输入 y 确认：");
}

QString notRestored() {
    return QCoreApplication::translate("CommandLine", "没有恢复，数据库没有改变。");
}

QString cannotKeepReplacedDatabase(const QString& database, const QString& copy) {
    // Reports that the current database could not be saved aside before a replacement. Unlike
    // cannotReplaceDatabase, it makes no claim about whether the database changed.
    return QCoreApplication::translate("CommandLine", "无法把现在的数据库 %1 保存到 %2。")
        .arg(database, copy);
}

QString cannotReplaceDatabase(const QString& database, const QString& cause) {
    return QCoreApplication::translate("CommandLine", "无法替换数据库 %1：%2。数据库没有改变。")
        .arg(database, cause);
}

QString databaseRestored(const QString& file, const QString& database) {
    // This and replacedDatabaseKept are the two success lines of a restore.
    return QCoreApplication::translate("CommandLine", "已从 %1 恢复数据库 %2。").arg(file, database);
}

QString replacedDatabaseKept(const QString& copy) {
    return QCoreApplication::translate("CommandLine", "替换前的数据库保存为 %1。").arg(copy);
}

// --- What went wrong with the database (DatabaseProblem) --------------------

QString databaseOnServer(const QString& databaseName, const QString& server) {
    // Puts the server in full-width parentheses after the database name, a shorter form than
    // serverDatabase.
    return QCoreApplication::translate("DatabaseProblem", "%1（%2）").arg(databaseName, server);
}

QString databaseFileMissing(const QString& file) {
    return QCoreApplication::translate("DatabaseProblem", "找不到数据库文件 %1。").arg(file);
}

QString notADatabaseFile(const QString& file) {
    // Each DatabaseProblem text pairs what was found with what the user should do. Here the advice
    // is to restore the file from a backup.
    return QCoreApplication::translate(
               "DatabaseProblem",
               "%1 不是数据库文件，无法打开。它可能被别的文件替换或覆盖了：请从备份恢复这个文件。")
        .arg(file);
}

QString databaseFileDamaged(const QString& file) {
    return QCoreApplication::translate("DatabaseProblem",
                                       "数据库文件 %1 已损坏，无法读取。请从备份恢复这个文件。")
        .arg(file);
}

QString noPermissionOnDatabaseFile(const QString& file) {
    return QCoreApplication::translate(
               "DatabaseProblem", "没有读写数据库文件 %1 的权限。请让管理员给当前用户读写这个文件的权限。")
        .arg(file);
}

QString databaseFolderReadOnly(const QString& file, const QString& folder) {
    // The text explains why a writable folder is needed: the database and its journal file are
    // written in that folder.
    return QCoreApplication::translate(
               "DatabaseProblem",
               "数据库文件 %1 所在的文件夹 %2 是只读的，无法写入：程序要在这个文件夹里写入数据库和它的"
               "日志文件。请把数据文件夹放到可以写入的地方，或让管理员给当前用户写入的权限。")
        .arg(file, folder);
}

QString databaseFileReadOnly(const QString& file) {
    return QCoreApplication::translate(
               "DatabaseProblem",
               "数据库文件 %1 是只读的，无法写入。请让管理员给当前用户写入这个文件的权限。")
        .arg(file);
}

QString diskFull(const QString& file) {
    // diskFull, databaseFileBusy and the permission texts each name the file once. The remedy
    // comes as a second sentence in the same literal.
    return QCoreApplication::translate("DatabaseProblem",
                                       "磁盘已满，无法写入数据库文件 %1。请腾出磁盘空间后再试。")
        .arg(file);
}

QString databaseFileBusy(const QString& file) {
    return QCoreApplication::translate(
               "DatabaseProblem",
               "数据库文件 %1 正被另一个程序或另一台服务台占用，等待之后仍无法写入。请稍后再试。")
        .arg(file);
}

QString connectionLost(const QString& database, const QString& detail) {
    // detail is appended after a colon, following the statement that the operation was not
    // completed.
    return QCoreApplication::translate("DatabaseProblem", "与数据库 %1 的连接中断，此次操作没有完成：%2")
        .arg(database, detail);
}

QString databaseError(const QString& database, const QString& detail) {
    return QCoreApplication::translate("DatabaseProblem", "数据库 %1 出错：%2").arg(database, detail);
}

QString lockFileKeepsVanishing() {
    // A fragment with no placeholder and no final punctuation, shaped to fill the cause of
    // cannotLockDatabase.
    return QCoreApplication::translate("DatabaseProblem", "锁定文件一再被删除");
}

// --- Backups ----------------------------------------------------------------

QString backupFileExists(const QString& file) {
    // backupFileExists, cannotMakeFolder and cannotBackUp end without a full stop. They fit the
    // failure slot of nothingDeletedWithoutBackup, which adds "。" itself.
    return QCoreApplication::translate("Backups", "备份文件 %1 已经存在").arg(file);
}

QString cannotMakeFolder(const QString& folder) {
    return QCoreApplication::translate("Backups", "无法创建文件夹 %1").arg(folder);
}

QString cannotBackUp(const QString& file, const QString& cause) {
    return QCoreApplication::translate("Backups", "无法备份数据库到 %1：%2").arg(file, cause);
}

QString nothingDeletedWithoutBackup(const QString& failure) {
    // The failure comes first and a fixed sentence follows it, saying that nothing was deleted.
    // Placing "%1。" directly means the inserted text must not already end in a full stop.
    return QCoreApplication::translate("Backups", "%1。为了安全，没有删除任何数据。").arg(failure);
}

// --- The rules of the database (Invariants, --check) ------------------------

QString ruleLentCopyWithoutReader() {
    // The rule* functions return short rule names with no placeholders. Each pairs with a detailed
    // text further down, such as lentCopyWithoutReader, as the two halves passed to violation or
    // mdbViolation.
    return QCoreApplication::translate("Invariants", "已出借的书没有借阅人");
}

QString ruleLentCopyOpenLoans() {
    return QCoreApplication::translate("Invariants", "已出借的书没有恰好一条未还的借阅记录");
}

QString ruleOpenLoanOnCopyNotOut() {
    return QCoreApplication::translate("Invariants", "未还的借阅记录对应的书不在借阅人手中");
}

QString ruleCatalogueNumbering() {
    // "1 到 N" states the numbering rule: the sequence numbers of a table run from 1 to its row
    // count. numberOutOfRange and numberRepeated report breaches of it.
    return QCoreApplication::translate("Invariants", "图书目录的序号不是 1 到 N");
}

QString ruleReaderNumbering() {
    return QCoreApplication::translate("Invariants", "用户数据的序号不是 1 到 N");
}

QString ruleDuplicateCard() {
    return QCoreApplication::translate("Invariants", "阅览证重复");
}

QString ruleCopyOutToNoReader() {
    return QCoreApplication::translate("Invariants", "已出借的书的阅览证没有读者持有");
}

QString ruleOpenLoanOfNoReader() {
    return QCoreApplication::translate("Invariants", "未还的借阅记录的阅览证没有读者持有");
}

QString ruleDayAfterToday() {
    return QCoreApplication::translate("Invariants", "借阅日期在今天之后");
}

QString lentCopyWithoutReader(const QString& id, const QString& barcode) {
    // Ids arrive as strings, so the caller chooses how they are formatted. The barcode always
    // follows in full-width parentheses.
    return QCoreApplication::translate("Invariants", "书藉ID %1（条形码 %2）已出借，但没有借阅人。")
        .arg(id, barcode);
}

QString lentCopyOpenLoans(const QString& id, const QString& barcode, const QString& card, qint64 loans) {
    // Only loans is numeric, and it is printed with QString::number. A copy lent to card 12345
    // that has 2 open loans reads "借给 12345，但有 2 条未还的借阅记录".
    return QCoreApplication::translate("Invariants",
                                       "书藉ID %1（条形码 %2）借给 %3，但有 %4 条未还的借阅记录。")
        .arg(id, barcode, card, QString::number(loans));
}

QString openLoanOnCopyNotOut(const QString& loan, const QString& copy, const QString& barcode,
                             const QString& card) {
    return QCoreApplication::translate(
               "Invariants", "借阅记录 ID %1（书藉ID %2，条形码 %3，阅览证 %4）未还，但该书不在此人手中。")
        .arg(loan, copy, barcode, card);
}

QString numberOutOfRange(const QString& table, const QString& id, qint64 rows) {
    // rows is the upper bound N of the numbering rule. Table T with 40 rows reports "T ID 9 的序号不在
    // 1 到 40 之间。".
    return QCoreApplication::translate("Invariants", "%1 ID %2 的序号不在 1 到 %3 之间。")
        .arg(table, id, QString::number(rows));
}

QString numberRepeated(const QString& table, const QString& number, const QString& times,
                       const QStringList& ids) {
    // number and times arrive as strings. The ids are joined with a translated ", ", so ids {3, 8}
    // with number 5 appearing twice give "T 的序号 5 出现 2 次（ID 3, 8）。".
    return QCoreApplication::translate("Invariants", "%1 的序号 %2 出现 %3 次（ID %4）。")
        .arg(table, number, times, ids.join(QCoreApplication::translate("Invariants", ", ")));
}

QString readerOfCard(const QString& id, const QString& card) {
    // Builds one entry of the list passed to duplicateCards, for example "ID 7 12345".
    return QCoreApplication::translate("Invariants", "ID %1 %2").arg(id, card);
}

QString duplicateCards(const QStringList& readers) {
    // The entries are joined with a full-width semicolon looked up in the Invariants context. Two
    // readers sharing card 12345 become "阅览证重复：ID 7 12345；ID 9 12345。".
    return QCoreApplication::translate("Invariants", "阅览证重复：%1。")
        .arg(readers.join(QCoreApplication::translate("Invariants", "；")));
}

QString copyOutToNoReader(const QString& id, const QString& barcode, const QString& card) {
    return QCoreApplication::translate("Invariants",
                                       "书藉ID %1（条形码 %2）借给阅览证 %3，但没有读者持有这个阅览证。")
        .arg(id, barcode, card);
}

QString openLoanOfNoReader(const QString& loan, const QString& copy, const QString& barcode,
                           const QString& card) {
    return QCoreApplication::translate(
               "Invariants", "借阅记录 ID %1（书藉ID %2，条形码 %3）未还，但没有读者持有阅览证 %4。")
        .arg(loan, copy, barcode, card);
}

QString dayAfterToday(const QString& rowName, const QString& id, const QString& column, const QString& day) {
    // rowName and column are supplied by the caller, and column follows "的" with no space. It
    // reads for example "借阅记录 3 的出借日期 D 在今天之后。".
    return QCoreApplication::translate("Invariants", "%1 %2 的%3 %4 在今天之后。")
        .arg(rowName, id, column, day);
}

// --- The command line's help (--help) ---------------------------------------

QString helpDescription() {
    // The help texts are English source texts in the Help context. This one ends with a blank line
    // so that whatever follows starts a new paragraph.
    return QCoreApplication::translate("Help", "Folivant: the lending desk of a library room.\n\n");
}

QString dataFolderOrder() {
    // The literal spells out the order in which the data folder is chosen. If that order changes,
    // this text and its translations must be changed to match.
    return QCoreApplication::translate(
        "Help", "The data folder is the first of: --data-dir DIR; the environment variable "
                "FOLIVANT_DATA_DIR; the program's own folder when a Folivant.db lies there; "
                "the user's data folder ($XDG_DATA_HOME/folivant, by default "
                "~/.local/share/folivant). With no database anywhere, the first start offers "
                "to create one in the user's data folder.");
}

QString helpDataDir() {
    return QCoreApplication::translate("Help", "Folder of the database, settings and workbooks.");
}

QString helpInit() {
    // States that --init never overwrites an existing database, matching the refusal in
    // databaseFileExists.
    return QCoreApplication::translate(
        "Help", "Create an empty database and the missing workbooks in the data folder "
                "and exit; an existing database is never overwritten.");
}

QString helpCheck() {
    // Describes the exit status of --check: 0 when every rule holds.
    return QCoreApplication::translate("Help", "Check the database against the rules of lending, returning, "
                                               "numbering and reader cards; exit 0 when they all hold.");
}

QString helpRestore() {
    return QCoreApplication::translate("Help",
                                       "Put the backup FILE back as the database, after a confirmation on "
                                       "the terminal; the replaced database is kept in backups/.");
}

QString helpImportMdb() {
    // The literals name the old Access file and state that a database already holding rows is not
    // overwritten, which mdbTargetHasRows reports.
    return QCoreApplication::translate(
        "Help", "Import every copy, reader and loan of the old desk program's Access database FILE "
                "(Folivant.mdb) into an empty database of the data folder and exit; a database that "
                "holds rows is never overwritten.");
}

QString helpCopyToServer() {
    return QCoreApplication::translate(
        "Help", "Copy the data folder's Folivant.db, every row, into the empty server database that "
                "the folder's folivant.ini names, and exit.");
}

QString helpPrintCards() {
    // The layout figures in the text (ten cards per A4 page, Code 128 barcodes) are fixed wording,
    // not values read from the code that prints.
    return QCoreApplication::translate(
        "Help", "Write the reader cards (ten to an A4 page, each with the card number as a Code 128 "
                "barcode) into the PDF FILE and exit.");
}

QString helpCards() {
    // Describes the two accepted forms of --cards. badCardsChoice is the matching error text.
    return QCoreApplication::translate(
        "Help", "With --print-cards: the cards of all readers (the default) or of the readers numbered "
                "N to M.");
}

// --- Importing the old desk program's database (--import-mdb) --------------

QString mdbTargetHasRows(const QString& database, qint64 rows) {
    // rows is printed as a number after the database path. The text suggests using another data
    // folder or an empty database.
    return QCoreApplication::translate("MdbImport",
                                       "数据库 %1 中已有 %2 行数据，导入不会覆盖它。请换一个数据文件夹，"
                                       "或使用空的数据库。")
        .arg(database, QString::number(rows));
}

QString mdbDatabaseFailed(const QString& file, const QString& cause) {
    // Both failures, mdbDatabaseFailed and mdbCannotWriteReport, say that no data was written.
    return QCoreApplication::translate("MdbImport", "导入 %1 时数据库出错，没有写入任何数据：%2")
        .arg(file, cause);
}

QString mdbCannotWriteReport(const QString& report, const QString& cause) {
    return QCoreApplication::translate("MdbImport", "无法写入导入报告 %1，没有写入任何数据：%2")
        .arg(report, cause);
}

QString mdbImported(const QString& database) {
    return QCoreApplication::translate("MdbImport", "已导入 %1：").arg(database);
}

QString mdbCopiesImported(qint64 copies, qint64 returned, qint64 neverLent) {
    // copies is the catalogue row count. returned and neverLent split the copies on the shelf by
    // whether they have loan records, and the text says how the card column is stored for each
    // group.
    return QCoreApplication::translate(
               "MdbImport",
               "图书目录 %1 行（在库的书中 %2 本有借阅记录，阅览证记为空文本；%3 本没有，记为 Null）")
        .arg(QString::number(copies), QString::number(returned), QString::number(neverLent));
}

QString mdbReadersImported(qint64 readers, qsizetype leftOut) {
    // A count of zero left-out readers selects the short form. Any other count adds a parenthesis,
    // so 50 readers with 2 left out read "用户数据 50 行（另有 2 位读者因阅览证重复未导入）".
    if (leftOut == 0)
        return QCoreApplication::translate("MdbImport", "用户数据 %1 行").arg(readers);
    return QCoreApplication::translate("MdbImport", "用户数据 %1 行（另有 %2 位读者因阅览证重复未导入）")
        .arg(QString::number(readers), QString::number(leftOut));
}

QString mdbLoansImported(qint64 loans, qsizetype withoutCopy) {
    // The same choice as mdbReadersImported: the parenthesis about loans whose copy id matches no
    // book appears only when withoutCopy is non-zero.
    if (withoutCopy == 0)
        return QCoreApplication::translate("MdbImport", "借阅记录 %1 行").arg(loans);
    return QCoreApplication::translate("MdbImport",
                                       "借阅记录 %1 行（其中 %2 条的书藉ID 找不到对应的图书，已照原样保留）")
        .arg(QString::number(loans), QString::number(withoutCopy));
}

QString mdbReaderLeftOut(const QString& id, const QString& card, const QString& name, qint64 keptId) {
    // keptId names the reader that kept the card, so each left-out reader points to the one
    // imported in its place.
    return QCoreApplication::translate(
               "MdbImport", "未导入的读者：ID %1 阅览证 %2 姓名 %3（该阅览证已导入为 ID %4 的读者）")
        .arg(id, card, name, QString::number(keptId));
}

QString mdbLoanWithoutCopy(const QString& id, const QString& copy, const QString& barcode,
                           const QString& card) {
    return QCoreApplication::translate("MdbImport",
                                       "找不到图书的借阅记录：ID %1 书藉ID %2 条形码 %3 阅览证 %4")
        .arg(id, copy, barcode, card);
}

QString mdbDoubtfulText(const QString& table, const QString& id, const QString& column,
                        const QString& value) {
    return QCoreApplication::translate("MdbImport", "可能有字未能读出：%1 ID %2 %3 = %4")
        .arg(table, id, column, value);
}

QString mdbRulesHold() {
    return QCoreApplication::translate("MdbImport", "导入后检查：借阅与序号的规则都成立。");
}

QString mdbRulesBroken(qsizetype count) {
    // Ends in a colon because mdbViolation lines, indented by two spaces, follow it. count is a
    // qsizetype.
    return QCoreApplication::translate("MdbImport", "导入后检查发现 %1 个问题（旧数据原样导入，未作修改）：")
        .arg(count);
}

QString mdbViolation(const QString& rule, const QString& text) {
    return QCoreApplication::translate("MdbImport", "  %1：%2").arg(rule, text);
}

QString mdbMoreInReport(int shown) {
    // shown is the cap per category of listed problems. The text refers the reader to the report
    // for the full list.
    return QCoreApplication::translate("MdbImport", "（以上每类最多列出 %1 条，全部见报告。）").arg(shown);
}

QString mdbColumnsIgnored(const QStringList& columns) {
    // The column names are joined with the enumeration comma "、" looked up in MdbImport, so an
    // empty list yields nothing after the colon.
    return QCoreApplication::translate("MdbImport", "新数据库没有的字段，未导入：%1")
        .arg(columns.join(QCoreApplication::translate("MdbImport", "、")));
}

QString mdbReport(const QString& report) {
    return QCoreApplication::translate("MdbImport", "报告：%1").arg(report);
}

QString mdbReportTitle(const QString& file) {
    // The title and the four mdbReport* headings that follow name the sections of the import
    // report.
    return QCoreApplication::translate("MdbImport", "从旧数据库 %1 导入的报告").arg(file);
}

QString mdbReportReadersLeftOut() {
    // The heading states the rule used to keep readers: a card stays with the reader that has the
    // smaller id.
    return QCoreApplication::translate(
        "MdbImport", "未导入的读者：阅览证已属于 ID 更小的读者（借阅记录只记阅览证，全部保留）");
}

QString mdbReportLoansWithoutCopy() {
    return QCoreApplication::translate("MdbImport", "书藉ID 找不到对应图书的借阅记录（已照原样导入）");
}

QString mdbReportDoubtfulTexts() {
    return QCoreApplication::translate(
        "MdbImport", "可能有字未能读出的文本（mdbtools 把基本平面以外的字写成 ??，已照读出的导入）");
}

QString mdbReportViolations() {
    return QCoreApplication::translate("MdbImport", "导入后检查发现的问题（未作修改，请馆员处理）");
}

QString mdbNotFound(const QString& file) {
    return QCoreApplication::translate("MdbImport", "找不到旧数据库 %1。").arg(file);
}

QString mdbCannotRead(const QString& file, const QString& cause) {
    return QCoreApplication::translate("MdbImport", "无法读取旧数据库 %1：%2").arg(file, cause);
}

QString mdbNotAccess(const QString& file) {
    return QCoreApplication::translate("MdbImport", "%1 不是 Access 数据库文件。").arg(file);
}

QString mdbWrongFormat(const QString& file, const QString& format) {
    // format is filled by mdbFormatJet3, mdbFormatAce or mdbFormatUnknown, which return phrases
    // with no final punctuation. The template places the phrase directly after "是" and before
    // "的数据库".
    return QCoreApplication::translate(
               "MdbImport", "%1 是%2的数据库，只能导入 Access 2000–2003（Jet 4）格式的 Folivant.mdb。")
        .arg(file, format);
}

QString mdbFormatJet3() {
    return QCoreApplication::translate("MdbImport", "Access 97（Jet 3）格式");
}

QString mdbFormatAce(int versionByte) {
    // versionByte is an int passed straight to arg, so it appears in decimal.
    return QCoreApplication::translate("MdbImport", "Access 2007 或更新版本（ACE，版本字节 %1）格式")
        .arg(versionByte);
}

QString mdbFormatUnknown(int versionByte) {
    return QCoreApplication::translate("MdbImport", "未知版本（版本字节 %1）").arg(versionByte);
}

QString mdbTruncated(const QString& file, qint64 size, qint64 pageSize) {
    // Size and page size are both printed as plain numbers. With size 10000 and page size 4096 the
    // file is reported as incomplete because 10000 is not a whole multiple of 4096.
    return QCoreApplication::translate(
               "MdbImport",
               "旧数据库 %1 不完整：大小 %2 字节不是页大小 %3 的整数倍，文件可能在复制时被截断。")
        .arg(file, QString::number(size), QString::number(pageSize));
}

QString mdbWrongVersion(const QString& file, const QString& version) {
    // version is a string chosen by the caller. This text takes it as given, whereas
    // mdbWrongFormat takes a phrase from the mdbFormat* functions.
    return QCoreApplication::translate("MdbImport", "%1 的格式是 %2，只能导入 Access 2000–2003（JET4）格式。")
        .arg(file, version);
}

QString mdbEncoded(const QString& failure) {
    // Wraps another failure text and adds, in parentheses, that the file is encoded beyond its
    // database password and must be decrypted first.
    return QCoreApplication::translate(
               "MdbImport", "%1（该文件除数据库密码外还经过加密编码，请先在 Access 中解密后再导入。）")
        .arg(failure);
}

QString mdbTableMissing(const QString& file, const QString& table) {
    return QCoreApplication::translate("MdbImport", "旧数据库 %1 中没有数据表 %2。").arg(file, table);
}

QString mdbColumnMissing(const QString& file, const QString& table, const QString& column) {
    return QCoreApplication::translate("MdbImport", "旧数据库 %1 的数据表 %2 缺少字段 %3。")
        .arg(file, table, column);
}

QString mdbColumnType(const QString& file, const QString& table, const QString& column, const QString& type,
                      const QString& expected) {
    return QCoreApplication::translate("MdbImport", "旧数据库 %1 的字段 %2.%3 的类型是 %4，应为%5。")
        .arg(file, table, column, type, expected);
}

QString mdbExpectsWholeNumber() {
    return QCoreApplication::translate("MdbImport", "整数（Long Integer 或 Integer）");
}

QString mdbExpectsText() {
    return QCoreApplication::translate("MdbImport", "文本（Text）");
}

QString mdbExpectsDate() {
    return QCoreApplication::translate("MdbImport", "日期/时间（DateTime）");
}

QString mdbExpectsTextOrNumber() {
    return QCoreApplication::translate("MdbImport", "文本或数字");
}

QString mdbTableNotExported(const QString& file, const QString& table) {
    // mdbTableNotExported and mdbExportedColumnMissing report gaps in what mdb-export printed.
    // mdbTableMissing and mdbColumnMissing report gaps in the file's own structure.
    return QCoreApplication::translate("MdbImport", "mdb-export 没有读出 %1 的数据表 %2。").arg(file, table);
}

QString mdbExportedColumnMissing(const QString& file, const QString& table, const QString& column) {
    return QCoreApplication::translate("MdbImport", "mdb-export 读出的 %1 数据表 %2 缺少字段 %3。")
        .arg(file, table, column);
}

QString mdbRowWidth(const QString& file, const QString& table, qint64 row, qsizetype fields, int width) {
    // row is 64-bit, fields a qsizetype and width an int; all three are turned into strings. A row
    // of 7 fields in a table 9 wide reads "有 7 个字段，应为 9 个".
    return QCoreApplication::translate("MdbImport",
                                       "无法读取旧数据库 %1 的数据表 %2 第 %3 行：有 %4 个字段，应为 %5 个。")
        .arg(file, table, QString::number(row), QString::number(fields), QString::number(width));
}

QString mdbValueUnreadable(const QString& file, const QString& table, qint64 row, const QString& column,
                           const QString& value) {
    // value is the raw text that could not be read, quoted after the colon as it came in.
    return QCoreApplication::translate("MdbImport", "旧数据库 %1 的数据表 %2 第 %3 行的字段 %4 无法读取：%5")
        .arg(file, table, QString::number(row), column, value);
}

QString mdbToolMissing(const QString& program, const QString& file) {
    // The literal carries the install command for mdbtools, so the hint is the same on every
    // system.
    return QCoreApplication::translate(
               "MdbImport",
               "找不到 mdbtools 的程序 %1，无法读取 %2。请先安装 mdbtools（apt-get install mdbtools）。")
        .arg(program, file);
}

QString mdbToolNotStarted(const QString& program, const QString& file, const QString& cause) {
    // cause is inserted as the caller gives it, after the program and the file.
    return QCoreApplication::translate("MdbImport", "无法启动 %1 读取 %2：%3").arg(program, file, cause);
}

QString mdbToolOutputStopped(const QString& program, const QString& file, qint64 megabytes) {
    // This text adds "已停止", the output-size counterpart of mdbToolTimedOut. mdbToolOutputTooLong
    // has the same size statement without it.
    return QCoreApplication::translate("MdbImport", "%1 读取 %2 时输出超过 %3 MB，已停止：文件可能已损坏。")
        .arg(program, file, QString::number(megabytes));
}

QString mdbToolTimedOut(const QString& program, const QString& file, int seconds) {
    // seconds is the time limit, not the elapsed time, and it is printed as an int.
    return QCoreApplication::translate("MdbImport", "%1 读取 %2 超过 %3 秒仍未结束，已停止：文件可能已损坏。")
        .arg(program, file, QString::number(seconds));
}

QString mdbToolOutputTooLong(const QString& program, const QString& file, qint64 megabytes) {
    return QCoreApplication::translate("MdbImport", "%1 读取 %2 时输出超过 %3 MB：文件可能已损坏。")
        .arg(program, file, QString::number(megabytes));
}

QString mdbToolCrashed(const QString& program, const QString& file) {
    // Reports an abnormal end of the reader program and puts it down to a damaged or incomplete
    // file.
    return QCoreApplication::translate("MdbImport", "%1 读取 %2 时异常终止：文件已损坏或不完整。")
        .arg(program, file);
}

QString mdbToolFailed(const QString& program, const QString& file, int exitCode, const QString& detail) {
    // An empty detail selects the template that ends after the exit code. Otherwise the detail
    // follows a colon, so exit code 1 with detail d gives "P 无法读取 F（退出码 1）：d".
    if (detail.isEmpty())
        return QCoreApplication::translate("MdbImport", "%1 无法读取 %2（退出码 %3）。")
            .arg(program, file, QString::number(exitCode));
    return QCoreApplication::translate("MdbImport", "%1 无法读取 %2（退出码 %3）：%4")
        .arg(program, file, QString::number(exitCode), detail);
}

// --- Actions, as "<action>没有完成：<cause>" names them ----------------------

QString actionNotDone(const QString& action, const QString& cause) {
    // The action* phrases below fill %1 directly before "没有完成". actionLend with cause c, for
    // example, gives "出借没有完成：c".
    return QCoreApplication::translate("Actions", "%1没有完成：%2").arg(action, cause);
}

QString actionFindCard() {
    return QCoreApplication::translate("Actions", "查找阅览证");
}

QString actionFindBook() {
    return QCoreApplication::translate("Actions", "查找书籍");
}

QString actionLend() {
    // The same text "出借" appears in the PanelState context as wordLent. Different contexts make
    // separate translation entries, so each can be translated on its own.
    return QCoreApplication::translate("Actions", "出借");
}

QString actionReturn() {
    return QCoreApplication::translate("Actions", "归还");
}

QString actionReadLoans() {
    return QCoreApplication::translate("Actions", "读取借阅记录");
}

QString actionAddBook() {
    return QCoreApplication::translate("Actions", "新增图书");
}

QString actionChangeBook() {
    return QCoreApplication::translate("Actions", "修改图书");
}

QString actionDeleteBook() {
    return QCoreApplication::translate("Actions", "删除图书");
}

QString actionClearCatalogue() {
    return QCoreApplication::translate("Actions", "清空图书目录");
}

QString actionReadCatalogue() {
    return QCoreApplication::translate("Actions", "读取图书目录");
}

QString actionAddReader() {
    return QCoreApplication::translate("Actions", "新增借阅人员");
}

QString actionChangeReader() {
    return QCoreApplication::translate("Actions", "修改借阅人员");
}

QString actionClearReaders() {
    return QCoreApplication::translate("Actions", "清空借阅人员");
}

QString actionReadReaders() {
    return QCoreApplication::translate("Actions", "读取借阅人员");
}

QString actionDeleteReturnedLoans() {
    // Names the action whose result logHistoryDeleted records and whose question is
    // deleteReturnedLoansQuestion.
    return QCoreApplication::translate("Actions", "删除已归还的借阅记录");
}

QString actionStocktakeScan() {
    return QCoreApplication::translate("Actions", "盘点扫描");
}

QString actionStartStocktake() {
    return QCoreApplication::translate("Actions", "开始盘点");
}

QString actionEndStocktake() {
    return QCoreApplication::translate("Actions", "结束盘点");
}

// --- What the panels show of their state -------------------------------------

QString wordLent() {
    // The PanelState words are the short states shown in the panels. wordRenewed, wordLost,
    // wordDamaged and wordUndone further down belong to the same set.
    return QCoreApplication::translate("PanelState", "出借");
}

QString wordNotRecognised() {
    return QCoreApplication::translate("PanelState", "未识别");
}

QString wordReturned() {
    return QCoreApplication::translate("PanelState", "入库");
}

QString overdueSummary(qsizetype copies, qsizetype readers) {
    // Both counts are qsizetype and pass through QString::number. 5 copies among 3 readers read
    // "超期图书 5 册，涉及读者 3 人".
    return QCoreApplication::translate("PanelState", "超期图书 %1 册，涉及读者 %2 人")
        .arg(QString::number(copies), QString::number(readers));
}

QString noStocktakeYet() {
    return QCoreApplication::translate("PanelState", "还没有盘点过");
}

QString stocktakeOpenSince(const QString& started) {
    // started is inserted directly before "开始", as in stocktakeAlreadyOpen, so the two show the
    // same time in the same form.
    return QCoreApplication::translate("PanelState", "盘点进行中，%1开始").arg(started);
}

QString lastStocktake(const QString& started, const QString& ended) {
    // The first and last moments of the previous stocktake are given as strings, in whatever
    // format the caller uses.
    return QCoreApplication::translate("PanelState", "上次盘点 %1 至 %2").arg(started, ended);
}

QString copiesCount(qint64 copies) {
    // copiesCount and timesCount use arg(qint64) directly and attach the measure word "册" or "次".
    return QCoreApplication::translate("PanelState", "%1 册").arg(copies);
}

QString timesCount(qint64 times) {
    return QCoreApplication::translate("PanelState", "%1 次").arg(times);
}

QString unknownBarcode() {
    return QCoreApplication::translate("PanelState", "未识别的条形码");
}

QString unknownBarcodeScans(qint64 scans) {
    // Counts the scans of a barcode the stocktake did not recognise.
    return QCoreApplication::translate("PanelState", "已扫描 %1 次").arg(scans);
}

QString barcodeScans(qint64 scans, qint64 onShelf) {
    // The scanned count comes first and the shelf count second. 3 scans of 4 expected copies give
    // "已扫描 3 册 / 应在架 4 册".
    return QCoreApplication::translate("PanelState", "已扫描 %1 册 / 应在架 %2 册")
        .arg(QString::number(scans), QString::number(onShelf));
}

// --- The printed reminder slip ------------------------------------------------

QString slipReader(const QString& card, const QString& name, const QString& phone) {
    // The fields are separated by pairs of full-width spaces, so they stay aligned with CJK text
    // on the printed slip.
    return QCoreApplication::translate("ReminderSlip", "阅览证：%1　　姓名：%2　　联系电话：%3")
        .arg(card, name, phone);
}

QString slipDate(const QString& day) {
    return QCoreApplication::translate("ReminderSlip", "催还日期：%1").arg(day);
}

// --- The command line: --print-cards ------------------------------------------

QString badCardsChoice(const QString& given) {
    // The literal lists the two accepted forms, all and N-M, and quotes the rejected input.
    return QCoreApplication::translate("CardCommand",
                                       "--cards 只接受 all 或 N-M（序号从 N 到 M），不认识“%1”。")
        .arg(given);
}

QString cardsWritten(int cards, const QString& path, int pages) {
    // cards and pages are ints turned into strings so that all three values fill in one pass.
    return QCoreApplication::translate("CardCommand", "已把 %1 张借阅证写入 %2，共 %3 页。")
        .arg(QString::number(cards), path, QString::number(pages));
}

// --- The command line: progress of long work -----------------------------------

QString progressCopying(const QString& table) {
    // progressCopying, progressReading and progressWriting build the part label that progressLine
    // prints before its counts.
    return QCoreApplication::translate("Progress", "复制 %1").arg(table);
}

QString progressReading(const QString& table) {
    return QCoreApplication::translate("Progress", "读取旧数据库 %1").arg(table);
}

QString progressWriting(const QString& table) {
    return QCoreApplication::translate("Progress", "写入 %1").arg(table);
}

QString progressLine(const QString& part, qint64 done, qint64 total) {
    // A negative total means the total is unknown, and only the rows done are shown. Otherwise the
    // line reads done/total, so 40 of 100 gives "P：40/100 行". A total of 0 takes the second form.
    if (total < 0)
        return QCoreApplication::translate("Progress", "%1：%2 行").arg(part, QString::number(done));
    return QCoreApplication::translate("Progress", "%1：%2/%3 行")
        .arg(part, QString::number(done), QString::number(total));
}

// --- Help ---------------------------------------------------------------------

QString aboutProgram(const QString& version, const QString& dataDir, const QString& database) {
    // Version, data folder and database each go on their own line. The database line can be filled
    // by aboutDatabaseFile or aboutServerDatabase.
    return QCoreApplication::translate("About",
                                       "Folivant 图书借阅\n版本：%1\n\n数据文件夹：%2\n数据库：%3\n\n"
                                       "许可：Folivant 的许可尚未选定；在选定之前保留所有权利，"
                                       "未授予复制、修改或分发本程序的许可。")
        .arg(version, dataDir, database);
}

QString aboutDatabaseFile(const QString& file) {
    // Names the database engine before the file or server, for the database line of aboutProgram.
    return QCoreApplication::translate("About", "SQLite，数据库文件 %1").arg(file);
}

QString aboutServerDatabase(const QString& server) {
    return QCoreApplication::translate("About", "PostgreSQL，%1").arg(server);
}

// --- Lending rules: the desk ----------------------------------------------------

QString readerAtLimit(const QString& card, const QString& name, int held, int limit) {
    // The reader is formatted by cardAndName. held and limit are ints, so a reader with 5 of 5
    // copies reads "已借 5 册，达到…最多可借的 5 册".
    return QCoreApplication::translate(
               "Desk", "阅览证号为 %1的读者已借 %2 册，达到其读者类别最多可借的 %3 册，这次没有借出。")
        .arg(cardAndName(card, name), QString::number(held), QString::number(limit));
}

QString readerHasOverdueBook(const QString& card, const QString& name) {
    // Refuses the loan because the reader has an overdue book, shown with the same cardAndName
    // form as readerAtLimit.
    return QCoreApplication::translate("Desk",
                                       "阅览证号为 %1的读者有超期未还的书，还书之前不能再借，这次没有借出。")
        .arg(cardAndName(card, name));
}

QString noCopyLendable(const QString& title, const QString& barcode) {
    // Explains that every copy on the shelf with this barcode is marked lost or damaged, so none
    // can be lent.
    return QCoreApplication::translate("Desk", "%1（条形码 %2）在架的复本都已标为遗失或损坏，不能借出。")
        .arg(title, barcode);
}

QString askFound(const QString& title, const QString& barcode) {
    // A yes/no question: the text says that answering yes puts the lost copy back on the shelf and
    // lends nothing this time.
    return QCoreApplication::translate(
               "Desk", "%1（条形码 %2）有一册标为遗失。是找到了这一册吗？选“是”它就回到架上，这次不借出。")
        .arg(title, barcode);
}

QString copyFound(const QString& title, const QString& barcode) {
    return QCoreApplication::translate("Desk", "%1（条形码 %2）已找回，回到架上。").arg(title, barcode);
}

QString loanGoneMeanwhile() {
    // loanGoneMeanwhile through loanChangedMeanwhile each state that nothing was changed and the
    // loan table was refreshed. They differ only in what another computer did to the loan.
    return QCoreApplication::translate("Desk",
                                       "这条借阅记录已被另一台电脑删除，什么也没有改；借阅表已刷新。");
}

QString loanOfAnotherReader(const QString& title, const QString& barcode) {
    return QCoreApplication::translate("Desk",
                                       "%1（条形码 %2）不是当前读者借的书，什么也没有改；借阅表已刷新。")
        .arg(title, barcode);
}

QString loanReturnedMeanwhile(const QString& title, const QString& barcode) {
    return QCoreApplication::translate("Desk", "%1（条形码 %2）已经归还，什么也没有改；借阅表已刷新。")
        .arg(title, barcode);
}

QString loanChangedMeanwhile(const QString& title, const QString& barcode) {
    return QCoreApplication::translate(
               "Desk", "%1（条形码 %2）的借阅已被另一台电脑改动，什么也没有改；借阅表已刷新。")
        .arg(title, barcode);
}

QString renewalsUsedUp(const QString& title, const QString& barcode, int most) {
    // most is the renewal limit of the reader category, and the text states that this many
    // renewals are used up.
    return QCoreApplication::translate("Desk",
                                       "%1（条形码 %2）已续借 %3 次，达到读者类别允许的次数，不能再续借。")
        .arg(title, barcode, QString::number(most));
}

QString noLoanChosen() {
    return QCoreApplication::translate("Desk", "请先在借阅表中点选一本未还的书。");
}

QString noBookJustReturned() {
    // States that a damage mark applies only to a book that was just returned, so the book must be
    // scanned back first.
    return QCoreApplication::translate("Desk", "损坏只能标在刚归还的书上：请先扫描归还这本书。");
}

QString askLost(const QString& title, const QString& barcode, const QString& price) {
    // price arrives as preformatted text, so currency and decimals are the caller's choice.
    return QCoreApplication::translate("Desk",
                                       "把 %1（条形码 %2）标为遗失吗？这本书的借阅就此结束，赔偿金额 %3。")
        .arg(title, barcode, price);
}

QString readerCategoryShown(const QString& category, int held, int limit) {
    // A negative limit selects the unlimited wording. A limit of 0 or more is shown as a maximum,
    // so a category C holding 2 with limit 5 reads "C：在借 2 册，最多 5 册".
    if (limit < 0)
        return QCoreApplication::translate("Desk", "%1：在借 %2 册，不限册数")
            .arg(category, QString::number(held));
    return QCoreApplication::translate("Desk", "%1：在借 %2 册，最多 %3 册")
        .arg(category, QString::number(held), QString::number(limit));
}

QString wordRenewed() {
    return QCoreApplication::translate("PanelState", "续借");
}

QString wordLost() {
    return QCoreApplication::translate("PanelState", "遗失");
}

QString wordDamaged() {
    return QCoreApplication::translate("PanelState", "损坏");
}

QString actionRenew() {
    // The verbs for renewal and marking are in the Actions context, so they fill actionNotDone
    // like the other action names.
    return QCoreApplication::translate("Actions", "续借");
}

QString actionMarkLost() {
    return QCoreApplication::translate("Actions", "标为遗失");
}

QString actionMarkDamaged() {
    return QCoreApplication::translate("Actions", "标为损坏");
}

// (end of the desk's lending rules)

// --- Lending rules: the rules panel, categories and closed days -----------------

QString categoryNameEmpty() {
    // The Rules context holds the texts of the reader categories and closed days.
    return QCoreApplication::translate("Rules", "请填写读者类别的名称。");
}

QString categoryNameTaken(const QString& name) {
    return QCoreApplication::translate("Rules", "读者类别“%1”已经有了，请换一个名称。").arg(name);
}

QString categoryNumberBad(const QString& field, const QString& given, int first, int last) {
    // field names the edited column, and first and last give the allowed whole-number range. Field
    // F with input "0" and range 1 to 90 reads "F“0”无效：请填写 1 到 90 之间的整数。".
    return QCoreApplication::translate("Rules", "%1“%2”无效：请填写 %3 到 %4 之间的整数。")
        .arg(field, given, QString::number(first), QString::number(last));
}

QString categoryLimitBad(const QString& given, int last) {
    // The text says that leaving the field blank means no limit, the case readerCategoryShown
    // shows as "不限册数".
    return QCoreApplication::translate("Rules",
                                       "最多册数“%1”无效：请填写 1 到 %2 之间的整数；不限册数请留空。")
        .arg(given, QString::number(last));
}

QString chooseCategory() {
    return QCoreApplication::translate("Rules", "请先在读者类别表中点选一个类别！");
}

QString categoryChangedMeanwhile(const QString& name) {
    return QCoreApplication::translate("Rules",
                                       "读者类别“%1”已被另一台服务台修改或删除，列表已刷新，请重新选择。")
        .arg(name);
}

QString categoryHeldByReaders(const QString& name, qint64 readers) {
    // readers is the number of readers still in the category, printed with QString::number.
    return QCoreApplication::translate("Rules",
                                       "读者类别“%1”还有 %2 位读者，不能删除：请先把这些读者改到别的类别。")
        .arg(name, QString::number(readers));
}

QString defaultCategoryNotRemoved(const QString& name) {
    // The text says the default category cannot be deleted until another category becomes the
    // default.
    return QCoreApplication::translate("Rules",
                                       "读者类别“%1”是默认类别，不能删除：请先把另一个类别设为默认。")
        .arg(name);
}

QString removeCategoryQuestion(const QString& name) {
    return QCoreApplication::translate("Rules", "确定删除读者类别“%1”吗？（是/否）").arg(name);
}

QString categoryIsDefaultAlready(const QString& name) {
    return QCoreApplication::translate("Rules", "读者类别“%1”已经是默认类别。").arg(name);
}

QString makeDefaultQuestion(const QString& name, qint64 readers) {
    // The template uses %2 before %1. arg fills markers by number, not by position, so the name
    // goes to %1 and the reader count to %2, whichever comes first in the text.
    return QCoreApplication::translate("Rules",
                                       "设为默认后，没有指定类别的 %2 位读者将按读者类别“%1”的规则借阅"
                                       "（已借出的书应还日期不变）。确定吗？（是/否）")
        .arg(name, QString::number(readers));
}

QString closedWeekday(int weekday) {
    // Values 1 to 6 give Monday to Saturday. Every other value, 7 included, falls to the default
    // and gives Sunday, so no input ever returns an empty string.
    switch (weekday) {
    case 1:
        return QCoreApplication::translate("Rules", "每周一");
    case 2:
        return QCoreApplication::translate("Rules", "每周二");
    case 3:
        return QCoreApplication::translate("Rules", "每周三");
    case 4:
        return QCoreApplication::translate("Rules", "每周四");
    case 5:
        return QCoreApplication::translate("Rules", "每周五");
    case 6:
        return QCoreApplication::translate("Rules", "每周六");
    default:
        return QCoreApplication::translate("Rules", "每周日");
    }
}

QString closedRange(const QString& first, const QString& last) {
    // Joins the first and last day of a closed period with "至". Its result can fill the day slots
    // of the questions below.
    return QCoreApplication::translate("Rules", "%1 至 %2").arg(first, last);
}

QString daysClosedAlready(const QString& days) {
    return QCoreApplication::translate("Rules", "“%1”已经是闭馆日，无需新增。").arg(days);
}

QString everyWeekdayClosed() {
    // Stated as a rule: at least one weekday must stay open.
    return QCoreApplication::translate("Rules", "每周七天不能都闭馆：至少要留一天开馆。");
}

QString closedRangeBackwards(const QString& first, const QString& last) {
    // Shows both ends of the period, in the order the user gave them.
    return QCoreApplication::translate("Rules", "闭馆日的起始日 %1 晚于终止日 %2，请重新选择。")
        .arg(first, last);
}

QString closedRangeTooLong(qint64 days, int most) {
    // Here too %2 comes before %1 in the text. days 400 with most 366 reads "一段闭馆日最长 366 天，所选的有
    // 400 天".
    return QCoreApplication::translate("Rules", "一段闭馆日最长 %2 天，所选的有 %1 天，请重新选择。")
        .arg(QString::number(days), QString::number(most));
}

QString moveLoansQuestion(const QString& days, qint64 loans) {
    // days is the closed day or period as formatted by closedWeekday or closedRange. loans counts
    // the open loans whose due day falls inside it, which the text says will move to the next open
    // day.
    return QCoreApplication::translate("Rules", "“%1”设为闭馆日后，有 %2 笔未还的借阅应还日期落在其中，"
                                                "将顺延到下一个开馆日。确定新增吗？（是/否）")
        .arg(days, QString::number(loans));
}

QString chooseClosedDay() {
    return QCoreApplication::translate("Rules", "请先在闭馆日列表中点选要删除的一行！");
}

QString removeClosedDayQuestion(const QString& days) {
    // The text warns that due days already moved are not moved back when the closed day is
    // deleted.
    return QCoreApplication::translate("Rules", "确定删除闭馆日“%1”吗？已顺延的应还日期不会改回。（是/否）")
        .arg(days);
}

QString closedDayChangedMeanwhile(const QString& days) {
    return QCoreApplication::translate("Rules",
                                       "闭馆日“%1”已被另一台服务台修改或删除，列表已刷新，请重新选择。")
        .arg(days);
}

QString readerCategoryGone() {
    // Uses the Readers context although it sits among the rules texts, so it is translated with
    // the reader register's texts.
    return QCoreApplication::translate("Readers",
                                       "所选的读者类别已被另一台服务台删除，类别列表已刷新，请重新选择。");
}

QString importCategoryUnknown(const QString& file, int row, const QString& name) {
    // A category name that does not exist is quoted. The advice allows leaving the cell blank
    // instead.
    return QCoreApplication::translate(
               "Import", "在“%1”文件中的第%2行中发现读者类别“%3”不存在，请改成已有的类别名称或留空。")
        .arg(file, QString::number(row), name);
}

QString actionAddCategory() {
    return QCoreApplication::translate("Actions", "新增读者类别");
}

QString actionChangeCategory() {
    return QCoreApplication::translate("Actions", "修改读者类别");
}

QString actionRemoveCategory() {
    return QCoreApplication::translate("Actions", "删除读者类别");
}

QString actionMakeDefaultCategory() {
    return QCoreApplication::translate("Actions", "设定默认读者类别");
}

QString actionAddClosedDay() {
    return QCoreApplication::translate("Actions", "新增闭馆日");
}

QString actionRemoveClosedDay() {
    return QCoreApplication::translate("Actions", "删除闭馆日");
}

QString actionReadRules() {
    return QCoreApplication::translate("Actions", "读取借阅规则");
}

// (end of the rules panel)

// --- Lending rules: lost and damaged copies --------------------------------------

QString markedCopyGone() {
    // The CopyMarks texts cover marking copies lost or damaged from the catalogue, not at the
    // desk.
    return QCoreApplication::translate(
        "CopyMarks", "这本书已不在图书目录中（可能已在另一台电脑上删除），没有做任何改动！");
}

QString copyOutNotMarked(const QString& title, const QString& barcode, const QString& card,
                         const QString& name) {
    return QCoreApplication::translate(
               "CopyMarks",
               "%1（条形码 %2）已被阅览证号为 %3的读者借走，不在架上：借出的书请在图书出借/归还窗口标记！")
        .arg(title, barcode, cardAndName(card, name));
}

QString copyMarkChangedMeanwhile(const QString& title, const QString& barcode) {
    return QCoreApplication::translate(
               "CopyMarks",
               "%1（条形码 %2）的标记已在另一台电脑上改过，没有做任何改动，列表已刷新，请重新选择。")
        .arg(title, barcode);
}

QString copyNoLongerLost(const QString& title, const QString& barcode) {
    return QCoreApplication::translate(
               "CopyMarks", "%1（条形码 %2）已不是遗失的书（可能已在另一台电脑上找回），没有做任何改动！")
        .arg(title, barcode);
}

QString markMissingLostQuestion(qint64 barcodes, qint64 copies) {
    // barcodes counts distinct barcodes and copies counts volumes, so 2 barcodes covering 3
    // volumes reads "2 个条形码共 3 册书".
    return QCoreApplication::translate(
               "Stocktake", "缺失列表中有 %1 个条形码共 %2 册书没有扫描到，是否把这些书标记为遗失？（是/否）")
        .arg(QString::number(barcodes), QString::number(copies));
}

QString nothingMissing() {
    return QCoreApplication::translate("Stocktake", "缺失列表中没有书籍，没有要标记为遗失的书。");
}

QString stocktakeStillOpen() {
    // Marking missing copies as lost waits until the stocktake has ended, as the text states.
    return QCoreApplication::translate("Stocktake", "盘点还在进行中，结束盘点后才能把缺失的书标记为遗失！");
}

QString missingListChanged() {
    return QCoreApplication::translate(
        "Stocktake",
        "缺失列表已经改变（可能另一台电脑扫描、借出或标记了书），没有做任何标记，列表已刷新，请重新查看。");
}

QString missingMarkedLost(qint64 copies) {
    // copies is passed through QString::number, which prints the same digits as the arg(qint64)
    // used elsewhere.
    return QCoreApplication::translate("Stocktake", "已把 %1 册书标记为遗失。").arg(QString::number(copies));
}

QString actionMarkCopy() {
    return QCoreApplication::translate("Actions", "标记书籍");
}

QString actionMarkMissingLost() {
    return QCoreApplication::translate("Actions", "把缺失的书标记为遗失");
}

QString ruleDueBeforeLent() {
    // The three rule names added here pair with dueBeforeLent, lostCopyOnLoan and
    // lostLoanCopyNotLost below, in the same way as the earlier Invariants texts.
    return QCoreApplication::translate("Invariants", "应还日期在出借日期之前");
}

QString ruleLostCopyOnLoan() {
    return QCoreApplication::translate("Invariants", "遗失的书仍在借出或有未还的借阅记录");
}

QString ruleLostLoanCopyNotLost() {
    return QCoreApplication::translate("Invariants", "因遗失结束的借阅记录对应的书没有标记为遗失");
}

QString dueBeforeLent(const QString& rowName, const QString& id, const QString& due, const QString& lent) {
    // Both dates arrive as strings, so their format matches whatever the caller passes, as in
    // dayAfterToday.
    return QCoreApplication::translate("Invariants", "%1 %2 的应还日期 %3 在出借日期 %4 之前。")
        .arg(rowName, id, due, lent);
}

QString lostCopyOnLoan(const QString& id, const QString& barcode) {
    return QCoreApplication::translate("Invariants",
                                       "书藉ID %1（条形码 %2）已标记为遗失，但仍在借出或有未还的借阅记录。")
        .arg(id, barcode);
}

QString lostLoanCopyNotLost(const QString& loan, const QString& copy, const QString& barcode) {
    // The loan, copy and barcode ids are all strings. The text reports a loan that ended as lost
    // while its copy is not marked lost.
    return QCoreApplication::translate(
               "Invariants", "借阅记录 ID %1（书藉ID %2，条形码 %3）因遗失而结束，但该书没有标记为遗失。")
        .arg(loan, copy, barcode);
}

// (end of lost and damaged copies)

// --- Lending rules: due days in the overdue list, the rules moved from the settings

QString overdueByDueDayTitle() {
    // The heading of the overdue list when due days are used as recorded on each loan.
    return QCoreApplication::translate("Overdue", "按应还日期统计");
}

QString overdueWhatIfTitle(int days) {
    // %1 appears twice. A single-argument arg replaces every occurrence of the lowest marker, so
    // 30 days gives "假定借期为30天（应还日期按出借时间加30天计算）".
    return QCoreApplication::translate("Overdue", "假定借期为%1天（应还日期按出借时间加%1天计算）")
        .arg(QString::number(days));
}

QString slipRequestByDueDay() {
    // The slip's request sentence is phrased in terms of the due day, matching
    // overdueByDueDayTitle.
    return QCoreApplication::translate("ReminderSlip", "您借阅的下列图书已过应还日期，请尽快归还。");
}

QString helpOverdueByDueDays() {
    return QCoreApplication::translate(
        "Help", "Write the books kept past their due day into the workbook given by --export, print how "
                "many there are and exit.");
}

QString helpWhatIfDays() {
    // Restates the 1 to 3650 range of badLoanPeriod and that nothing is saved.
    return QCoreApplication::translate(
        "Help", "With --overdue: the list as it would be with a loan period of N days (1 to 3650), each "
                "book due N days after it was lent instead of on its loan's due day. Nothing is saved.");
}

QString retiredLoanPeriod(const QString& file, const QString& value) {
    // file and value name the obsolete key and what it held. The text points to the menu where the
    // loan period is now set.
    return QCoreApplication::translate(
               "Settings", "%1 中的借期 [loans] period_days=%2 已不再使用：各读者类别的借期保存在数据库中，"
                           "由连到它的所有电脑共用，请在“馆务 → 借阅规则”中修改。")
        .arg(file, value);
}

QString retiredLibraryName(const QString& file, const QString& value) {
    // The parallel notice for the library name, which the text says is now set when printing
    // reader cards.
    return QCoreApplication::translate("Settings",
                                       "%1 中的馆名 [cards] library_name=%2 已不再使用：馆名保存在数据库中，"
                                       "由连到它的所有电脑共用，请在“打印借阅证”中修改。")
        .arg(file, value);
}

QString retiredKeysKept(const QString& file, const QString& reason) {
    // reason is inserted in parentheses. The text says the same notice will appear again at the
    // next start.
    return QCoreApplication::translate("Settings", "无法从 %1 中删去这些项（%2），下次启动时还会提示。")
        .arg(file, reason);
}

QString mdbDueDaysGiven(const QString& category, int days) {
    // Used by the old-database import to say which category's period produced the computed due
    // days. days is printed as a number.
    return QCoreApplication::translate("MdbImport",
                                       "借阅记录的应还日期按默认读者类别“%1”的借期 %2 天从出借时间算出。")
        .arg(category, QString::number(days));
}

// (end of due days and settings)

// --- Mis-scans: the double-read guard, returning only ---------------------------

QString repeatedReadIgnored(const QString& code) {
    // Tells the user that a code just lent or returned was read a second time and treated as a
    // duplicate scan.
    return QCoreApplication::translate("Desk", "“%1”刚刚借还过，又读到一次：当作重复扫描，没有处理。")
        .arg(code);
}

QString returnOnlyBookOnShelf(const QString& title, const QString& barcode) {
    // returnOnlyBookOnShelf and returnOnlyCardIgnored are the two refusals of return-only mode: a
    // book on the shelf is not lent, and a card scan is ignored.
    return QCoreApplication::translate("Desk", "只还书：%1（条形码 %2）在架上，没有借出，这次不借。")
        .arg(title, barcode);
}

QString returnOnlyCardIgnored(const QString& card) {
    return QCoreApplication::translate("Desk", "只还书：扫描的阅览证“%1”没有处理，还书不用扫阅览证。")
        .arg(card);
}

QString undoRefused(const QString& title, const QString& barcode) {
    // States that the undo was refused and nothing changed because the book was changed
    // afterwards.
    return QCoreApplication::translate(
               "Desk", "%1（条形码 %2）此后已有变动（另一台电脑借还或改动过），没有撤销，什么也没有改。")
        .arg(title, barcode);
}

QString nothingToUndo() {
    // The text limits undo to this computer and this run, covering lending, return, renewal and
    // lost marks.
    return QCoreApplication::translate(
        "Desk", "没有可以撤销的借还：这台电脑本次运行以来的出借、归还、续借和遗失都已撤销或没有做过。");
}

QString undoneLend(const QString& title, const QString& barcode, const QString& card) {
    // The four undone* texts report each reversal. Lending and return name the card, renewal names
    // the restored due day, and a lost mark names no card.
    return QCoreApplication::translate("Desk",
                                       "已撤销：%1（条形码 %2）借给阅览证 %3 的出借，这次借阅记录已删除。")
        .arg(title, barcode, card);
}

QString undoneReturn(const QString& title, const QString& barcode, const QString& card) {
    return QCoreApplication::translate("Desk", "已撤销：%1（条形码 %2）的归还，这本书仍借在阅览证 %3 名下。")
        .arg(title, barcode, card);
}

QString undoneRenewal(const QString& title, const QString& barcode, const QString& due) {
    return QCoreApplication::translate("Desk", "已撤销：%1（条形码 %2）的续借，应还日期改回 %3。")
        .arg(title, barcode, due);
}

QString undoneLostMark(const QString& title, const QString& barcode) {
    return QCoreApplication::translate("Desk", "已撤销：%1（条形码 %2）的遗失标记，这次借阅恢复为未还。")
        .arg(title, barcode);
}

QString wordUndone() {
    return QCoreApplication::translate("PanelState", "撤销");
}

QString actionUndo() {
    return QCoreApplication::translate("Actions", "撤销");
}

// (end of mis-scans)

// --- The operations log: the librarian on duty ---------------------------------

QString librarianQuestion() {
    // The question explains that a blank answer means the system user name is used for the log.
    return QCoreApplication::translate(
        "Log", "值班馆员的名字（操作日志用它记下这台电脑上的每一项操作；留空则用系统用户名）：");
}

QString librarianNotKept(const QString& name, const QString& reason) {
    // name is the librarian now in use, and reason why it could not be saved. The text says the
    // choice will be asked again at the next start.
    return QCoreApplication::translate(
               "Log", "值班馆员已换为“%1”，但没能记进 folivant.ini（%2），下次启动时要重新选择。")
        .arg(name, reason);
}

// (end of the librarian on duty)

// --- The operations log: what the writes record ----------------------------------

QString logValues(const QList<std::pair<QString, QString>>& fields) {
    // Each (field, value) pair becomes "field：value" through a translated template. The parts are
    // joined with a translated "；", so {(A, 1), (B, 2)} gives "A：1；B：2". An empty list gives an
    // empty string.
    QStringList parts;
    for (const auto& [field, value] : fields)
        parts << QCoreApplication::translate("LogWrites", "%1：%2").arg(field, value);
    return parts.join(QCoreApplication::translate("LogWrites", "；"));
}

QString logNoMark() {
    // The placeholder word "无" for an empty mark, usable as a value in logValues.
    return QCoreApplication::translate("LogWrites", "无");
}

QString logDefaultCategory() {
    return QCoreApplication::translate("LogWrites", "（默认类别）");
}

QString logBooksImported(const QString& file, qint64 rows, qint64 copies) {
    // rows counts the rows read from the file and copies the books added. 10 rows holding 14
    // copies give "从 F 导入 10 行，新增图书 14 册".
    return QCoreApplication::translate("LogWrites", "从 %1 导入 %2 行，新增图书 %3 册")
        .arg(file, QString::number(rows), QString::number(copies));
}

QString logReadersImported(const QString& file, qint64 readers) {
    return QCoreApplication::translate("LogWrites", "从 %1 导入，新增读者 %2 位")
        .arg(file, QString::number(readers));
}

QString logCleared(const QString& table, qint64 rows, qint64 loans) {
    // The table name follows "删除" with no space. The second number counts the loan records removed
    // along with the rows.
    return QCoreApplication::translate("LogWrites", "删除%1 %2 行，借阅记录 %3 条")
        .arg(table, QString::number(rows), QString::number(loans));
}

QString logHistoryDeleted(qint64 loans) {
    return QCoreApplication::translate("LogWrites", "删除已归还的借阅记录 %1 条").arg(loans);
}

QString logStocktakeStarted(qint64 id, const QString& started) {
    // id and started identify the stocktake. logStocktakeEnded and logLostAtStocktake refer to it
    // by the same id.
    return QCoreApplication::translate("LogWrites", "盘点号 %1，开始于 %2").arg(QString::number(id), started);
}

QString logStocktakeEnded(qint64 id, qint64 scans, qint64 unknown) {
    // unknown is the part of the scans whose barcode was not recognised, so it never exceeds scans
    // in a consistent record.
    return QCoreApplication::translate("LogWrites", "盘点号 %1：扫描 %2 次，其中未识别的条形码 %3 次")
        .arg(QString::number(id), QString::number(scans), QString::number(unknown));
}

QString logLostAtStocktake(qint64 id) {
    return QCoreApplication::translate("LogWrites", "盘点号 %1 中没有扫描到，由盘点标记遗失").arg(id);
}

QString logCategoryAdded(const QString& name, const QString& values) {
    // values and changes are expected to be strings such as logValues produces, placed after a
    // colon.
    return QCoreApplication::translate("LogWrites", "新增读者类别“%1”：%2").arg(name, values);
}

QString logCategoryChanged(const QString& name, const QString& changes) {
    return QCoreApplication::translate("LogWrites", "修改读者类别“%1”：%2").arg(name, changes);
}

QString logCategoryRemoved(const QString& name, const QString& values) {
    return QCoreApplication::translate("LogWrites", "删除读者类别“%1”：%2").arg(name, values);
}

QString logDefaultCategoryChanged(const QString& before, const QString& after) {
    // Before and after are joined by an arrow. logDefaultCategory can stand for either side where
    // no category name applies.
    return QCoreApplication::translate("LogWrites", "默认读者类别：%1 → %2").arg(before, after);
}

QString logClosedDayAdded(const QString& day, qint64 movedLoans) {
    // movedLoans counts the loans whose due day moved. The same count appears in
    // moveLoansQuestion.
    return QCoreApplication::translate("LogWrites", "新增闭馆日：%1（%2 条借阅的应还日期顺延）")
        .arg(day, QString::number(movedLoans));
}

QString logClosedDayRemoved(const QString& day) {
    return QCoreApplication::translate("LogWrites", "删除闭馆日：%1").arg(day);
}

QString logOldDatabase(const QString& file, qint64 copies, qint64 readers, qint64 loans) {
    // The three counts match the parts reported by mdbCopiesImported, mdbReadersImported and
    // mdbLoansImported.
    return QCoreApplication::translate("LogWrites",
                                       "从 %1 导入：图书目录 %2 行；用户数据 %3 行；借阅记录 %4 行")
        .arg(file, QString::number(copies), QString::number(readers), QString::number(loans));
}

QString logRestored(const QString& file) {
    return QCoreApplication::translate("LogWrites", "从备份 %1 恢复").arg(file);
}

QString restoreNotLogged(const QString& file, const QString& reason) {
    // Reports that the restore could not be written into the log of the restored copy. reason is
    // given in parentheses.
    return QCoreApplication::translate("LogWrites", "没能在 %1 的副本的操作日志中记下这次恢复（%2）。")
        .arg(file, reason);
}

// (end of what the writes record)

// --- The operations log: the panel and --log -------------------------------------

QString logAllKinds() {
    return QCoreApplication::translate("Log", "全部操作");
}

QString logExportTitle() {
    return QCoreApplication::translate("Log", "操作日志");
}

QString logDaysLine(const QString& from, const QString& to) {
    // An empty to gives an open-ended "from onward" line, and an empty from gives "up to". Because
    // to is tested first, two empty values take the first form with an empty day.
    if (to.isEmpty())
        return QCoreApplication::translate("Log", "日期：%1 起").arg(from);
    if (from.isEmpty())
        return QCoreApplication::translate("Log", "日期：到 %1 止").arg(to);
    return QCoreApplication::translate("Log", "日期：%1 到 %2").arg(from, to);
}

QString logFilterLine(const QString& column, const QString& value) {
    // The column name and the filter value are joined with a full-width colon, in the same form
    // logValues uses for each pair.
    return QCoreApplication::translate("Log", "%1：%2").arg(column, value);
}

QString logExportTooLarge(int most) {
    // most is the cap on rows per export. The advice is to narrow the day range or add conditions.
    return QCoreApplication::translate(
               "Log", "要导出的日志超过 %1 条，一次导不完：请缩小日期范围或加上其他条件后再导出。")
        .arg(most);
}

QString logScanUsed(const QString& code, bool card) {
    // The flag picks the wording: true describes a query by reader card, false one by barcode.
    // Both quote the code.
    return card ? QCoreApplication::translate("Log", "按阅览证“%1”查询。").arg(code)
                : QCoreApplication::translate("Log", "按条形码“%1”查询。").arg(code);
}

QString helpLog() {
    // Describes --log: newest first, limited to the --from and --to days when given, and the row
    // count printed on exit.
    return QCoreApplication::translate(
        "Help", "Write the operations log, newest first, into the workbook given by --export (the days of "
                "--from and --to, or all of it), print how many rows were written and exit.");
}

QString helpLogFrom() {
    return QCoreApplication::translate("Help",
                                       "With --log: the first day (yyyy-mm-dd) whose rows are written.");
}

QString helpLogTo() {
    return QCoreApplication::translate("Help",
                                       "With --log: the last day (yyyy-mm-dd) whose rows are written.");
}

QString helpExportOverdueOrLog() {
    // This help text is shared by --overdue and --log. It says the workbook is created when
    // missing and refused while a spreadsheet program has it open.
    return QCoreApplication::translate(
        "Help", "With --overdue or --log: the .xlsx workbook to write (made when missing; refused while a "
                "spreadsheet program has it open).");
}

QString logNeedsExport() {
    return QCoreApplication::translate("Log", "--log 需要 --export 文件名.xlsx。");
}

QString logExportNotXlsx(const QString& file) {
    // Parallel to overdueExportNotXlsx, with --log named instead.
    return QCoreApplication::translate("Log", "“%1”不是 .xlsx 工作簿：--log 只写入扩展名为 .xlsx 的工作簿。")
        .arg(file);
}

QString badLogDay(const QString& option, const QString& given) {
    // option names the flag whose date failed to parse, and given is the text as typed. The sample
    // date inside the literal is fixed text.
    return QCoreApplication::translate("Log", "%1 的日期“%2”无效：请写成 年-月-日，例如 2026-03-05。")
        .arg(option, given);
}

QString logDaysReversed(const QString& from, const QString& to) {
    // Shows both dates in the order the options name them and asks for the earlier day to go to
    // --from.
    return QCoreApplication::translate("Log",
                                       "--from 的日期 %1 在 --to 的日期 %2 之后：请把较早的一天给 --from。")
        .arg(from, to);
}

// (end of the log panel)

} // namespace Messages
