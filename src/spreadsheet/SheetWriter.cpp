// Writing the active sheet of an export: its column widths, rows, cells and dimension, in the
// document as it was read.

#include "ExportSheet.h"

#include "Formats.h"
#include "Xml.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace spreadsheet::detail {

namespace {

// Attributes of a row that are not written back: the number is written anew, and the spans hint
// would be wrong once cells change (it is optional).
bool rewrittenRowAttribute(const pugi::xml_attribute& a) {
    return std::strcmp(a.name(), "r") == 0 || std::strcmp(a.name(), "spans") == 0;
}

// False for a null row, as for rows made by cellAt, and for a row whose only attributes are r and
// spans; such a row is dropped when it has no cell to write.
bool hasKeptAttributes(const pugi::xml_node& row) {
    if (row)
        for (pugi::xml_attribute a = row.first_attribute(); a; a = a.next_attribute())
            if (!rewrittenRowAttribute(a))
                return true;
    return false;
}

// Appends ' name="value"'.
void appendAttribute(std::string& out, const pugi::xml_attribute& a) {
    out += ' ';
    out += a.name();
    out += "=\"";
    appendAttributeValue(out, a.value());
    out += '"';
}

// pugixml holds namespace declarations as attributes, so they are copied with the rest.
void appendStartTag(std::string& out, const pugi::xml_node& element) {
    out += '<';
    out += element.name();
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
        appendAttribute(out, a);
    out += '>';
}

void appendEndTag(std::string& out, const char* name) {
    out += "</";
    out += name;
    out += '>';
}

} // namespace

// The cells written, for the sheet's dimension.
struct ExportSheet::Extent {
    // Starting at INT_MAX and 0 makes the first add set all four; maxRow still 0 means no cell was
    // written.
    int minRow = INT_MAX, maxRow = 0, minColumn = INT_MAX, maxColumn = 0;

    void add(int row, int column) {
        minRow = std::min(minRow, row);
        maxRow = std::max(maxRow, row);
        minColumn = std::min(minColumn, column);
        maxColumn = std::max(maxColumn, column);
    }
};

void ExportSheet::setColumnWidths(const std::map<int, double>& widths) {
    if (widths.empty())
        return;
    pugi::xml_node worksheet = m_doc.document_element();
    pugi::xml_node cols = childNamed(worksheet, "cols");
    // A new cols element goes directly before sheetData.
    if (!cols)
        cols = worksheet.insert_child_before((m_prefix + "cols").c_str(), m_sheetData);
    for (const auto& [column, characters] : widths) {
        // The file holds the width with the cell padding: whole pixels of a 7-pixel digit, in 1/256.
        const double width = std::trunc((characters * 7 + 5) / 7 * 256) / 256;
        std::string widthText;
        appendNumber(widthText, width);
        setColumnWidth(cols, column, widthText);
    }
}

void ExportSheet::setColumnWidth(pugi::xml_node cols, int column, const std::string& width) {
    pugi::xml_node target;
    pugi::xml_node after; // the first <col> that starts after the column
    for (pugi::xml_node col = cols.first_child(); col; col = col.next_sibling()) {
        if (!isNamed(col, "col"))
            continue;
        const int min = col.attribute("min").as_int();
        const int max = col.attribute("max").as_int();
        // Example: col min 2 max 8 and column 5: a copy set to 2–4 goes before it, a copy set to
        // 6–8 after it, and the original becomes 5–5; the copies keep all other attributes, any
        // old width included.
        if (min <= column && column <= max) {
            // Split the range so that only this column changes.
            if (min < column) {
                pugi::xml_node left = cols.insert_copy_before(col, col);
                left.attribute("max") = column - 1;
            }
            if (column < max) {
                pugi::xml_node right = cols.insert_copy_after(col, col);
                right.attribute("min") = column + 1;
            }
            col.attribute("min") = column;
            col.attribute("max") = column;
            target = col;
            break;
        }
        // Remembering the first range that starts past the column lets a new col keep the ranges
        // in order when they already were.
        if (min > column && !after)
            after = col;
    }
    if (!target) {
        target = after ? cols.insert_child_before((m_prefix + "col").c_str(), after)
                       : cols.append_child((m_prefix + "col").c_str());
        target.append_attribute("min") = column;
        target.append_attribute("max") = column;
    }
    attributeFor(target, "width") = width.c_str();
    attributeFor(target, "customWidth") = "1";
}

