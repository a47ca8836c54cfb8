#include "queries/QueryExport.h"

#include "common/Dates.h"
#include "db/Sql.h"
#include "exchange/ExportLayout.h"
#include "queries/LoanQueries.h"
#include "spreadsheet/ExportValues.h"
#include "spreadsheet/Workbook.h"

#include <QSqlQuery>

using spreadsheet::Alignment;
using spreadsheet::ExportWorkbook;

namespace QueryExport {

namespace {

const QString dayFormat = QStringLiteral("yyyy-m-d");

using ExportValues::writeText;
using Sql::textOf;

// A stored day as a date; a value that is not a day is kept as its text.
void writeDay(ExportWorkbook& workbook, int row, int column, const QVariant& value) {
    const QDate day = Dates::fromStored(value);
    if (day.isValid())
        workbook.setDate(row, column, day);
    else
        writeText(workbook, row, column, value);
}

// Every cell of the row centred, as the result grid shows it.
void centreRow(ExportWorkbook& workbook, int row, int columns) {
    for (int c = 1; c <= columns; ++c)
        workbook.setHorizontalAlignment(row, c, Alignment::Center);
}

// The title block of a loan-record export.
QStringList loanTitles(const QSqlQuery& rows, const QString& kind, QDate start, QDate end) {
    if (kind == LoanQueries::personKind()) {
        QStringList titles{QStringLiteral("个人导出记录"), QString()};
        const char* const captions[] = {"阅览证(", "姓名(", "性别(", "联系电话(", "地址("};
        for (int field = 0; field < 5; ++field)
            titles << QString::fromUtf8(captions[field]) + textOf(rows.value(field)) + QLatin1Char(')');
        return titles;
    }
    return {QStringLiteral("按日期借阅记录导出"), QString(),
            QStringLiteral("起始日期(") + Dates::toDisplay(start) + QLatin1Char(')'),
            QStringLiteral("终止日期(") + Dates::toDisplay(end) + QLatin1Char(')')};
}

} // namespace

void writeBookList(ExportWorkbook& workbook, QSqlQuery& rows, const QString& kind) {
    const ExportLayout layout{{kind + QStringLiteral("查询记录")},
                              {QStringLiteral("条形码"), QStringLiteral("书名"), QStringLiteral("金额"),
                               QStringLiteral("出借时间"), QStringLiteral("阅览证"), QStringLiteral("姓名"),
                               QStringLiteral("性别"), QStringLiteral("联系电话"), QStringLiteral("地址")},
                              {17, 20, 8, 12, 7, 7, 6, 13, 21}};
    layout.write(workbook, [&](int row) {
        do {
            centreRow(workbook, row, 9);
            writeText(workbook, row, 1, rows.value(0));
            writeText(workbook, row, 2, rows.value(1));
            ExportValues::writeAmount(workbook, row, 3, rows.value(2));
            const QVariant lent = rows.value(3);
            if (textOf(lent).isEmpty()) {
                workbook.setText(row, 4, QStringLiteral("在库"));
            } else {
                workbook.setNumberFormat(row, 4, dayFormat);
                writeDay(workbook, row, 4, lent);
            }
            for (int field = 4; field <= 8; ++field)
                writeText(workbook, row, field + 1, rows.value(field));
            ++row;
        } while (rows.next());
    });
}

void writeLoanRecords(ExportWorkbook& workbook, QSqlQuery& rows, const QString& kind, QDate start,
                      QDate end) {
    const ExportLayout layout{loanTitles(rows, kind, start, end),
                              {QStringLiteral("书名"), QStringLiteral("金额"), QStringLiteral("出借时间"),
                               QStringLiteral("入库时间")},
                              {25, 8, 15, 15}};
    layout.write(workbook, [&](int row) {
        do {
            centreRow(workbook, row, 4);
            writeText(workbook, row, 1, rows.value(5));
            ExportValues::writeAmount(workbook, row, 2, rows.value(6));
            workbook.setNumberFormat(row, 3, dayFormat);
            writeDay(workbook, row, 3, rows.value(7));
            workbook.setNumberFormat(row, 4, dayFormat);
            writeDay(workbook, row, 4, rows.value(8));
            ++row;
        } while (rows.next());
    });
}

} // namespace QueryExport
