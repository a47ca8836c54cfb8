#pragma once

// The zip package of an .xlsx: its parts, relationships and the workbook part's facts, shared by
// the reader and the export.

#include "Formats.h"
#include "Limits.h"
#include "Workbook.h"

#include <pugixml.hpp>

#include <QFile>
#include <QList>
#include <QString>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct zip;

namespace spreadsheet::detail {

// "无法打开工作簿“name”：reason" - the file named by its name only, as the user knows it.
WorkbookError openError(const QString& path, const QString& reason);
WorkbookError saveError(const QString& path, const QString& reason);

inline QString reasonMissing() {
    return QStringLiteral("文件不存在。");
}
inline QString reasonEncrypted() {
    return QStringLiteral("文件已加密（有密码保护），无法读取。");
}
inline QString reasonCorrupt() {
    return QStringLiteral("文件已损坏或不是有效的工作簿。");
}
inline QString reasonUnreadable() {
    return QStringLiteral("没有读取权限或文件被占用，无法读取。");
}
inline QString reasonTooLarge() {
    return QStringLiteral("文件过大，无法读取。");
}

// What the first bytes of a file say it is.
enum class FileKind { Zip, Compound, Biff, Other };
// Checks that the file exists and can be read, and recognises it; throws openError otherwise.
FileKind recogniseWorkbookFile(const QString& path);

// The local part of an XML name: "x:sheetData" -> "sheetData".
inline const char* localName(const char* name) {
    const char* colon = nullptr;
    for (const char* p = name; *p; ++p)
        if (*p == ':')
            colon = p;
    return colon ? colon + 1 : name;
}
inline bool isNamed(const pugi::xml_node& node, const char* local) {
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), local) == 0;
}
pugi::xml_node childNamed(const pugi::xml_node& parent, const char* local);
// The value of an attribute by its local name (any prefix), or nullptr.
pugi::xml_attribute attributeNamed(const pugi::xml_node& node, const char* local);
// The relationship id of a node (r:id in any prefix).
QString relationshipId(const pugi::xml_node& node);
// The number of a sheet's <row>: its r, or the one after the previous row
// when it has none. Throws openError for the file at path when out of range.
int rowNumberOf(const pugi::xml_node& row, int previous, const QString& path);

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

struct Relationship {
    QString id;
    QString type;   // full type URI
    QString target; // resolved part name, without a leading "/"
    bool external = false;
};

// "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels"
QString relationshipsPartOf(const QString& part);
// Resolves a relationship target against the part that holds the relationship.
QString resolveTarget(const QString& sourcePart, const QString& target);
QList<Relationship> readRelationships(const Package& package, const QString& sourcePart);
bool typeIs(const QString& type, const char* suffix);

struct SheetEntry {
    QString name;
    QString part; // empty when the relationship is missing
};

struct WorkbookInfo {
    QString workbookPart;
    bool date1904 = false;
    int activeIndex = 0;
    QList<SheetEntry> sheets;
    QList<Relationship> relationships;
    QString sharedStringsPart;
    QString stylesPart;

    const SheetEntry& activeSheet() const { return sheets.at(activeIndex); }
};

// Reads the package relationships and the workbook part. Throws openError for a package without
// a workbook or without sheets.
WorkbookInfo readWorkbookInfo(const Package& package);

// The kinds of the cell styles (cellXfs) by the number formats they show.
CellStyleFormats readCellStyleFormats(const pugi::xml_document& styles);

// The text of a rich or plain string item (<si> or <is>): every <t> except phonetic runs.
QString stringItemText(const pugi::xml_node& item);

} // namespace spreadsheet::detail
