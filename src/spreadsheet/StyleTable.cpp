/*
 * Keeps a workbook's styles part as a pugixml document and derives new cell styles from the
 * existing ones. load() must run first: it parses the part, records the number formats, and keeps
 * one node per <xf> of <cellXfs> in m_xfs along with each style's format kind. resolve() copies a
 * base style, applies an alignment or number format change, and reuses any style with the same
 * canonical content, calling addStyle() only when none matches. withoutExportFormat() finds a
 * style's plain form through plainContent() keys or through resolve(). m_changed tells callers
 * that the document needs writing.
 */
#include "StyleTable.h"

#include "Package.h"

#include <algorithm>

namespace spreadsheet::detail {

namespace {

// An element's content in a form that does not depend on attribute order, to compare styles.
// Walks the tree without recursion: its depth comes from the file.
void canonical(const pugi::xml_node& root, std::string& out) {
    // Example: <xf b="2" a="1"><alignment/></xf> gives <xf a="1" b="2"><alignment></></>.
    // Attributes are sorted, every end tag is the bare "</>", and text is appended as it is.
    pugi::xml_node node = root;
    for (;;) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            out += node.value();
        } else if (node.type() == pugi::node_element) {
            out += '<';
            out += localName(node.name());
            std::vector<std::pair<std::string, std::string>> attributes;
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
                attributes.emplace_back(a.name(), a.value());
            // Pairs sort by name, then by value, so the order in the file has no effect.
            std::sort(attributes.begin(), attributes.end());
            for (const auto& [name, value] : attributes)
                out += ' ' + name + "=\"" + value + '"';
            out += '>';
            // The element's end tag is written later, when the walk climbs back past it.
            if (const pugi::xml_node child = node.first_child()) {
                node = child;
                continue;
            }
            out += "</>";
        }
        // Up to the next sibling, closing the elements left on the way.
        while (node != root && !node.next_sibling()) {
            node = node.parent();
            out += "</>";
        }
        // Reaching root means its whole subtree is written. A childless root returns here straight
        // after its own text or "</>".
        if (node == root)
            return;
        node = node.next_sibling();
    }
}

} // namespace

// m_path is kept even when no styles are read, for later error messages. With an empty or absent
// part, m_present stays false and resolve() throws reasonNoStyles.
void StyleTable::load(const Package& package, const QString& part) {
    m_path = package.path();
    if (part.isEmpty())
        return;
    const auto bytes = package.read(part);
    if (!bytes)
        return;
    package.parse(part, *bytes, m_doc, keepFlags);
    m_present = true;
    // Number formats are read before the styles, so formatKindOf() sees the file's own codes.
    readNumberFormats();
    for (pugi::xml_node xf = childNamed(m_doc.document_element(), "cellXfs").first_child(); xf;
         xf = xf.next_sibling())
        if (isNamed(xf, "xf")) {
            m_kinds.add(formatKindOf(xf.attribute("numFmtId").as_int(0)));
            m_xfs.push_back(xf);
        }
}

void StyleTable::readNumberFormats() {
    for (pugi::xml_node f = childNamed(m_doc.document_element(), "numFmts").first_child(); f;
         f = f.next_sibling()) {
        if (!isNamed(f, "numFmt"))
            continue;
        // Every <numFmt> counts, duplicates included. The limit throws before the one over it is
        // stored.
        if (++m_numberFormatCount > limits::numberFormats)
            throw LimitExceeded();
        const int id = f.attribute("numFmtId").as_int(-1);
        const QString code = QString::fromUtf8(f.attribute("formatCode").value());
        // emplace leaves an earlier entry in place, so the first code of an id is kept.
        m_numberFormatCodes.emplace(id, code);
        if (!m_numberFormatIds.contains(code))
            m_numberFormatIds.insert(code, f.attribute("numFmtId").as_int());
        // The maximum starts at 163, so numberFormatId() hands out ids from 164 on.
        m_maxNumberFormatId = std::max(m_maxNumberFormatId, f.attribute("numFmtId").as_int());
    }
}

