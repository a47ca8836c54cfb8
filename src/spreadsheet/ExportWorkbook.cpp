#include "Workbook.h"

#include "CompoundFile.h"
#include "Formats.h"
#include "Package.h"
#include "WorkbookParts.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include <zip.h>

namespace spreadsheet {

using namespace detail;

namespace {

// Deflate level for rewritten parts: a large sheet must be written quickly.
constexpr zip_uint32_t compressionLevel = 6;

// An element's content in a form that does not depend on attribute order, to compare styles.
// Walks the tree without recursion: its depth comes from the file.
void canonical(const pugi::xml_node& root, std::string& out) {
    pugi::xml_node node = root;
    for (;;) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            out += node.value();
        } else if (node.type() == pugi::node_element) {
            out += '<';
            out += localName(node.name());
            std::vector<std::pair<std::string, std::string>> attributes;
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
                attributes.emplace_back(a.name(), a.value());
            std::sort(attributes.begin(), attributes.end());
            for (const auto& [name, value] : attributes)
                out += ' ' + name + "=\"" + value + '"';
            out += '>';
            if (const pugi::xml_node child = node.first_child()) {
                node = child;
                continue;
            }
            out += "</>";
        }
        // Up to the next sibling, closing the elements left on the way.
        while (node != root && !node.next_sibling()) {
            node = node.parent();
            out += "</>";
        }
        if (node == root)
            return;
        node = node.next_sibling();
    }
}

enum class Value { Keep, Empty, Number, Text, Date };

struct CellEntry {
    int column = 0;
    int style = -1;
    Value value = Value::Empty;
    double number = 0;
    QString text;
    QDate date;
    pugi::xml_node original; // Keep: written back as it was
};

struct RowEntry {
    pugi::xml_node original;
    std::vector<CellEntry> cells; // ordered by column
};

struct StyleChange {
    int alignment = -1; // Alignment, or -1 to keep
    QString format;     // empty to keep
};

} // namespace

struct ExportWorkbook::Impl {
    QString path; // the real file, symlinks resolved
    std::unique_ptr<Package> package;
    WorkbookInfo info;
    QString sheetPart;
    pugi::xml_document sheetDoc;
    pugi::xml_node sheetData;
    std::string prefix;         // of the sheet's elements
    std::vector<RowEntry> rows; // index = row - 1
    std::unordered_map<quint64, StyleChange> styleChanges;
    std::map<int, double> widths;
    std::vector<int> columnStyles; // by column, from <cols>, for new cells; -1 for none
    bool cellsChanged = false;

    pugi::xml_document stylesDoc;
    bool hasStyles = false;
    std::vector<pugi::xml_node> xfs;
    CellStyleFormats xfKinds;
    std::unordered_map<int, QString> numberFormatCodes; // the file's <numFmt>s, first of an id
    QHash<QString, int> numberFormatIds;                // and the first id of each code
    int maxNumberFormatId = 163;
    int numberFormatCount = 0;
    std::unordered_map<std::string, int> xfByContent;
    std::map<std::tuple<int, int, QString>, int> resolved;
    bool stylesChanged = false;

    // Buffers handed to libzip; they live until the archive is written.
    std::vector<std::unique_ptr<std::string>> buffers;

    void load();
    void readColumnStyles(const pugi::xml_node& worksheet);
    void readNumberFormats();
    CellEntry& cellAt(int row, int column);
    FormatKind formatKindOf(int numFmtId) const;
    int numberFormatId(const QString& code);
    int resolveStyle(int base, const StyleChange& change);
    void applyColumnWidths();
    std::string writeSheet();
    void writeRows(std::string& out, int& minRow, int& maxRow, int& minColumn, int& maxColumn);
    void replacePart(const QString& part, std::string bytes);
    void dropCalcChain();
};

