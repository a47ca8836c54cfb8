#pragma once

#include <QString>
#include <QStringList>
#include <utility>

// Every text the system says, in one place, exactly as it is shown:
// full-width punctuation and leading blanks included. That is the messages,
// questions and busy notices of the window, what a panel says of its state,
// what the command line prints (its --help too), the sentences of a printed
// slip or of the import's report, and the errors of the database and of
// files. Texts that name a value take it as an argument.
//
// The texts themselves are in Messages.cpp, so that changing one compiles
// that file alone. Each goes through QCoreApplication::translate with the
// Chinese text as its source (a context per section below), so a translation
// loaded at start (see main.cpp) replaces it without a change to the code. A
// text that names values is one whole sentence with %1, %2, ... filled by a
// single multi-argument arg() (numbers as QString::number), so that a
// translator sees the sentence and a "%1" in a name or title is never taken
// for a marker.
//
// Captions stay with what they caption: the captions of controls in the
// panels' layout tables, the headings of grids and the titles and headings
// of exported sheets with their layouts, menu entries, dialog titles and the
// names of tables, columns and files; they go through translate where they
// are read. The workbook library, which stands on its own, keeps its texts in
// spreadsheet/WorkbookMessages.h.
namespace Messages {

// A reader card as the messages below name it: the card, then the reader's
// name in brackets, or a blank when there is no name.
QString cardAndName(const QString& card, const QString& name);

// --- The lending desk -------------------------------------------------------

// No copy carries the barcode scanned at the desk.
QString noSuchBook();
// A lend or return that found its copy taken by other desks time after time.
QString copyKeptChanging(qint64 copyId);
// One holder of a copy in allCopiesOut().
QString holder(const QString& card, const QString& name);
// Every copy of `title` is out; `holders` names each holder as holder() does.
QString allCopiesOut(const QString& title, const QString& holders);
// No reader holds the card typed (four blanks in front).
QString noSuchReaderCard();
// A book scanned at the desk before any reader card.
QString noCurrentReader();
// The reader shown at the desk no longer holds the card: another desk changed
// the card or deleted the reader after it was scanned.
QString currentReaderGone(const QString& card, const QString& name);

// --- The catalogue ----------------------------------------------------------

// A barcode of five characters, which only a reader card may have.
QString barcodeLikeReaderCard();
// A field of the entry is left empty.
QString incompleteEntry();
// The barcode looked up is in the catalogue.
QString barcodeFound();
// After the first record of an empty catalogue: the program ends.
QString restartNeeded();
// The copy a grid row showed (`title` as stored, with its marks) is gone or
// no longer what the row showed.
QString copyChangedMeanwhile(const QString& title, const QString& barcode);
// The copy to delete is out with the reader of `card`, named `name`.
QString copyOutNotDeleted(const QString& title, const QString& barcode, const QString& card,
                          const QString& name);
// The warning question before the whole catalogue is cleared.
QString clearCatalogueQuestion();

// --- The reader register ----------------------------------------------------

// A card number that is not five digits.
QString badReaderCard();
// The card number typed is held by the reader `holderName`.
QString duplicateReaderCard(const QString& holderName);
// The reader of `card` still has books out.
QString readerHasBooksOut(const QString& card);
// 修改 with no row of the reader grid chosen.
QString chooseReaderToChange();
// The reader a grid row showed, with the card `card` and the name `name`, is
// gone or no longer what the row showed.
QString readerChangedMeanwhile(const QString& card, const QString& name);
// `copies` copies are out: the register can't be cleared.
QString readersNotClearedCopiesOut(qint64 copies);
// The warning question before the reader register is cleared.
QString clearReadersQuestion();

// --- Queries ----------------------------------------------------------------

// A query by days with its first or last day not chosen.
QString queryDaysMissing();
// The warning question before the returned loans are deleted.
QString deleteReturnedLoansQuestion();
// After the history of returned loans was deleted, or found empty.
QString returnedLoansDeleted();

// --- Imports ----------------------------------------------------------------

// The book import notice: the folder and the file (its name with its ending)
// that the import reads. Four blanks in front.
QString catalogueImportNotice(const QString& folder, const QString& file);

// The import workbook `file` (its name with its ending) has no row of data.
QString importNoData(const QString& file);

// The question before an import: `records` rows were found in `file`.
QString importConfirmation(const QString& file, qint64 records);

// The end of the reader import: five blanks in front.
QString importEnd();

// Busy notice while the reader import checks the cards for repeats.
QString checkingCardsNotice();

// Busy notice while an import writes into the database.
QString importingNotice();

// Refusals of a catalogue import row.
QString importBarcodeOfFive(const QString& file, int row);

// Row `row` of `file` asks for `copies` copies, more than `most`.
QString importTooManyCopies(const QString& file, int row, const QString& copies, int most);

// Refusals of a reader import row.
QString importCardNotFive(const QString& file, int row);

// Row `row` of `file` has a card held by the reader `holder`.
QString importCardHeld(const QString& file, int row, const QString& holder);

// Row `row` of `file` repeats the card of its row `earlierRow`.
QString importCardTwice(const QString& file, int row, int earlierRow);

// --- Exports ----------------------------------------------------------------

// The end of the book-list, catalogue and reader exports: six blanks in front.
QString exportEnd();

// The end of the loan-record exports: five blanks in front.
QString loanRecordsExportEnd();

// An export of a query that found no rows.
QString nothingToExport();

// Busy notice while an export writes the workbook.
QString exportingNotice();

// The export workbook is open in a spreadsheet program (its lock file is there).
QString exportWorkbookOpen();

// --- The window ---------------------------------------------------------------

// 界面缩放 was chosen but could not be kept in the settings file `path`.
QString cannotSaveScale(const QString& path, const QString& cause);

// --- Scans that arrive where codes are not taken (ScanGuard) ----------------

// The codes, each in quotation marks, one after another: “30009”、“9787111”.
QString quotedCodes(const QStringList& codes);
// Added to a message box under which scans arrived: they did not close it and were not taken.
QString scansNotTakenInBox(const QStringList& codes);
// Beside the box that has the keyboard once such a message box is closed.
QString scansNotTakenAfterBox(const QStringList& codes);
// A scan typed into a box that takes no codes (a setting, a day, a name, a
// number); `box` is the box's caption, empty when it has none.
QString scanNotTakenByBox(const QString& code, const QString& box);
// A scan where nothing takes codes (a button, a grid of a panel that uses none).
QString scanNotTakenHere(const QString& code);
// The desk after a card that no reader holds: nobody is current, and no book
// is lent to the reader shown before.
QString unknownCardNoReader(const QString& card);
// The desk after the reader shown was cleared.
QString noReaderAtDesk();
// A card or barcode scanned on the overdue list.
QString overdueOfCode(const QString& code, qsizetype copies);
// A card or barcode scanned on the overdue list that no overdue book has.
QString noOverdueOfCode(const QString& code);
// A code scanned on the card panel: a card chooses its reader in the reader grid.
QString readerChosenByCard(const QString& card);
// A card scanned on the card panel that no reader of the grid holds.
QString noReaderWithCard(const QString& card);
// A code scanned on the card panel that is not a card.
QString scanIsNoCard(const QString& code);

// --- Overdue reminders and loan statistics ----------------------------------

// Printing reminder slips with no book overdue.
QString noOverdueToPrint();
// The reminder slips were saved as the PDF `file`.
QString slipsSaved(const QString& file);
// A file the user chose could not be written.
QString cannotWriteFile(const QString& file);
// The reminder slips could not go to `printer`.
QString cannotPrint(const QString& printer);
// The loan chart was saved as the picture `file`.
QString chartSaved(const QString& file);
// The statistics' first day is after their last.
QString statisticsDaysReversed();
// The command line's --overdue.
QString overdueNeedsExport();
// A loan period, as `given`, outside 1 to 3650 days.
QString badLoanPeriod(const QString& given);
// --overdue --export given a name that is no .xlsx workbook's.
QString overdueExportNotXlsx(const QString& file);

// --- The database and the data folder ---------------------------------------

// What --init found already there at `path`.
QString databaseFileExists(const QString& path);
// The data folder `dataDir` could not be made.
QString cannotMakeDataFolder(const QString& dataDir);
// The database file could not be made, for `cause`.
QString cannotCreateDatabaseFile(const QString& cause);
// The tables of a new database could not be made, for `cause`.
QString cannotBuildSchema(const QString& cause);
// The database `file` could not be opened, for `cause`.
QString cannotOpenDatabase(const QString& file, const QString& cause);
// A database `file` without the table `missingTable`.
QString notAFolivantDatabase(const QString& file, const QString& missingTable);
// How the messages name a server database: `where` is host[:port] or 本机.
QString serverDatabase(const QString& where, const QString& databaseName);
// A server on this machine, as serverDatabase() names it.
QString thisMachine();
// A [database] driver of the settings that names neither engine.
QString unknownDriver(const QString& settingsFile, const QString& driver);
// The Qt driver `driver` for the database `server` is not installed.
QString noDatabaseDriver(const QString& server, const QString& driver);
// The database `server` could not be reached, for `cause`.
QString cannotConnect(const QString& server, const QString& cause);
// The database `server` lacks the table `missingTable`.
QString serverTableMissing(const QString& server, const QString& missingTable);
// A server database that should be empty already has tables.
QString serverHasTables(const QString& server);
// The question of the first start; `folder` as the system writes paths.
QString firstStartQuestion(const QString& folder);
// A program started while --restore puts a backup in place of the database.
QString databaseBeingRestored(const QString& file);
// --restore while a program has the database open.
QString databaseInUse(const QString& file);
// A restore could not make the lock file `lockFile`, for `cause`.
QString cannotLockDatabase(const QString& lockFile, const QString& cause);
// Added to the reason a missing database file can't be opened.
QString howToCreateDatabase(const QString& folder);

// --- The stocktake ----------------------------------------------------------

// `started`: when the open stocktake began, as shown.
QString stocktakeAlreadyOpen(const QString& started);
// A scan for a stocktake that was ended meanwhile.
QString stocktakeEnded();
// A stocktake scan with no stocktake open.
QString noOpenStocktake();
// The question before a stocktake is ended.
QString endStocktakeQuestion();

// --- Reader cards and book labels --------------------------------------------

// The range of numbers of the readers to print is not a range.
QString badNumberRange();
// Printing chosen cards with no reader of the grid chosen.
QString noReaderChosen();
// Some readers chosen in the grid are no longer held as they were shown.
QString chosenReadersChanged();
// Printing with nothing left to print.
QString nothingToPrint();
// `codes`: the card numbers or barcodes left out, separated by "、".
QString cardsLeftOut(const QString& codes);
// Book labels left out, as cardsLeftOut() names them.
QString labelsLeftOut(const QString& codes);
// The printer could not start.
QString cannotStartPrinting();
// The PDF `path` was written with `pages` pages.
QString pdfWritten(const QString& path, int pages);
// The PDF `path` could not be written, for `cause`.
QString cannotWritePdf(const QString& path, const QString& cause);

// --- The database's schema --------------------------------------------------

// The database holds no schema version that can be read.
QString noValidSchemaVersion();
// The schema version of `file` could not be read, for `cause`.
QString cannotReadSchemaVersion(const QString& file, const QString& cause);
// The database `file` has the schema `version`; this program knows up to `known`.
QString schemaFromNewerProgram(const QString& file, int version, int known);
// The copy of `file` before its upgrade from `from` to `to` failed, for `cause`.
QString cannotCopyBeforeUpgrade(const QString& file, int from, int to, const QString& cause);
// The upgrade of `file` from `from` to `to` failed, for `cause`.
QString upgradeFailed(const QString& file, int from, int to, const QString& cause);
// After an upgrade; `backup` is the copy made before it, empty when none was made.
QString schemaUpgraded(const QString& file, int from, int to, const QString& backup);
// After the upgrade that moved the lending rules into the database: the loan
// period and the library's name it took from this desk's settings.
QString rulesTakenFromSettings(int periodDays, const QString& libraryName);

// --- Copying a data folder onto the server (--copy-to-server) ----------------

// The settings `settingsFile` name no database server.
QString noServerInSettings(const QString& settingsFile);
// A server database with only some of the tables.
QString serverHasSomeTables(const QString& server);
// The server's `table` already holds rows.
QString serverTableHasRows(const QString& server, const QString& table);
// A value of the column `column` of row `id` of `table` that should be a whole number.
QString notAWholeNumber(const QString& table, qint64 id, const QString& column, const QString& value);
// `table` has `stored` rows in the file but `there` on the server.
QString rowsNotAllCopied(const QString& table, qint64 stored, qint64 there);
// One line of the copy's report per table.
QString rowsCopied(const QString& table, qint64 rows);
// The database `file` was copied onto `server`.
QString copiedToServer(const QString& file, const QString& server);
// The copy onto the server wrote nothing, for `cause`.
QString nothingCopied(const QString& cause);

// --- The command line: --init, --check, --restore ---------------------------

// --init: one line per file made.
QString created(const QString& path);
// --check: one line per rule that does not hold, `rule` as Invariants::describe names it.
QString violation(const QString& rule, const QString& text);
// --check found every rule holding in `database`.
QString allRulesHold(const QString& database);
// --check found `count` rows that break a rule.
QString rulesBroken(qsizetype count);
// --restore asked of a server database.
QString restoreOnlyEmbedded();
// The backup `file` to restore is not there.
QString backupNotFound(const QString& file);
// The backup named is the database itself.
QString backupIsTheDatabase(const QString& file);
// The backup `file` could not be copied to `copy` before the restore.
QString cannotCopyBackup(const QString& file, const QString& copy);
// Why a backup can't be restored: the reasons below, or the engine's.
QString backupNotUsable(const QString& file, const QString& reason);
// A reason of backupNotUsable(): the file fails the integrity `check`.
QString fileDamaged(const QString& check);
// A reason of backupNotUsable(): the backup lacks `table`.
QString tableMissing(const QString& table);
// A reason of backupNotUsable(): the backup has the schema `version`, newer than `known`.
QString backupFromNewerProgram(int version, int known);
// The question before a restore, then confirmRestore() on the same line.
QString replaceDatabaseQuestion(const QString& file, const QString& database, const QString& backupsFolder);
// The question before a restore with no database to keep; confirmRestore() follows.
QString restoreDatabaseQuestion(const QString& file, const QString& database);
// Asks for y on the terminal before the restore.
QString confirmRestore();
// Also after the reason the database could not be kept.
QString notRestored();
// The database could not be kept as `copy` before the restore.
QString cannotKeepReplacedDatabase(const QString& database, const QString& copy);
// The restore could not put the backup in place, for `cause`.
QString cannotReplaceDatabase(const QString& database, const QString& cause);
// The backup `file` is now the database.
QString databaseRestored(const QString& file, const QString& database);
// Where the database the restore replaced was kept.
QString replacedDatabaseKept(const QString& copy);

// --- What went wrong with the database (DatabaseProblem) --------------------

// A server database as the messages below name it: the database, then
// host[:port] in brackets.
QString databaseOnServer(const QString& databaseName, const QString& server);
// The database file is not there.
QString databaseFileMissing(const QString& file);
// The database file is no SQLite database.
QString notADatabaseFile(const QString& file);
// The database file is damaged.
QString databaseFileDamaged(const QString& file);
// The user may not read or write the database file.
QString noPermissionOnDatabaseFile(const QString& file);
// The database's `folder` can't be written into.
QString databaseFolderReadOnly(const QString& file, const QString& folder);
// The database file can't be written.
QString databaseFileReadOnly(const QString& file);
// The disk of the database file is full.
QString diskFull(const QString& file);
// The database file stayed locked by others past the wait.
QString databaseFileBusy(const QString& file);
// The connection to `database` broke, with the engine's `detail`.
QString connectionLost(const QString& database, const QString& detail);
// Any other failure of `database`, with the engine's `detail`.
QString databaseError(const QString& database, const QString& detail);
// The lock file beside the database vanished each time it was made.
QString lockFileKeepsVanishing();

// --- Backups ----------------------------------------------------------------

// The backup `file` about to be written is already there.
QString backupFileExists(const QString& file);
// The backups' `folder` could not be made.
QString cannotMakeFolder(const QString& folder);
// The backup into `file` failed, for `cause`.
QString cannotBackUp(const QString& file, const QString& cause);
// A clearing whose backup failed, after the failure's text.
QString nothingDeletedWithoutBackup(const QString& failure);

// --- The rules of the database (Invariants, --check) ------------------------

// The name of each rule.
QString ruleLentCopyWithoutReader();
QString ruleLentCopyOpenLoans();
QString ruleOpenLoanOnCopyNotOut();
QString ruleCatalogueNumbering();
QString ruleReaderNumbering();
QString ruleDuplicateCard();
QString ruleCopyOutToNoReader();
QString ruleOpenLoanOfNoReader();
QString ruleDayAfterToday();

// What breaks a rule, naming the rows (values as stored, "Null" for none).
QString lentCopyWithoutReader(const QString& id, const QString& barcode);
// A copy lent to `card` with `loans` open loans instead of one.
QString lentCopyOpenLoans(const QString& id, const QString& barcode, const QString& card, qint64 loans);
// An open loan whose copy is not out with its reader.
QString openLoanOnCopyNotOut(const QString& loan, const QString& copy, const QString& barcode,
                             const QString& card);
// A 序号 of the row `id` of `table` outside 1 to `rows`.
QString numberOutOfRange(const QString& table, const QString& id, qint64 rows);
// The 序号 `number` of `table` is held `times` times, by the rows `ids`.
QString numberRepeated(const QString& table, const QString& number, const QString& times,
                       const QStringList& ids);
// One reader of a card held twice: its key and the card as stored.
QString readerOfCard(const QString& id, const QString& card);
// A card held by several readers, each as readerOfCard() names it.
QString duplicateCards(const QStringList& readers);
// A copy lent to a card no reader holds.
QString copyOutToNoReader(const QString& id, const QString& barcode, const QString& card);
// An open loan of a card no reader holds.
QString openLoanOfNoReader(const QString& loan, const QString& copy, const QString& barcode,
                           const QString& card);
// `rowName`: how the row is named (书藉ID, 借阅记录 ID); `column`: the day's field.
QString dayAfterToday(const QString& rowName, const QString& id, const QString& column, const QString& day);

// --- The command line's help (--help) ---------------------------------------

// Followed by dataFolderOrder().
QString helpDescription();
// How the data folder is found.
QString dataFolderOrder();
// What --help says of each option, the one its name names.
QString helpDataDir();
QString helpInit();
QString helpCheck();
QString helpRestore();
QString helpImportMdb();
QString helpCopyToServer();
QString helpPrintCards();
QString helpCards();

// --- Importing the old desk program's database (--import-mdb) --------------

// The database to import into already holds `rows` rows.
QString mdbTargetHasRows(const QString& database, qint64 rows);
// The import of `file` failed in the database, for `cause`; nothing was written.
QString mdbDatabaseFailed(const QString& file, const QString& cause);
// The import's `report` could not be written, for `cause`; nothing was written.
QString mdbCannotWriteReport(const QString& report, const QString& cause);

// The lines printed after the import.
QString mdbImported(const QString& database);
// `copies` copies imported; `returned` of those in the library have loans, `neverLent` none.
QString mdbCopiesImported(qint64 copies, qint64 returned, qint64 neverLent);
// `readers` readers imported and `leftOut` left out for their repeated card.
QString mdbReadersImported(qint64 readers, qsizetype leftOut);
// `loans` loans imported, `withoutCopy` of them naming no copy.
QString mdbLoansImported(qint64 loans, qsizetype withoutCopy);
// A reader left out: its card was imported with the reader `keptId`.
QString mdbReaderLeftOut(const QString& id, const QString& card, const QString& name, qint64 keptId);
// A loan naming no copy.
QString mdbLoanWithoutCopy(const QString& id, const QString& copy, const QString& barcode,
                           const QString& card);
// A text of the old database that may have lost characters.
QString mdbDoubtfulText(const QString& table, const QString& id, const QString& column, const QString& value);
// The check after the import found every rule holding.
QString mdbRulesHold();
// The check after the import found `count` problems; each follows as mdbViolation().
QString mdbRulesBroken(qsizetype count);
// One problem the check found, under mdbRulesBroken().
QString mdbViolation(const QString& rule, const QString& text);
// At most `shown` problems of each kind were listed.
QString mdbMoreInReport(int shown);
// The old database's columns the new one has no place for.
QString mdbColumnsIgnored(const QStringList& columns);
// Where the import's report workbook was written.
QString mdbReport(const QString& report);

// The import's report workbook: its title and the titles of its sections.
QString mdbReportTitle(const QString& file);
QString mdbReportReadersLeftOut();
QString mdbReportLoansWithoutCopy();
QString mdbReportDoubtfulTexts();
QString mdbReportViolations();

// Reading the old database (OldDatabase, MdbTools).
QString mdbNotFound(const QString& file);
// The old database `file` could not be read, for `cause`.
QString mdbCannotRead(const QString& file, const QString& cause);
// The file named is no Access database.
QString mdbNotAccess(const QString& file);
// `format`: one of the mdbFormat texts below.
QString mdbWrongFormat(const QString& file, const QString& format);
// The formats mdbWrongFormat() names.
QString mdbFormatJet3();
// `versionByte`: the byte of the file's header that names its version.
QString mdbFormatAce(int versionByte);
// `versionByte`: the byte of the file's header that names its version.
QString mdbFormatUnknown(int versionByte);
// The file's `size` is no multiple of its `pageSize`.
QString mdbTruncated(const QString& file, qint64 size, qint64 pageSize);
// The old database is of the format `version`, not Jet 4.
QString mdbWrongVersion(const QString& file, const QString& version);
// After the reason a file with an encoding key could not be read.
QString mdbEncoded(const QString& failure);
// The old database lacks `table`.
QString mdbTableMissing(const QString& file, const QString& table);
// The old database's `table` lacks `column`.
QString mdbColumnMissing(const QString& file, const QString& table, const QString& column);
// `expected`: one of the mdbExpects texts below.
QString mdbColumnType(const QString& file, const QString& table, const QString& column, const QString& type,
                      const QString& expected);
// The types mdbColumnType() expects.
QString mdbExpectsWholeNumber();
QString mdbExpectsText();
QString mdbExpectsDate();
QString mdbExpectsTextOrNumber();
// mdb-export gave nothing of `table`.
QString mdbTableNotExported(const QString& file, const QString& table);
// What mdb-export gave of `table` lacks `column`.
QString mdbExportedColumnMissing(const QString& file, const QString& table, const QString& column);
// The row `row` of `table` has `fields` fields instead of `width`.
QString mdbRowWidth(const QString& file, const QString& table, qint64 row, qsizetype fields, int width);
// The `value` of `column` in the row `row` of `table` can't be read.
QString mdbValueUnreadable(const QString& file, const QString& table, qint64 row, const QString& column,
                           const QString& value);
// The mdbtools `program` is not installed.
QString mdbToolMissing(const QString& program, const QString& file);
// The mdbtools `program` could not start, for `cause`.
QString mdbToolNotStarted(const QString& program, const QString& file, const QString& cause);
// The mdbtools `program` wrote more than `megabytes` and was stopped.
QString mdbToolOutputStopped(const QString& program, const QString& file, qint64 megabytes);
// The mdbtools `program` ran longer than `seconds` and was stopped.
QString mdbToolTimedOut(const QString& program, const QString& file, int seconds);
// The mdbtools `program` wrote more than `megabytes`.
QString mdbToolOutputTooLong(const QString& program, const QString& file, qint64 megabytes);
// The mdbtools `program` crashed.
QString mdbToolCrashed(const QString& program, const QString& file);
// `detail`: the first lines the program wrote on its error output, maybe none.
QString mdbToolFailed(const QString& program, const QString& file, int exitCode, const QString& detail);

// --- Actions, as "<action>没有完成：<cause>" names them ----------------------

// An action that failed at a step, with the error's text.
QString actionNotDone(const QString& action, const QString& cause);
QString actionFindCard();
QString actionFindBook();
QString actionLend();
QString actionReturn();
QString actionReadLoans();
QString actionAddBook();
QString actionChangeBook();
QString actionDeleteBook();
QString actionClearCatalogue();
// After a write of the catalogue, what can fail is the re-reading.
QString actionReadCatalogue();
QString actionAddReader();
QString actionChangeReader();
QString actionClearReaders();
QString actionReadReaders();
QString actionDeleteReturnedLoans();
QString actionStocktakeScan();
QString actionStartStocktake();
QString actionEndStocktake();

// --- What the panels show of their state -------------------------------------

// The desk's word for the last scan.
QString wordLent();
QString wordNotRecognised();
QString wordReturned();
// The overdue list's summary.
QString overdueSummary(qsizetype copies, qsizetype readers);
// The stocktake: its state, its totals and the last scan; times as shown.
QString noStocktakeYet();
// The open stocktake and when it `started`.
QString stocktakeOpenSince(const QString& started);
// The last stocktake, from `started` to `ended`.
QString lastStocktake(const QString& started, const QString& ended);
// A number of copies.
QString copiesCount(qint64 copies);
// A number of scans.
QString timesCount(qint64 times);
// The last scan's code is no copy's barcode.
QString unknownBarcode();
// How often the unknown code was scanned.
QString unknownBarcodeScans(qint64 scans);
// The copies of the last barcode scanned against those that should be on the shelf.
QString barcodeScans(qint64 scans, qint64 onShelf);

// --- The printed reminder slip ------------------------------------------------

// The reader's line: full-width blanks between the parts.
QString slipReader(const QString& card, const QString& name, const QString& phone);
// `day` as shown.
QString slipDate(const QString& day);

// --- The command line: --print-cards ------------------------------------------

// A --cards value that is neither all nor N-M.
QString badCardsChoice(const QString& given);
// `cards` cards written into `path` on `pages` pages.
QString cardsWritten(int cards, const QString& path, int pages);

// --- The command line: progress of long work -----------------------------------

// A part of --copy-to-server: the rows of `table` copied onto the server.
QString progressCopying(const QString& table);
// A part of --import-mdb: the rows of the old database's `table` read.
QString progressReading(const QString& table);
// A part of --import-mdb: the rows of `table` written into the database.
QString progressWriting(const QString& table);
// How far `part` is: `done` of `total` rows, or `done` rows when the total is not known (-1).
QString progressLine(const QString& part, qint64 done, qint64 total);

// --- Help ---------------------------------------------------------------------

// 关于: the version, the data folder, the database (aboutDatabaseFile or
// aboutServerDatabase) and the licence, which packaging/copyright states.
QString aboutProgram(const QString& version, const QString& dataDir, const QString& database);
// The embedded database, in the file `file`.
QString aboutDatabaseFile(const QString& file);
// The server database `server`, as Database::serverName names it.
QString aboutServerDatabase(const QString& server);

// --- Lending rules: the desk ----------------------------------------------------

// A lend refused: the reader `card` (`name`) holds `held` copies, the most their category allows (`limit`).
QString readerAtLimit(const QString& card, const QString& name, int held, int limit);
// A lend refused: the reader has an overdue book and their category bars such a reader.
QString readerHasOverdueBook(const QString& card, const QString& name);
// A lend refused: every copy of the barcode not on loan is lost or damaged.
QString noCopyLendable(const QString& title, const QString& barcode);
// After the refusal above, when a copy is marked lost: whether it has been found (是 puts it back on the
// shelf).
QString askFound(const QString& title, const QString& barcode);
// 找回: the lost copy is back on the shelf, nothing lent.
QString copyFound(const QString& title, const QString& barcode);
// A renewal or lost mark refused: the loan of the row is no longer there.
QString loanGoneMeanwhile();
// ... the loan is not the current reader's.
QString loanOfAnotherReader(const QString& title, const QString& barcode);
// ... the book was returned meanwhile.
QString loanReturnedMeanwhile(const QString& title, const QString& barcode);
// ... the loan was renewed or changed by another desk since the desk showed it.
QString loanChangedMeanwhile(const QString& title, const QString& barcode);
// A renewal refused: the loan has been renewed `most` times, as many as the category allows.
QString renewalsUsedUp(const QString& title, const QString& barcode, int most);
// 续借 or 遗失 with no loan chosen in the grid and no book lent just now.
QString noLoanChosen();
// 损坏 with no book just returned.
QString noBookJustReturned();
// The question before a lost mark at the desk, with the copy's 金额 as its replacement price.
QString askLost(const QString& title, const QString& barcode, const QString& price);
// The reader's category and the copies held, shown when a card is scanned; `limit` < 0: no limit.
QString readerCategoryShown(const QString& category, int held, int limit);
// The operation indicator after a renewal, a lost mark and a damaged mark.
QString wordRenewed();
QString wordLost();
QString wordDamaged();

// The action under way, as a failure message names it: a renewal, a lost mark, a damaged mark.
QString actionRenew();
QString actionMarkLost();
QString actionMarkDamaged();

// (end of the desk's lending rules)

// --- Lending rules: the rules panel, categories and closed days -----------------

// 新增 or 修改 of a reader category with its name box empty.
QString categoryNameEmpty();
// 新增 or 修改 of a reader category with the name of another one.
QString categoryNameTaken(const QString& name);
// A number box of a reader category (captioned `field`) holds `given`, which
// is no whole number from `first` to `last`.
QString categoryNumberBad(const QString& field, const QString& given, int first, int last);
// The 最多册数 box holds `given`, neither empty nor a whole number from 1 to `last`.
QString categoryLimitBad(const QString& given, int last);
// 修改, 删除 or 设为默认 on the rules panel with no category chosen in its grid.
QString chooseCategory();
// The category chosen was changed or removed by another desk meanwhile; the grid is read anew.
QString categoryChangedMeanwhile(const QString& name);
// 删除 of a category that `readers` readers hold.
QString categoryHeldByReaders(const QString& name, qint64 readers);
// 删除 of the default category.
QString defaultCategoryNotRemoved(const QString& name);
// The question before a category is removed.
QString removeCategoryQuestion(const QString& name);
// 设为默认 of the category that is the default already.
QString categoryIsDefaultAlready(const QString& name);
// The question before a category becomes the default, when `readers` readers have no category.
QString makeDefaultQuestion(const QString& name, qint64 readers);
// A closed day as the rules panel names it: a weekday closed every week (1 Monday .. 7 Sunday).
QString closedWeekday(int weekday);
// A closed day as the rules panel names it: a range of days, `first` to `last` in the short form.
QString closedRange(const QString& first, const QString& last);
// A closed day to add (named as above) whose every day is closed already.
QString daysClosedAlready(const QString& days);
// The seventh weekday ticked: the library would be closed every day.
QString everyWeekdayClosed();
// 添加 of closed days whose first day comes after the last.
QString closedRangeBackwards(const QString& first, const QString& last);
// 添加 of a range of `days` closed days, longer than `most`.
QString closedRangeTooLong(qint64 days, int most);
// The question before closed days are added on which `loans` open loans fall due.
QString moveLoansQuestion(const QString& days, qint64 loans);
// 删除 of closed days with no row chosen in their list.
QString chooseClosedDay();
// The question before closed days are removed.
QString removeClosedDayQuestion(const QString& days);
// The closed days to remove were changed or removed by another desk meanwhile.
QString closedDayChangedMeanwhile(const QString& days);
// The category chosen for a reader on the reader panel was removed by another desk.
QString readerCategoryGone();
// Row `row` of the reader import names in column F a category that does not exist.
QString importCategoryUnknown(const QString& file, int row, const QString& name);
// The actions of the rules panel, as a failure names them.
QString actionAddCategory();
QString actionChangeCategory();
QString actionRemoveCategory();
QString actionMakeDefaultCategory();
QString actionAddClosedDay();
QString actionRemoveClosedDay();
QString actionReadRules();

// (end of the rules panel)

// --- Lending rules: lost and damaged copies --------------------------------------

// A copy to mark, or to find again, is no longer in the catalogue (another desk deleted it).
QString markedCopyGone();
// A copy to mark on the shelf is out with the reader of `card`, named `name`.
QString copyOutNotMarked(const QString& title, const QString& barcode, const QString& card,
                         const QString& name);
// The mark of a copy to mark is no longer the one shown: another desk changed it.
QString copyMarkChangedMeanwhile(const QString& title, const QString& barcode);
// A lost copy to be found again at the desk is no longer lost (another desk found it).
QString copyNoLongerLost(const QString& title, const QString& barcode);
// The question before the copies missing in the stocktake are marked lost.
QString markMissingLostQuestion(qint64 barcodes, qint64 copies);
// 标记遗失 on the stocktake while its missing list holds nothing.
QString nothingMissing();
// 标记遗失 while the stocktake is still open.
QString stocktakeStillOpen();
// The stocktake's missing list changed between the question and the marking.
QString missingListChanged();
// After the copies missing in the stocktake were marked lost.
QString missingMarkedLost(qint64 copies);
// What failed: marking a copy in the catalogue, marking the missing copies lost.
QString actionMarkCopy();
QString actionMarkMissingLost();
// --check: a due day before the lend day, a lost copy still lent, a loan closed
// as lost whose copy is not marked lost (the rule, then one line per row).
QString ruleDueBeforeLent();
QString ruleLostCopyOnLoan();
QString ruleLostLoanCopyNotLost();
QString dueBeforeLent(const QString& rowName, const QString& id, const QString& due, const QString& lent);
QString lostCopyOnLoan(const QString& id, const QString& barcode);
QString lostLoanCopyNotLost(const QString& loan, const QString& copy, const QString& barcode);

// (end of lost and damaged copies)

// --- Lending rules: due days in the overdue list, the rules moved from the settings

// The overdue list's export: the title line saying that copies are judged by their due days.
QString overdueByDueDayTitle();
// The overdue list's export from --overdue --days: the title line of a "what if the period were `days`" view.
QString overdueWhatIfTitle(int days);
// A reminder slip's request to return the books listed, each past its own due day.
QString slipRequestByDueDay();
// --help: the --overdue command.
QString helpOverdueByDueDays();
// --help: the --days value of --overdue, a "what if the period were N" view.
QString helpWhatIfDays();
// At start, once: this desk's settings file `file` still holds [loans] period_days (as `value`).
QString retiredLoanPeriod(const QString& file, const QString& value);
// At start, once: this desk's settings file `file` still holds [cards] library_name (as `value`).
QString retiredLibraryName(const QString& file, const QString& value);
// After those notices: the keys could not be taken out of `file` (`reason`), so they are said again.
QString retiredKeysKept(const QString& file, const QString& reason);
// After --import-mdb: the imported loans were given due days by the period (`days`) of the default category
// `category`.
QString mdbDueDaysGiven(const QString& category, int days);
// (end of due days and settings)

// --- Mis-scans: the double-read guard, returning only ---------------------------

// A barcode read again at the desk moments after a read of it lent or returned a book: not acted on.
QString repeatedReadIgnored(const QString& code);
// 只还书: a scanned book that is on the shelf is not lent.
QString returnOnlyBookOnShelf(const QString& title, const QString& barcode);
// 只还书: a scanned card is ignored.
QString returnOnlyCardIgnored(const QString& card);

// 撤销 refused: the copy or its loan changed after this desk's action (another desk, or a later action).
QString undoRefused(const QString& title, const QString& barcode);
// 撤销 with nothing left to take back.
QString nothingToUndo();
// What 撤销 took back: a lend, a return, a renewal (`due` the due day again), a lost mark.
QString undoneLend(const QString& title, const QString& barcode, const QString& card);
QString undoneReturn(const QString& title, const QString& barcode, const QString& card);
QString undoneRenewal(const QString& title, const QString& barcode, const QString& due);
QString undoneLostMark(const QString& title, const QString& barcode);
// The operation indicator after 撤销, and the action's name in a failure message.
QString wordUndone();
QString actionUndo();

// (end of mis-scans)

// --- The operations log: the librarian on duty ---------------------------------

// The question of 更换值班馆员 (the name the operations log gives this desk's writes).
QString librarianQuestion();
// The librarian `name` is used, but could not be kept in the settings file (`reason`).
QString librarianNotKept(const QString& name, const QString& reason);

// (end of the librarian on duty)

// --- The operations log: what the writes record ----------------------------------

// The 内容 of a row that adds or deletes a record: "字段：值" for each of
// `fields` (name, value), joined by "；".
QString logValues(const QList<std::pair<QString, QString>>& fields);
// A copy's mark as a row shows it: the mark, or this word for none.
QString logNoMark();
// A reader's category when none is given: the default category holds them.
QString logDefaultCategory();
// The catalogue import from the workbook `file`: its rows, the copies added.
QString logBooksImported(const QString& file, qint64 rows, qint64 copies);
// The reader import from the workbook `file`: the readers added.
QString logReadersImported(const QString& file, qint64 readers);
// A clear: the rows of `table` and the loan records deleted with them.
QString logCleared(const QString& table, qint64 rows, qint64 loans);
// The returned loans deleted from the history.
QString logHistoryDeleted(qint64 loans);
// The stocktake `id`, started at `started`.
QString logStocktakeStarted(qint64 id, const QString& started);
// The stocktake `id` ended: its scans, and those of codes no copy carried.
QString logStocktakeEnded(qint64 id, qint64 scans, qint64 unknown);
// A copy marked lost because the stocktake `id` did not see it.
QString logLostAtStocktake(qint64 id);
// The rules: a reader category added or removed (`values` as logValues
// makes them), changed (`changes` as OperationLog::changesText makes them),
// made the default in place of `before`.
QString logCategoryAdded(const QString& name, const QString& values);
QString logCategoryChanged(const QString& name, const QString& changes);
QString logCategoryRemoved(const QString& name, const QString& values);
QString logDefaultCategoryChanged(const QString& before, const QString& after);
// A closed day (as RuleChanges::describe says it) added, with the open loans
// whose due day it moved, or removed.
QString logClosedDayAdded(const QString& day, qint64 movedLoans);
QString logClosedDayRemoved(const QString& day);
// The old-database import from `file`: the rows it brought.
QString logOldDatabase(const QString& file, qint64 copies, qint64 readers, qint64 loans);
// The database restored from the backup `file`.
QString logRestored(const QString& file);
// --restore refused: the restore could not be written into the log of the
// copy of `file` (`reason`); notRestored() follows.
QString restoreNotLogged(const QString& file, const QString& reason);

// (end of what the writes record)

// --- The operations log: the panel and --log -------------------------------------

// The kind list's first entry: every kind of operation.
QString logAllKinds();
// The title of the log's export sheet.
QString logExportTitle();
// A title line of the export: the days asked for (either may be empty: open at that end).
QString logDaysLine(const QString& from, const QString& to);
// A title line of the export: a part of the filter, "<column>：<value>".
QString logFilterLine(const QString& column, const QString& value);
// An export of more than `most` rows is refused.
QString logExportTooLarge(int most);
// A scanned code fills the filter of its kind: a card or a barcode.
QString logScanUsed(const QString& code, bool card);
// --log: the help of the command and of its options.
QString helpLog();
QString helpLogFrom();
QString helpLogTo();
QString helpExportOverdueOrLog();
// --log: refusals before anything is read.
QString logNeedsExport();
QString logExportNotXlsx(const QString& file);
QString badLogDay(const QString& option, const QString& given);
QString logDaysReversed(const QString& from, const QString& to);

// (end of the log panel)

} // namespace Messages
