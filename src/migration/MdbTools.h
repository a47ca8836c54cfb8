#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The programs of Debian's mdbtools package (mdb-ver, mdb-schema,
// mdb-export), run as child processes: a damaged or hostile file may make
// them crash, loop or write without end, and none of that may reach the
// program. Each run has a time limit and a cap on what it may write; the
// environment is fixed (C locale with UTF-8, UTF-8 text), so numbers and
// text come out the same on every machine.
namespace MdbTools {

struct Limits {
    int milliseconds = 120000;
    qint64 outputBytes = 64 * 1024 * 1024;
    qint64 errorBytes = 1024 * 1024;
};

struct Output {
    QByteArray standardOutput;
    QByteArray standardError;
};

// The full path of an mdbtools program, or empty when it is not installed.
QString find(const QString& program);

// Runs `program` (a name found on PATH, or a path) with the arguments given,
// no shell, no input. Returns what it wrote when it ended normally with exit
// code 0. Throws MigrationError, naming `file`, when it can't start, crashes,
// exits non-zero, passes the time limit or writes more than the limits allow;
// the process is killed before that.
Output run(const QString& program, const QStringList& arguments, const QString& file, const Limits& limits);

} // namespace MdbTools