void ExportWorkbook::Impl::load() {
    package = std::make_unique<Package>(path, true);
    info = readWorkbookInfo(*package);
    sheetPart = info.activeSheet().part;
    if (sheetPart.isEmpty() || !package->contains(sheetPart))
        throw openError(path, reasonCorrupt());
    package->parse(sheetPart, package->readRequired(sheetPart), sheetDoc, keepFlags);
    const pugi::xml_node worksheet = sheetDoc.document_element();
    sheetData = childNamed(worksheet, "sheetData");
    if (!isNamed(worksheet, "worksheet") || !sheetData)
        throw openError(path, QStringLiteral("当前工作表不是普通的数据表，无法写入。"));
    prefix = prefixOf(sheetData);

    readColumnStyles(worksheet);

    int rowNumber = 0;
    int cellCount = 0;
    for (pugi::xml_node row = sheetData.first_child(); row; row = row.next_sibling()) {
        if (!isNamed(row, "row"))
            continue;
        rowNumber = rowNumberOf(row, rowNumber, path);
        if (static_cast<int>(rows.size()) < rowNumber)
            rows.resize(static_cast<size_t>(rowNumber));
        RowEntry& entry = rows[static_cast<size_t>(rowNumber - 1)];
        entry.original = row;
        int column = 0;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (!isNamed(c, "c"))
                continue;
            int r = rowNumber;
            int col = column + 1;
            if (const pugi::xml_attribute ref = c.attribute("r"))
                if (!parseCellReference(ref.value(), r, col) || r != rowNumber)
                    throw openError(path, reasonCorrupt());
            column = col;
            CellEntry cell;
            cell.column = col;
            cell.style = c.attribute("s").as_int(-1);
            cell.value = Value::Keep;
            cell.original = c;
            if (!entry.cells.empty() && entry.cells.back().column >= col)
                throw openError(path, reasonCorrupt());
            if (++cellCount > limits::cells)
                throw LimitExceeded();
            entry.cells.push_back(cell);
        }
    }

    if (!info.stylesPart.isEmpty()) {
        if (const auto bytes = package->read(info.stylesPart)) {
            package->parse(info.stylesPart, *bytes, stylesDoc, keepFlags);
            hasStyles = true;
            readNumberFormats();
            for (pugi::xml_node xf = childNamed(stylesDoc.document_element(), "cellXfs").first_child(); xf;
                 xf = xf.next_sibling())
                if (isNamed(xf, "xf")) {
                    xfKinds.add(formatKindOf(xf.attribute("numFmtId").as_int(0)));
                    xfs.push_back(xf);
                }
        }
    }
}

void ExportWorkbook::Impl::readColumnStyles(const pugi::xml_node& worksheet) {
    // The last <col> that covers a column gives its style. Walking them backwards, each column is
    // set once: next[c] is the first column from c on that no later range has set.
    std::vector<pugi::xml_node> styled;
    int ranges = 0;
    for (pugi::xml_node col = childNamed(worksheet, "cols").first_child(); col; col = col.next_sibling()) {
        if (!isNamed(col, "col"))
            continue;
        if (++ranges > limits::columnRanges)
            throw LimitExceeded();
        if (col.attribute("style"))
            styled.push_back(col);
    }
    columnStyles.assign(16385, -1);
    if (styled.empty())
        return;
    std::vector<int> next(16386);
    for (int c = 0; c <= 16385; ++c)
        next[static_cast<size_t>(c)] = c;
    auto unset = [&next](int c) {
        while (next[static_cast<size_t>(c)] != c) {
            next[static_cast<size_t>(c)] = next[static_cast<size_t>(next[static_cast<size_t>(c)])];
            c = next[static_cast<size_t>(c)];
        }
        return c;
    };
    for (auto it = styled.rbegin(); it != styled.rend(); ++it) {
        const int style = it->attribute("style").as_int();
        const int last = std::min(16384, it->attribute("max").as_int());
        for (int c = unset(std::max(1, it->attribute("min").as_int())); c <= last; c = unset(c + 1)) {
            columnStyles[static_cast<size_t>(c)] = style;
            next[static_cast<size_t>(c)] = c + 1;
        }
    }
}

void ExportWorkbook::Impl::readNumberFormats() {
    for (pugi::xml_node f = childNamed(stylesDoc.document_element(), "numFmts").first_child(); f;
         f = f.next_sibling()) {
        if (!isNamed(f, "numFmt"))
            continue;
        if (++numberFormatCount > limits::numberFormats)
            throw LimitExceeded();
        const int id = f.attribute("numFmtId").as_int(-1);
        const QString code = QString::fromUtf8(f.attribute("formatCode").value());
        numberFormatCodes.emplace(id, code);
        if (!numberFormatIds.contains(code))
            numberFormatIds.insert(code, f.attribute("numFmtId").as_int());
        maxNumberFormatId = std::max(maxNumberFormatId, f.attribute("numFmtId").as_int());
    }
}

