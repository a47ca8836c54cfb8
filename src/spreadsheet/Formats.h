#pragma once

// Number formats and date serial numbers, shared by the readers and the export.

#include <QDate>
#include <QString>

#include <string>
#include <vector>

namespace spreadsheet::detail {

// Whether a number format code shows a date (a year, month or day), ignoring quoted text, escaped
// characters and [..] sections. Time-only formats are not dates.
bool isDateFormatCode(const QString& code);
// Whether a built-in number format id (those without a format code in the file) shows a date.
bool isBuiltinDateFormat(int id);
// The code of a built-in number format id, or an empty string when the id has no fixed code.
QString builtinFormatCode(int id);
// The built-in id of a format code, or -1.
int builtinFormatId(const QString& code);
// Whether a format code shows its value as text ("@").
bool isTextFormatCode(const QString& code);

// What a number format shows a cell's value as.
enum class FormatKind : unsigned char { Other, Date, Text };
// The kind of a number format id: by the code the file defines for it (code not null), otherwise
// as the built-in format of that id.
FormatKind formatKind(int id, const QString* code);

// The kinds of a workbook's cell formats (cellXfs, XF records), by their index.
struct CellStyleFormats {
    std::vector<FormatKind> kinds;

    // Appends the kind of the file's next cell format; throws LimitExceeded past limits::cellFormats.
    void add(FormatKind kind);
    FormatKind kindOf(int xf) const {
        return xf >= 0 && xf < static_cast<int>(kinds.size()) ? kinds[static_cast<size_t>(xf)]
                                                              : FormatKind::Other;
    }
    bool isDate(int xf) const { return kindOf(xf) == FormatKind::Date; }
    bool isText(int xf) const { return kindOf(xf) == FormatKind::Text; }
};

// Serial numbers in the 1900 system (with its 29 February 1900) or the 1904 system.
QDate serialToDate(double serial, bool date1904);
double dateToSerial(QDate date, bool date1904);

// Decodes the _xHHHH_ escapes workbooks use for characters XML cannot carry.
QString decodeEscapes(const QString& text);
// Appends text to an XML text node: the markup characters escaped as appendXmlByte(Text) does,
// and what XML cannot carry (control characters, U+FFFE, U+FFFF) and a literal "_xHHHH_" written
// as the workbook's _xHHHH_ escapes.
void appendEscapedText(std::string& out, const QString& text);
// Appends a number the way it is stored in a cell: the shortest text that reads back exactly.
void appendNumber(std::string& out, double value);

// Column letters for a 1-based column (1 -> "A", 27 -> "AA") and a cell reference ("B3").
void appendCellReference(std::string& out, int row, int column);
// One number for a cell's place, the key of maps by cell: the row above, the column below.
inline quint64 cellKey(int row, int column) {
    return (static_cast<quint64>(static_cast<quint32>(row)) << 32) | static_cast<quint32>(column);
}
// Parses "B3" into row 3, column 2; false when the text is no cell reference.
bool parseCellReference(const char* text, int& row, int& column);

} // namespace spreadsheet::detail
