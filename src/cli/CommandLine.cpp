#include "cli/CommandLine.h"

#include "common/Verdict.h"

#include "circulation/Overdue.h"
#include "common/Dates.h"
#include "common/Messages.h"
#include "db/Backups.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/DatabaseLock.h"
#include "db/Schema.h"
#include "db/ServerCopy.h"
#include "exchange/ExportCourse.h"
#include "folder/DataFolder.h"
#include "folder/OfficeLock.h"
#include "migration/MdbImport.h"
#include "migration/MigrationError.h"
#include "rules/Invariants.h"
#include "settings/Settings.h"
#include "spreadsheet/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <filesystem>

namespace {

// Refused, saying why, when the file can't be a database of this program.
Verdict problemOf(const QString& path) {
    const Connection connection(driverOf(Engine::SQLite), QStringLiteral("folivant-restore-check"));
    QSqlDatabase db = connection.db();
    db.setDatabaseName(path);
    if (!db.open())
        return Verdict::refuse(db.lastError().text());
    try {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next())
            return Verdict::refuse(q.lastError().text());
        if (q.value(0).toString() != QStringLiteral("ok"))
            return Verdict::refuse(Messages::fileDamaged(q.value(0).toString()));
        const QStringList present = db.tables();
        for (const QString& table : Schema::tables()) {
            if (!present.contains(table))
                return Verdict::refuse(Messages::tableMissing(table));
        }
        const int version = Schema::version(db);
        if (version > Schema::current())
            return Verdict::refuse(Messages::backupFromNewerProgram(version, Schema::current()));
    } catch (const DatabaseError& failure) {
        return Verdict::refuse(failure.message());
    }
    return Verdict::ok();
}

// Keeps the database about to be replaced in the backups folder: a
// consistent copy when it can be read as a database, else the file as it is.
struct [[nodiscard]] Kept : Verdict {
    QString path; // the copy kept
};
Kept keepReplaced(const QString& dataDir) {
    const QString current = Database::filePath(dataDir);
    const QString target = Backups::newPath(dataDir, QStringLiteral("before-restore"));
    {
        const Connection connection(driverOf(Engine::SQLite), QStringLiteral("folivant-restore-current"));
        QSqlDatabase db = connection.db();
        db.setDatabaseName(current);
        if (db.open()) {
            try {
                Backups::copyTo(db, target);
                return {Verdict::ok(), target};
            } catch (const DatabaseError&) {
                // Damaged: copied below as it is.
            }
        }
    }
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (!QFile::copy(current, target))
        return {Verdict::refuse(Messages::cannotKeepReplacedDatabase(current, target)), {}};
    return {Verdict::ok(), target};
}

} // namespace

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
    const Connection connection(QStringLiteral("folivant-check"));
    const QString& name = connection.name();
    int status = 0;
    {
        const Settings settings = Settings::load(dataDir);
        const QString checkedName =
            settings.engine == Engine::SQLite ? Database::filePath(dataDir) : Database::serverName(settings);
        const std::optional<QSqlDatabase> opened = openForCommand(dataDir, settings, name, err, out);
        if (!opened)
            return 2;
        QSqlDatabase db = *opened;
        try {
            const QList<Invariants::Violation> found = Invariants::check(db);
            for (const Invariants::Violation& violation : found)
                out << Messages::violation(Invariants::describe(violation.rule), violation.text) << Qt::endl;
            if (found.isEmpty())
                out << Messages::allRulesHold(checkedName) << Qt::endl;
            else
                out << Messages::rulesBroken(found.size()) << Qt::endl;
            status = found.isEmpty() ? 0 : 1;
        } catch (const DatabaseError& failure) {
            err << failure.message() << Qt::endl;
            status = 2;
        }
        db.close();
    }
    return status;
}