FormatKind ExportWorkbook::Impl::formatKindOf(int numFmtId) const {
    const auto f = numberFormatCodes.find(numFmtId);
    return formatKind(numFmtId, f != numberFormatCodes.end() ? &f->second : nullptr);
}

CellEntry& ExportWorkbook::Impl::cellAt(int row, int column) {
    if (row < 1 || row > 1048576 || column < 1 || column > 16384)
        throw std::out_of_range("cell outside the sheet");
    if (static_cast<int>(rows.size()) < row)
        rows.resize(static_cast<size_t>(row));
    RowEntry& entry = rows[static_cast<size_t>(row - 1)];
    auto& cells = entry.cells;
    auto it = cells.end();
    if (cells.empty() || cells.back().column < column) {
        it = cells.end();
    } else {
        it = std::lower_bound(cells.begin(), cells.end(), column,
                              [](const CellEntry& c, int col) { return c.column < col; });
        if (it != cells.end() && it->column == column)
            return *it;
    }
    CellEntry cell;
    cell.column = column;
    // A new cell takes the style of its row or column, as the spreadsheet program gives it.
    if (entry.original && entry.original.attribute("customFormat").as_bool() && entry.original.attribute("s"))
        cell.style = entry.original.attribute("s").as_int();
    else if (static_cast<size_t>(column) < columnStyles.size() &&
             columnStyles[static_cast<size_t>(column)] >= 0)
        cell.style = columnStyles[static_cast<size_t>(column)];
    return *cells.insert(it, cell);
}

int ExportWorkbook::Impl::numberFormatId(const QString& code) {
    const int builtin = builtinFormatId(code);
    if (builtin >= 0)
        return builtin;
    if (const auto known = numberFormatIds.constFind(code); known != numberFormatIds.constEnd())
        return *known;
    pugi::xml_node styleSheet = stylesDoc.document_element();
    pugi::xml_node numFmts = childNamed(styleSheet, "numFmts");
    const std::string p = prefixOf(styleSheet);
    if (!numFmts)
        numFmts = styleSheet.prepend_child((p + "numFmts").c_str());
    const int id = ++maxNumberFormatId;
    pugi::xml_node f = numFmts.append_child((p + "numFmt").c_str());
    f.append_attribute("numFmtId") = id;
    f.append_attribute("formatCode") = code.toUtf8().constData();
    numberFormatCodes.emplace(id, code);
    numberFormatIds.insert(code, id);
    ++numberFormatCount;
    (numFmts.attribute("count") ? numFmts.attribute("count") : numFmts.append_attribute("count")) =
        numberFormatCount;
    stylesChanged = true;
    return id;
}

int ExportWorkbook::Impl::resolveStyle(int base, const StyleChange& change) {
    const auto key = std::make_tuple(base, change.alignment, change.format);
    if (const auto it = resolved.find(key); it != resolved.end())
        return it->second;
    if (!hasStyles)
        throw saveError(path, QStringLiteral("工作簿没有样式表，无法设置单元格格式。"));
    pugi::xml_node cellXfs = childNamed(stylesDoc.document_element(), "cellXfs");
    if (!cellXfs || xfs.empty())
        throw saveError(path, QStringLiteral("工作簿的样式表不完整，无法设置单元格格式。"));
    if (xfByContent.empty())
        for (size_t i = 0; i < xfs.size(); ++i) {
            std::string c;
            canonical(xfs[i], c);
            xfByContent.emplace(c, static_cast<int>(i));
        }

    // The new style: a copy of the cell's style with the change; never an edit of a style in use.
    pugi::xml_document scratch;
    const int from = base >= 0 && base < static_cast<int>(xfs.size()) ? base : 0;
    pugi::xml_node xf = scratch.append_copy(xfs[static_cast<size_t>(from)]);
    const std::string p = prefixOf(xf);
    auto set = [](pugi::xml_node n, const char* name, const char* value) {
        (n.attribute(name) ? n.attribute(name) : n.append_attribute(name)) = value;
    };
    if (!change.format.isEmpty()) {
        set(xf, "numFmtId", std::to_string(numberFormatId(change.format)).c_str());
        set(xf, "applyNumberFormat", "1");
    }
    if (change.alignment >= 0) {
        pugi::xml_node alignment = childNamed(xf, "alignment");
        if (!alignment)
            alignment = xf.prepend_child((p + "alignment").c_str());
        set(alignment, "horizontal",
            change.alignment == static_cast<int>(Alignment::Center) ? "center" : "left");
        set(xf, "applyAlignment", "1");
    }
    std::string content;
    canonical(xf, content);
    int index;
    if (const auto same = xfByContent.find(content); same != xfByContent.end()) {
        index = same->second;
    } else {
        pugi::xml_node added = cellXfs.append_copy(xf);
        index = static_cast<int>(xfs.size());
        xfs.push_back(added);
        xfKinds.kinds.push_back(formatKindOf(added.attribute("numFmtId").as_int(0)));
        xfByContent.emplace(content, index);
        (cellXfs.attribute("count") ? cellXfs.attribute("count") : cellXfs.append_attribute("count")) =
            static_cast<int>(xfs.size());
        stylesChanged = true;
    }
    resolved.emplace(key, index);
    return index;
}

