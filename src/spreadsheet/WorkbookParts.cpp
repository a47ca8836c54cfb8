/*
 * Helpers that read an .xlsx package's structure: row and cell positions, relationship parts and
 * their resolved targets, the workbook part with its sheets, the format kind of each cell style,
 * and the text of shared-string items. readWorkbookInfo() finds the workbook through the package
 * relationships, takes the shared strings and styles parts from the workbook's relationships, maps
 * each sheet to its part by relationship id, and picks the active sheet. Structure it cannot use
 * throws openError with reasonCorrupt, and counts over the limits throw as well.
 */
#include "WorkbookParts.h"

#include <QHash>

namespace spreadsheet::detail {

int rowNumberOf(const pugi::xml_node& row, int previous, const QString& path) {
    // A row without r is the one after the previous: previous 7 gives 8.
    const int number = row.attribute("r").as_int(previous + 1);
    if (number < 1 || number > 1048576)
        throw openError(path, reasonCorrupt());
    return number;
}

CellPlace cellPlaceOf(const pugi::xml_node& c, int rowNumber, int previousColumn, const QString& path) {
    // Without r, a cell takes the next column of the row: previous column 3 gives 4. With r, both
    // row and column come from the reference.
    CellPlace place{rowNumber, previousColumn + 1};
    if (const pugi::xml_attribute ref = c.attribute("r"))
        if (!parseCellReference(ref.value(), place.row, place.column))
            throw openError(path, reasonCorrupt());
    return place;
}

QString relationshipsPartOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    // Example: "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". A part with no slash gives
    // "_rels/name.rels".
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// Example: from "xl/worksheets/sheet1.xml", "../drawings/d1.xml" gives "xl/drawings/d1.xml", and
// "/xl/styles.xml" gives "xl/styles.xml". A ".." above the top is ignored, and the result never
// starts with a slash.
QString resolveTarget(const QString& sourcePart, const QString& target) {
    QString t = target;
    // Targets are URIs: percent-escapes are decoded, a fragment is no part of the name.
    if (t.contains(u'%'))
        t = QString::fromUtf8(QByteArray::fromPercentEncoding(t.toUtf8()));
    t.replace(u'\\', u'/');
    QStringList segments;
    if (!t.startsWith(u'/')) {
        const qsizetype slash = sourcePart.lastIndexOf(u'/');
        if (slash >= 0)
            segments = sourcePart.left(slash).split(u'/', Qt::SkipEmptyParts);
    }
    for (const QString& s : t.split(u'/', Qt::SkipEmptyParts)) {
        if (s == u".")
            continue;
        if (s == u"..") {
            if (!segments.isEmpty())
                segments.removeLast();
            continue;
        }
        segments << s;
    }
    return segments.join(u'/');
}

bool typeIs(const QString& type, const char* suffix) {
    // The suffix must be the whole last segment: ".../relationships/styles" matches "styles", but
    // a type ending in "xstyles" does not.
    return type.endsWith(QLatin1Char('/') + QLatin1String(suffix));
}

QList<Relationship> readRelationships(const Package& package, const QString& sourcePart) {
    QList<Relationship> list;
    // An empty source part means the package's own relationships.
    const QString relsPart =
        sourcePart.isEmpty() ? QStringLiteral("_rels/.rels") : relationshipsPartOf(sourcePart);
    const auto bytes = package.read(relsPart);
    // A missing relationships part gives an empty list, not an error.
    if (!bytes)
        return list;
    pugi::xml_document doc;
    package.parse(relsPart, *bytes, doc, pugi::parse_default);
    for (pugi::xml_node r = doc.document_element().first_child(); r; r = r.next_sibling()) {
        if (!isNamed(r, "Relationship"))
            continue;
        Relationship rel;
        rel.id = QString::fromUtf8(r.attribute("Id").value());
        rel.type = QString::fromUtf8(r.attribute("Type").value());
        rel.external = QLatin1String(r.attribute("TargetMode").value()) == QLatin1String("External");
        const QString target = QString::fromUtf8(r.attribute("Target").value());
        // External targets are kept as written; internal ones become part names.
        rel.target = rel.external ? target : resolveTarget(sourcePart, target);
        // The check comes before adding, so the entry past limits::relationships throws.
        if (list.size() >= limits::relationships)
            throw openError(package.path(), reasonCorrupt());
        list << rel;
    }
    return list;
}

WorkbookInfo readWorkbookInfo(const Package& package) {
    WorkbookInfo info;
    // The first of them that exists is the workbook; only a few are looked up, as a look-up may
    // pass every entry of the package.
    int candidates = 0;
    for (const Relationship& rel : readRelationships(package, {}))
        if (!rel.external && typeIs(rel.type, "officeDocument") && ++candidates <= 8 &&
            package.contains(rel.target)) {
            info.workbookPart = rel.target;
            break;
        }
    if (info.workbookPart.isEmpty()) {
        // With no usable relationship, the usual part name is the last resort.
        if (!package.contains(QStringLiteral("xl/workbook.xml")))
            throw openError(package.path(), reasonCorrupt());
        info.workbookPart = QStringLiteral("xl/workbook.xml");
    }

    pugi::xml_document doc;
    package.parse(info.workbookPart, package.readRequired(info.workbookPart), doc, pugi::parse_default);
    const pugi::xml_node workbook = doc.document_element();
    if (!isNamed(workbook, "workbook"))
        throw openError(package.path(), reasonCorrupt());

    const QString date1904 =
        QString::fromUtf8(childNamed(workbook, "workbookPr").attribute("date1904").value());
    // Only "1" or "true", in any case, turns on the 1904 date system.
    info.date1904 = date1904 == u"1" || date1904.compare(u"true", Qt::CaseInsensitive) == 0;

    info.relationships = readRelationships(package, info.workbookPart);
    for (const Relationship& rel : std::as_const(info.relationships)) {
        if (rel.external)
            continue;
        // A later relationship of the same type overwrites an earlier one.
        if (typeIs(rel.type, "sharedStrings"))
            info.sharedStringsPart = rel.target;
        else if (typeIs(rel.type, "styles"))
            info.stylesPart = rel.target;
    }

    // The last internal relationship of an id wins, as when they were searched in order.
    QHash<QString, QString> targets;
    for (const Relationship& rel : std::as_const(info.relationships))
        if (!rel.external)
            targets.insert(rel.id, rel.target);
    for (pugi::xml_node s = childNamed(workbook, "sheets").first_child(); s; s = s.next_sibling()) {
        if (!isNamed(s, "sheet"))
            continue;
        if (info.sheets.size() >= limits::sheets)
            throw openError(package.path(), reasonCorrupt());
        SheetEntry entry;
        entry.name = QString::fromUtf8(s.attribute("name").value());
        // A sheet whose id matches no internal relationship gets an empty part.
        entry.part = targets.value(relationshipId(s));
        info.sheets << entry;
    }
    if (info.sheets.isEmpty())
        throw openError(package.path(), reasonCorrupt());

    // activeTab counts the tabs in the order of <sheets>, whatever their sheetId or part name.
    const pugi::xml_node view = childNamed(childNamed(workbook, "bookViews"), "workbookView");
    const int active = view.attribute("activeTab").as_int(0);
    // Example: activeTab 5 with 3 sheets falls back to 0, as does a negative value.
    info.activeIndex = active >= 0 && active < info.sheets.size() ? active : 0;
    return info;
}

CellStyleFormats readCellStyleFormats(const pugi::xml_document& styles) {
    CellStyleFormats formats;
    const pugi::xml_node root = styles.document_element();
    QHash<int, QString> codes;
    for (pugi::xml_node f = childNamed(root, "numFmts").first_child(); f; f = f.next_sibling())
        if (isNamed(f, "numFmt")) {
            // Only distinct ids count toward the limit.
            if (codes.size() >= limits::numberFormats)
                throw LimitExceeded();
            // The first definition of an id counts, as for the export.
            const int id = f.attribute("numFmtId").as_int(-1);
            if (!codes.contains(id))
                codes.insert(id, QString::fromUtf8(f.attribute("formatCode").value()));
        }
    for (pugi::xml_node xf = childNamed(root, "cellXfs").first_child(); xf; xf = xf.next_sibling()) {
        if (!isNamed(xf, "xf"))
            continue;
        // An <xf> without numFmtId is General (id 0).
        const int id = xf.attribute("numFmtId").as_int(0);
        const auto code = codes.constFind(id);
        formats.add(formatKind(id, code != codes.constEnd() ? &*code : nullptr));
    }
    return formats;
}

QString stringItemText(const pugi::xml_node& item) {
    QString text;
    for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
        if (isNamed(child, "t")) {
            text += QString::fromUtf8(child.child_value());
        } else if (isNamed(child, "r")) {
            // A rich-text run: its <t>, whatever formatting comes with it.
            const pugi::xml_node t = childNamed(child, "t");
            text += QString::fromUtf8(t.child_value());
        }
        // <rPh> (phonetic reading) and <phoneticPr> are not part of the value.
    }
    // Escapes are decoded once, over the joined text of all the runs.
    return decodeEscapes(text);
}

} // namespace spreadsheet::detail
