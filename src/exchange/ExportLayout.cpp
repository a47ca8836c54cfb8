#include "exchange/ExportLayout.h"

#include "spreadsheet/Workbook.h"

using spreadsheet::Alignment;

void ExportLayout::write(spreadsheet::ExportWorkbook& book,
                         const std::function<void(int firstRow)>& writeRows) const {
    for (int line = 0; line < titleLines.size(); ++line) {
        book.setText(line + 1, 1, titleLines[line]);
        book.setHorizontalAlignment(line + 1, 1, Alignment::Left);
    }
    for (int column = 1; column <= headings.size(); ++column) {
        book.setText(headingRow(), column, headings[column - 1]);
        book.setHorizontalAlignment(headingRow(), column, Alignment::Center);
    }
    writeRows(firstRow());
    for (int column = 1; column <= widths.size(); ++column)
        book.setColumnWidth(column, widths[column - 1]);
}