void ExportWorkbook::Impl::applyColumnWidths() {
    if (widths.empty())
        return;
    pugi::xml_node worksheet = sheetDoc.document_element();
    pugi::xml_node cols = childNamed(worksheet, "cols");
    if (!cols)
        cols = worksheet.insert_child_before((prefix + "cols").c_str(), sheetData);
    for (const auto& [column, characters] : widths) {
        // The file holds the width with the cell padding: whole pixels of a 7-pixel digit, in 1/256.
        const double width = std::trunc((characters * 7 + 5) / 7 * 256) / 256;
        std::string widthText;
        appendNumber(widthText, width);
        pugi::xml_node target;
        pugi::xml_node after; // the first <col> that starts after the column
        for (pugi::xml_node col = cols.first_child(); col; col = col.next_sibling()) {
            if (!isNamed(col, "col"))
                continue;
            const int min = col.attribute("min").as_int();
            const int max = col.attribute("max").as_int();
            if (min <= column && column <= max) {
                // Split the range so that only this column changes.
                if (min < column) {
                    pugi::xml_node left = cols.insert_copy_before(col, col);
                    left.attribute("max") = column - 1;
                }
                if (column < max) {
                    pugi::xml_node right = cols.insert_copy_after(col, col);
                    right.attribute("min") = column + 1;
                }
                col.attribute("min") = column;
                col.attribute("max") = column;
                target = col;
                break;
            }
            if (min > column && !after)
                after = col;
        }
        if (!target) {
            target = after ? cols.insert_child_before((prefix + "col").c_str(), after)
                           : cols.append_child((prefix + "col").c_str());
            target.append_attribute("min") = column;
            target.append_attribute("max") = column;
        }
        (target.attribute("width") ? target.attribute("width") : target.append_attribute("width")) =
            widthText.c_str();
        (target.attribute("customWidth") ? target.attribute("customWidth")
                                         : target.append_attribute("customWidth")) = "1";
    }
    widths.clear();
}

