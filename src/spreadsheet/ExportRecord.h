#pragma once

// What the last export wrote into a sheet, kept in the workbook itself as a hidden defined name of
// that sheet, so that the next export clears all of it whatever its size. Spreadsheet programs
// keep such a name when they save the workbook, and move its range with the rows and columns
// a person inserts or deletes.

#include "WorkbookParts.h"
#include "Xml.h"

#include <pugixml.hpp>

#include <QString>

#include <string>

namespace spreadsheet::detail {

struct CellRange {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    bool isEmpty() const { return lastRow < firstRow || lastColumn < firstColumn || firstRow < 1; }
    // Takes in the cell at row and column.
    void add(int row, int column);
};

class ExportRecord {
public:
    // Reads the defined names of the workbook part. Throws openError when the part is damaged.
    void load(const Package& package, const WorkbookInfo& info);

    // The range recorded for the active sheet: empty when there is none, or when it no longer
    // names cells of that sheet (a program wrote #REF! once they were deleted).
    CellRange recorded() const;
    // Records the range for the active sheet.
    void record(const CellRange& range);
    // Whether the record differs from the one in the file, and the workbook part with it.
    bool changed() const { return m_name && m_name.child_value() != m_inFile; }
    std::string write() const { return serializeDocument(m_doc); }
    void markWritten() { m_inFile = m_name ? m_name.child_value() : std::string(); }

private:
    pugi::xml_document m_doc;
    pugi::xml_node m_name; // the active sheet's definedName, when there is one
    std::string m_inFile;  // its text in the file
    int m_sheet = 0;
    QString m_sheetName;
};

} // namespace spreadsheet::detail