FormatKind StyleTable::formatKindOf(int numFmtId) const {
    const auto f = m_numberFormatCodes.find(numFmtId);
    // An id the file does not define is passed without a code, leaving formatKind() to judge by
    // the id alone.
    return formatKind(numFmtId, f != m_numberFormatCodes.end() ? &f->second : nullptr);
}

int StyleTable::numberFormatId(const QString& code) {
    // A built-in code keeps its fixed id and adds no <numFmt>.
    const int builtin = builtinFormatId(code);
    if (builtin >= 0)
        return builtin;
    if (const auto known = m_numberFormatIds.constFind(code); known != m_numberFormatIds.constEnd())
        return *known;
    pugi::xml_node styleSheet = m_doc.document_element();
    pugi::xml_node numFmts = childNamed(styleSheet, "numFmts");
    // New elements take the stylesheet's namespace prefix.
    const std::string p = prefixOf(styleSheet);
    if (!numFmts)
        numFmts = styleSheet.prepend_child((p + "numFmts").c_str());
    // Example: with 170 as the file's highest id the new one is 171; with no custom formats it is
    // 164.
    const int id = ++m_maxNumberFormatId;
    pugi::xml_node f = numFmts.append_child((p + "numFmt").c_str());
    f.append_attribute("numFmtId") = id;
    f.append_attribute("formatCode") = code.toUtf8().constData();
    m_numberFormatCodes.emplace(id, code);
    m_numberFormatIds.insert(code, id);
    ++m_numberFormatCount;
    // The count covers the file's own <numFmt>s as well as the added ones.
    attributeFor(numFmts, "count") = m_numberFormatCount;
    m_changed = true;
    return id;
}

int StyleTable::resolve(int base, const StyleChange& change) {
    // The same base and change always give the cached index, even for an out-of-range base.
    const auto key = std::make_tuple(base, change.alignment, change.format);
    if (const auto it = m_resolved.find(key); it != m_resolved.end())
        return it->second;
    if (!m_present)
        throw saveError(m_path, reasonNoStyles());
    if (!childNamed(m_doc.document_element(), "cellXfs") || m_xfs.empty())
        throw saveError(m_path, reasonStylesIncomplete());
    // The content index is built on the first miss. For styles with equal content the first index
    // stays.
    if (m_xfByContent.empty())
        for (size_t i = 0; i < m_xfs.size(); ++i) {
            std::string c;
            canonical(m_xfs[i], c);
            m_xfByContent.emplace(c, static_cast<int>(i));
        }

    // The new style: a copy of the cell's style with the change; never an edit of a style in use.
    pugi::xml_document scratch;
    // Example: base -1, or a base past the end, copies style 0.
    const int from = base >= 0 && base < static_cast<int>(m_xfs.size()) ? base : 0;
    // The copy lives in a scratch document, so the table changes only through addStyle().
    pugi::xml_node xf = scratch.append_copy(m_xfs[static_cast<size_t>(from)]);
    // Taking a format or an alignment away gives the style it was made from, where it can.
    if (!change.format.isEmpty()) {
        const int id = numberFormatId(change.format);
        attributeFor(xf, "numFmtId") = std::to_string(id).c_str();
        // Id 0 is General, so no applyNumberFormat flag is needed.
        if (id == 0)
            xf.remove_attribute("applyNumberFormat");
        else
            attributeFor(xf, "applyNumberFormat") = "1";
    }
    if (change.alignment >= 0) {
        pugi::xml_node alignment = childNamed(xf, "alignment");
        if (!alignment)
            alignment = xf.prepend_child((prefixOf(xf) + "alignment").c_str());
        attributeFor(alignment, "horizontal") =
            change.alignment == static_cast<int>(Alignment::Center) ? "center" : "left";
        attributeFor(xf, "applyAlignment") = "1";
    } else if (change.alignment == StyleChange::noAlignment) {
        pugi::xml_node alignment = childNamed(xf, "alignment");
        alignment.remove_attribute("horizontal");
        // The <alignment> element and applyAlignment go only when nothing else is left in it.
        if (alignment && !alignment.first_attribute() && !alignment.first_child()) {
            xf.remove_child(alignment);
            xf.remove_attribute("applyAlignment");
        }
    }
    std::string content;
    canonical(xf, content);
    const auto same = m_xfByContent.find(content);
    // numberFormatId() may already have set m_changed even when an existing style matches.
    const int index = same != m_xfByContent.end() ? same->second : addStyle(xf, content);
    m_resolved.emplace(key, index);
    return index;
}

