#include "Package.h"

#include "Formats.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <zip.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <unordered_map>

namespace spreadsheet::detail {

namespace {

// The parsed form of a part is held to limits::documentBytes: every allocation of the XML parser
// goes through these functions, which count while a parse is running on this thread.
struct Budget {
    size_t used = 0;
    bool active = false;
};
thread_local Budget budget;
constexpr size_t blockHeader = alignof(std::max_align_t);

void* budgetedAllocate(size_t size) {
    if (budget.active) {
        if (size > limits::documentBytes - budget.used)
            return nullptr; // the parser reports running out of memory
        budget.used += size;
    }
    char* block = static_cast<char*>(std::malloc(size + blockHeader));
    if (!block) {
        if (budget.active)
            budget.used -= size;
        return nullptr;
    }
    std::memcpy(block, &size, sizeof size);
    return block + blockHeader;
}

void budgetedDeallocate(void* pointer) {
    if (!pointer)
        return;
    char* block = static_cast<char*>(pointer) - blockHeader;
    if (budget.active) {
        size_t size;
        std::memcpy(&size, block, sizeof size);
        budget.used -= std::min(size, budget.used);
    }
    std::free(block);
}

// Installed before any document exists, so that every block is freed by the function that
// allocated it.
const bool budgetInstalled = [] {
    pugi::set_memory_management_functions(budgetedAllocate, budgetedDeallocate);
    return true;
}();

struct BudgetScope {
    BudgetScope() { budget = {0, true}; }
    ~BudgetScope() { budget = {}; }
};

// Whether elements nest deeper than limits::depth; walks the tree without recursion.
bool tooDeep(const pugi::xml_document& doc) {
    pugi::xml_node node = doc.first_child();
    int level = 1;
    while (node) {
        if (const pugi::xml_node child = node.first_child()) {
            if (++level > limits::depth)
                return true;
            node = child;
            continue;
        }
        while (node && !node.next_sibling()) {
            node = node.parent();
            --level;
        }
        if (node)
            node = node.next_sibling();
    }
    return false;
}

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
    if (info.size() > limits::fileBytes)
        throw openError(path, reasonTooLarge());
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

// A zip source that reads a package from memory and takes the package libzip writes in memory
// too; the file is then replaced whole by replaceFile(), with a temporary file of our own.
struct MemorySource {
    QByteArray input;
    qint64 position = 0;
    std::string output;
    qint64 outputPosition = 0;
    bool committed = false;
    zip_error_t error;

    MemorySource() { zip_error_init(&error); }
    ~MemorySource() { zip_error_fini(&error); }
    MemorySource(const MemorySource&) = delete;
    MemorySource& operator=(const MemorySource&) = delete;

    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        return static_cast<MemorySource*>(state)->handle(data, length, command);
    }

    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            position = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            const auto n = std::min<zip_uint64_t>(length, static_cast<zip_uint64_t>(input.size() - position));
            std::memcpy(data, input.constData() + position, n);
            position += static_cast<qint64>(n);
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error);
            if (!st)
                return -1;
            zip_stat_init(st);
            st->size = static_cast<zip_uint64_t>(input.size());
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t to =
                zip_source_seek_compute_offset(static_cast<zip_uint64_t>(position),
                                               static_cast<zip_uint64_t>(input.size()), data, length, &error);
            if (to < 0)
                return -1;
            position = to;
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return position;
        case ZIP_SOURCE_BEGIN_WRITE:
            output.clear();
            outputPosition = 0;
            committed = false;
            return 0;
        case ZIP_SOURCE_WRITE: {
            const auto end = static_cast<size_t>(outputPosition) + length;
            if (end > output.size())
                output.resize(end);
            std::memcpy(output.data() + outputPosition, data, length);
            outputPosition = static_cast<qint64>(end);
            return static_cast<zip_int64_t>(length);
        }
        case ZIP_SOURCE_SEEK_WRITE: {
            const zip_int64_t to = zip_source_seek_compute_offset(static_cast<zip_uint64_t>(outputPosition),
                                                                  output.size(), data, length, &error);
            if (to < 0)
                return -1;
            outputPosition = to;
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE:
            return outputPosition;
        case ZIP_SOURCE_COMMIT_WRITE:
            committed = true;
            return 0;
        case ZIP_SOURCE_ROLLBACK_WRITE:
            output.clear();
            committed = false;
            return 0;
        case ZIP_SOURCE_REMOVE:
            // Every entry deleted: the new package is empty.
            output.clear();
            committed = true;
            return 0;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error, data, length);
        case ZIP_SOURCE_FREE:
            return 0; // owned by the Package or by packageBytes()
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_SEEK,
                ZIP_SOURCE_TELL, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
                ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_REMOVE,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    // An archive over this source; nullptr with the libzip error code in error otherwise.
    zip_t* open(int flags, int& errorCode) {
        zip_error_t e;
        zip_error_init(&e);
        zip_t* archive = nullptr;
        if (zip_source_t* source = zip_source_function_create(callback, this, &e)) {
            archive = zip_open_from_source(source, flags, &e);
            if (!archive)
                zip_source_free(source);
        }
        errorCode = zip_error_code_zip(&e);
        zip_error_fini(&e);
        return archive;
    }
};