void ExportWorkbook::Impl::writeRows(std::string& out, int& minRow, int& maxRow, int& minColumn,
                                     int& maxColumn) {
    const std::string rowTag = prefix + "row";
    const std::string cTag = prefix + "c";
    const std::string vTag = prefix + "v";
    const std::string isTag = prefix + "is";
    const std::string tTag = prefix + "t";
    auto mark = [&](int row, int column) {
        minRow = std::min(minRow, row);
        maxRow = std::max(maxRow, row);
        minColumn = std::min(minColumn, column);
        maxColumn = std::max(maxColumn, column);
    };

    for (size_t i = 0; i < rows.size(); ++i) {
        RowEntry& row = rows[i];
        const int r = static_cast<int>(i) + 1;
        bool rowAttributes = false;
        if (row.original)
            for (pugi::xml_attribute a = row.original.first_attribute(); a; a = a.next_attribute())
                if (std::strcmp(a.name(), "r") != 0 && std::strcmp(a.name(), "spans") != 0)
                    rowAttributes = true;
        const bool anyCell = std::any_of(row.cells.begin(), row.cells.end(), [](const CellEntry& c) {
            return c.value != Value::Empty || c.style >= 0;
        });
        if (!anyCell && !rowAttributes)
            continue;

        out += '<';
        out += rowTag;
        out += " r=\"";
        out += std::to_string(r);
        out += '"';
        if (row.original)
            for (pugi::xml_attribute a = row.original.first_attribute(); a; a = a.next_attribute()) {
                // The spans hint would be wrong once cells change; it is optional.
                if (std::strcmp(a.name(), "r") == 0 || std::strcmp(a.name(), "spans") == 0)
                    continue;
                out += ' ';
                out += a.name();
                out += "=\"";
                appendAttributeValue(out, a.value());
                out += '"';
            }
        out += '>';

        for (CellEntry& cell : row.cells) {
            if (cell.value == Value::Keep) {
                out += serialize(cell.original);
                mark(r, cell.column);
                continue;
            }
            if (cell.value == Value::Empty && cell.style < 0)
                continue;
            mark(r, cell.column);
            out += '<';
            out += cTag;
            out += " r=\"";
            appendCellReference(out, r, cell.column);
            out += '"';
            if (cell.style >= 0) {
                out += " s=\"";
                out += std::to_string(cell.style);
                out += '"';
            }
            switch (cell.value) {
            case Value::Number:
            case Value::Date:
                out += "><";
                out += vTag;
                out += '>';
                appendNumber(out, cell.number);
                out += "</";
                out += vTag;
                out += "></";
                out += cTag;
                out += '>';
                break;
            case Value::Text: {
                if (cell.text.isEmpty()) {
                    out += "/>";
                    break;
                }
                const bool preserve = cell.text.front().isSpace() || cell.text.back().isSpace() ||
                                      cell.text.contains(u'\n') || cell.text.contains(u'\t');
                out += " t=\"inlineStr\"><";
                out += isTag;
                out += "><";
                out += tTag;
                if (preserve)
                    out += " xml:space=\"preserve\"";
                out += '>';
                appendEscapedText(out, cell.text);
                out += "</";
                out += tTag;
                out += "></";
                out += isTag;
                out += "></";
                out += cTag;
                out += '>';
                break;
            }
            default:
                out += "/>";
            }
        }
        out += "</";
        out += rowTag;
        out += '>';
    }
}

std::string ExportWorkbook::Impl::writeSheet() {
    // Styles first: numbers and dates are written by what their final number format shows.
    for (size_t i = 0; i < rows.size(); ++i) {
        for (CellEntry& cell : rows[i].cells) {
            const auto change = styleChanges.find(cellKey(static_cast<int>(i) + 1, cell.column));
            StyleChange wanted = change != styleChanges.end() ? change->second : StyleChange{};
            if (cell.value == Value::Date && wanted.format.isEmpty()) {
                if (xfKinds.kindOf(cell.style) == FormatKind::Other)
                    wanted.format = QStringLiteral("yyyy-m-d");
            }
            if (wanted.alignment >= 0 || !wanted.format.isEmpty()) {
                cell.style = resolveStyle(cell.style, wanted);
                if (cell.value == Value::Keep) {
                    // A cell that keeps its value gets the new style on its own element.
                    pugi::xml_node c = cell.original;
                    (c.attribute("s") ? c.attribute("s") : c.append_attribute("s")) = cell.style;
                    continue;
                }
            }
            const bool isText = xfKinds.isText(cell.style);
            if (isText && cell.value == Value::Number) {
                cell.value = Value::Text;
                cell.text = formatGeneralNumber(cell.number);
            } else if (isText && cell.value == Value::Date) {
                cell.value = Value::Text;
                cell.text = Cell{Cell::Kind::Date, {}, 0, cell.date}.displayText();
            } else if (cell.value == Value::Date) {
                cell.number = dateToSerial(cell.date, info.date1904);
            }
        }
    }
    styleChanges.clear();
    applyColumnWidths();

    std::string rowsXml;
    rowsXml.reserve(rows.size() * 200);
    int minRow = INT_MAX, maxRow = 0, minColumn = INT_MAX, maxColumn = 0;
    writeRows(rowsXml, minRow, maxRow, minColumn, maxColumn);

    if (pugi::xml_node dimension = childNamed(sheetDoc.document_element(), "dimension")) {
        std::string ref;
        if (maxRow == 0) {
            ref = "A1";
        } else {
            appendCellReference(ref, minRow, minColumn);
            if (minRow != maxRow || minColumn != maxColumn) {
                ref += ':';
                appendCellReference(ref, maxRow, maxColumn);
            }
        }
        (dimension.attribute("ref") ? dimension.attribute("ref") : dimension.append_attribute("ref")) =
            ref.c_str();
    }

    // The document is written as it was, with the new rows in place of the old sheetData content.
    std::string xml;
    xml.reserve(rowsXml.size() + 4096);
    const pugi::xml_node worksheet = sheetDoc.document_element();
    for (pugi::xml_node n = sheetDoc.first_child(); n; n = n.next_sibling()) {
        if (n != worksheet) {
            xml += serialize(n);
            continue;
        }
        auto startTag = [&xml](const pugi::xml_node& e) {
            xml += '<';
            xml += e.name();
            for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
                xml += ' ';
                xml += a.name();
                xml += "=\"";
                appendAttributeValue(xml, a.value());
                xml += '"';
            }
            xml += '>';
        };
        startTag(worksheet);
        for (pugi::xml_node c = worksheet.first_child(); c; c = c.next_sibling()) {
            if (c != sheetData) {
                xml += serialize(c);
                continue;
            }
            startTag(sheetData);
            xml += rowsXml;
            xml += "</";
            xml += sheetData.name();
            xml += '>';
        }
        xml += "</";
        xml += worksheet.name();
        xml += '>';
    }
    return xml;
}

