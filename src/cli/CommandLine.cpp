/*
 * Runs the windowless command-line actions on a data folder: each writes its results to `out`, its
 * errors to `err`, and returns an exit code. Commands that read the database go through
 * withDatabase, which opens a connection of its own, runs a lambda on it, turns a DatabaseError
 * into 2 and closes the database again. The two exports (overdue, log) check their target with
 * exportPath before the database is opened, and fill it through writeWorkbook, which turns a
 * WorkbookError into 1. Both send notices to `err`, so that standard output holds only the count.
 */
#include "cli/CommandLine.h"

#include "common/Verdict.h"

#include "circulation/Overdue.h"
#include "cli/ProgressPrinter.h"
#include "common/Dates.h"
#include "common/Messages.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Engines.h"
#include "db/Restore.h"
#include "db/ServerCopy.h"
#include "db/Sql.h"
#include "exchange/ExportCourse.h"
#include "folder/DataFolder.h"
#include "folder/OfficeLock.h"
#include "log/LogQuery.h"
#include "migration/MdbImport.h"
#include "migration/MigrationError.h"
#include "rules/Invariants.h"
#include "rules/LendingRules.h"
#include "settings/Settings.h"
#include "spreadsheet/Workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <tuple>

namespace CommandLine {

namespace {

// The workbook an export of the command line writes: FILE's absolute path,
// or empty after saying on `err` why it can't be used (`missing`: none was
// given; `notXlsx`: it is named otherwise).
QString exportPath(const QString& file, const QString& missing, const QString& notXlsx, QTextStream& err) {
    // An empty FILE means --export was not given. An empty result is how every failure here is
    // reported, since callers test only isEmpty().
    if (file.isEmpty()) {
        err << missing << Qt::endl;
        return {};
    }
    // Only a workbook: a file named otherwise (.csv, .xls) would hold workbook
    // bytes under a name that promises something else.
    const QString path = QFileInfo(file).absoluteFilePath();
    // The comparison ignores case, so "List.XLSX" passes, while "list.csv" and "list" (whose
    // suffix is empty) are refused.
    if (QFileInfo(path).suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) != 0) {
        err << notXlsx << Qt::endl;
        return {};
    }
    // The panels' rule: never write under a spreadsheet program that has the workbook open.
    if (OfficeLock::isWorkbookOpen(path)) {
        err << Messages::exportWorkbookOpen() << Qt::endl;
        return {};
    }
    return path;
}

// The panels' course (ExportRun), without its notice and messages: the
// workbook at `path` (made when missing) filled by `write`. False after
// saying on `err` why it could not be written; the file is then left as it was.
bool writeWorkbook(const QString& path, const std::function<void(spreadsheet::ExportWorkbook&)>& write,
                   QTextStream& err) {
    try {
        // An existing workbook is written into as it stands; a new one is made only when there is
        // none.
        if (!QFileInfo::exists(path))
            spreadsheet::createWorkbook(path);
        ExportCourse::writeInto(path, write);
        return true;
    } catch (const spreadsheet::WorkbookError& failure) {
        err << failure.message() << Qt::endl;
        return false;
    }
}

} // namespace

int init(const QString& dataDir, QTextStream& out, QTextStream& err) {
    const DataFolder::Initialised made = DataFolder::initialise(dataDir);
    // Each path made is printed, even when a later step fails, so the user sees what was left
    // behind.
    for (const QString& path : made.created)
        out << Messages::created(path) << Qt::endl;
    if (!made.done())
        err << made.message << Qt::endl;
    return made.done() ? 0 : 1;
}

int check(const QString& dataDir, QTextStream& out, QTextStream& err) {
    const Settings settings = Settings::load(dataDir);
    // The name printed when all rules hold: the database file's path for an embedded engine,
    // otherwise the server that the settings name.
    const QString checkedName = EngineAbilities::of(settings.engine).embeddedFile
                                    ? Database::filePath(dataDir)
                                    : Database::serverName(settings);
    // Here the notices go to `out`, unlike the exports, because check's standard output is not
    // read for a bare count.
    return withDatabase(
        dataDir, settings, QStringLiteral("folivant-check"), err, out, [&](const QSqlDatabase& db) {
            const QList<Invariants::Violation> found = Invariants::check(db);
            for (const Invariants::Violation& violation : found)
                out << Messages::violation(Invariants::describe(violation.rule), violation.text) << Qt::endl;
            if (found.isEmpty())
                out << Messages::allRulesHold(checkedName) << Qt::endl;
            else
                out << Messages::rulesBroken(found.size()) << Qt::endl;
            // A violation gives 1; a database that can't be opened or read gives 2 from
            // withDatabase.
            return found.isEmpty() ? 0 : 1;
        });
}

