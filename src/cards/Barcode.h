#pragma once

#include <QList>
#include <QString>
#include <optional>

// Code 128 symbols made by libzint, as bars measured in modules (the width
// of the narrowest bar), for a printer to scale. The symbol carries the text
// exactly: a scanner reading it types that text.
namespace Barcode {

struct Bar {
    double left = 0;  // in modules from the symbol's first bar
    double width = 0; // in modules
};

struct Symbol {
    QList<Bar> bars;
    int modules = 0; // the width of the symbol, quiet zones not included
};

// Quiet zone a scanner needs on each side, in modules.
constexpr int quietModules = 10;

// Whether a scanner can type the text back as it is: one or more
// characters from blank to '~' (printable ASCII).
bool typable(const QString& text);

// The symbol of the text; none when it is not typable or libzint refuses it.
std::optional<Symbol> code128(const QString& text);

} // namespace Barcode
