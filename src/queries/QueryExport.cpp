#include "queries/QueryExport.h"

#include "data/Database.h"
#include "data/Dates.h"
#include "queries/LoanQueries.h"
#include "spreadsheet/ExportValues.h"
#include "spreadsheet/Workbook.h"

#include <QSqlQuery>
#include <array>

using spreadsheet::Alignment;
using spreadsheet::ExportWorkbook;

namespace QueryExport {

namespace {

const QString dayFormat = QStringLiteral("yyyy-m-d");

using Sql::textOf;

void writeText(ExportWorkbook& workbook, int row, int column, const QVariant& value) {
    const QString text = textOf(value);
    if (!text.isEmpty())
        workbook.setText(row, column, text);
}

// A stored day as a date; a value that is not a day is kept as its text.
void writeDay(ExportWorkbook& workbook, int row, int column, const QVariant& value) {
    const QDate day = Dates::fromStored(value);
    if (day.isValid())
        workbook.setDate(row, column, day);
    else
        writeText(workbook, row, column, value);
}

void writeTitle(ExportWorkbook& workbook, int row, const QString& text) {
    workbook.setText(row, 1, text);
    workbook.setHorizontalAlignment(row, 1, Alignment::Left);
}

void writeHeadings(ExportWorkbook& workbook, int row, const QStringList& headings) {
    for (int c = 0; c < headings.size(); ++c) {
        workbook.setText(row, c + 1, headings[c]);
        workbook.setHorizontalAlignment(row, c + 1, Alignment::Center);
    }
}

template <size_t N> void setWidths(ExportWorkbook& workbook, const std::array<int, N>& widths) {
    for (size_t c = 0; c < N; ++c)
        workbook.setColumnWidth(int(c) + 1, widths[c]);
}

} // namespace

void writeBookList(ExportWorkbook& workbook, QSqlQuery& rows, const QString& kind) {
    writeTitle(workbook, 1, kind + QStringLiteral("查询记录"));
    writeHeadings(workbook, 3,
                  {QStringLiteral("条形码"), QStringLiteral("书名"), QStringLiteral("金额"),
                   QStringLiteral("出借时间"), QStringLiteral("阅览证"), QStringLiteral("姓名"),
                   QStringLiteral("性别"), QStringLiteral("联系电话"), QStringLiteral("地址")});
    int row = 4;
    do {
        for (int c = 1; c <= 9; ++c)
            workbook.setHorizontalAlignment(row, c, Alignment::Center);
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
    setWidths(workbook, std::array<int, 9>{17, 20, 8, 12, 7, 7, 6, 13, 21});
}

void writeLoanRecords(ExportWorkbook& workbook, QSqlQuery& rows, const QString& kind, QDate start,
                      QDate end) {
    int headingRow = 6;
    if (kind == LoanQueries::personKind()) {
        writeTitle(workbook, 1, QStringLiteral("个人导出记录"));
        writeTitle(workbook, 2, QString());
        const char* const captions[] = {"阅览证(", "姓名(", "性别(", "联系电话(", "地址("};
        for (int field = 0; field < 5; ++field)
            writeTitle(workbook, field + 3,
                       QString::fromUtf8(captions[field]) + textOf(rows.value(field)) + QLatin1Char(')'));
        headingRow = 9;
    } else {
        writeTitle(workbook, 1, QStringLiteral("按日期借阅记录导出"));
        writeTitle(workbook, 2, QString());
        writeTitle(workbook, 3, QStringLiteral("起始日期(") + Dates::toDisplay(start) + QLatin1Char(')'));
        writeTitle(workbook, 4, QStringLiteral("终止日期(") + Dates::toDisplay(end) + QLatin1Char(')'));
    }
    writeHeadings(workbook, headingRow,
                  {QStringLiteral("书名"), QStringLiteral("金额"), QStringLiteral("出借时间"),
                   QStringLiteral("入库时间")});
    int row = headingRow + 1;
    do {
        for (int c = 1; c <= 4; ++c)
            workbook.setHorizontalAlignment(row, c, Alignment::Center);
        writeText(workbook, row, 1, rows.value(5));
        ExportValues::writeAmount(workbook, row, 2, rows.value(6));
        workbook.setNumberFormat(row, 3, dayFormat);
        writeDay(workbook, row, 3, rows.value(7));
        workbook.setNumberFormat(row, 4, dayFormat);
        writeDay(workbook, row, 4, rows.value(8));
        ++row;
    } while (rows.next());
    setWidths(workbook, std::array<int, 4>{25, 8, 15, 15});
}

} // namespace QueryExport
