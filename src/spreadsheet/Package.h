#pragma once

// The zip package of an .xlsx and its parts, shared by the reader and the export; the errors that
// name a workbook file.

#include "Limits.h"
#include "Workbook.h"
#include "WorkbookMessages.h"

#include <pugixml.hpp>

#include <QFile>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct zip;

namespace spreadsheet::detail {

// cannotOpenWorkbook / cannotSaveWorkbook - the file named by its name only, as the user knows it.
WorkbookError openError(const QString& path, const QString& reason);
WorkbookError saveError(const QString& path, const QString& reason);

// What the first bytes of a file say it is.
enum class FileKind { Zip, Compound, Biff, Other };
// Checks that the file exists and can be read, and recognises it; throws openError otherwise.
FileKind recogniseWorkbookFile(const QString& path);

// An open zip package. Read-only unless opened for writing; a writable package is read into
// memory and written out by closeToBytes(), so that the file itself is only ever replaced whole
// (see replaceFile()).
class Package {
public:
    Package(const QString& path, bool writable); // throws openError
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    zip* archive() const { return m_zip; }
    // Writes the changed package and closes it: the bytes of the new file. Throws saveError; the
    // package is discarded either way.
    QByteArray closeToBytes();
    const QString& path() const { return m_path; }
    // The bytes of a part (names without the leading "/"), or nothing when it does not exist.
    std::optional<std::string> read(const QString& part) const;
    // Like read(), but a missing part is a corrupt workbook.
    std::string readRequired(const QString& part) const;
    bool contains(const QString& part) const;
    // The index of a part in the archive, or -1. Matches case-insensitively as parts are named.
    qint64 indexOf(const QString& part) const;
    // Parses a part; a part that is not well-formed XML is a corrupt workbook.
    void parse(const QString& part, const std::string& bytes, pugi::xml_document& doc, unsigned flags) const;
    // Releases the archive without writing anything.
    void discard();

private:
    zip* m_zip = nullptr;
    QString m_path;
    std::unique_ptr<struct MemorySource> m_memory; // when writable: the file's bytes, and the new package
};

// The bytes of a new package holding these parts, deflated. Throws saveError for path.
QByteArray packageBytes(const QString& path,
                        const std::vector<std::pair<const char*, std::string_view>>& parts);

// Replaces the file at path (symlinks already resolved) by bytes: they are written to a temporary
// file beside it, which is renamed over it, so the file is either the old one or the new one
// whatever happens. The temporary file is locked while it is written; one left behind by a save
// that was interrupted is removed by removeSaveLeftovers(). Throws saveError.
void replaceFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions);

} // namespace spreadsheet::detail
