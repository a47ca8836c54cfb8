#include "PackagePatcher.h"

#include "WorkbookParts.h"
#include "Xml.h"

#include <algorithm>

#include <zip.h>

namespace spreadsheet::detail {

namespace {

// Deflate level for rewritten parts: a large sheet must be written quickly.
constexpr zip_uint32_t compressionLevel = 6;

// Removes the children of root that match; whether any did.
template <typename Match> bool removeChildren(pugi::xml_node root, Match matches) {
    bool removed = false;
    for (pugi::xml_node n = root.first_child(); n;) {
        pugi::xml_node next = n.next_sibling();
        if (matches(n)) {
            root.remove_child(n);
            removed = true;
        }
        n = next;
    }
    return removed;
}

} // namespace

PackagePatcher::PackagePatcher(const QString& path)
    : m_path(path), m_package(std::make_unique<Package>(path, true)) {}

void PackagePatcher::replacePart(const QString& part, std::string bytes) {
    zip* z = m_package->archive();
    m_buffers.push_back(std::make_unique<std::string>(std::move(bytes)));
    const std::string& data = *m_buffers.back();
    zip_source_t* source = zip_source_buffer(z, data.data(), data.size(), 0);
    if (!source)
        throw saveError(m_path, QString::fromUtf8(zip_strerror(z)));
    // A replaced entry would keep libzip's default (slowest) deflate level; an entry deleted and
    // added again takes the level set below.
    const qint64 index = m_package->indexOf(part);
    QByteArray name = part.toUtf8();
    if (index >= 0) {
        if (const char* existing = zip_get_name(z, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW))
            name = existing;
        zip_delete(z, static_cast<zip_uint64_t>(index));
    }
    const zip_int64_t written = zip_file_add(z, name.constData(), source, ZIP_FL_ENC_GUESS);
    if (written < 0) {
        zip_source_free(source);
        throw saveError(m_path, QString::fromUtf8(zip_strerror(z)));
    }
    zip_set_file_compression(z, static_cast<zip_uint64_t>(written), ZIP_CM_DEFLATE, compressionLevel);
}

void PackagePatcher::dropCalcChain(WorkbookInfo& info) {
    // The calculation chain lists formula cells; once cells change it is stale, and the
    // spreadsheet program rebuilds it when it is missing. Some writers leave the part without a
    // relationship.
    const auto it =
        std::find_if(info.relationships.begin(), info.relationships.end(),
                     [](const Relationship& r) { return !r.external && typeIs(r.type, "calcChain"); });
    const QString calcChain =
        it != info.relationships.end() ? it->target : QStringLiteral("xl/calcChain.xml");
    const qint64 index = m_package->indexOf(calcChain);
    if (it == info.relationships.end() && index < 0)
        return;
    if (it != info.relationships.end()) {
        const QString relsPart = relationshipsPartOf(info.workbookPart);
        pugi::xml_document rels;
        m_package->parse(relsPart, m_package->readRequired(relsPart), rels, keepFlags);
        removeChildren(rels.document_element(), [&](const pugi::xml_node& r) {
            return isNamed(r, "Relationship") && QString::fromUtf8(r.attribute("Id").value()) == it->id;
        });
        replacePart(relsPart, serializeDocument(rels));
        info.relationships.erase(it);
    }
    const QString typesPart = QStringLiteral("[Content_Types].xml");
    if (const auto bytes = m_package->read(typesPart)) {
        pugi::xml_document types;
        m_package->parse(typesPart, *bytes, types, keepFlags);
        const bool removed = removeChildren(types.document_element(), [&](const pugi::xml_node& o) {
            return isNamed(o, "Override") &&
                   resolveTarget(QString(), QString::fromUtf8(o.attribute("PartName").value()))
                           .compare(calcChain, Qt::CaseInsensitive) == 0;
        });
        if (removed)
            replacePart(typesPart, serializeDocument(types));
    }
    if (index >= 0)
        zip_delete(m_package->archive(), static_cast<zip_uint64_t>(index));
}

void PackagePatcher::writeOut(QFile::Permissions permissions) {
    // The new package is made in memory, then replaces the file whole.
    try {
        const QByteArray bytes = m_package->closeToBytes();
        m_buffers.clear();
        replaceFile(m_path, bytes, permissions);
    } catch (const WorkbookError&) {
        reopen();
        throw;
    }
}

void PackagePatcher::reopen() {
    m_package->discard();
    m_buffers.clear();
    m_package = std::make_unique<Package>(m_path, true);
}

} // namespace spreadsheet::detail
