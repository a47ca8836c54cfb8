#pragma once

// The active sheet of a workbook being exported into: its document, and its cells row by row as
// the export changes them, written back into the document when the workbook is saved.

#include <pugixml.hpp>

#include <QDate>
#include <QString>

#include <map>
#include <string>
#include <vector>

namespace spreadsheet::detail {

class Package;

enum class Value { Keep, Empty, Number, Text, Date };

struct CellEntry {
    int column = 0;
    int style = -1;
    Value value = Value::Empty;
    double number = 0;
    QString text;
    QDate date;
    pugi::xml_node original; // Keep: written back as it was
};

struct RowEntry {
    pugi::xml_node original;
    std::vector<CellEntry> cells; // ordered by column
};

class ExportSheet {
public:
    // Reads the sheet part; throws openError for the package's file when the part is missing,
    // damaged or no plain worksheet, LimitExceeded when it passes the limits.
    void load(const Package& package, const QString& part);

    const QString& part() const { return m_part; }
    std::vector<RowEntry>& rows() { return m_rows; }
    // The cell at row and column (1-based), added with the style of its row or column when the
    // sheet has none there. Throws std::out_of_range outside the sheet.
    CellEntry& cellAt(int row, int column);

    // Sets the widths of columns, in characters, in the sheet's <cols>.
    void setColumnWidths(const std::map<int, double>& widths);
    // The sheet part as it is now: the document as it was read, with the cells in place of the
    // old rows and the dimension that covers them.
    std::string write();

private:
    void readColumnStyles(const pugi::xml_node& worksheet);
    void readRows(const QString& path);
    struct Extent;
    void writeRows(std::string& out, Extent& extent) const;
    void writeRowStart(std::string& out, const RowEntry& row, int number) const;
    void writeCell(std::string& out, const CellEntry& cell, int row) const;
    void setDimension(const Extent& extent);
    void setColumnWidth(pugi::xml_node cols, int column, const std::string& width);

    QString m_part;
    pugi::xml_document m_doc;
    pugi::xml_node m_sheetData;
    std::string m_prefix;            // of the sheet's elements
    std::vector<RowEntry> m_rows;    // index = row - 1
    std::vector<int> m_columnStyles; // by column, from <cols>, for new cells; -1 for none
};

} // namespace spreadsheet::detail
