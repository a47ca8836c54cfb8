#pragma once

#include "common/Columns.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <vector>

namespace spreadsheet {
class ExportWorkbook;
}

// The book list of the whole catalogue for the export workbook: one line per
// run of neighbouring copies (in title order) that share their barcode and
// their mark, with the number of copies and the mark (遗失, 损坏, or empty):
// of three copies one of which is lost, a line of two and a line of one
// lost. No widgets: the catalogue panel runs it through the shared export
// course.
class CatalogueExport {
public:
    struct Line {
        QVariant barcode;
        QVariant title; // as stored, with its title marks
        QVariant price;
        QVariant owner;
        int copies = 1;
        QString mark; // the copies' mark as stored; empty for none
    };

    // The sheet's columns: a line's fields, its number of copies, its mark.
    enum class Column { Barcode, Title, Price, Owner, Copies, Mark };
    static const Columns::Table<Column>& columns();

    // Reads the catalogue in title order and merges neighbouring copies
    // (among copies of one title and barcode, those without a mark first).
    // Throws DatabaseError.
    static std::vector<Line> lines(QSqlDatabase db);

    // Fills the (cleared) active sheet: title, headings, one row per line
    // from row 4, column widths.
    static void write(spreadsheet::ExportWorkbook& book, const std::vector<Line>& lines);
};
