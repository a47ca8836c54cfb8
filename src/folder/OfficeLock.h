#pragma once

#include <QByteArray>
#include <QString>

// The lock files spreadsheet programs leave beside a workbook they have open,
// and whether the program that left one still has the workbook.
namespace OfficeLock {

// Who a lock file ".~lock.<name>#" names: the system user and the machine of
// the program that opened the workbook. Empty texts when the file does not
// say (an empty or damaged file).
struct Owner {
    QString user;
    QString host;
};
Owner ownerOf(const QByteArray& lockFileContent);

// Whether a process has the file open (one whose open files this user may
// see) or holds a lock on it.
bool heldOpen(const QString& path);

// Whether the workbook at `path` is open in a spreadsheet program: a lock
// file ".~lock.<name>#" or "~$<name>" lies beside it, and is not dead. A lock
// file is dead when it names this machine and the user running this program,
// and no process has the workbook open or locked: the program that left it
// ended without removing it (it crashed). "~$<name>" files name no machine and
// always count.
bool isWorkbookOpen(const QString& path);

} // namespace OfficeLock
