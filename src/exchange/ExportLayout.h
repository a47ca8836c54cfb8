#pragma once

#include "common/Columns.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace spreadsheet {
class ExportWorkbook;
}

// The frame of an export sheet, the same for every export: the title lines
// in column A from row 1 down, left-aligned; one row left free; the
// headings, centred, from column A; the exported rows below them; and the
// widths of the first columns. Each export gives its own texts and widths and
// writes its own rows.
struct ExportLayout {
    QStringList titleLines; // an empty line is still written, as an empty title
    QStringList headings;
    QList<double> widths; // in characters, from column A; later columns keep theirs

    // The frame of a list's sheet: the headings and widths of the list's
    // sheet columns (widths up to the first column that keeps the sheet's).
    static ExportLayout of(QStringList titleLines, const Columns::List& list);

    int headingRow() const { return int(titleLines.size()) + 2; }
    int firstRow() const { return headingRow() + 1; }

    // Fills the (cleared) active sheet: the titles and headings, then
    // `writeRows(firstRow())`, then the column widths.
    void write(spreadsheet::ExportWorkbook& book, const std::function<void(int firstRow)>& writeRows) const;
};

// The cells of a list's rows, as its table says: each sheet column in its
// place from column A, aligned, formatted and filled as its column says.
namespace ExportColumns {

// The value of the list's column at a position.
using Values = std::function<QVariant(int position)>;

// Writes one row of the list at `row`.
void writeRow(spreadsheet::ExportWorkbook& book, int row, const Columns::List& list, const Values& value);

// The title lines of the list's TitleLine columns: "heading(value)".
QStringList titleLines(const Columns::List& list, const Values& value);

} // namespace ExportColumns
