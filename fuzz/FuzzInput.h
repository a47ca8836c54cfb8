#pragma once

// What the fuzz targets share: the input written to a file of this process (the workbook
// component reads files), and a mutator that changes the parts inside a zip package rather than
// its compressed bytes, whose checksums would turn nearly every change into a damaged file.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "spreadsheet/Workbook.h"

#include <zip.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace fuzz {

// A folder of this process, removed when it ends.
inline QString scratchFile(const char* name) {
    static const QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("folivant-fuzz-XXXXXX")));
    return dir.filePath(QLatin1String(name));
}

// A file holding the input (the workbook component reads files).
inline QString writeInput(const uint8_t* data, size_t size, const char* name) {
    const QString path = scratchFile(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
}

// Reads the input as the workbook `name` and looks at its first cells: it must
// be read, or refused with a message; a crash or a refusal without one is a finding.
inline void readOrRefuse(const uint8_t* data, size_t size, const char* name) {
    const QString path = writeInput(data, size, name);
    try {
        const spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(path);
        for (int r = 1; r <= std::min(sheet.lastRow(), 50); ++r)
            for (int c = 1; c <= std::min(sheet.lastColumn(), 20); ++c)
                (void)sheet.text(r, c);
    } catch (const spreadsheet::WorkbookError& e) {
        if (e.message().isEmpty())
            __builtin_trap();
    }
}

// Mutates one of the entries of a zip (chosen by seed) and packs it again, in a file of this
// process. Returns 0 when the input is no zip or the result does not fit.
inline size_t mutateZipEntry(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    const QString path = scratchFile("mutation.zip");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), 0, nullptr);
    if (!archive)
        return 0;
    bool replaced = false;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    std::string entry;
    if (count > 0) {
        const auto index = static_cast<zip_uint64_t>(seed % static_cast<unsigned>(count));
        zip_stat_t st;
        zip_file_t* file = zip_stat_index(archive, index, 0, &st) == 0 && st.size < maxSize
                               ? zip_fopen_index(archive, index, 0)
                               : nullptr;
        if (file) {
            entry.resize(static_cast<size_t>(st.size));
            const zip_int64_t n = zip_fread(file, entry.data(), st.size);
            zip_fclose(file);
            if (n == static_cast<zip_int64_t>(st.size)) {
                const size_t room = std::max<size_t>(entry.size() * 2, 1024);
                entry.resize(room);
                entry.resize(LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(entry.data()),
                                              static_cast<size_t>(st.size), room));
                zip_source_t* replacement = zip_source_buffer(archive, entry.data(), entry.size(), 0);
                replaced = replacement && zip_file_replace(archive, index, replacement, 0) == 0;
                if (replacement && !replaced)
                    zip_source_free(replacement);
            }
        }
    }
    if (!replaced || zip_close(archive) != 0) {
        zip_discard(archive);
        return 0;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || static_cast<size_t>(file.size()) > maxSize)
        return 0;
    const QByteArray out = file.readAll();
    std::memcpy(data, out.constData(), static_cast<size_t>(out.size()));
    return static_cast<size_t>(out.size());
}

} // namespace fuzz

// Mostly changes a part inside the package; sometimes the package's own bytes.
#define FOLIVANT_ZIP_MUTATOR                                                                                 \
    extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {   \
        if (seed % 8 != 0)                                                                                   \
            if (const size_t n = fuzz::mutateZipEntry(data, size, maxSize, seed / 8))                        \
                return n;                                                                                    \
        return LLVMFuzzerMutate(data, size, maxSize);                                                        \
    }