int restore(const QString& dataDir, const QString& file, QTextStream& in, QTextStream& out,
            QTextStream& err) {
    Restore restore(dataDir, file);
    // The file is checked before the user is asked, so an unusable backup is refused without a
    // question.
    if (!restore.checked().done()) {
        err << restore.checked().message << Qt::endl;
        return 2;
    }
    // When a database already exists, the question names the backups folder of the data folder,
    // where the replaced one is kept. Qt::flush shows the prompt before the answer is read, since
    // it ends without a newline.
    out << (restore.replacing()
                ? Messages::replaceDatabaseQuestion(restore.source(), restore.database(),
                                                    QDir(dataDir).filePath(QStringLiteral("backups")))
                : Messages::restoreDatabaseQuestion(restore.source(), restore.database()))
        << Messages::confirmRestore() << Qt::flush;
    const QString answer = in.readLine().trimmed().toLower();
    // The answer is trimmed and lowercased first, so " Y " and "YES" accept. An empty line (just
    // Enter), or end of input, declines.
    if (answer != QStringLiteral("y") && answer != QStringLiteral("yes") && answer != QStringLiteral("是")) {
        out << Messages::notRestored() << Qt::endl;
        return 1;
    }
    const Restore::Put put = restore.put();
    if (!put.done()) {
        err << put.message << Qt::endl;
        return 2;
    }
    out << Messages::databaseRestored(restore.source(), restore.database()) << Qt::endl;
    // `kept` is empty when no database was replaced.
    if (!put.kept.isEmpty())
        out << Messages::replacedDatabaseKept(put.kept) << Qt::endl;
    return 0;
}

int overdue(const QString& dataDir, const QString& days, const QString& file, QTextStream& out,
            QTextStream& err) {
    const Settings settings = Settings::load(dataDir);
    // By the due days of the loans; --days N asks what the list would be with a period of N days.
    Overdue::WhatIf whatIf;
    // A null value means --days was not given. A given value such as "30x" or "" fails toInt, or
    // isPeriod, and is refused with 1.
    if (!days.isNull()) {
        bool number = false;
        const int period = days.trimmed().toInt(&number);
        if (!number || !ReaderCategory::isPeriod(period)) {
            err << Messages::badLoanPeriod(days) << Qt::endl;
            return 1;
        }
        // Left unset, whatIf has each book judged by its own loan's due day.
        whatIf = period;
    }
    // The file is checked before the database is opened, so a bad FILE costs no read.
    const QString path =
        exportPath(file, Messages::overdueNeedsExport(), Messages::overdueExportNotXlsx(file), err);
    if (path.isEmpty())
        return 1;
    QList<Overdue::Loan> loans;
    QDate today;
    // Standard output carries the count alone, for the task that runs this.
    const int read = withDatabase(dataDir, settings, QStringLiteral("folivant-overdue"), err, err,
                                  [&](const QSqlDatabase& db) {
                                      // today is taken once, inside the read, so the list and the
                                      // workbook both use the same day, even across midnight.
                                      today = Dates::today();
                                      loans = Overdue::list(db, today, whatIf);
                                      return 0;
                                  });
    // Only 2 from withDatabase can arrive here, since the lambda always gives 0.
    if (read != 0)
        return read;
    // The workbook is written after the connection is closed, from the loans already copied out.
    if (!writeWorkbook(
            path,
            [&](spreadsheet::ExportWorkbook& workbook) { Overdue::write(workbook, loans, today, whatIf); },
            err))
        return 1;
    out << loans.size() << Qt::endl;
    return 0;
}

