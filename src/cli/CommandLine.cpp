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
#include "exchange/ExportCourse.h"
#include "folder/DataFolder.h"
#include "folder/OfficeLock.h"
#include "migration/MdbImport.h"
#include "migration/MigrationError.h"
#include "rules/Invariants.h"
#include "rules/LendingRules.h"
#include "settings/Settings.h"
#include "spreadsheet/Workbook.h"

#include <QDir>
#include <QFileInfo>

namespace CommandLine {

int init(const QString& dataDir, QTextStream& out, QTextStream& err) {
    const DataFolder::Initialised made = DataFolder::initialise(dataDir);
    for (const QString& path : made.created)
        out << Messages::created(path) << Qt::endl;
    if (!made.done())
        err << made.message << Qt::endl;
    return made.done() ? 0 : 1;
}

int check(const QString& dataDir, QTextStream& out, QTextStream& err) {
    const Settings settings = Settings::load(dataDir);
    const QString checkedName = EngineAbilities::of(settings.engine).embeddedFile
                                    ? Database::filePath(dataDir)
                                    : Database::serverName(settings);
    return withDatabase(
        dataDir, settings, QStringLiteral("folivant-check"), err, out, [&](const QSqlDatabase& db) {
            const QList<Invariants::Violation> found = Invariants::check(db);
            for (const Invariants::Violation& violation : found)
                out << Messages::violation(Invariants::describe(violation.rule), violation.text) << Qt::endl;
            if (found.isEmpty())
                out << Messages::allRulesHold(checkedName) << Qt::endl;
            else
                out << Messages::rulesBroken(found.size()) << Qt::endl;
            return found.isEmpty() ? 0 : 1;
        });
}

int restore(const QString& dataDir, const QString& file, QTextStream& in, QTextStream& out,
            QTextStream& err) {
    Restore restore(dataDir, file);
    if (!restore.checked().done()) {
        err << restore.checked().message << Qt::endl;
        return 2;
    }
    out << (restore.replacing()
                ? Messages::replaceDatabaseQuestion(restore.source(), restore.database(),
                                                    QDir(dataDir).filePath(QStringLiteral("backups")))
                : Messages::restoreDatabaseQuestion(restore.source(), restore.database()))
        << Messages::confirmRestore() << Qt::flush;
    const QString answer = in.readLine().trimmed().toLower();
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
    if (!put.kept.isEmpty())
        out << Messages::replacedDatabaseKept(put.kept) << Qt::endl;
    return 0;
}

int overdue(const QString& dataDir, const QString& days, const QString& file, QTextStream& out,
            QTextStream& err) {
    const Settings settings = Settings::load(dataDir);
    // By the due days of the loans; --days N asks what the list would be with a period of N days.
    Overdue::WhatIf whatIf;
    if (!days.isNull()) {
        bool number = false;
        const int period = days.trimmed().toInt(&number);
        if (!number || !ReaderCategory::isPeriod(period)) {
            err << Messages::badLoanPeriod(days) << Qt::endl;
            return 1;
        }
        whatIf = period;
    }
    if (file.isEmpty()) {
        err << Messages::overdueNeedsExport() << Qt::endl;
        return 1;
    }
    // Only a workbook: a file named otherwise (.csv, .xls) would hold workbook
    // bytes under a name that promises something else.
    const QString path = QFileInfo(file).absoluteFilePath();
    if (QFileInfo(path).suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) != 0) {
        err << Messages::overdueExportNotXlsx(file) << Qt::endl;
        return 1;
    }
    // The panels' rule: never write under a spreadsheet program that has the workbook open.
    if (OfficeLock::isWorkbookOpen(path)) {
        err << Messages::exportWorkbookOpen() << Qt::endl;
        return 1;
    }
    QList<Overdue::Loan> loans;
    QDate today;
    // Standard output carries the count alone, for the task that runs this.
    const int read = withDatabase(dataDir, settings, QStringLiteral("folivant-overdue"), err, err,
                                  [&](const QSqlDatabase& db) {
                                      today = Dates::today();
                                      loans = Overdue::list(db, today, whatIf);
                                      return 0;
                                  });
    if (read != 0)
        return read;
    int status = 0;
    try {
        if (!QFileInfo::exists(path))
            spreadsheet::createWorkbook(path);
        // The panel's course (ExportRun), without its notice and messages.
        ExportCourse::writeInto(path, [&](spreadsheet::ExportWorkbook& workbook) {
            Overdue::write(workbook, loans, today, whatIf);
        });
        out << loans.size() << Qt::endl;
    } catch (const spreadsheet::WorkbookError& failure) {
        err << failure.message() << Qt::endl;
        status = 1;
    }
    return status;
}

int importMdb(const QString& mdbPath, const QString& dataDir, QTextStream& out, QTextStream& err) {
    try {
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
    for (const QString& line : copied.counts)
        out << line << Qt::endl;
    (copied.done() ? out : err) << (copied.done() ? copied.report : copied.message) << Qt::endl;
    return copied.done() ? 0 : 1;
}

int withDatabase(const QString& dataDir, const Settings& settings, const QString& connectionName,
                 QTextStream& err, QTextStream& notices,
                 const std::function<int(const QSqlDatabase&)>& command) {
    const Connection connection(connectionName);
    int status = 2;
    {
        const Database::Opened opened = Database::open(dataDir, settings, connection.name());
        if (!opened.done()) {
            err << opened.message << Qt::endl;
            return 2;
        }
        if (!opened.notice.isEmpty())
            notices << opened.notice << Qt::endl;
        QSqlDatabase db = opened.db;
        try {
            status = command(db);
        } catch (const DatabaseError& failure) {
            err << failure.message() << Qt::endl;
            status = 2;
        }
        db.close();
    }
    return status;
}

} // namespace CommandLine
