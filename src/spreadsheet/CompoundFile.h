#pragma once

// Reads the streams of an OLE compound file (the container of .xls workbooks and of encrypted
// .xlsx packages). Every sector chain is bounds- and loop-checked, as damaged files are common.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace spreadsheet::detail {

class CompoundFile {
public:
    // False when the data is no readable compound file.
    bool load(QByteArray data);
    // The content of the stream with this name (case-insensitive), anywhere in the tree.
    std::optional<QByteArray> stream(const QString& name) const;
    bool hasStream(const QString& name) const;

private:
    struct Entry {
        QString name;
        int type = 0;
        quint32 start = 0;
        quint64 size = 0;
    };
    bool chain(const std::vector<quint32>& table, quint32 start, std::vector<quint32>& out) const;
    const char* sector(quint32 index) const;
    // Appends the sector's 32-bit entries (of the FAT or mini FAT) to table; false when the
    // sector lies outside the file.
    bool appendSectorEntries(quint32 index, std::vector<quint32>& table) const;

    QByteArray m_data;
    quint32 m_sectorSize = 512;
    quint32 m_miniSectorSize = 64;
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    QByteArray m_miniStream;
    std::vector<Entry> m_entries;
};

} // namespace spreadsheet::detail
