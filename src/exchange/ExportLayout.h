#pragma once

#include <QList>
#include <QStringList>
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

    int headingRow() const { return int(titleLines.size()) + 2; }
    int firstRow() const { return headingRow() + 1; }

    // Fills the (cleared) active sheet: the titles and headings, then
    // `writeRows(firstRow())`, then the column widths.
    void write(spreadsheet::ExportWorkbook& book, const std::function<void(int firstRow)>& writeRows) const;
};
