#include "catalogue/CatalogueExport.h"

#include "db/Sql.h"
#include "exchange/ExportLayout.h"
#include "spreadsheet/ExportValues.h"
#include "spreadsheet/Workbook.h"

#include <QSqlQuery>

std::vector<CatalogueExport::Line> CatalogueExport::lines(QSqlDatabase db) {
    // Copies of one title and barcode come together; among equal titles the
    // order is the barcode's, then the order of entry.
    QSqlQuery q =
        Sql::run(db, QStringLiteral("SELECT 图书目录.序号, 图书目录.条形码, 图书目录.书名, 图书目录.金额, "
                                    "图书目录.所有者,图书目录.录入日期 FROM 图书目录 "
                                    "ORDER BY 图书目录.书名 asc, 图书目录.条形码, 图书目录.ID"));
    std::vector<Line> out;
    while (q.next()) {
        const QVariant barcode = q.value(1);
        if (!out.empty()) {
            const QVariant& previous = out.back().barcode;
            // Barcodes compared exactly, as stored; a missing barcode equals none.
            if (!barcode.isNull() && !previous.isNull() && barcode.toString() == previous.toString()) {
                ++out.back().copies;
                continue;
            }
        }
        out.push_back({barcode, q.value(2), q.value(3), q.value(4), 1});
    }
    return out;
}

void CatalogueExport::write(spreadsheet::ExportWorkbook& book, const std::vector<Line>& lines) {
    const ExportLayout layout{{QStringLiteral("图书室所有书籍名册")},
                              {QStringLiteral("条形码"), QStringLiteral("书名"), QStringLiteral("金额"),
                               QStringLiteral("所有者"), QStringLiteral("数量")},
                              {17, 20, 8, 12}};
    layout.write(book, [&](int row) {
        for (const Line& line : lines) {
            ExportValues::writeText(book, row, 1, line.barcode);
            ExportValues::writeText(book, row, 2, line.title);
            ExportValues::writeAmount(book, row, 3, line.price);
            ExportValues::writeText(book, row, 4, line.owner);
            book.setNumberFormat(row, 5, QStringLiteral("@"));
            book.setNumber(row, 5, line.copies);
            ++row;
        }
    });
}
