/*
 * Turns stored QVariant values into ExportWorkbook calls. Whole numbers and plain decimal amounts
 * become numbers, and anything else becomes text. A null value or empty text sets nothing, so the
 * cell keeps what it had.
 */
#include "spreadsheet/ExportValues.h"

#include "spreadsheet/Workbook.h"

#include <QRegularExpression>

namespace ExportValues {

void writeText(spreadsheet::ExportWorkbook& book, int row, int column, const QVariant& value) {
    if (value.isNull())
        return;
    const QString text = value.toString();
    if (!text.isEmpty())
        book.setText(row, column, text);
}

void writeInteger(spreadsheet::ExportWorkbook& book, int row, int column, const QVariant& value) {
    if (value.isNull())
        return;
    bool ok = false;
    // A value that does not convert to a 64-bit integer, such as "12a", is written as text
    // instead.
    const qlonglong number = value.toLongLong(&ok);
    if (ok)
        book.setNumber(row, column, double(number));
    else
        writeText(book, row, column, value);
}

void writeAmount(spreadsheet::ExportWorkbook& book, int row, int column, const QVariant& value) {
    if (value.isNull())
        return;
    // At most 15 significant digits, so the number shows as it was typed.
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]{0,11})(\\.[0-9]{1,3})?$"));
    const QString text = value.toString();
    // With up to 12 integer digits and 3 decimals, "25.50" becomes 25.5. "007", "1e3" and "1,000"
    // do not match and stay text.
    if (plain.match(text).hasMatch())
        book.setNumber(row, column, text.toDouble());
    else
        writeText(book, row, column, value);
}

} // namespace ExportValues