bool StyleTable::hasGeneralFormat(const pugi::xml_node& xf) const {
    const int id = xf.attribute("numFmtId").as_int(0);
    const auto code = m_numberFormatCodes.find(id);
    // A code the file defines decides, compared without case to the General code, even for id 0.
    // An undefined id is General only when it is 0.
    return code != m_numberFormatCodes.end()
               ? code->second.compare(builtinFormatCode(0), Qt::CaseInsensitive) == 0
               : id == 0;
}

std::string StyleTable::plainContent(const pugi::xml_node& style) const {
    pugi::xml_document scratch;
    pugi::xml_node xf = scratch.append_copy(style);
    // General written under any id becomes id 0, so equal styles give equal content.
    if (hasGeneralFormat(xf))
        attributeFor(xf, "numFmtId") = "0";
    // The apply flags are dropped, so styles that differ only in them match.
    xf.remove_attribute("applyNumberFormat");
    xf.remove_attribute("applyAlignment");
    pugi::xml_node alignment = childNamed(xf, "alignment");
    // A horizontal of "general" counts as no alignment.
    if (QLatin1String(alignment.attribute("horizontal").value()) == QLatin1String("general"))
        alignment.remove_attribute("horizontal");
    if (alignment && !alignment.first_attribute() && !alignment.first_child())
        xf.remove_child(alignment);
    std::string content;
    canonical(xf, content);
    return content;
}

int StyleTable::withoutExportFormat(int base) {
    // An index outside the table is returned unchanged.
    if (base < 0 || base >= static_cast<int>(m_xfs.size()))
        return base;
    const pugi::xml_node xf = m_xfs[static_cast<size_t>(base)];
    const char* horizontal = childNamed(xf, "alignment").attribute("horizontal").value();
    // An empty horizontal, or "general", counts as unaligned.
    const bool aligned = *horizontal && QLatin1String(horizontal) != QLatin1String("general");
    const bool formatted = !hasGeneralFormat(xf);
    if (!aligned && !formatted)
        return base;
    // The style it was made from, when the workbook has it: clearing an export's cells adds no
    // styles, however the file writes "General" and "no alignment".
    if (m_plainStyles.empty())
        for (size_t i = 0; i < m_xfs.size(); ++i)
            m_plainStyles.emplace(plainContent(m_xfs[i]), static_cast<int>(i));
    pugi::xml_document scratch;
    pugi::xml_node plain = scratch.append_copy(xf);
    // plain is the style with General and no horizontal alignment; its plainContent() key then
    // matches any existing style that looks the same.
    attributeFor(plain, "numFmtId") = "0";
    childNamed(plain, "alignment").remove_attribute("horizontal");
    const std::string content = plainContent(plain);
    if (const auto found = m_plainStyles.find(content); found != m_plainStyles.end())
        return found->second;
    const int index = resolve(
        base, {aligned ? StyleChange::noAlignment : -1, formatted ? builtinFormatCode(0) : QString()});
    // Cached under the same key, so a later clear of an equal style reuses this index.
    m_plainStyles.emplace(content, index);
    return index;
}

int StyleTable::addStyle(const pugi::xml_node& xf, const std::string& content) {
    pugi::xml_node cellXfs = childNamed(m_doc.document_element(), "cellXfs");
    // The copy goes to the end of <cellXfs>, so its index is the old size of m_xfs.
    pugi::xml_node added = cellXfs.append_copy(xf);
    const int index = static_cast<int>(m_xfs.size());
    m_xfs.push_back(added);
    // Styles the export adds are not the file's: they do not count against its limit.
    m_kinds.kinds.push_back(formatKindOf(added.attribute("numFmtId").as_int(0)));
    m_xfByContent.emplace(content, index);
    attributeFor(cellXfs, "count") = static_cast<int>(m_xfs.size());
    m_changed = true;
    return index;
}

} // namespace spreadsheet::detail
