#pragma once

// The parts of a workbook package that say where everything is: relationships, the workbook part
// and its sheets, the cell styles' number formats, and the strings and rows of a sheet.

#include "Formats.h"
#include "Package.h"
#include "Xml.h"

#include <QList>
#include <QString>

namespace spreadsheet::detail {

// The number of a sheet's <row>: its r, or the one after the previous row
// when it has none. Throws openError for the file at path when out of range.
int rowNumberOf(const pugi::xml_node& row, int previous, const QString& path);

struct CellPlace {
    int row = 0;
    int column = 0;
};
// The place of a sheet's <c> in the row numbered rowNumber: its r, or the column after the
// previous cell's when it has none. Throws openError for the file at path when r is no cell
// reference.
CellPlace cellPlaceOf(const pugi::xml_node& c, int rowNumber, int previousColumn, const QString& path);

struct Relationship {
    QString id;
    QString type;   // full type URI
    QString target; // resolved part name, without a leading "/"
    bool external = false;
};

// "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels"
QString relationshipsPartOf(const QString& part);
// Resolves a relationship target against the part that holds the relationship.
QString resolveTarget(const QString& sourcePart, const QString& target);
QList<Relationship> readRelationships(const Package& package, const QString& sourcePart);
bool typeIs(const QString& type, const char* suffix);

struct SheetEntry {
    QString name;
    QString part; // empty when the relationship is missing
};

struct WorkbookInfo {
    QString workbookPart;
    bool date1904 = false;
    int activeIndex = 0;
    QList<SheetEntry> sheets;
    QList<Relationship> relationships;
    QString sharedStringsPart;
    QString stylesPart;

    const SheetEntry& activeSheet() const { return sheets.at(activeIndex); }
};

// Reads the package relationships and the workbook part. Throws openError for a package without
// a workbook or without sheets.
WorkbookInfo readWorkbookInfo(const Package& package);

// The kinds of the cell styles (cellXfs) by the number formats they show.
CellStyleFormats readCellStyleFormats(const pugi::xml_document& styles);

// The text of a rich or plain string item (<si> or <is>): every <t> except phonetic runs.
QString stringItemText(const pugi::xml_node& item);

} // namespace spreadsheet::detail
