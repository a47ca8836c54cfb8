/*
 * Reads text that a legacy workbook record splits over the CONTINUE records after it.
 * withContinuations gathers a record and its CONTINUE records into one ContinuedReader as
 * pointer-and-size segments into the stream's bytes, so that stream must outlive the reader.
 */
#include "BiffRecords.h"

#include <algorithm>
#include <cstring>

namespace spreadsheet::detail::biff {

// Each pass takes as many whole characters as the current segment holds. At a segment's end, the
// next segment opens with an options byte whose bit 0 sets the width for the rest. For example, 10
// wide characters split 6 and 4 read 12 bytes, then an options byte, then 8 bytes.
bool ContinuedReader::chars(quint32 count, bool wide, QString& out) {
    while (count > 0) {
        if (m_seg < m_segments.size() && m_pos >= m_segments[m_seg].second) {
            // The characters go on in the next CONTINUE, behind a new options byte.
            ++m_seg;
            m_pos = 0;
            quint8 options;
            if (!u8(options))
                return false;
            wide = options & 1;
        }
        if (m_seg >= m_segments.size())
            return false;
        const char* p = m_segments[m_seg].first + m_pos;
        const quint32 available = (m_segments[m_seg].second - m_pos) / (wide ? 2 : 1);
        // A wide character with only one byte left in the segment gives 0 here, and the read
        // fails.
        if (available == 0)
            return false;
        const quint32 take = std::min(count, available);
        if (wide)
            out += QString::fromUtf16(reinterpret_cast<const char16_t*>(p), take);
        else
            out += QString::fromLatin1(p, take);
        m_pos += static_cast<quint16>(take * (wide ? 2 : 1));
        count -= take;
    }
    return true;
}

bool ContinuedReader::unicodeString(QString& out, bool lengthIsByte) {
    quint16 count = 0;
    quint8 options = 0;
    if (lengthIsByte) {
        quint8 n;
        if (!u8(n))
            return false;
        count = n;
    } else if (!u16v(count)) {
        return false;
    }
    if (!u8(options))
        return false;
    quint16 runs = 0;
    quint32 extSize = 0;
    if ((options & 0x08) && !u16v(runs))
        return false;
    if ((options & 0x04) && !u32v(extSize))
        return false;
    out.clear();
    if (!chars(count, options & 1, out))
        return false;
    // The 4-byte formatting runs and the extension data come after the characters; they are
    // skipped, across segment ends as well.
    return skip(4ull * runs + extSize);
}

ContinuedReader withContinuations(const Record& first, RecordReader& reader) {
    ContinuedReader c;
    c.add(first.data, first.size);
    Record more;
    // Peeking leaves the first record that is not a CONTINUE for the caller's next read.
    while (reader.peek(more) && more.type == rContinue) {
        reader.next(more);
        c.add(more.data, more.size);
    }
    return c;
}

} // namespace spreadsheet::detail::biff