int log(const QString& dataDir, const QString& from, const QString& to, const QString& file, QTextStream& out,
        QTextStream& err) {
    LogQuery::Filter filter;
    // Each option is bound to the filter field it sets, so both are parsed and reported the same
    // way. A day is read in the short form, such as 2024-3-5.
    for (const auto& [option, given, day] : {std::tuple{QStringLiteral("--from"), from, &filter.from},
                                             std::tuple{QStringLiteral("--to"), to, &filter.to}}) {
        // An option left out keeps its day invalid, which leaves that end of the range open.
        if (given.isNull())
            continue;
        *day = QDate::fromString(given.trimmed(), QStringLiteral("yyyy-M-d"));
        if (!day->isValid()) {
            err << Messages::badLogDay(option, given) << Qt::endl;
            return 1;
        }
    }
    // Only a reversed pair is refused: --from 2024-3-5 --to 2024-3-5 is allowed, and asks for one
    // day.
    if (filter.from.isValid() && filter.to.isValid() && filter.from > filter.to) {
        err << Messages::logDaysReversed(from.trimmed(), to.trimmed()) << Qt::endl;
        return 1;
    }
    const QString path = exportPath(file, Messages::logNeedsExport(), Messages::logExportNotXlsx(file), err);
    if (path.isEmpty())
        return 1;
    // The settings are loaded only after every argument has been checked.
    const Settings settings = Settings::load(dataDir);
    qint64 written = 0;
    // Standard output carries the count alone, for the task that runs this.
    return withDatabase(dataDir, settings, QStringLiteral("folivant-log"), err, err,
                        [&](const QSqlDatabase& db) {
                            const LogQuery query(Dialect::of(db), filter);
                            // The size is checked before the workbook is opened, so an oversized
                            // log leaves the file untouched and gives 1.
                            if (const Verdict size = query.checkExportSize(db); !size.done()) {
                                err << size.message << Qt::endl;
                                return 1;
                            }
                            const LogQuery::Statement statement = query.rows();
                            QSqlQuery rows = Sql::run(db, statement.text, statement.values);
                            // Moves the result onto its first row before the workbook is filled
                            // from it.
                            rows.next();
                            if (!writeWorkbook(
                                    path,
                                    [&](spreadsheet::ExportWorkbook& workbook) {
                                        // The throw below escapes writeInto and writeWorkbook, so
                                        // withDatabase reports it and gives 2 instead of 1.
                                        written = query.write(workbook, rows);
                                        // A read that broke off must not leave a shortened list behind.
                                        if (rows.lastError().isValid())
                                            throw DatabaseError(rows.lastError().text());
                                    },
                                    err))
                                return 1;
                            out << written << Qt::endl;
                            return 0;
                        });
}

int importMdb(const QString& mdbPath, const QString& dataDir, QTextStream& out, QTextStream& err) {
    try {
        // Progress goes to standard error, so `out` carries only the summary.
        ProgressPrinter progress = ProgressPrinter::onStandardError();
        const MdbImport::Summary summary = MdbImport::run(mdbPath, dataDir, &progress);
        for (const QString& line : MdbImport::describe(summary))
            out << line << Qt::endl;
        return 0;
    } catch (const MigrationError& failure) {
        err << failure.message() << Qt::endl;
        return 1;
    }
}

int copyToServer(const QString& dataDir, QTextStream& out, QTextStream& err) {
    ProgressPrinter progress = ProgressPrinter::onStandardError();
    const ServerCopy::Result copied = ServerCopy::copyToServer(dataDir, Settings::load(dataDir), &progress);
    // The per-table counts are printed even when the copy fails part way, and then the message
    // goes to `err`.
    for (const QString& line : copied.counts)
        out << line << Qt::endl;
    (copied.done() ? out : err) << (copied.done() ? copied.report : copied.message) << Qt::endl;
    return copied.done() ? 0 : 1;
}

int withDatabase(const QString& dataDir, const Settings& settings, const QString& connectionName,
                 QTextStream& err, QTextStream& notices,
                 const std::function<int(const QSqlDatabase&)>& command) {
    // The connection outlives the inner block, which ends every QSqlDatabase handle (opened.db and
    // `db`) before `connection` is destroyed and the named connection is removed.
    const Connection connection(connectionName);
    int status = 2;
    {
        const Database::Opened opened = Database::open(dataDir, settings, connection.name());
        // When the database can't be opened, `command` never runs and the result is 2.
        if (!opened.done()) {
            err << opened.message << Qt::endl;
            return 2;
        }
        if (!opened.notice.isEmpty())
            notices << opened.notice << Qt::endl;
        QSqlDatabase db = opened.db;
        try {
            // Only a DatabaseError is turned into 2; any other status comes from `command` as it
            // is.
            status = command(db);
        } catch (const DatabaseError& failure) {
            err << failure.message() << Qt::endl;
            status = 2;
        }
        // Reached both after `command` returns and after a caught DatabaseError.
        db.close();
    }
    return status;
}

} // namespace CommandLine
