#pragma once

#include <QVariant>

namespace spreadsheet {
class ExportWorkbook;
}

// Writing a stored value into an export cell. Text fields go in as text, so a
// long barcode or a card number with leading zeros keeps every character; an
// empty value (Null) leaves the cell empty.
namespace ExportValues {

void writeText(spreadsheet::ExportWorkbook& book, int row, int column, const QVariant& value);
// A whole number as a number.
void writeInteger(spreadsheet::ExportWorkbook& book, int row, int column, const QVariant& value);
// An amount stored as typed: a plain decimal number ("12", "25.50", "-3.5")
// goes in as a number the spreadsheet can add up, anything else as text.
void writeAmount(spreadsheet::ExportWorkbook& book, int row, int column, const QVariant& value);

} // namespace ExportValues
