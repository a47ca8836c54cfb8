#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTextStream>
#include <functional>

struct Settings;

// The actions of the command line that run without a window. Each writes
// what it did to `out`, its errors to `err`, and returns the exit code.
namespace CommandLine {

// --init: an empty database and the missing workbooks in the data folder.
// 0 when the database was created; 1 when it existed already (it is never
// overwritten) or something could not be written.
int init(const QString& dataDir, QTextStream& out, QTextStream& err);

// --check: the rules of lending, returning, numbering and cards
// (Invariants::check) over the database. 0 when they all hold; 1 with one
// line per violation, naming the rows; 2 when the database can't be read.
int check(const QString& dataDir, QTextStream& out, QTextStream& err);

// --restore FILE: puts a backup back as the database of the data folder,
// after the user confirms on the terminal (a line read from `in`). The file
// is checked first (a database of this program, of no newer schema, not
// damaged); the replaced database is kept in the backups folder. 0 when
// restored; 1 when the user declined; 2 when the file or the data folder is
// not usable. Embedded engine only.
int restore(const QString& dataDir, const QString& file, QTextStream& in, QTextStream& out, QTextStream& err);

// --overdue [--days N] --export FILE: the overdue books of today, as the
// overdue panel lists them, written into the workbook FILE (an .xlsx, made
// when it is not there; A1:AZ5000 of its active sheet replaced), each book
// judged by the due day of its loan. `days` given: "what if the loan period
// were that many days", each book due that long after its lend day, for a
// look only (nothing is saved). Prints the number of
// overdue books alone on `out`. 0 when written; 1 for a period or file that
// can't be used: a name not ending in .xlsx (in any letter case), or a
// workbook a spreadsheet program has open (OfficeLock::isWorkbookOpen, as the
// panels' exports see it), refused before anything is read or written; 2
// when the database can't be read.
int overdue(const QString& dataDir, const QString& days, const QString& file, QTextStream& out,
            QTextStream& err);

// --log [--from DAY] [--to DAY] --export FILE: the operations log, newest
// first, as the 操作日志 panel exports it, of the days from `from` to `to`
// (both included; either may be left out, and so the whole log), written
// into the workbook FILE as --overdue writes its list. Prints the number of
// rows written alone on `out`. 0 when written; 1 for a day that can't be read
// (yyyy-mm-dd), a first day after the last, a file that can't be used (as
// for --overdue), or more rows than one export takes
// (LogQuery::mostExportRows), refused before the workbook is touched; 2 when
// the database can't be read.
int log(const QString& dataDir, const QString& from, const QString& to, const QString& file, QTextStream& out,
        QTextStream& err);

// --import-mdb FILE: MdbImport::run, printing the summary on `out` (or the
// reason on `err`). 0 on success, 1 when nothing was imported.
int importMdb(const QString& mdbPath, const QString& dataDir, QTextStream& out, QTextStream& err);

// --copy-to-server: ServerCopy::copyToServer onto the server that the data
// folder's settings name, printing the rows copied per table and the outcome.
// 0 when copied, 1 when not.
int copyToServer(const QString& dataDir, QTextStream& out, QTextStream& err);

// The frame of a command that works on the data folder's database: opens it
// on a connection of its own named `connectionName` (removed when this
// returns), runs `command` on it and closes it. When the database can't be
// opened, or `command` fails with a DatabaseError, says why on `err` and
// gives 2 (the command's exit code for a database that can't be read);
// otherwise what `command` gives. An upgrade notice goes to `notices`.
int withDatabase(const QString& dataDir, const Settings& settings, const QString& connectionName,
                 QTextStream& err, QTextStream& notices,
                 const std::function<int(const QSqlDatabase&)>& command);

} // namespace CommandLine
