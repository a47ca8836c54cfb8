#pragma once

#include <QString>
#include <QStringList>

// Comparing a figure with Python's openpyxl doing the same work on the same files.
namespace Bench {

// Runs /usr/bin/python3 on the script with the arguments; the script prints its own
// milliseconds on the last line. -1 when there is no Python with openpyxl or it failed.
double pythonMs(const char* script, const QStringList& args);

// openpyxl reading every value of the active sheet (read_only, values only).
extern const char* const openpyxlReadScript;

// "<figure> ms=<x> openpyxl_ms=<y> ratio=<y/x>", or a note that openpyxl is missing.
void printAgainstOpenpyxl(const char* figure, double ms, double openpyxlMs);

// The .xlsx converted to .xls by LibreOffice into the same folder; "" when soffice is not
// installed or the conversion failed.
QString libreOfficeXls(const QString& xlsx);

} // namespace Bench
