#pragma once

// The record stream of a legacy (BIFF2-8) workbook: record types, records one after another, and
// a reader across a record and its CONTINUE records.

#include "Bytes.h"

#include <QByteArray>
#include <QString>

#include <cstring>
#include <utility>
#include <vector>

namespace spreadsheet::detail::biff {

// Record types (BIFF2-8).
enum : quint16 {
    rBof2 = 0x0009,
    rBof3 = 0x0209,
    rBof4 = 0x0409,
    rBof = 0x0809,
    rEof = 0x000A,
    rFilePass = 0x002F,
    rDateMode = 0x0022,
    rWindow1 = 0x003D,
    rBoundSheet = 0x0085,
    rCodePage = 0x0042,
    rFormat = 0x041E,
    rFormat2 = 0x001E,
    rXf = 0x00E0,
    rXf3 = 0x0243,
    rXf4 = 0x0443,
    rXf2 = 0x0043,
    rSst = 0x00FC,
    rContinue = 0x003C,
    rLabelSst = 0x00FD,
    rLabel = 0x0204,
    rLabel2 = 0x0004,
    rRString = 0x00D6,
    rNumber = 0x0203,
    rNumber2 = 0x0003,
    rInteger2 = 0x0002,
    rRk = 0x027E,
    rMulRk = 0x00BD,
    rBoolErr = 0x0205,
    rBoolErr2 = 0x0005,
    rFormula = 0x0006,
    rFormula3 = 0x0206,
    rFormula4 = 0x0406,
    rString = 0x0207,
    rString2 = 0x0007,
};

// An IEEE double as stored in a record.
inline double f64(const char* p) {
    const quint64 bits = u64(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
// The number in an RK value: a 30-bit integer or the high bits of a double, perhaps over 100.
inline double rkValue(quint32 rk) {
    double v;
    if (rk & 2) {
        v = static_cast<double>(static_cast<qint32>(rk) >> 2);
    } else {
        const quint64 bits = static_cast<quint64>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100 : v;
}

struct Record {
    quint16 type = 0;
    qsizetype offset = 0; // of the record header in the stream
    const char* data = nullptr;
    quint16 size = 0;
};

// Walks the records of a BIFF stream.
class RecordReader {
public:
    explicit RecordReader(const QByteArray& stream, qsizetype start = 0) : m_s(stream), m_pos(start) {}
    bool next(Record& r) {
        if (m_pos < 0 || m_pos + 4 > m_s.size())
            return false;
        r.offset = m_pos;
        r.type = u16(m_s.constData() + m_pos);
        r.size = u16(m_s.constData() + m_pos + 2);
        if (m_pos + 4 + r.size > m_s.size())
            return false; // truncated
        r.data = m_s.constData() + m_pos + 4;
        m_pos += 4 + r.size;
        return true;
    }
    // The next record without moving on.
    bool peek(Record& r) {
        const qsizetype keep = m_pos;
        const bool ok = next(r);
        m_pos = keep;
        return ok;
    }

private:
    const QByteArray& m_s;
    qsizetype m_pos;
};

// Reads across a record and its CONTINUE records. Character data starts each continuation with
// a new options byte saying whether the characters are 8 or 16 bits wide.
class ContinuedReader {
public:
    void add(const char* data, quint16 size) { m_segments.push_back({data, size}); }
    bool atEnd() const { return m_seg >= m_segments.size(); }
    bool u8(quint8& v) {
        if (!settle())
            return false;
        v = static_cast<quint8>(m_segments[m_seg].first[m_pos++]);
        return true;
    }
    bool u16v(quint16& v) {
        quint8 a, b;
        if (!u8(a) || !u8(b))
            return false;
        v = static_cast<quint16>(a | (b << 8));
        return true;
    }
    bool u32v(quint32& v) {
        quint16 a, b;
        if (!u16v(a) || !u16v(b))
            return false;
        v = a | (static_cast<quint32>(b) << 16);
        return true;
    }
    bool skip(quint64 n) {
        while (n > 0) {
            if (!settle())
                return false;
            const quint64 take = std::min<quint64>(n, m_segments[m_seg].second - m_pos);
            m_pos += static_cast<quint16>(take);
            n -= take;
        }
        return true;
    }
    // count characters, 8 or 16 bits wide as the options byte before them says.
    bool chars(quint32 count, bool wide, QString& out);
    // An XLUnicodeRichExtendedString (SST item, or a BIFF8 string when rich/extended bits are clear).
    bool unicodeString(QString& out, bool lengthIsByte = false);

private:
    bool settle() {
        while (m_seg < m_segments.size() && m_pos >= m_segments[m_seg].second) {
            ++m_seg;
            m_pos = 0;
        }
        return m_seg < m_segments.size();
    }
    std::vector<std::pair<const char*, quint16>> m_segments;
    size_t m_seg = 0;
    quint16 m_pos = 0;
};

// A record and the CONTINUE records after it, as one; the reader moves past them.
ContinuedReader withContinuations(const Record& first, RecordReader& reader);

} // namespace spreadsheet::detail::biff
