/*
 * Builds Code 128 symbols with libzint for text a scanner can type back. typable admits only
 * printable ASCII. code128 encodes the Latin-1 bytes as raw data and turns libzint's vector
 * rectangles into bars measured in modules.
 */
#include "cards/Barcode.h"

#include <memory>
#include <zint.h>

namespace Barcode {

bool typable(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar ch : text)
        if (ch.unicode() < 0x20 || ch.unicode() > 0x7E)
            return false;
    return true;
}

std::optional<Symbol> code128(const QString& text) {
    if (!typable(text))
        return std::nullopt;
    // The unique_ptr frees the zint symbol on every return below.
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        return std::nullopt;
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = DATA_MODE;
    symbol->show_hrt = 0; // the text is printed by the caller, in its own font
    const QByteArray data = text.toLatin1();
    if (ZBarcode_Encode_and_Buffer_Vector(symbol.get(),
                                          reinterpret_cast<const unsigned char*>(data.constData()),
                                          int(data.size()), 0) >= ZINT_ERROR ||
        !symbol->vector || symbol->width <= 0)
        return std::nullopt;
    Symbol result;
    result.modules = symbol->width;
    // For example, a vector 200 units wide for 100 modules gives 2 units per module. A rectangle
    // at x 20 and 4 wide then becomes a bar at module 10 that is 2 wide.
    const double unitsPerModule = double(symbol->vector->width) / symbol->width;
    for (const zint_vector_rect* rect = symbol->vector->rectangles; rect; rect = rect->next)
        result.bars.append({rect->x / unitsPerModule, rect->width / unitsPerModule});
    return result;
}

} // namespace Barcode
