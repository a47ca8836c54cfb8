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
// run of neighbouring copies (in title order) that share their barcode, with
// the number of copies. No widgets: the catalogue panel runs it through the
// shared export course.
class CatalogueExport {
public:
    struct Line {
        QVariant barcode;
        QVariant title; // as stored, with its title marks
        QVariant price;
        QVariant owner;
        int copies = 1;
    };

    // The sheet's columns: a line's fields and its number of copies.
    enum class Column { Barcode, Title, Price, Owner, Copies };
    static const Columns::Table<Column>& columns();

    // Reads the catalogue in title order and merges neighbouring copies.
    // Throws DatabaseError.
    static std::vector<Line> lines(QSqlDatabase db);

    // Fills the (cleared) active sheet: title, headings, one row per line
    // from row 4, column widths.
    static void write(spreadsheet::ExportWorkbook& book, const std::vector<Line>& lines);
};
