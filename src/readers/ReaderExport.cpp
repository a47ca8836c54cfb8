#include "readers/ReaderExport.h"

#include "db/Sql.h"
#include "exchange/ExportLayout.h"
#include "spreadsheet/ExportValues.h"
#include "spreadsheet/Workbook.h"

#include <QSqlQuery>

std::vector<ReaderExport::Reader> ReaderExport::readers(QSqlDatabase db) {
    QSqlQuery q = Sql::run(db, QStringLiteral("SELECT 序号, 阅览证, 姓名, 性别, 联系电话, 地址 FROM 用户数据 "
                                              "ORDER BY 序号, ID"));
    std::vector<Reader> out;
    while (q.next())
        out.push_back({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)});
    return out;
}

void ReaderExport::write(spreadsheet::ExportWorkbook& book, const std::vector<Reader>& readers) {
    const ExportLayout layout{{QStringLiteral("借阅人员数据导出")},
                              {QStringLiteral("序号"), QStringLiteral("阅览证"), QStringLiteral("姓名"),
                               QStringLiteral("性别"), QStringLiteral("联系电话"), QStringLiteral("住址")},
                              {7, 12, 9, 8, 14, 28}};
    layout.write(book, [&](int row) {
        for (const Reader& reader : readers) {
            // The phone cell is text before its value arrives: leading zeros stay.
            book.setNumberFormat(row, 5, QStringLiteral("@"));
            ExportValues::writeInteger(book, row, 1, reader[0]);
            for (int column = 2; column <= 6; ++column)
                ExportValues::writeText(book, row, column, reader[std::size_t(column - 1)]);
            ++row;
        }
    });
}
