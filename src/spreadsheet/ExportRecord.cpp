/*
 * Keeps the range the last export wrote as a hidden definedName local to the active sheet, with an
 * absolute reference as its text. load parses the workbook part and finds the name. recorded
 * parses its reference back into a CellRange. record creates the name on first use and sets its
 * text. The held node points into the same document that write serializes, so load must run before
 * the others.
 */
#include "ExportRecord.h"

#include "Formats.h"
#include "Xml.h"

#include <algorithm>

namespace spreadsheet::detail {

namespace {

// The defined name of the record; names are compared without regard to case.
constexpr const char* recordName = "_Folivant_Export";

// "$A$1" or "A1" into row and column.
bool readReference(QString text, int& row, int& column) {
    text.remove(u'$');
    return parseCellReference(text.toLatin1().constData(), row, column);
}

// The reference of a range of the sheet: 'name'!$A$1:$F$13.
std::string referenceText(const QString& sheetName, const CellRange& range) {
    QString name = sheetName;
    // Quotes inside the sheet name are doubled within the quoted name, so a sheet named Q1's gives
    // 'Q1''s'!.
    name.replace(QStringLiteral("'"), QStringLiteral("''"));
    std::string text = "'" + name.toStdString() + "'!";
    const auto corner = [&text](int row, int column) {
        std::string reference;
        appendCellReference(reference, row, column);
        // The row digits follow the column letters, so F13 splits at index 1 into $F$13.
        const size_t digits = reference.find_first_of("0123456789");
        text += '$' + reference.substr(0, digits) + '$' + reference.substr(digits);
    };
    corner(range.firstRow, range.firstColumn);
    text += ':';
    corner(range.lastRow, range.lastColumn);
    return text;
}

} // namespace

void CellRange::add(int row, int column) {
    // A default range has firstRow 0 and so is empty, which makes the first cell added the whole
    // range. After that the range only grows: adding (3,2) then (1,5) gives rows 1 to 3 and
    // columns 2 to 5.
    if (isEmpty()) {
        *this = {row, column, row, column};
        return;
    }
    firstRow = std::min(firstRow, row);
    firstColumn = std::min(firstColumn, column);
    lastRow = std::max(lastRow, row);
    lastColumn = std::max(lastColumn, column);
}

void ExportRecord::load(const Package& package, const WorkbookInfo& info) {
    package.parse(info.workbookPart, package.readRequired(info.workbookPart), m_doc, keepFlags);
    m_sheet = info.activeIndex;
    m_sheetName = info.activeSheet().name;
    const pugi::xml_node names = childNamed(m_doc.document_element(), "definedNames");
    // Only names local to the active sheet count, and when several match, the last one in document
    // order is kept.
    for (pugi::xml_node name = names.first_child(); name; name = name.next_sibling())
        if (isNamed(name, "definedName") && name.attribute("localSheetId") &&
            name.attribute("localSheetId").as_int(-1) == m_sheet &&
            QString::fromUtf8(name.attribute("name").value())
                    .compare(QLatin1String(recordName), Qt::CaseInsensitive) == 0)
            m_name = name;
    // What was read becomes the file's state, so changed() stays false until record sets different
    // text.
    markWritten();
}

CellRange ExportRecord::recorded() const {
    if (!m_name)
        return {};
    const QString text = QString::fromUtf8(m_name.child_value()).trimmed();
    // The corners are the text after the last '!'. A single reference such as $B$2 serves as both
    // ends. A deleted range written as #REF! leaves an empty part that fails to parse, which gives
    // an empty range.
    const QStringList corners = text.mid(text.lastIndexOf(u'!') + 1).split(u':');
    CellRange range;
    if (corners.size() > 2 || !readReference(corners.first(), range.firstRow, range.firstColumn) ||
        !readReference(corners.last(), range.lastRow, range.lastColumn))
        return {};
    return range.isEmpty() ? CellRange{} : range;
}

void ExportRecord::record(const CellRange& range) {
    const std::string text = referenceText(m_sheetName, range);
    if (!m_name) {
        pugi::xml_node workbook = m_doc.document_element();
        const std::string prefix = prefixOf(workbook);
        pugi::xml_node names = childNamed(workbook, "definedNames");
        if (!names) {
            // In the place the workbook's schema gives it: after the sheets and what follows them.
            pugi::xml_node after;
            // The last of these three that exists wins, so the new element goes after it, checked
            // in the order externalReferences, functionGroups, sheets. With none of them present,
            // it is appended at the end.
            for (const char* before : {"sheets", "functionGroups", "externalReferences"})
                if (const pugi::xml_node found = childNamed(workbook, before))
                    after = found;
            names = after ? workbook.insert_child_after((prefix + "definedNames").c_str(), after)
                          : workbook.append_child((prefix + "definedNames").c_str());
        }
        // New elements take the workbook element's namespace prefix, so they share its namespace.
        m_name = names.append_child((prefix + "definedName").c_str());
        m_name.append_attribute("name") = recordName;
        m_name.append_attribute("localSheetId") = m_sheet;
        m_name.append_attribute("hidden") = "1";
    }
    m_name.text().set(text.c_str());
}

} // namespace spreadsheet::detail
