#include "Package.h"

#include "Formats.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace spreadsheet::detail {

namespace {
// Parts larger than this are not read: a crafted package must not exhaust memory.
constexpr zip_uint64_t maxPartSize = 1024ull * 1024 * 1024;
} // namespace

WorkbookError openError(const QString& path, const QString& reason) {
    return WorkbookError(QStringLiteral("无法打开工作簿“%1”：%2").arg(QFileInfo(path).fileName(), reason));
}

WorkbookError saveError(const QString& path, const QString& reason) {
    return WorkbookError(QStringLiteral("无法保存工作簿“%1”：%2").arg(QFileInfo(path).fileName(), reason));
}

FileKind recogniseWorkbookFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        throw openError(path, reasonMissing());
    if (info.isDir())
        throw openError(path, reasonCorrupt());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw openError(path, reasonUnreadable());
    const QByteArray head = file.read(8);
    if (head.size() < 4)
        throw openError(path, reasonCorrupt());
    if (head.startsWith("PK\x03\x04"))
        return FileKind::Zip;
    if (head.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
        return FileKind::Compound;
    // A BIFF2-4 worksheet file starts with its BOF record: 09 00, 09 02 or 09 04.
    if (head.at(0) == 0x09 && (head.at(1) == 0x00 || head.at(1) == 0x02 || head.at(1) == 0x04))
        return FileKind::Biff;
    return FileKind::Other;
}

pugi::xml_node childNamed(const pugi::xml_node& parent, const char* local) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (isNamed(child, local))
            return child;
    return {};
}

int rowNumberOf(const pugi::xml_node& row, int previous, const QString& path) {
    const int number = row.attribute("r").as_int(previous + 1);
    if (number < 1 || number > 1048576)
        throw openError(path, reasonCorrupt());
    return number;
}

pugi::xml_attribute attributeNamed(const pugi::xml_node& node, const char* local) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(localName(a.name()), local) == 0)
            return a;
    return {};
}

QString relationshipId(const pugi::xml_node& node) {
    // The id attribute in the relationships namespace; its prefix varies ("r:id", "ns1:id").
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (std::strchr(a.name(), ':') && std::strcmp(localName(a.name()), "id") == 0)
            return QString::fromUtf8(a.value());
    return {};
}

Package::Package(const QString& path, bool writable) : m_path(path) {
    int error = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), writable ? 0 : ZIP_RDONLY, &error);
    if (!m_zip) {
        switch (error) {
        case ZIP_ER_NOENT:
            throw openError(path, reasonMissing());
        case ZIP_ER_OPEN:
        case ZIP_ER_READ:
            throw openError(path, reasonUnreadable());
        default:
            throw openError(path, reasonCorrupt());
        }
    }
}

Package::~Package() {
    discard();
}

void Package::discard() {
    if (m_zip)
        zip_discard(m_zip);
    m_zip = nullptr;
}

qint64 Package::indexOf(const QString& part) const {
    const QByteArray name = part.toUtf8();
    zip_int64_t index = zip_name_locate(m_zip, name.constData(), ZIP_FL_ENC_GUESS);
    if (index < 0)
        index = zip_name_locate(m_zip, name.constData(), ZIP_FL_NOCASE);
    return index;
}

bool Package::contains(const QString& part) const {
    return indexOf(part) >= 0;
}

std::optional<std::string> Package::read(const QString& part) const {
    const qint64 index = indexOf(part);
    if (index < 0)
        return std::nullopt;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        st.size > maxPartSize)
        throw openError(m_path, reasonCorrupt());
    if (st.encryption_method != ZIP_EM_NONE)
        throw openError(m_path, reasonEncrypted());
    zip_file_t* file = zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0);
    if (!file)
        throw openError(m_path, reasonCorrupt());
    std::string bytes(st.size, '\0');
    zip_uint64_t done = 0;
    while (done < st.size) {
        const zip_int64_t n = zip_fread(file, bytes.data() + done, st.size - done);
        if (n <= 0)
            break;
        done += static_cast<zip_uint64_t>(n);
    }
    // A bad checksum or truncated data shows up on the last read or on close.
    const int closed = zip_fclose(file);
    if (done != st.size || closed != 0)
        throw openError(m_path, reasonCorrupt());
    return bytes;
}

