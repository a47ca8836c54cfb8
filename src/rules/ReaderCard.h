#pragma once

#include <QString>

// The one rule that tells a reader card from a book's barcode: a code of
// exactly five characters (any characters; only the length counts) is a card,
// and no book may carry one as its barcode. The desk picks the reader with it,
// the register and its import accept only such cards, and the catalogue and
// its import refuse such barcodes, so that a scan can never mean both.
namespace ReaderCard {

inline constexpr qsizetype length = 5;

inline bool isCard(const QString& code) {
    return code.size() == length;
}

} // namespace ReaderCard
