// An export into an existing workbook: the values and styles set are kept with the active sheet's
// cells and written, with any new styles, when the workbook is saved.

#include "Workbook.h"

#include "CompoundFile.h"
#include "ExportRecord.h"
#include "ExportSheet.h"
#include "Formats.h"
#include "PackagePatcher.h"
#include "StyleTable.h"
#include "WorkbookParts.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace spreadsheet {

using namespace detail;

struct ExportWorkbook::Impl {
    // Opens the workbook at path (symlinks resolved). Throws openError, LimitExceeded.
    explicit Impl(const QString& file);

    QString path;
    PackagePatcher package;
    WorkbookInfo info;
    ExportSheet sheet;
    StyleTable styles;
    std::unordered_map<quint64, StyleChange> styleChanges; // by cellKey()
    std::map<int, double> widths;
    bool cellsChanged = false;
    CellRange written; // the cells given a value or a style since the workbook was opened
    ExportRecord record;
    bool recordWanted = false;

    // Empties the cells of the range and takes away the format an export gave them.
    void clear(const CellRange& range);

    // The cell at row and column, given a new value of that kind in place of its own.
    CellEntry& newValue(int row, int column, Value value);
    StyleChange& styleChangeAt(int row, int column);
    // Gives the cells the styles asked for, and their values the form their final number format
    // shows: numbers and dates in a text cell become text, dates their serial numbers.
    void settleCells();
    void settleCell(int row, CellEntry& cell);
    // Puts the changed parts in the package. Throws saveError.
    void writeParts();
};

ExportWorkbook::Impl::Impl(const QString& file) : path(file), package(file) {
    info = readWorkbookInfo(package.package());
    sheet.load(package.package(), info.activeSheet().part);
    styles.load(package.package(), info.stylesPart);
    record.load(package.package(), info);
}

CellEntry& ExportWorkbook::Impl::newValue(int row, int column, Value value) {
    CellEntry& cell = sheet.cellAt(row, column);
    cell.value = value;
    cell.original = {};
    cellsChanged = true;
    written.add(row, column);
    return cell;
}

StyleChange& ExportWorkbook::Impl::styleChangeAt(int row, int column) {
    sheet.cellAt(row, column);
    cellsChanged = true;
    written.add(row, column);
    return styleChanges[cellKey(row, column)];
}

void ExportWorkbook::Impl::clear(const CellRange& range) {
    std::vector<RowEntry>& rows = sheet.rows();
    const int lastRow = std::min(range.lastRow, static_cast<int>(rows.size()));
    for (int r = range.firstRow; r <= lastRow; ++r)
        for (CellEntry& cell : rows[static_cast<size_t>(r - 1)].cells) {
            if (cell.column < range.firstColumn)
                continue;
            if (cell.column > range.lastColumn)
                break;
            cell.value = Value::Empty;
            cell.original = {};
            cell.text.clear();
            cell.style = styles.withoutExportFormat(cell.style);
            styleChanges.erase(cellKey(r, cell.column));
            cellsChanged = true;
        }
}

void ExportWorkbook::Impl::settleCells() {
    std::vector<RowEntry>& rows = sheet.rows();
    for (size_t i = 0; i < rows.size(); ++i)
        for (CellEntry& cell : rows[i].cells)
            settleCell(static_cast<int>(i) + 1, cell);
    styleChanges.clear();
}

void ExportWorkbook::Impl::settleCell(int row, CellEntry& cell) {
    const auto change = styleChanges.find(cellKey(row, cell.column));
    StyleChange wanted = change != styleChanges.end() ? change->second : StyleChange{};
    // A cell shows what it holds: a date gets a date format, a number or a text in a cell that
    // shows dates gets the general one. A format the export asked for stays.
    const FormatKind kind = styles.kinds().kindOf(cell.style);
    if (cell.value == Value::Date && wanted.format.isEmpty() && kind == FormatKind::Other)
        wanted.format = QStringLiteral("yyyy-m-d");
    else if ((cell.value == Value::Number || cell.value == Value::Text) && wanted.format.isEmpty() &&
             kind == FormatKind::Date)
        wanted.format = builtinFormatCode(0);
    if (!wanted.isEmpty()) {
        cell.style = styles.resolve(cell.style, wanted);
        if (cell.value == Value::Keep) {
            // A cell that keeps its value gets the new style on its own element.
            attributeFor(cell.original, "s") = cell.style;
            return;
        }
    }
    const bool isText = styles.kinds().isText(cell.style);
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

void ExportWorkbook::Impl::writeParts() {
    // Styles first: numbers and dates are written by what their final number format shows.
    settleCells();
    sheet.setColumnWidths(widths);
    widths.clear();
    package.replacePart(sheet.part(), sheet.write());
    if (styles.changed())
        package.replacePart(info.stylesPart, styles.write());
    if (recordWanted && !written.isEmpty())
        record.record(written);
    if (record.changed())
        package.replacePart(info.workbookPart, record.write());
    package.dropCalcChain(info);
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
        throw openError(path, reasonOldFormatForExport());
    }
    if (kind != FileKind::Zip)
        throw openError(path, reasonCorrupt());
    // A symlink stays a symlink: the file it points to is the one replaced.
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty())
        throw openError(path, reasonMissing());
    try {
        return ExportWorkbook(std::make_unique<Impl>(file));
    } catch (const LimitExceeded&) {
        throw openError(path, reasonCorrupt());
    } catch (const std::bad_alloc&) {
        throw openError(path, reasonTooLarge());
    }
}

void ExportWorkbook::clearContents(int lastRow, int lastColumn) {
    d->clear({1, 1, lastRow, lastColumn});
}

void ExportWorkbook::clearLastExport() {
    const CellRange recorded = d->record.recorded();
    if (!recorded.isEmpty())
        d->clear(recorded);
}

void ExportWorkbook::recordExport() {
    d->recordWanted = true;
}

void ExportWorkbook::setText(int row, int column, const QString& text) {
    d->newValue(row, column, Value::Text).text = text;
}

void ExportWorkbook::setNumber(int row, int column, double value) {
    d->newValue(row, column, Value::Number).number = value;
}

void ExportWorkbook::setDate(int row, int column, QDate date) {
    d->newValue(row, column, date.isValid() ? Value::Date : Value::Empty).date = date;
}

void ExportWorkbook::setHorizontalAlignment(int row, int column, Alignment alignment) {
    d->styleChangeAt(row, column).alignment = static_cast<int>(alignment);
}

void ExportWorkbook::setNumberFormat(int row, int column, const QString& format) {
    d->styleChangeAt(row, column).format = format;
}

void ExportWorkbook::setColumnWidth(int column, double characters) {
    if (column < 1 || column > 16384 || !(characters >= 0 && characters <= 255))
        throw std::out_of_range("column width");
    d->widths[column] = characters;
    d->cellsChanged = true;
}

void ExportWorkbook::save() {
    Impl& s = *d;
    if (!s.cellsChanged && !s.styles.changed())
        return;
    const QFile::Permissions permissions = QFile::permissions(s.path);
    try {
        s.writeParts();
    } catch (const WorkbookError&) {
        s.package.reopen();
        throw;
    }
    s.package.writeOut(permissions);
    s.cellsChanged = false;
    s.styles.markWritten();
    s.record.markWritten();
    s.package.reopen();
}

} // namespace spreadsheet
