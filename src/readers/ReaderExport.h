#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <array>
#include <vector>

namespace spreadsheet {
class ExportWorkbook;
}

// The whole register of readers, in 序号 order, for the export workbook. No
// widgets: the reader panel runs it through the shared export course.
class ReaderExport {
public:
    // 序号, 阅览证, 姓名, 性别, 联系电话, 地址 of one reader.
    using Reader = std::array<QVariant, 6>;

    // Throws DatabaseError.
    static std::vector<Reader> readers(QSqlDatabase db);

    // Fills the (cleared) active sheet: title, headings, one reader a row
    // from row 4, the phone column as text, column widths.
    static void write(spreadsheet::ExportWorkbook& book, const std::vector<Reader>& readers);
};
