/*
 * Opens a workbook's zip package with libzip, straight from the file for reading or from a copy of
 * its bytes in memory for writing, and turns failures into errors that name only the file. The
 * constructor refuses packages with too many entries or with names that clash once case is folded,
 * so indexOf, which tries the exact name and then any case, finds one part. read inflates a part
 * in bounded pieces and checks it against its declared size; readRequired and parse build on it.
 * closeToBytes and packageBytes return a whole new package as bytes.
 */
#include "Package.h"

#include "Xml.h"
#include "ZipMemory.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <zip.h>

#include <algorithm>

namespace spreadsheet::detail {

WorkbookError openError(const QString& path, const QString& reason) {
    return WorkbookError(cannotOpenWorkbook(QFileInfo(path).fileName(), reason));
}

WorkbookError saveError(const QString& path, const QString& reason) {
    return WorkbookError(cannotSaveWorkbook(QFileInfo(path).fileName(), reason));
}

// Checks run cheapest first: existence, a directory, the size limit, readability, then up to eight
// leading bytes. Fewer than four bytes is damage, and anything unrecognised is Other rather than
// an error.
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

Package::Package(const QString& path, bool writable) : m_path(path) {
    int error = 0;
    // For writing, the whole file is read into memory after the same size check, so the archive is
    // edited in memory rather than in the file.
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
            // An entry with no name counts as the empty name, so two such entries are also refused
            // as duplicates.
            const QString key = QString::fromUtf8(name ? name : "").toCaseFolded();
            valid = !names.contains(key);
            names.insert(key);
        }
        if (!valid) {
            // The archive is released here because the destructor does not run when a constructor
            // throws.
            discard();
            throw openError(path, reasonCorrupt());
        }
    }
    if (!m_zip) {
        // Reached only when libzip could not open the package; anything other than a missing or
        // unreadable file is reported as damaged.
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
    // If zip_close fails the archive stays open, so discard releases it.
    if (zip_close(m_zip) != 0) {
        const QString reason = QString::fromUtf8(zip_strerror(m_zip));
        discard();
        throw saveError(m_path, writeFailed(reason));
    }
    m_zip = nullptr; // zip_close() freed it
    const bool written = m_memory->committed;
    // The bytes are copied out before discard, which resets the memory source that holds them.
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
        // With freep 0 libzip neither frees the data nor reads it before zip_close, so each part's
        // bytes must stay valid until then, which they do within this call.
        zip_source_t* source = zip_source_buffer(z, data.data(), data.size(), 0);
        if (!source || zip_file_add(z, name, source, ZIP_FL_ENC_UTF_8) < 0) {
            // A source that zip_file_add refused still belongs to the caller and is freed here.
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
    // An exact match is tried first; the case-insensitive fallback is unambiguous because the
    // constructor refused names that differ only in case.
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
    // The reservation is capped at 16 MiB so a false declared size cannot force a large allocation
    // up front: a part declaring 100 MiB starts with 16 MiB and grows as pieces arrive.
    bytes.reserve(sized ? std::min<zip_uint64_t>(st.size, 16u << 20) : 0);
    std::string piece(256u << 10, '\0');
    bool failed = false;
    for (;;) {
        const zip_int64_t n = zip_fread(file, piece.data(), piece.size());
        // Both limits are checked before a piece is appended, so a part yielding more than it
        // declared fails at once instead of reading on.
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
    // The file is closed before any throw; with a declared size, ending short of it is damage too.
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
    // The part name is not used; any false return from parseWithinLimits is reported as a damaged
    // workbook.
    if (!parseWithinLimits(doc, bytes, flags))
        throw openError(m_path, reasonCorrupt());
}

} // namespace spreadsheet::detail
