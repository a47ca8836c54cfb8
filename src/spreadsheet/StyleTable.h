#pragma once

// The cell styles of a workbook being exported into: what each style's number format shows, and
// new styles made from existing ones for the alignments and number formats the export sets.

#include "Formats.h"
#include "Xml.h"

#include <pugixml.hpp>

#include <QHash>
#include <QString>

#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace spreadsheet::detail {

class Package;

// A change of a cell's style asked for by the export.
struct StyleChange {
    static constexpr int noAlignment = -2; // the horizontal alignment taken away
    int alignment = -1;                    // Alignment, noAlignment, or -1 to keep
    QString format;                        // empty to keep

    bool isEmpty() const { return alignment == -1 && format.isEmpty(); }
};

class StyleTable {
public:
    // Reads the styles part of the package, when it names one that exists. Throws openError for
    // a part that is not well-formed, LimitExceeded for one that passes the limits.
    void load(const Package& package, const QString& part);

    const CellStyleFormats& kinds() const { return m_kinds; }
    // The index of the style that is style base with the change, added to the table when no
    // style is that already. Throws saveError when the workbook has no usable style table.
    int resolve(int base, const StyleChange& change);
    // The style of a cleared cell: style base without what an export sets, its number format
    // (General instead) and its horizontal alignment; base itself when it has neither. Fonts,
    // fills and borders stay. Throws saveError as resolve() does.
    int withoutExportFormat(int base);
    // Whether styles were added since the workbook was read or last written, and the new part.
    bool changed() const { return m_changed; }
    std::string write() const { return serializeDocument(m_doc); }
    void markWritten() { m_changed = false; }

private:
    void readNumberFormats();
    FormatKind formatKindOf(int numFmtId) const;
    int numberFormatId(const QString& code);
    int addStyle(const pugi::xml_node& xf, const std::string& content);
    bool hasGeneralFormat(const pugi::xml_node& xf) const;
    // A style's content in a form that is the same for styles that look alike, whichever way
    // their file writes the General format and no alignment.
    std::string plainContent(const pugi::xml_node& xf) const;

    QString m_path;
    pugi::xml_document m_doc;
    bool m_present = false;
    std::vector<pugi::xml_node> m_xfs;
    CellStyleFormats m_kinds;
    std::unordered_map<int, QString> m_numberFormatCodes; // the file's <numFmt>s, first of an id
    QHash<QString, int> m_numberFormatIds;                // and the first id of each code
    int m_maxNumberFormatId = 163;
    int m_numberFormatCount = 0;
    std::unordered_map<std::string, int> m_xfByContent;
    std::unordered_map<std::string, int> m_plainStyles; // by plainContent(), for withoutExportFormat()
    std::map<std::tuple<int, int, QString>, int> m_resolved;
    bool m_changed = false;
};

} // namespace spreadsheet::detail