void ExportWorkbook::Impl::replacePart(const QString& part, std::string bytes) {
    zip* z = package->archive();
    buffers.push_back(std::make_unique<std::string>(std::move(bytes)));
    const std::string& data = *buffers.back();
    zip_source_t* source = zip_source_buffer(z, data.data(), data.size(), 0);
    if (!source)
        throw saveError(path, QString::fromUtf8(zip_strerror(z)));
    // A replaced entry would keep libzip's default (slowest) deflate level; an entry deleted and
    // added again takes the level set below.
    const qint64 index = package->indexOf(part);
    QByteArray name = part.toUtf8();
    if (index >= 0) {
        if (const char* existing = zip_get_name(z, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW))
            name = existing;
        zip_delete(z, static_cast<zip_uint64_t>(index));
    }
    const zip_int64_t written = zip_file_add(z, name.constData(), source, ZIP_FL_ENC_GUESS);
    if (written < 0) {
        zip_source_free(source);
        throw saveError(path, QString::fromUtf8(zip_strerror(z)));
    }
    zip_set_file_compression(z, static_cast<zip_uint64_t>(written), ZIP_CM_DEFLATE, compressionLevel);
}

void ExportWorkbook::Impl::dropCalcChain() {
    // The calculation chain lists formula cells; once cells change it is stale, and the
    // spreadsheet program rebuilds it when it is missing. Some writers leave the part without a
    // relationship.
    const auto it =
        std::find_if(info.relationships.begin(), info.relationships.end(),
                     [](const Relationship& r) { return !r.external && typeIs(r.type, "calcChain"); });
    const QString calcChain =
        it != info.relationships.end() ? it->target : QStringLiteral("xl/calcChain.xml");
    const qint64 index = package->indexOf(calcChain);
    if (it == info.relationships.end() && index < 0)
        return;
    if (it != info.relationships.end()) {
        const QString relsPart = relationshipsPartOf(info.workbookPart);
        pugi::xml_document rels;
        package->parse(relsPart, package->readRequired(relsPart), rels, keepFlags);
        for (pugi::xml_node r = rels.document_element().first_child(); r;) {
            pugi::xml_node next = r.next_sibling();
            if (isNamed(r, "Relationship") && QString::fromUtf8(r.attribute("Id").value()) == it->id)
                rels.document_element().remove_child(r);
            r = next;
        }
        replacePart(relsPart, serializeDocument(rels));
        info.relationships.erase(it);
    }
    const QString typesPart = QStringLiteral("[Content_Types].xml");
    if (const auto bytes = package->read(typesPart)) {
        pugi::xml_document types;
        package->parse(typesPart, *bytes, types, keepFlags);
        bool removed = false;
        for (pugi::xml_node o = types.document_element().first_child(); o;) {
            pugi::xml_node next = o.next_sibling();
            if (isNamed(o, "Override") &&
                resolveTarget(QString(), QString::fromUtf8(o.attribute("PartName").value()))
                        .compare(calcChain, Qt::CaseInsensitive) == 0) {
                types.document_element().remove_child(o);
                removed = true;
            }
            o = next;
        }
        if (removed)
            replacePart(typesPart, serializeDocument(types));
    }
    if (index >= 0)
        zip_delete(package->archive(), static_cast<zip_uint64_t>(index));
}

