/*
 * Moves the rows read by OldDatabase into the new database of a data folder. prepare works in
 * memory only: it adjusts the copies, drops readers whose card is already held by another reader,
 * and records every finding in the Summary. run then creates or opens the target and, inside one
 * transaction, checks that it is empty, inserts copies, readers and loans, gives due days, moves
 * the keys, checks the invariants, writes the report when there are findings, logs the import and
 * commits. Cleanup undoes what run created whenever run leaves by an exception. describe turns the
 * Summary into the printed lines.
 */
#include "migration/MdbImport.h"

#include "common/Messages.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Dialect.h"
#include "db/Engines.h"
#include "db/Schema.h"
#include "db/Sql.h"
#include "log/OperationLog.h"
#include "migration/MigrationError.h"
#include "migration/OldDatabase.h"
#include "rules/LendingRules.h"
#include "settings/Settings.h"
#include "spreadsheet/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <functional>

namespace MdbImport {

namespace {

// The import's own connection. Database::open opens it under this name, and Cleanup releases it by
// this name on every exit.
const QString connectionName = QStringLiteral("folivant-mdb-import");

// Column positions in the rows that OldDatabase returns (the new schema's order).
constexpr int copyId = 0, copyLentOn = 7, copyCard = 8;
constexpr int readerId = 0, readerCard = 2;
// The column of a loan row that holds the ID of its copy, matched against copyId of the catalogue
// rows.
constexpr int loanCopy = 2;

// Prints a Null value as the word "Null", so a printed finding tells a missing value apart from an
// empty text.
QString text(const QVariant& value) {
    return value.isNull() ? QStringLiteral("Null") : value.toString();
}

// The rows as they go into the new database, with what the import found.
struct Prepared {
    QList<QVariantList> copies;
    QList<QVariantList> readers;
    QList<QVariantList> loans;
};

// The loans come back unchanged, even those without a copy, which are only listed. Only copies
// whose 阅览证 and 出借时间 are both Null are changed. For example, copy 5 with a loan pointing at it
// gets "" and returnedCopies becomes 1. Copy 6 with no loan stays Null and neverLentCopies becomes
// 1. A copy still out is counted in neither.
Prepared prepare(const OldDatabase::Contents& old, Summary& summary) {
    Prepared out;

    // Copies that loan records point at.
    QSet<qint64> copyIds;
    for (const QVariantList& row : old.catalogue.rows)
        copyIds.insert(row.at(copyId).toLongLong());
    QSet<qint64> lentCopies;
    // A loan whose copy is Null or names no catalogue ID goes to loansWithoutCopy but is still
    // inserted, because the loans are copied whole below.
    for (const QVariantList& row : old.loans.rows) {
        const QVariant copy = row.at(loanCopy);
        if (!copy.isNull() && copyIds.contains(copy.toLongLong()))
            lentCopies.insert(copy.toLongLong());
        else
            summary.loansWithoutCopy << row;
    }
    out.loans = old.loans.rows;

    // 阅览证 of a copy that is in: "" once returned, Null when never lent.
    out.copies = old.catalogue.rows;
    for (QVariantList& row : out.copies) {
        if (!row.at(copyCard).isNull() || !row.at(copyLentOn).isNull())
            continue;
        if (lentCopies.contains(row.at(copyId).toLongLong())) {
            row[copyCard] = QStringLiteral("");
            ++summary.returnedCopies;
        } else {
            ++summary.neverLentCopies;
        }
    }

    // One reader per card: the one with the lowest ID.
    QHash<QString, qint64> holder;
    for (const QVariantList& row : old.readers.rows) {
        if (row.at(readerCard).isNull())
            continue;
        const QString key = Dialect::foldedCode(row.at(readerCard).toString());
        const qint64 id = row.at(readerId).toLongLong();
        auto it = holder.find(key);
        // Keeps the lowest ID for each key. For example, readers 12 and 7 with the same card leave
        // 7 in holder.
        if (it == holder.end() || id < *it)
            holder.insert(key, id);
    }
    // Second pass: a reader with no card is always imported. A carded reader is imported only if
    // it is the holder. Each one left out is appended to readersLeftOut, and its kept ID goes to
    // keptReaderFor at the same index, which writeReport and describe rely on.
    for (const QVariantList& row : old.readers.rows) {
        if (!row.at(readerCard).isNull()) {
            const qint64 kept = holder.value(Dialect::foldedCode(row.at(readerCard).toString()));
            if (kept != row.at(readerId).toLongLong()) {
                summary.readersLeftOut << row;
                summary.keptReaderFor << kept;
                continue;
            }
        }
        out.readers << row;
    }
    for (const OldDatabase::Table* table : {&old.catalogue, &old.readers, &old.loans})
        for (const QVariantList& row : table->rows)
            for (int c = 0; c < row.size(); ++c)
                if (row.at(c).typeId() == QMetaType::QString &&
                    row.at(c).toString().contains(QStringLiteral("??")))
                    summary.doubtfulTexts.append(
                        {table->name, row.at(0), table->columns.at(c), row.at(c).toString()});
    summary.ignoredColumns = old.ignoredColumns;
    return out;
}

// Builds one prepared INSERT with a placeholder for each column of the table and binds the values
// by position, so each row must be in the order of table.columns.
void insertRows(const QSqlDatabase& db, const OldDatabase::Table& table, const QList<QVariantList>& rows,
                Progress* progress) {
    if (progress)
        progress->begin(Messages::progressWriting(table.name), rows.size());
    QStringList marks;
    for (qsizetype i = 0; i < table.columns.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery insert = Sql::prepare(
        db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table.name, table.columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    qint64 done = 0;
    for (const QVariantList& row : rows) {
        for (int i = 0; i < row.size(); ++i)
            insert.bindValue(i, row.at(i));
        Sql::exec(insert);
        // done is counted only when there is a progress. Because of the short-circuit, progress is
        // told at every 256th row (256, 512, …) and then once at the end with the full count.
        if (progress && ++done % 256 == 0)
            progress->advance(done);
    }
    if (progress)
        progress->end(rows.size());
}

// The total row count over all of Schema::tables(). run refuses any target where this is above
// zero.
qint64 rowsIn(const QSqlDatabase& db) {
    qint64 rows = 0;
    for (const QString& table : Schema::tables())
        rows += Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
    return rows;
}

// Row 1 holds the title. Each finding list that is not empty becomes a section: a title line, a
// line of headings, then one line per finding. Sections without findings are left out entirely.
void writeReport(const QString& path, const QString& mdbPath, const Summary& summary,
                 const OldDatabase::Contents& old) {
    spreadsheet::createWorkbook(path);
    spreadsheet::ExportWorkbook book = spreadsheet::ExportWorkbook::open(path);
    int row = 1;
    book.setText(row, 1, Messages::mdbReportTitle(mdbPath));
    // row += 2 leaves one blank line before each section. For example, with the title in row 1,
    // the first section's title goes in row 3, its headings in row 4 and its first finding in row
    // 5.
    auto section = [&](const QString& title, const QStringList& headings) {
        row += 2;
        book.setText(row, 1, title);
        ++row;
        for (int c = 0; c < headings.size(); ++c)
            book.setText(row, c + 1, headings.at(c));
    };
    // LongLong values are written as numbers, Null cells stay blank, and every other value is
    // written as text.
    auto values = [&](const QVariantList& cells) {
        ++row;
        for (int c = 0; c < cells.size(); ++c) {
            const QVariant& v = cells.at(c);
            if (v.typeId() == QMetaType::LongLong)
                book.setNumber(row, c + 1, double(v.toLongLong()));
            else if (!v.isNull())
                book.setText(row, c + 1, v.toString());
        }
    };
    if (!summary.readersLeftOut.isEmpty()) {
        section(Messages::mdbReportReadersLeftOut(),
                old.readers.columns + QStringList{QStringLiteral("导入的同证读者 ID")});
        for (qsizetype i = 0; i < summary.readersLeftOut.size(); ++i)
            values(summary.readersLeftOut.at(i) + QVariantList{summary.keptReaderFor.at(i)});
    }
    if (!summary.loansWithoutCopy.isEmpty()) {
        section(Messages::mdbReportLoansWithoutCopy(), old.loans.columns);
        for (const QVariantList& loan : summary.loansWithoutCopy)
            values(loan);
    }
    if (!summary.doubtfulTexts.isEmpty()) {
        section(Messages::mdbReportDoubtfulTexts(), {QStringLiteral("数据表"), QStringLiteral("ID"),
                                                     QStringLiteral("字段"), QStringLiteral("导入的值")});
        for (const Summary::Text& t : summary.doubtfulTexts)
            values({t.table, t.id, t.column, t.value});
    }
    if (!summary.violations.isEmpty()) {
        section(Messages::mdbReportViolations(),
                {QStringLiteral("问题"), QStringLiteral("说明"), QStringLiteral("涉及的 ID")});
        for (const Invariants::Violation& v : summary.violations) {
            QStringList keys;
            for (const QVariant& key : v.keys)
                keys << key.toString();
            values({Invariants::describe(v.rule), v.text, keys.join(QStringLiteral(", "))});
        }
    }
    // Sets the widths of the first eight columns: 14 for column 1 and 18 for each of the others.
    for (int c = 1; c <= 8; ++c)
        book.setColumnWidth(c, c == 1 ? 14 : 18);
    book.save();
}

// Undoes what run() made when it fails: the connection, the database file it
// created, the report it wrote.
struct Cleanup {
    // Set only when this run created the database file. The destructor removes it together with
    // its -wal and -shm files.
    QString createdFile;
    // Set only when the data folder did not exist before the run. rmdir removes it only if it is
    // empty.
    QString createdFolder;
    QString report;
    // run sets this only after everything has succeeded. The connection is released in either
    // case.
    bool keep = false;
    ~Cleanup() {
        Connection(connectionName).release();
        if (keep)
            return;
        if (!createdFile.isEmpty())
            for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(createdFile + suffix);
        if (!report.isEmpty())
            QFile::remove(report);
        if (!createdFolder.isEmpty())
            QDir().rmdir(createdFolder);
    }
};

} // namespace

QString reportFileName() {
    return QStringLiteral("旧数据库导入报告.xlsx");
}

Summary run(const QString& mdbPath, const QString& dataDir, Progress* progress) {
    // Reading and preparing happen before the target is touched, so a failed read leaves nothing
    // to undo.
    const OldDatabase::Contents old = OldDatabase::read(mdbPath, progress);
    const QString source = QFileInfo(mdbPath).absoluteFilePath();
    Summary summary;
    const Prepared rows = prepare(old, summary);

    const Settings settings = Settings::load(dataDir);
    const bool embedded = EngineAbilities::of(settings.engine).embeddedFile;
    Cleanup cleanup;
    try {
        if (embedded) {
            summary.database = Database::filePath(dataDir);
            // An existing file is opened as it is and then checked for rows. createdFile stays
            // empty in that case, so a failure never removes that file.
            if (!QFileInfo::exists(summary.database)) {
                if (!QFileInfo::exists(dataDir))
                    cleanup.createdFolder = dataDir;
                // The rules start from this desk's settings, as on any new database.
                if (const Verdict made = Database::create(dataDir, settings); !made.done())
                    throw MigrationError(made.message);
                cleanup.createdFile = summary.database;
            }
        } else {
            summary.database = Database::serverName(settings);
            // An empty server database gets its tables first; one that has
            // them already is checked for rows below.
            const Verdict made = Database::create(dataDir, settings);
            // The "server already has tables" message is accepted and the run goes on to the row
            // check. Any other failure stops the import.
            if (!made.done() && made.message != Messages::serverHasTables(summary.database))
                throw MigrationError(made.message);
        }
        const Database::Opened opened = Database::open(dataDir, settings, connectionName);
        if (!opened.done())
            throw MigrationError(opened.message);
        QSqlDatabase db = opened.db;
        // The inner catch closes the connection on any exception and rethrows it. The outer
        // catches turn DatabaseError and WorkbookError into MigrationError, while a MigrationError
        // passes through unchanged.
        try {
            // Checked inside the transaction that writes, so no other desk adds rows in between.
            Transaction transaction(db);
            const qint64 present = rowsIn(db);
            if (present > 0)
                throw MigrationError(Messages::mdbTargetHasRows(summary.database, present));
            // Copies, readers and loans go in, in that order, each with its old columns and its ID
            // kept.
            insertRows(db, old.catalogue, rows.copies, progress);
            insertRows(db, old.readers, rows.readers, progress);
            insertRows(db, old.loans, rows.loans, progress);
            // The old program knew no due days: each loan gets the one it would get today.
            LendingRules::giveMissingDueDays(db);
            const ReaderCategory category = LendingRules::defaultCategory(db);
            summary.defaultCategory = category.name;
            summary.loanDays = category.loanDays;
            // The rows keep their keys: the server's next keys follow them.
            Database::moveKeysPastRows(db);
            // The counts are those of the rows actually written, so readers left out are not
            // counted here.
            summary.copies = rows.copies.size();
            summary.readers = rows.readers.size();
            summary.loans = rows.loans.size();
            // Checked on the filled tables before the commit. Violations are only reported; they
            // do not stop the import.
            summary.violations = Invariants::check(db);
            if (!summary.readersLeftOut.isEmpty() || !summary.loansWithoutCopy.isEmpty() ||
                !summary.doubtfulTexts.isEmpty() || !summary.violations.isEmpty()) {
                summary.reportWorkbook = QDir(dataDir).absoluteFilePath(reportFileName());
                // The path is recorded before the report is written, so that a failure afterwards,
                // in the log write or in the commit, also removes the report.
                cleanup.report = summary.reportWorkbook;
                writeReport(summary.reportWorkbook, source, summary, old);
            }
            // The log row is written in the same transaction, so it is kept only if the import is
            // committed.
            OperationLog::write(
                db, OperationLog::Entry(OperationLog::Kind::OldDatabase)
                        .says(Messages::logOldDatabase(QFileInfo(source).fileName(), summary.copies,
                                                       summary.readers, summary.loans)));
            transaction.commit();
        } catch (...) {
            db.close();
            throw;
        }
        db.close();
    } catch (const DatabaseError& failure) {
        throw MigrationError(Messages::mdbDatabaseFailed(source, failure.message()));
    } catch (const spreadsheet::WorkbookError& failure) {
        throw MigrationError(Messages::mdbCannotWriteReport(summary.reportWorkbook, failure.message()));
    }
    // Every exception leaves keep false, so the Cleanup destructor undoes what the run created.
    cleanup.keep = true;
    return summary;
}

// The fixed lines come first. The due-days line is added only when loans were imported. Each
// finding list then shows at most 20 entries. For example, 25 readers left out give 20 lines, plus
// the line pointing to the report.
QStringList describe(const Summary& summary) {
    QStringList lines;
    lines << Messages::mdbImported(summary.database);
    lines << Messages::mdbCopiesImported(summary.copies, summary.returnedCopies, summary.neverLentCopies);
    lines << Messages::mdbReadersImported(summary.readers, summary.readersLeftOut.size());
    lines << Messages::mdbLoansImported(summary.loans, summary.loansWithoutCopy.size());
    if (summary.loans > 0)
        lines << Messages::mdbDueDaysGiven(summary.defaultCategory, summary.loanDays);
    constexpr int shown = 20;
    for (qsizetype i = 0; i < summary.readersLeftOut.size() && i < shown; ++i) {
        const QVariantList& r = summary.readersLeftOut.at(i);
        // From each reader row: column 0 (the ID), column 2 (the card, readerCard) and column 3,
        // followed by the ID of the reader kept with that card.
        lines << Messages::mdbReaderLeftOut(text(r.at(0)), text(r.at(2)), text(r.at(3)),
                                            summary.keptReaderFor.at(i));
    }
    for (qsizetype i = 0; i < summary.loansWithoutCopy.size() && i < shown; ++i) {
        const QVariantList& l = summary.loansWithoutCopy.at(i);
        lines << Messages::mdbLoanWithoutCopy(text(l.at(0)), text(l.at(2)), text(l.at(3)), text(l.at(1)));
    }
    for (qsizetype i = 0; i < summary.doubtfulTexts.size() && i < shown; ++i) {
        const Summary::Text& t = summary.doubtfulTexts.at(i);
        lines << Messages::mdbDoubtfulText(t.table, text(t.id), t.column, t.value);
    }
    if (summary.violations.isEmpty())
        lines << Messages::mdbRulesHold();
    else
        lines << Messages::mdbRulesBroken(summary.violations.size());
    for (qsizetype i = 0; i < summary.violations.size() && i < shown; ++i)
        lines << Messages::mdbViolation(Invariants::describe(summary.violations.at(i).rule),
                                        summary.violations.at(i).text);
    // The "more in report" line appears when any one of the four lists is longer than shown.
    const qsizetype longest = std::max({summary.readersLeftOut.size(), summary.loansWithoutCopy.size(),
                                        summary.doubtfulTexts.size(), summary.violations.size()});
    if (longest > shown)
        lines << Messages::mdbMoreInReport(shown);
    if (!summary.ignoredColumns.isEmpty())
        lines << Messages::mdbColumnsIgnored(summary.ignoredColumns);
    if (!summary.reportWorkbook.isEmpty())
        lines << Messages::mdbReport(summary.reportWorkbook);
    return lines;
}

} // namespace MdbImport
