#pragma once

// The package of a workbook being exported into, opened for writing: the parts the export
// changes are replaced, the calculation chain is dropped, and the new package replaces the file
// whole.

#include "Package.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace spreadsheet::detail {

struct WorkbookInfo;

class PackagePatcher {
public:
    // Opens the file at path (symlinks resolved); throws openError.
    explicit PackagePatcher(const QString& path);

    const Package& package() const { return *m_package; }
    // Puts bytes in place of a part, or adds it. Throws saveError.
    void replacePart(const QString& part, std::string bytes);
    // Removes the calculation chain, its relationship and its content type. Throws saveError,
    // openError for parts that cannot be read.
    void dropCalcChain(WorkbookInfo& info);
    // Writes the changed package over the file, keeping its permissions; the package is closed
    // until reopen(). Throws saveError, with the file unchanged and the package opened again.
    void writeOut(QFile::Permissions permissions);
    // Opens the file again as it is now, dropping every change not written.
    void reopen();

private:
    QString m_path;
    std::unique_ptr<Package> m_package;
    // Bytes handed to libzip; they live until the archive is written.
    std::vector<std::unique_ptr<std::string>> m_buffers;
};

} // namespace spreadsheet::detail
