#pragma once

// Every text the workbook library says, in one place, exactly as it is shown. The library stands
// on its own (it is fuzzed alone and knows nothing of the program that uses it), so its texts live
// here in its own room rather than in the program's catalogue: an error names the workbook by its
// file name and gives one of the reasons below. The texts themselves are in WorkbookMessages.cpp,
// each through QCoreApplication::translate (context "Workbook") with the Chinese text as its
// source and the values as %1, %2 of one arg() call.

#include <QString>

namespace spreadsheet::detail {

// The workbook `fileName` could not be read, for one of the reasons below.
QString cannotOpenWorkbook(const QString& fileName, const QString& reason);
// The workbook `fileName` could not be written, for one of the reasons below.
QString cannotSaveWorkbook(const QString& fileName, const QString& reason);

// Why a workbook can't be read.
QString reasonMissing();
QString reasonEncrypted();
QString reasonCorrupt();
QString reasonUnreadable();
QString reasonTooLarge();
QString reasonOldFormatForExport();
QString reasonSheetNotPlain();

// Why a workbook can't be written: the system's `reason`, or one of the reasons after it.
QString writeFailed(const QString& reason);
QString reasonNoFolder();
// The folder could not be written into, with the system's `cause` when there is one.
QString reasonFolderNotWritable(const QString& cause);
QString reasonFolderNotWritable();
QString reasonNoStyles();
QString reasonStylesIncomplete();

} // namespace spreadsheet::detail
