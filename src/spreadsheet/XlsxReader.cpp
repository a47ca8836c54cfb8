/*
 * Reads the active sheet of a workbook file: readActiveSheet picks a reader by the file's kind and
 * turns limit and memory failures into open errors. For a zip package, readXlsx reads the workbook
 * info, then the shared strings and the styles' number formats, and only then the sheet part,
 * since its cells refer to both by index. Rows and cells are walked in document order, a missing
 * reference following the one before. Each cell's t attribute chooses how its v text becomes a
 * Cell.
 */
#include "Workbook.h"

#include "Formats.h"
#include "Package.h"
#include "WorkbookParts.h"
#include "XlsReader.h"

#include <QFileInfo>

#include <cstdlib>

namespace spreadsheet {

namespace {

using namespace detail;

// Keeps whitespace-only text when it is a node's only child: <t xml:space="preserve"> </t>.
constexpr unsigned readFlags = pugi::parse_default | pugi::parse_ws_pcdata_single;

// A date style gives a date only when the serial converts to a valid date; otherwise the value
// stays a plain number.
Cell numberCell(double value, bool isDate, bool date1904) {
    Cell cell;
    cell.number = value;
    if (isDate) {
        cell.date = serialToDate(value, date1904);
        if (cell.date.isValid()) {
            cell.kind = Cell::Kind::Date;
            return cell;
        }
    }
    cell.kind = Cell::Kind::Number;
    return cell;
}

// Only spaces may surround the number: "12 " parses, while "12px", an empty text and an all-space
// text fail.
bool parseNumber(const char* text, double& value) {
    while (*text == ' ')
        ++text;
    if (!*text)
        return false;
    char* end = nullptr;
    value = std::strtod(text, &end);
    while (end && *end == ' ')
        ++end;
    return end && *end == '\0';
}

Sheet readXlsx(const QString& path) {
    Package package(path, false);
    const WorkbookInfo info = readWorkbookInfo(package);
    const SheetEntry& entry = info.activeSheet();
    Sheet sheet;
    sheet.setName(entry.name);
    // A sheet whose relationship is missing or whose part is absent from the package cannot be
    // read.
    if (entry.part.isEmpty() || !package.contains(entry.part))
        throw openError(path, reasonCorrupt());

    QStringList sharedStrings;
    if (!info.sharedStringsPart.isEmpty()) {
        if (const auto bytes = package.read(info.sharedStringsPart)) {
            pugi::xml_document doc;
            package.parse(info.sharedStringsPart, *bytes, doc, readFlags);
            // Only si children count, so each string keeps the index a cell's "s" value uses.
            for (pugi::xml_node si = doc.document_element().first_child(); si; si = si.next_sibling())
                if (isNamed(si, "si")) {
                    if (sharedStrings.size() >= limits::sharedStrings)
                        throw LimitExceeded();
                    sharedStrings << stringItemText(si);
                }
        }
    }

    CellStyleFormats formats;
    if (!info.stylesPart.isEmpty()) {
        if (const auto bytes = package.read(info.stylesPart)) {
            pugi::xml_document doc;
            package.parse(info.stylesPart, *bytes, doc, readFlags);
            formats = readCellStyleFormats(doc);
        }
    }

    pugi::xml_document doc;
    package.parse(entry.part, package.readRequired(entry.part), doc, readFlags);
    package.discard();
    // The package is discarded only once the sheet part, the last one needed, has been read; a
    // sheet without sheetData gives a null node and an empty loop.
    const pugi::xml_node sheetData = childNamed(doc.document_element(), "sheetData");

    int rowNumber = 0;
    for (pugi::xml_node row = sheetData.first_child(); row; row = row.next_sibling()) {
        if (!isNamed(row, "row"))
            continue;
        // Row and cell references are optional: without them, they follow the previous one.
        rowNumber = rowNumberOf(row, rowNumber, path);
        // Column numbering restarts for each row, so a first cell without r lands in column 1.
        int columnNumber = 0;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (!isNamed(c, "c"))
                continue;
            const auto [r, column] = cellPlaceOf(c, rowNumber, columnNumber, path);
            columnNumber = column;

            const char* type = c.attribute("t").value();
            const pugi::xml_node v = childNamed(c, "v");
            const char* value = v.child_value();
            Cell cell;
            if (std::strcmp(type, "s") == 0) {
                if (!v)
                    continue;
                // An index that is no number parses as 0; a negative or too large index makes the
                // whole file corrupt, while a missing v only skips the cell.
                const long index = std::strtol(value, nullptr, 10);
                if (index < 0 || index >= sharedStrings.size())
                    throw openError(path, reasonCorrupt());
                cell.kind = Cell::Kind::Text;
                cell.text = sharedStrings.at(index);
            } else if (std::strcmp(type, "inlineStr") == 0) {
                const pugi::xml_node is = childNamed(c, "is");
                cell.kind = Cell::Kind::Text;
                // An inline string reads its is element, and falls back to the v text when there
                // is none.
                cell.text = is ? stringItemText(is) : decodeEscapes(QString::fromUtf8(value));
            } else if (std::strcmp(type, "str") == 0 || std::strcmp(type, "e") == 0) {
                // Formula strings and error values are both kept as text.
                cell.kind = Cell::Kind::Text;
                cell.text = decodeEscapes(QString::fromUtf8(value));
            } else if (std::strcmp(type, "b") == 0) {
                if (!v)
                    continue;
                cell.kind = Cell::Kind::Boolean;
                // Only "1" or "true" count as true; any other text is false.
                cell.number = std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0 ? 1 : 0;
            } else if (std::strcmp(type, "d") == 0) {
                // An ISO 8601 date, written by a few programs in place of a serial number.
                const QString iso = QString::fromUtf8(value);
                // Only the first ten characters, the date, are read, so a time of day is dropped;
                // a text that is no date skips the cell.
                QDate date = QDate::fromString(iso.left(10), Qt::ISODate);
                if (!date.isValid())
                    continue;
                cell.kind = Cell::Kind::Date;
                cell.date = date;
                cell.number = dateToSerial(date, info.date1904);
            } else {
                // A formula without a stored result has an empty value.
                if (!v || !*value)
                    continue;
                double number = 0;
                if (!parseNumber(value, number))
                    throw openError(path, reasonCorrupt());
                // The style index is 0 when s is missing; a value that is no number makes the file
                // corrupt.
                cell = numberCell(number, formats.isDate(c.attribute("s").as_int(0)), info.date1904);
            }
            sheet.setCell(r, column, std::move(cell));
        }
    }
    return sheet;
}

} // namespace

Sheet readActiveSheet(const QString& path) {
    try {
        switch (recogniseWorkbookFile(path)) {
        case FileKind::Zip:
            return readXlsx(path);
        case FileKind::Compound:
            return readXls(path);
        case FileKind::Biff:
            return readBiffStream(path);
        case FileKind::Other:
            break;
        }
    } catch (const LimitExceeded&) {
        // Exceeding a limit is reported as a corrupt file and running out of memory as one too
        // large; FileKind::Other falls out of the switch to the corrupt error below.
        throw openError(path, reasonCorrupt());
    } catch (const std::bad_alloc&) {
        throw openError(path, reasonTooLarge());
    }
    throw openError(path, reasonCorrupt());
}

} // namespace spreadsheet
