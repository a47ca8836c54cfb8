#pragma once

#include "common/Columns.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <vector>

namespace spreadsheet {
class ExportWorkbook;
}

// The whole register of readers, in 序号 order, for the export workbook. No
// widgets: the reader panel runs it through the shared export course.
class ReaderExport {
public:
    // The sheet's columns; the phone is text, so that leading zeros stay.
    // After the address, the reader's category by its name (empty for a
    // reader who follows the default one).
    enum class Column { Number, Card, Name, Sex, Phone, Address, Category };
    static const Columns::Table<Column>& columns();

    // The values of one reader, in the order of columns().
    using Reader = QVariantList;

    // The register in 序号 order, in the columns of columns().
    static QString statement();
    // Throws DatabaseError.
    static std::vector<Reader> readers(QSqlDatabase db);

    // Fills the (cleared) active sheet: title, headings, one reader a row
    // from row 4, column widths.
    static void write(spreadsheet::ExportWorkbook& book, const std::vector<Reader>& readers);
};
