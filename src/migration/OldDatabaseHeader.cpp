// The first page of an old Access file: what kind of database it is, and
// whether its pages are encoded.

#include "migration/OldDatabase.h"

#include "spreadsheet/Bytes.h"

#include <utility>

namespace OldDatabase {

// A page shorter than 0x98 bytes is masked only up to its end, with no error.
void toggleHeaderMask(QByteArray& firstPage) {
    // RC4 with the key C7 DA 39 6B over the 128 bytes from 0x18.
    const unsigned char key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    // Key scheduling: the four key bytes repeat over all 256 steps.
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % 4]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    const qsizetype end = std::min<qsizetype>(firstPage.size(), 0x18 + 128);
    // i and j restart at 0 on every call and one stream byte is used per page byte, so a given
    // position always gets the same mask byte.
    for (qsizetype n = 0x18, i = 0, j = 0; n < end; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        firstPage[n] = char(static_cast<unsigned char>(firstPage[n]) ^ s[(s[i] + s[j]) & 0xFF]);
    }
}

// A page too short to hold the whole masked area, or one without the four lead bytes and a known
// signature, is reported as NotAccess.
Header readHeader(const QByteArray& firstPage) {
    Header header;
    if (firstPage.size() < 0x18 + 128 || firstPage.mid(0, 4) != QByteArray("\x00\x01\x00\x00", 4))
        return header;
    const QByteArray signature = firstPage.mid(4, 16);
    const bool jet = signature == QByteArray("Standard Jet DB\0", 16);
    const bool ace = signature == QByteArray("Standard ACE DB\0", 16);
    if (!jet && !ace)
        return header;
    header.versionByte = static_cast<unsigned char>(firstPage.at(0x14));
    // With the Jet signature, byte 0x14 values 0 and 1 mean Jet 3 and Jet 4. With the ACE
    // signature those values give Unknown. Any other byte gives Ace, whichever signature is
    // present.
    if (header.versionByte == 0)
        header.format = jet ? Header::Format::Jet3 : Header::Format::Unknown;
    else if (header.versionByte == 1)
        header.format = jet ? Header::Format::Jet4 : Header::Format::Unknown;
    else
        header.format = Header::Format::Ace;
    if (header.format == Header::Format::Jet4) {
        // The key is read from an unmasked copy, so the caller's page is left as it was; its four
        // bytes at 0x3E lie inside the masked area.
        QByteArray page = firstPage.left(0x18 + 128);
        toggleHeaderMask(page);
        header.databaseKey = spreadsheet::detail::u32(page.constData() + 0x3E);
    }
    return header;
}

} // namespace OldDatabase
