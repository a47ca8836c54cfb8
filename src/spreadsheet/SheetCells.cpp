// Reading the active sheet of an export: its rows, cells and column styles.

#include "ExportSheet.h"

#include "Formats.h"
#include "Package.h"
#include "WorkbookParts.h"

#include <algorithm>
#include <stdexcept>

namespace spreadsheet::detail {

// The root must be worksheet with a sheetData child, or the sheet is refused as not plain; column
// styles are read before rows so cellAt can fall back on them.
void ExportSheet::load(const Package& package, const QString& part) {
    const QString& path = package.path();
    m_part = part;
    if (part.isEmpty() || !package.contains(part))
        throw openError(path, reasonCorrupt());
    package.parse(part, package.readRequired(part), m_doc, keepFlags);
    const pugi::xml_node worksheet = m_doc.document_element();
    m_sheetData = childNamed(worksheet, "sheetData");
    if (!isNamed(worksheet, "worksheet") || !m_sheetData)
        throw openError(path, reasonSheetNotPlain());
    // Elements written later take the same namespace prefix as sheetData.
    m_prefix = prefixOf(m_sheetData);
    readColumnStyles(worksheet);
    readRows(path);
}

void ExportSheet::readRows(const QString& path) {
    int rowNumber = 0;
    int cellCount = 0;
    for (pugi::xml_node row = m_sheetData.first_child(); row; row = row.next_sibling()) {
        if (!isNamed(row, "row"))
            continue;
        // m_rows is indexed by row number minus one and grown to the highest row seen; rows absent
        // from the file stay as empty entries.
        rowNumber = rowNumberOf(row, rowNumber, path);
        if (static_cast<int>(m_rows.size()) < rowNumber)
            m_rows.resize(static_cast<size_t>(rowNumber));
        RowEntry& entry = m_rows[static_cast<size_t>(rowNumber - 1)];
        entry.original = row;
        int column = 0;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (!isNamed(c, "c"))
                continue;
            // A cell must lie in its row: c r="B3" inside row 2 is refused.
            const auto [r, col] = cellPlaceOf(c, rowNumber, column, path);
            if (r != rowNumber)
                throw openError(path, reasonCorrupt());
            column = col;
            CellEntry cell;
            cell.column = col;
            // -1 marks a cell with no s attribute; Keep makes writeRows copy the original element
            // unchanged.
            cell.style = c.attribute("s").as_int(-1);
            cell.value = Value::Keep;
            cell.original = c;
            // Columns must strictly increase within a row, which cellAt's binary search relies on;
            // the cell count runs over the whole sheet.
            if (!entry.cells.empty() && entry.cells.back().column >= col)
                throw openError(path, reasonCorrupt());
            if (++cellCount > limits::cells)
                throw LimitExceeded();
            entry.cells.push_back(cell);
        }
    }
}

void ExportSheet::readColumnStyles(const pugi::xml_node& worksheet) {
    // The last <col> that covers a column gives its style. Walking them backwards, each column is
    // set once: next[c] is the first column from c on that no later range has set.
    std::vector<pugi::xml_node> styled;
    int ranges = 0;
    for (pugi::xml_node col = childNamed(worksheet, "cols").first_child(); col; col = col.next_sibling()) {
        if (!isNamed(col, "col"))
            continue;
        // Every col counts toward the limit, styled or not.
        if (++ranges > limits::columnRanges)
            throw LimitExceeded();
        if (col.attribute("style"))
            styled.push_back(col);
    }
    // Indexed by column 1 to 16384, index 0 unused, -1 for no style; next has one more slot so
    // that unset(16385) stops at itself.
    m_columnStyles.assign(16385, -1);
    if (styled.empty())
        return;
    std::vector<int> next(16386);
    for (int c = 0; c <= 16385; ++c)
        next[static_cast<size_t>(c)] = c;
    // Finds the first unset column from c, halving the path as it goes so later searches skip runs
    // already set.
    auto unset = [&next](int c) {
        while (next[static_cast<size_t>(c)] != c) {
            next[static_cast<size_t>(c)] = next[static_cast<size_t>(next[static_cast<size_t>(c)])];
            c = next[static_cast<size_t>(c)];
        }
        return c;
    };
    // Example: col 1–10 style 3 followed by col 5–6 style 7. Walking backwards, 5 and 6 get 7;
    // then the first range sets 1–4, unset(5) jumps to 7, and 7–10 get 3.
    for (auto it = styled.rbegin(); it != styled.rend(); ++it) {
        const int style = it->attribute("style").as_int();
        // A missing min reads as 0 and is raised to 1; a missing max reads as 0, which skips the
        // range.
        const int first = std::max(1, it->attribute("min").as_int());
        const int last = std::min(16384, it->attribute("max").as_int());
        if (first > last) // also a range that starts past the last column of a sheet
            continue;
        for (int c = unset(first); c <= last; c = unset(c + 1)) {
            m_columnStyles[static_cast<size_t>(c)] = style;
            next[static_cast<size_t>(c)] = c + 1;
        }
    }
}

// Returns the cell at row and column, creating it if absent and keeping the row's cells sorted by
// column.
CellEntry& ExportSheet::cellAt(int row, int column) {
    if (row < 1 || row > 1048576 || column < 1 || column > 16384)
        throw std::out_of_range("cell outside the sheet");
    if (static_cast<int>(m_rows.size()) < row)
        m_rows.resize(static_cast<size_t>(row));
    RowEntry& entry = m_rows[static_cast<size_t>(row - 1)];
    auto& cells = entry.cells;
    auto it = cells.end();
    // A column past the last cell is appended without searching.
    if (!cells.empty() && cells.back().column >= column) {
        it = std::lower_bound(cells.begin(), cells.end(), column,
                              [](const CellEntry& c, int col) { return c.column < col; });
        if (it != cells.end() && it->column == column)
            return *it;
    }
    CellEntry cell;
    cell.column = column;
    // A new cell takes the style of its row or column, as the spreadsheet program gives it.
    if (entry.original && entry.original.attribute("customFormat").as_bool() && entry.original.attribute("s"))
        cell.style = entry.original.attribute("s").as_int();
    else if (static_cast<size_t>(column) < m_columnStyles.size() &&
             m_columnStyles[static_cast<size_t>(column)] >= 0)
        cell.style = m_columnStyles[static_cast<size_t>(column)];
    return *cells.insert(it, cell);
}

} // namespace spreadsheet::detail