int restore(const QString& dataDir, const QString& file, QTextStream& in, QTextStream& out,
            QTextStream& err) {
    if (Settings::load(dataDir).engine != Engine::SQLite) {
        err << Messages::restoreOnlyEmbedded() << Qt::endl;
        return 2;
    }
    const QString source = QFileInfo(file).absoluteFilePath();
    const QString current = Database::filePath(dataDir);
    if (!QFileInfo(source).isFile()) {
        err << Messages::backupNotFound(source) << Qt::endl;
        return 2;
    }
    if (QFileInfo(source) == QFileInfo(current)) {
        err << Messages::backupIsTheDatabase(source) << Qt::endl;
        return 2;
    }
    if (!QDir().mkpath(dataDir)) {
        err << Messages::cannotMakeDataFolder(dataDir) << Qt::endl;
        return 2;
    }
    // Held to the end: no program has the database open meanwhile, nor opens it half restored.
    const DatabaseLock lock = DatabaseLock::take(dataDir, DatabaseLock::Mode::Exclusive);
    if (lock.outcome() != DatabaseLock::Outcome::Held) {
        err << (lock.outcome() == DatabaseLock::Outcome::Busy
                    ? Messages::databaseInUse(current)
                    : Messages::cannotLockDatabase(DatabaseLock::filePath(dataDir), lock.error()))
            << Qt::endl;
        return 2;
    }
    // The backup is copied into the data folder and checked there, so that
    // neither its checking nor the pruning of old backups touches the file.
    const QString incoming = current + QStringLiteral(".restoring");
    QFile::remove(incoming);
    if (!QFile::copy(source, incoming)) {
        err << Messages::cannotCopyBackup(source, incoming) << Qt::endl;
        return 2;
    }
    const auto discard = [&] {
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(incoming + suffix);
    };
    if (const Verdict usable = problemOf(incoming); !usable.done()) {
        discard();
        err << Messages::backupNotUsable(source, usable.message) << Qt::endl;
        return 2;
    }

    const bool replacing = QFileInfo::exists(current);
    out << (replacing ? Messages::replaceDatabaseQuestion(source, current,
                                                          QDir(dataDir).filePath(QStringLiteral("backups")))
                      : Messages::restoreDatabaseQuestion(source, current))
        << Messages::confirmRestore() << Qt::flush;
    const QString answer = in.readLine().trimmed().toLower();
    if (answer != QStringLiteral("y") && answer != QStringLiteral("yes") && answer != QStringLiteral("是")) {
        discard();
        out << Messages::notRestored() << Qt::endl;
        return 1;
    }

    QString kept;
    if (replacing) {
        const Kept copy = keepReplaced(dataDir);
        kept = copy.path;
        if (!copy.done()) {
            discard();
            err << copy.message << Messages::notRestored() << Qt::endl;
            return 2;
        }
    }
    // A journal left beside the old file would be read into the new one.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile::remove(incoming + suffix);
        QFile::remove(current + suffix);
    }
    std::error_code failure;
    std::filesystem::rename(std::filesystem::path(incoming.toStdU16String()),
                            std::filesystem::path(current.toStdU16String()), failure);
    if (failure) {
        discard();
        err << Messages::cannotReplaceDatabase(current, QString::fromLocal8Bit(failure.message().c_str()))
            << Qt::endl;
        return 2;
    }
    Backups::prune(dataDir);
    out << Messages::databaseRestored(source, current) << Qt::endl;
    if (!kept.isEmpty())
        out << Messages::replacedDatabaseKept(kept) << Qt::endl;
    return 0;
}

int overdue(const QString& dataDir, const QString& days, const QString& file, QTextStream& out,
            QTextStream& err) {
    const Settings settings = Settings::load(dataDir);
    int period = settings.loanPeriodDays;
    if (!days.isNull()) {
        bool number = false;
        period = days.trimmed().toInt(&number);
        if (!number || !Settings::isLoanPeriod(period)) {
            err << Messages::badLoanPeriod(days) << Qt::endl;
            return 1;
        }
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
    const Connection connection(QStringLiteral("folivant-overdue"));
    const QString& name = connection.name();
    int status = 0;
    {
        // Standard output carries the count alone, for the task that runs this.
        const std::optional<QSqlDatabase> opened = openForCommand(dataDir, settings, name, err, err);
        if (!opened)
            return 2;
        QSqlDatabase db = *opened;
        QList<Overdue::Loan> loans;
        const QDate today = Dates::today();
        try {
            loans = Overdue::list(db, period, today);
        } catch (const DatabaseError& failure) {
            err << failure.message() << Qt::endl;
            status = 2;
        }
        db.close();
        if (status == 0) {
            try {
                if (!QFileInfo::exists(path))
                    spreadsheet::createWorkbook(path);
                // The panel's course (ExportRun), without its notice and messages.
                ExportCourse::writeInto(path, [&](spreadsheet::ExportWorkbook& workbook) {
                    Overdue::write(workbook, loans, period, today);
                });
                out << loans.size() << Qt::endl;
            } catch (const spreadsheet::WorkbookError& failure) {
                err << failure.message() << Qt::endl;
                status = 1;
            }
        }
    }
    return status;
}

int importMdb(const QString& mdbPath, const QString& dataDir, QTextStream& out, QTextStream& err) {
    try {
        const MdbImport::Summary summary = MdbImport::run(mdbPath, dataDir);
        for (const QString& line : MdbImport::describe(summary))
            out << line << Qt::endl;
        return 0;
    } catch (const MigrationError& failure) {
        err << failure.message() << Qt::endl;
        return 1;
    }
}

int copyToServer(const QString& dataDir, QTextStream& out, QTextStream& err) {
    const ServerCopy::Result copied = ServerCopy::copyToServer(dataDir, Settings::load(dataDir));
    for (const QString& line : copied.counts)
        out << line << Qt::endl;
    (copied.done() ? out : err) << (copied.done() ? copied.report : copied.message) << Qt::endl;
    return copied.done() ? 0 : 1;
}

std::optional<QSqlDatabase> openForCommand(const QString& dataDir, const Settings& settings,
                                           const QString& connectionName, QTextStream& err,
                                           QTextStream& notices) {
    const Database::Opened opened = Database::open(dataDir, settings, connectionName);
    if (!opened.done()) {
        err << opened.message << Qt::endl;
        return std::nullopt;
    }
    if (!opened.notice.isEmpty())
        notices << opened.notice << Qt::endl;
    return opened.db;
}

} // namespace CommandLine