void ExportSheet::writeRows(std::string& out, Extent& extent) const {
    const std::string rowTag = m_prefix + "row";
    // Row i is written as row number i + 1; a row with no cell holding a value or style and no
    // kept attribute is left out, and a kept row with nothing in it becomes an empty row element
    // that adds nothing to the extent.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const RowEntry& row = m_rows[i];
        const int r = static_cast<int>(i) + 1;
        const bool anyCell = std::any_of(row.cells.begin(), row.cells.end(), [](const CellEntry& c) {
            return c.value != Value::Empty || c.style >= 0;
        });
        if (!anyCell && !hasKeptAttributes(row.original))
            continue;
        writeRowStart(out, row, r);
        for (const CellEntry& cell : row.cells) {
            if (cell.value == Value::Empty && cell.style < 0)
                continue;
            extent.add(r, cell.column);
            // Kept cells are copied from their original element; the others are built by
            // writeCell.
            if (cell.value == Value::Keep)
                out += serialize(cell.original);
            else
                writeCell(out, cell, r);
        }
        appendEndTag(out, rowTag.c_str());
    }
}

// r is written first, then the original attributes in their order, leaving out the old r and
// spans.
void ExportSheet::writeRowStart(std::string& out, const RowEntry& row, int number) const {
    out += '<';
    out += m_prefix;
    out += "row r=\"";
    out += std::to_string(number);
    out += '"';
    if (row.original)
        for (pugi::xml_attribute a = row.original.first_attribute(); a; a = a.next_attribute())
            if (!rewrittenRowAttribute(a))
                appendAttribute(out, a);
    out += '>';
}

void ExportSheet::writeCell(std::string& out, const CellEntry& cell, int row) const {
    const std::string cTag = m_prefix + "c";
    out += '<';
    out += cTag;
    out += " r=\"";
    appendCellReference(out, row, cell.column);
    out += '"';
    // A style of -1 leaves out s.
    if (cell.style >= 0) {
        out += " s=\"";
        out += std::to_string(cell.style);
        out += '"';
    }
    const bool hasText = cell.value == Value::Text && !cell.text.isEmpty();
    // Numbers and dates are both written as a plain v value, text as an inline string; empty text
    // and any other value leave a self-closing element with only r and s.
    if (cell.value == Value::Number || cell.value == Value::Date) {
        const std::string vTag = m_prefix + "v";
        out += "><";
        out += vTag;
        out += '>';
        appendNumber(out, cell.number);
        appendEndTag(out, vTag.c_str());
    } else if (hasText) {
        const std::string isTag = m_prefix + "is";
        const std::string tTag = m_prefix + "t";
        // hasText guarantees the text is not empty, so front and back are valid; text with a
        // leading or trailing space, a line break or a tab gets xml:space="preserve".
        const bool preserve = cell.text.front().isSpace() || cell.text.back().isSpace() ||
                              cell.text.contains(u'\n') || cell.text.contains(u'\t');
        out += " t=\"inlineStr\"><";
        out += isTag;
        out += "><";
        out += tTag;
        if (preserve)
            out += " xml:space=\"preserve\"";
        out += '>';
        appendEscapedText(out, cell.text);
        appendEndTag(out, tTag.c_str());
        appendEndTag(out, isTag.c_str());
    } else {
        out += "/>";
        return;
    }
    appendEndTag(out, cTag.c_str());
}

void ExportSheet::setDimension(const Extent& extent) {
    pugi::xml_node dimension = childNamed(m_doc.document_element(), "dimension");
    // A sheet without a dimension element is not given one.
    if (!dimension)
        return;
    std::string ref;
    // The reference is a bounding box: cells B2 and A5 give A2:B5, a single cell B2 gives B2, and
    // no cells give A1.
    if (extent.maxRow == 0) {
        ref = "A1";
    } else {
        appendCellReference(ref, extent.minRow, extent.minColumn);
        if (extent.minRow != extent.maxRow || extent.minColumn != extent.maxColumn) {
            ref += ':';
            appendCellReference(ref, extent.maxRow, extent.maxColumn);
        }
    }
    attributeFor(dimension, "ref") = ref.c_str();
}

std::string ExportSheet::write() {
    std::string rowsXml;
    rowsXml.reserve(m_rows.size() * 200);
    Extent extent;
    // Rows are written first because the dimension needs their extent, and it is set in the
    // document before serialisation so the new ref is written out.
    writeRows(rowsXml, extent);
    setDimension(extent);

    // The document is written as it was, with the new rows in place of the old sheetData content.
    std::string xml;
    xml.reserve(rowsXml.size() + 4096);
    const pugi::xml_node worksheet = m_doc.document_element();
    // Nodes outside worksheet and worksheet's other children are serialised unchanged; the tags of
    // worksheet and sheetData are written by hand so the old rows are never serialised and rowsXml
    // takes their place.
    for (pugi::xml_node n = m_doc.first_child(); n; n = n.next_sibling()) {
        if (n != worksheet) {
            xml += serialize(n);
            continue;
        }
        appendStartTag(xml, worksheet);
        for (pugi::xml_node c = worksheet.first_child(); c; c = c.next_sibling()) {
            if (c != m_sheetData) {
                xml += serialize(c);
                continue;
            }
            appendStartTag(xml, m_sheetData);
            xml += rowsXml;
            appendEndTag(xml, m_sheetData.name());
        }
        appendEndTag(xml, worksheet.name());
    }
    return xml;
}

} // namespace spreadsheet::detail
