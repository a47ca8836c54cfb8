/*
 * Turns cell values into display text and stores a sheet's cells sparsely. A Sheet keeps only its
 * non-empty cells, in a hash map behind a pointer, together with the highest row and column ever
 * set. Cell::displayText formats its numbers through formatGeneralNumber.
 */
#include "Workbook.h"

#include "Formats.h"
#include "Package.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace spreadsheet {

// The message is kept as a QString beside the std::string that what() returns.
WorkbookError::WorkbookError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

QString formatGeneralNumber(double value) {
    if (std::isnan(value))
        return QStringLiteral("#NUM!");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("#NUM!") : QStringLiteral("-#NUM!");
    if (value == 0)
        return QStringLiteral("0");

    // 15 significant digits, as spreadsheet programs keep them: d.dddddddddddddde±x
    char buf[40];
    // Worked example: 1234.5 prints as 1.23450000000000e+03. Its digits become 123450000000000,
    // which trimming cuts to 12345. Exponent 3 then gives four integer digits, and the result is
    // 1234.5.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out;
    if (value < 0)
        out += '-';
    // Exponents of 21 and up, or -10 and down, use scientific form: 1.5e-10 gives 1.5E-10. Other
    // values are written out: 0.00012 (exponent -4) gives "0.", then three zeros, then 12.
    if (exponent >= 21 || exponent <= -10) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += e;
    } else if (exponent >= 0) {
        const auto integerDigits = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= integerDigits) {
            out += digits;
            // When there are fewer digits than integer places, zeros fill the rest: 1.2e5 gives
            // 120000.
            out.append(integerDigits - digits.size(), '0');
        } else {
            out.append(digits, 0, integerDigits);
            out += '.';
            out.append(digits, integerDigits);
        }
    } else {
        out += "0.";
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
    }
    return QString::fromLatin1(out);
}

QString Cell::displayText() const {
    switch (kind) {
    case Kind::Empty:
        return {};
    case Kind::Text:
        return text;
    case Kind::Number:
        return formatGeneralNumber(number);
    case Kind::Boolean:
        // Booleans keep their value in number; any non-zero value reads as TRUE.
        return number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Kind::Date:
        // Month and day are not zero-padded.
        return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
    }
    return {};
}

struct Sheet::Data {
    std::unordered_map<quint64, Cell> cells;
    int lastRow = 0;
    int lastColumn = 0;
    QString name;
};

Sheet::Sheet() : d(std::make_unique<Data>()) {}
Sheet::~Sheet() = default;
Sheet::Sheet(Sheet&&) noexcept = default;
Sheet& Sheet::operator=(Sheet&&) noexcept = default;
// Copies duplicate the whole cell map, while the defaulted moves hand the Data pointer over.
Sheet::Sheet(const Sheet& other) : d(std::make_unique<Data>(*other.d)) {}
Sheet& Sheet::operator=(const Sheet& other) {
    if (this != &other)
        d = std::make_unique<Data>(*other.d);
    return *this;
}

Cell Sheet::cell(int row, int column) const {
    const auto it = d->cells.find(detail::cellKey(row, column));
    return it == d->cells.end() ? Cell{} : it->second;
}

int Sheet::lastRow() const {
    return d->lastRow;
}
int Sheet::lastColumn() const {
    return d->lastColumn;
}
QString Sheet::name() const {
    return d->name;
}
void Sheet::setName(const QString& name) {
    d->name = name;
}

// Rows and columns below 1 are ignored. Storing an empty cell removes its entry, but lastRow and
// lastColumn never shrink.
void Sheet::setCell(int row, int column, Cell cell) {
    if (row < 1 || column < 1)
        return;
    if (cell.isEmpty()) {
        d->cells.erase(detail::cellKey(row, column));
        return;
    }
    auto [it, added] = d->cells.try_emplace(detail::cellKey(row, column));
    // A new cell beyond detail::limits::cells is taken out again before the throw. The bounds have
    // not moved yet at that point, so the sheet stays as it was.
    if (added && d->cells.size() > static_cast<size_t>(detail::limits::cells)) {
        d->cells.erase(it);
        throw detail::LimitExceeded();
    }
    d->lastRow = std::max(d->lastRow, row);
    d->lastColumn = std::max(d->lastColumn, column);
    it->second = std::move(cell);
}

} // namespace spreadsheet