ExportWorkbook::ExportWorkbook(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
ExportWorkbook::ExportWorkbook(ExportWorkbook&&) noexcept = default;
ExportWorkbook& ExportWorkbook::operator=(ExportWorkbook&&) noexcept = default;
ExportWorkbook::~ExportWorkbook() = default;

ExportWorkbook ExportWorkbook::open(const QString& path) {
    const FileKind kind = recogniseWorkbookFile(path);
    if (kind == FileKind::Compound) {
        QFile file(path);
        CompoundFile cf;
        if (file.open(QIODevice::ReadOnly) && cf.load(file.readAll()) &&
            (cf.hasStream(QStringLiteral("EncryptedPackage")) ||
             cf.hasStream(QStringLiteral("EncryptionInfo"))))
            throw openError(path, reasonEncrypted());
        throw openError(path, QStringLiteral("导出只能写入 .xlsx 格式的工作簿，这个文件是旧的 .xls 格式。"));
    }
    if (kind != FileKind::Zip)
        throw openError(path, reasonCorrupt());
    auto impl = std::make_unique<Impl>();
    // A symlink stays a symlink: the file it points to is the one replaced.
    impl->path = QFileInfo(path).canonicalFilePath();
    if (impl->path.isEmpty())
        throw openError(path, reasonMissing());
    try {
        impl->load();
    } catch (const LimitExceeded&) {
        throw openError(path, reasonCorrupt());
    } catch (const std::bad_alloc&) {
        throw openError(path, reasonTooLarge());
    }
    return ExportWorkbook(std::move(impl));
}

void ExportWorkbook::clearContents(int lastRow, int lastColumn) {
    const int rowCount = std::min(lastRow, static_cast<int>(d->rows.size()));
    for (int r = 0; r < rowCount; ++r)
        for (CellEntry& cell : d->rows[static_cast<size_t>(r)].cells) {
            if (cell.column > lastColumn)
                break;
            cell.value = Value::Empty;
            cell.original = {};
            cell.text.clear();
            d->cellsChanged = true;
        }
}

void ExportWorkbook::setText(int row, int column, const QString& text) {
    CellEntry& cell = d->cellAt(row, column);
    cell.value = Value::Text;
    cell.text = text;
    cell.original = {};
    d->cellsChanged = true;
}

void ExportWorkbook::setNumber(int row, int column, double value) {
    CellEntry& cell = d->cellAt(row, column);
    cell.value = Value::Number;
    cell.number = value;
    cell.original = {};
    d->cellsChanged = true;
}

void ExportWorkbook::setDate(int row, int column, QDate date) {
    CellEntry& cell = d->cellAt(row, column);
    cell.original = {};
    cell.value = date.isValid() ? Value::Date : Value::Empty;
    cell.date = date;
    d->cellsChanged = true;
}

void ExportWorkbook::setHorizontalAlignment(int row, int column, Alignment alignment) {
    d->cellAt(row, column);
    d->styleChanges[cellKey(row, column)].alignment = static_cast<int>(alignment);
    d->cellsChanged = true;
}

void ExportWorkbook::setNumberFormat(int row, int column, const QString& format) {
    d->cellAt(row, column);
    d->styleChanges[cellKey(row, column)].format = format;
    d->cellsChanged = true;
}

void ExportWorkbook::setColumnWidth(int column, double characters) {
    if (column < 1 || column > 16384 || !(characters >= 0 && characters <= 255))
        throw std::out_of_range("column width");
    d->widths[column] = characters;
    d->cellsChanged = true;
}

void ExportWorkbook::save() {
    Impl& s = *d;
    if (!s.cellsChanged && !s.stylesChanged)
        return;
    const QFile::Permissions permissions = QFile::permissions(s.path);
    try {
        std::string sheet = s.writeSheet();
        s.replacePart(s.sheetPart, std::move(sheet));
        if (s.stylesChanged)
            s.replacePart(s.info.stylesPart, serializeDocument(s.stylesDoc));
        s.dropCalcChain();
    } catch (const WorkbookError&) {
        s.package->discard();
        s.buffers.clear();
        s.package = std::make_unique<Package>(s.path, true);
        throw;
    }

    // The new package is made in memory, then replaces the file whole.
    auto reopen = [&s] {
        s.package->discard();
        s.buffers.clear();
        s.package = std::make_unique<Package>(s.path, true);
    };
    try {
        const QByteArray bytes = s.package->closeToBytes();
        s.buffers.clear();
        replaceFile(s.path, bytes, permissions);
    } catch (const WorkbookError&) {
        reopen();
        throw;
    }
    s.cellsChanged = false;
    s.stylesChanged = false;
    reopen();
}

} // namespace spreadsheet