namespace {

QString writeFailed(const QString& reason) {
    return QStringLiteral("无法写入文件（%1）。").arg(reason);
}

} // namespace

Package::Package(const QString& path, bool writable) : m_path(path) {
    int error = 0;
    if (writable) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw openError(path, file.exists() ? reasonUnreadable() : reasonMissing());
        if (file.size() > limits::fileBytes)
            throw openError(path, reasonTooLarge());
        m_memory = std::make_unique<MemorySource>();
        m_memory->input = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw openError(path, reasonUnreadable());
        m_zip = m_memory->open(0, error);
    } else {
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    }
    // Every look-up of a part by name may pass all entries; their number is bounded. Two entries
    // of one name (part names do not depend on case) would make a part mean two things.
    if (m_zip) {
        const zip_int64_t entries = zip_get_num_entries(m_zip, 0);
        bool valid = entries <= limits::parts;
        QSet<QString> names;
        for (zip_int64_t i = 0; valid && i < entries; ++i) {
            const char* name = zip_get_name(m_zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
            const QString key = QString::fromUtf8(name ? name : "").toCaseFolded();
            valid = !names.contains(key);
            names.insert(key);
        }
        if (!valid) {
            discard();
            throw openError(path, reasonCorrupt());
        }
    }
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
    m_memory.reset();
}

QByteArray Package::closeToBytes() {
    if (!m_zip || !m_memory)
        throw saveError(m_path, writeFailed(QStringLiteral("not open for writing")));
    if (zip_close(m_zip) != 0) {
        const QString reason = QString::fromUtf8(zip_strerror(m_zip));
        discard();
        throw saveError(m_path, writeFailed(reason));
    }
    m_zip = nullptr; // zip_close() freed it
    const bool written = m_memory->committed;
    const QByteArray bytes(m_memory->output.data(), static_cast<qsizetype>(m_memory->output.size()));
    discard();
    if (!written)
        throw saveError(m_path, writeFailed(QStringLiteral("nothing written")));
    return bytes;
}

QByteArray packageBytes(const QString& path,
                        const std::vector<std::pair<const char*, std::string_view>>& parts) {
    MemorySource memory;
    int error = 0;
    zip_t* z = memory.open(ZIP_TRUNCATE, error);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString reason = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        throw saveError(path, writeFailed(reason));
    }
    for (const auto& [name, data] : parts) {
        zip_source_t* source = zip_source_buffer(z, data.data(), data.size(), 0);
        if (!source || zip_file_add(z, name, source, ZIP_FL_ENC_UTF_8) < 0) {
            if (source)
                zip_source_free(source);
            const QString reason = QString::fromUtf8(zip_strerror(z));
            zip_discard(z);
            throw saveError(path, writeFailed(reason));
        }
    }
    if (zip_close(z) != 0) {
        const QString reason = QString::fromUtf8(zip_strerror(z));
        zip_discard(z);
        throw saveError(path, writeFailed(reason));
    }
    if (!memory.committed)
        throw saveError(path, writeFailed(QStringLiteral("nothing written")));
    return QByteArray(memory.output.data(), static_cast<qsizetype>(memory.output.size()));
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
    if (zip_stat_index(m_zip, static_cast<zip_uint64_t>(index), 0, &st) != 0)
        throw openError(m_path, reasonCorrupt());
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        throw openError(m_path, reasonEncrypted());
    // The declared size is only what the entry claims: the part is inflated a piece at a time and
    // refused once it grows past the limit, whatever it declared.
    const bool sized = st.valid & ZIP_STAT_SIZE;
    if (sized && st.size > limits::partBytes)
        throw openError(m_path, reasonCorrupt());
    zip_file_t* file = zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0);
    if (!file)
        throw openError(m_path, reasonCorrupt());
    std::string bytes;
    bytes.reserve(sized ? std::min<zip_uint64_t>(st.size, 16u << 20) : 0);
    std::string piece(256u << 10, '\0');
    bool failed = false;
    for (;;) {
        const zip_int64_t n = zip_fread(file, piece.data(), piece.size());
        if (n < 0 || bytes.size() + static_cast<zip_uint64_t>(n) > limits::partBytes ||
            (sized && bytes.size() + static_cast<zip_uint64_t>(n) > st.size)) {
            failed = true;
            break;
        }
        if (n == 0)
            break;
        bytes.append(piece.data(), static_cast<size_t>(n));
    }
    // A bad checksum or truncated data shows up on the last read or on close.
    const int closed = zip_fclose(file);
    if (failed || closed != 0 || (sized && bytes.size() != st.size))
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
    pugi::xml_parse_result result;
    {
        const BudgetScope scope;
        result = doc.load_buffer(bytes.data(), bytes.size(), flags, pugi::encoding_auto);
    }
    if (!result || !doc.document_element() || tooDeep(doc)) {
        doc.reset();
        throw openError(m_path, reasonCorrupt());
    }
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
        entry.part = targets.value(relationshipId(s));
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
        if (isNamed(f, "numFmt")) {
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
    return decodeEscapes(text);
}

} // namespace spreadsheet::detail