std::string Package::readRequired(const QString& part) const {
    auto bytes = read(part);
    if (!bytes)
        throw openError(m_path, reasonCorrupt());
    return std::move(*bytes);
}

void Package::parse(const QString&, const std::string& bytes, pugi::xml_document& doc, unsigned flags) const {
    const pugi::xml_parse_result result =
        doc.load_buffer(bytes.data(), bytes.size(), flags, pugi::encoding_auto);
    if (!result || !doc.document_element())
        throw openError(m_path, reasonCorrupt());
}

QString relationshipsPartOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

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
    return type.endsWith(QLatin1Char('/') + QLatin1String(suffix));
}

QList<Relationship> readRelationships(const Package& package, const QString& sourcePart) {
    QList<Relationship> list;
    const QString relsPart =
        sourcePart.isEmpty() ? QStringLiteral("_rels/.rels") : relationshipsPartOf(sourcePart);
    const auto bytes = package.read(relsPart);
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
        rel.target = rel.external ? target : resolveTarget(sourcePart, target);
        list << rel;
    }
    return list;
}

WorkbookInfo readWorkbookInfo(const Package& package) {
    WorkbookInfo info;
    for (const Relationship& rel : readRelationships(package, {}))
        if (!rel.external && typeIs(rel.type, "officeDocument") && package.contains(rel.target)) {
            info.workbookPart = rel.target;
            break;
        }
    if (info.workbookPart.isEmpty()) {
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
    info.date1904 = date1904 == u"1" || date1904.compare(u"true", Qt::CaseInsensitive) == 0;

    info.relationships = readRelationships(package, info.workbookPart);
    for (const Relationship& rel : std::as_const(info.relationships)) {
        if (rel.external)
            continue;
        if (typeIs(rel.type, "sharedStrings"))
            info.sharedStringsPart = rel.target;
        else if (typeIs(rel.type, "styles"))
            info.stylesPart = rel.target;
    }

    for (pugi::xml_node s = childNamed(workbook, "sheets").first_child(); s; s = s.next_sibling()) {
        if (!isNamed(s, "sheet"))
            continue;
        SheetEntry entry;
        entry.name = QString::fromUtf8(s.attribute("name").value());
        const QString id = relationshipId(s);
        for (const Relationship& rel : std::as_const(info.relationships))
            if (rel.id == id && !rel.external)
                entry.part = rel.target;
        info.sheets << entry;
    }
    if (info.sheets.isEmpty())
        throw openError(package.path(), reasonCorrupt());

    // activeTab counts the tabs in the order of <sheets>, whatever their sheetId or part name.
    const pugi::xml_node view = childNamed(childNamed(workbook, "bookViews"), "workbookView");
    const int active = view.attribute("activeTab").as_int(0);
    info.activeIndex = active >= 0 && active < info.sheets.size() ? active : 0;
    return info;
}

CellStyleFormats readCellStyleFormats(const pugi::xml_document& styles) {
    CellStyleFormats formats;
    const pugi::xml_node root = styles.document_element();
    QHash<int, QString> codes;
    for (pugi::xml_node f = childNamed(root, "numFmts").first_child(); f; f = f.next_sibling())
        if (isNamed(f, "numFmt"))
            codes.insert(f.attribute("numFmtId").as_int(-1),
                         QString::fromUtf8(f.attribute("formatCode").value()));
    for (pugi::xml_node xf = childNamed(root, "cellXfs").first_child(); xf; xf = xf.next_sibling()) {
        if (!isNamed(xf, "xf"))
            continue;
        const int id = xf.attribute("numFmtId").as_int(0);
        unsigned char kind = 0;
        const auto code = codes.constFind(id);
        if (code != codes.constEnd())
            kind = isDateFormatCode(*code) ? 1 : isTextFormatCode(*code) ? 2 : 0;
        else
            kind = isBuiltinDateFormat(id) ? 1 : id == 49 ? 2 : 0;
        formats.kinds.push_back(kind);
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
    return decodeEscapes(text);
}

} // namespace spreadsheet::detail
