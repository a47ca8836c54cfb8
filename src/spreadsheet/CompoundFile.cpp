/*
 * Reads named streams out of an OLE compound file held in memory. load checks the header and
 * builds the FAT from the header's list and the DIFAT chain. It then reads every 128-byte
 * directory entry along the directory chain, and finally gathers the mini FAT and the mini stream.
 * stream follows an entry's chain through the FAT; for sizes under the header's cutoff, it follows
 * the mini FAT over the mini stream instead. Every chain walk goes through chain, and stream and
 * hasStream read whatever load left in the members.
 */
#include "CompoundFile.h"

#include "Bytes.h"

namespace spreadsheet::detail {

namespace {
// Ends a chain in FAT and mini FAT entries; freeSector also marks an absent mini FAT below.
constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 freeSector = 0xFFFFFFFF;

} // namespace

const char* CompoundFile::sector(quint32 index) const {
    // Sector 0 begins one sector size into the file, after the header, so with 512-byte sectors
    // sector 3 starts at offset 2048. A sector that would run past the data gives null.
    const quint64 offset = (static_cast<quint64>(index) + 1) * m_sectorSize;
    if (offset + m_sectorSize > static_cast<quint64>(m_data.size()))
        return nullptr;
    return m_data.constData() + offset;
}

bool CompoundFile::appendSectorEntries(quint32 index, std::vector<quint32>& table) const {
    const char* s = sector(index);
    if (!s)
        return false;
    // A 512-byte sector adds 128 entries; a 4096-byte sector adds 1024.
    for (quint32 i = 0; i < m_sectorSize / 4; ++i)
        table.push_back(u32(s + 4 * i));
    return true;
}

bool CompoundFile::chain(const std::vector<quint32>& table, quint32 start, std::vector<quint32>& out) const {
    out.clear();
    // A chain with more links than the table has entries can only come from a cycle, so the walk
    // stops there. A start of endOfChain gives an empty list.
    for (quint32 s = start; s != endOfChain; s = table[s]) {
        if (s >= table.size() || out.size() > table.size())
            return false; // out of range, or a loop
        out.push_back(s);
    }
    return true;
}

bool CompoundFile::load(QByteArray data) {
    m_data = std::move(data);
    if (m_data.size() < 512 || !m_data.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
        return false;
    const char* h = m_data.constData();
    const quint16 sectorShift = u16(h + 0x1E);
    const quint16 miniShift = u16(h + 0x20);
    // Only 512- or 4096-byte sectors with 64-byte mini sectors are read.
    if ((sectorShift != 9 && sectorShift != 12) || miniShift != 6)
        return false;
    m_sectorSize = 1u << sectorShift;
    m_miniSectorSize = 1u << miniShift;
    m_miniCutoff = u32(h + 0x38);
    const quint32 fatSectors = u32(h + 0x2C);
    const quint32 firstDir = u32(h + 0x30);
    const quint32 firstMiniFat = u32(h + 0x3C);
    quint32 difatSector = u32(h + 0x44);
    const quint32 difatCount = u32(h + 0x48);
    const quint64 totalSectors = static_cast<quint64>(m_data.size()) / m_sectorSize;
    // Counts larger than the file's whole sector count are refused before any list is built.
    if (fatSectors > totalSectors || difatCount > totalSectors)
        return false;

    // The FAT sectors: 109 in the header, the rest in the DIFAT chain.
    std::vector<quint32> fatList;
    for (int i = 0; i < 109 && fatList.size() < fatSectors; ++i)
        fatList.push_back(u32(h + 0x4C + 4 * i));
    // The last entry of each DIFAT sector links to the next DIFAT sector, so a 512-byte DIFAT
    // sector holds 127 FAT sector numbers. A file with 120 FAT sectors therefore takes 109 from
    // the header and 11 from its first DIFAT sector.
    const quint32 perDifat = m_sectorSize / 4 - 1;
    for (quint32 n = 0; n < difatCount && fatList.size() < fatSectors; ++n) {
        const char* s = sector(difatSector);
        if (!s)
            return false;
        for (quint32 i = 0; i < perDifat && fatList.size() < fatSectors; ++i)
            fatList.push_back(u32(s + 4 * i));
        difatSector = u32(s + 4 * perDifat);
    }
    m_fat.clear();
    for (quint32 f : fatList)
        if (!appendSectorEntries(f, m_fat))
            return false;

    std::vector<quint32> sectors;
    if (!chain(m_fat, firstDir, sectors) || sectors.empty())
        return false;
    m_entries.clear();
    for (quint32 s : sectors) {
        const char* p = sector(s);
        if (!p)
            return false;
        for (quint32 off = 0; off + 128 <= m_sectorSize; off += 128) {
            const char* e = p + off;
            Entry entry;
            // The stored length counts bytes, including a terminating character. The 64-byte cap
            // limits a name to 31 characters, and a length of 0 gives an empty name.
            const int nameBytes = std::min<int>(u16(e + 0x40), 64);
            entry.name =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(e), std::max(0, nameBytes / 2 - 1));
            entry.type = static_cast<unsigned char>(e[0x42]);
            entry.start = u32(e + 0x74);
            // With 512-byte sectors, only the low 32 bits of the size are read.
            entry.size = sectorShift == 9 ? u32(e + 0x78) : u64(e + 0x78);
            m_entries.push_back(entry);
        }
    }
    // The first entry must be of type 5, because its chain is read below as the mini stream.
    if (m_entries.empty() || m_entries.front().type != 5)
        return false;

    // The mini stream (in the root entry's chain) holds the small streams.
    m_miniFat.clear();
    m_miniStream.clear();
    // Without a mini FAT, both the mini FAT and the mini stream stay empty.
    if (firstMiniFat != endOfChain && firstMiniFat != freeSector) {
        if (!chain(m_fat, firstMiniFat, sectors))
            return false;
        for (quint32 s : sectors)
            if (!appendSectorEntries(s, m_miniFat))
                return false;
        const Entry& root = m_entries.front();
        if (root.start != endOfChain) {
            if (!chain(m_fat, root.start, sectors))
                return false;
            for (quint32 s : sectors) {
                const char* p = sector(s);
                if (!p)
                    return false;
                m_miniStream.append(p, m_sectorSize);
            }
        }
    }
    return true;
}

// The first type-2 entry whose name matches decides the result, even when that entry fails to
// read.
std::optional<QByteArray> CompoundFile::stream(const QString& name) const {
    for (const Entry& e : m_entries) {
        if (e.type != 2 || e.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QByteArray out;
        // An empty stream succeeds with no bytes and no chain walk.
        if (e.size == 0)
            return out;
        std::vector<quint32> sectors;
        // Mini sector s lies at s times the mini sector size within the mini stream.
        if (e.size < m_miniCutoff) {
            if (!chain(m_miniFat, e.start, sectors))
                return std::nullopt;
            for (quint32 s : sectors) {
                const quint64 off = static_cast<quint64>(s) * m_miniSectorSize;
                if (off + m_miniSectorSize > static_cast<quint64>(m_miniStream.size()))
                    return std::nullopt;
                out.append(m_miniStream.constData() + off, m_miniSectorSize);
            }
        } else {
            if (!chain(m_fat, e.start, sectors))
                return std::nullopt;
            out.reserve(static_cast<qsizetype>(sectors.size()) * m_sectorSize);
            for (quint32 s : sectors) {
                const char* p = sector(s);
                if (!p)
                    return std::nullopt;
                out.append(p, m_sectorSize);
            }
        }
        // A chain shorter than the entry's size fails; otherwise the last sector's slack is cut
        // off.
        if (static_cast<quint64>(out.size()) < e.size)
            return std::nullopt;
        out.truncate(static_cast<qsizetype>(e.size));
        return out;
    }
    return std::nullopt;
}

bool CompoundFile::hasStream(const QString& name) const {
    for (const Entry& e : m_entries)
        if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace spreadsheet::detail
