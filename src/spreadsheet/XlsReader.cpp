#include "XlsReader.h"

#include "Bytes.h"
#include "CompoundFile.h"
#include "Formats.h"
#include "Package.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <cstring>

namespace spreadsheet::detail {

namespace {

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

double f64(const char* p) {
    const quint64 bits = u64(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
double rkValue(quint32 rk) {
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
    bool chars(quint32 count, bool wide, QString& out) {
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
    // An XLUnicodeRichExtendedString (SST item, or a BIFF8 string when rich/extended bits are clear).
    bool unicodeString(QString& out, bool lengthIsByte = false) {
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
        return skip(4ull * runs + extSize);
    }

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
ContinuedReader withContinuations(const Record& first, RecordReader& reader) {
    ContinuedReader c;
    c.add(first.data, first.size);
    Record more;
    while (reader.peek(more) && more.type == rContinue) {
        reader.next(more);
        c.add(more.data, more.size);
    }
    return c;
}

struct BoundSheet {
    quint32 offset = 0;
    QString name;
};

// What the workbook globals (or a BIFF2-4 worksheet file's header) say.
struct Globals {
    int biff = 8;
    bool encrypted = false;
    bool date1904 = false;
    int activeTab = 0;
    std::optional<QStringDecoder> codec; // for 8-bit strings before BIFF8
    QStringList sst;
    QHash<int, QString> formats; // by id (BIFF5/8) or by order (BIFF2-4)
    CellStyleFormats xfs;
    std::vector<BoundSheet> sheets;

    QString text8(const char* p, qsizetype n) {
        if (codec && codec->isValid())
            return codec->decode(QByteArrayView(p, n));
        return QString::fromLatin1(p, n);
    }
    // Before BIFF5 a format is named by its order, not by a built-in id.
    void addXf(int formatId) {
        const auto code = formats.constFind(formatId);
        if (code != formats.constEnd())
            xfs.add(formatKind(formatId, &*code));
        else
            xfs.add(biff >= 5 ? formatKind(formatId, nullptr) : FormatKind::Other);
    }
};

void setCodePage(Globals& g, quint16 codePage) {
    const char* name = nullptr;
    switch (codePage) {
    case 367:
        name = "US-ASCII";
        break;
    case 932:
        name = "Shift_JIS";
        break;
    case 936:
        name = "GBK";
        break;
    case 949:
        name = "EUC-KR";
        break;
    case 950:
        name = "Big5";
        break;
    case 1200:
        return; // BIFF8 strings carry their own width
    case 10000:
        name = "macintosh";
        break;
    case 32768:
        name = "macintosh";
        break;
    default:
        if (codePage >= 1250 && codePage <= 1258) {
            static const char* names[] = {"windows-1250", "windows-1251", "windows-1252",
                                          "windows-1253", "windows-1254", "windows-1255",
                                          "windows-1256", "windows-1257", "windows-1258"};
            name = names[codePage - 1250];
        } else if (codePage == 437 || codePage == 850) {
            name = codePage == 437 ? "IBM437" : "IBM850";
        }
    }
    if (name)
        g.codec.emplace(name);
}

// A BIFF2-8 FORMAT record.
void readFormat(Globals& g, const Record& r, int order) {
    QString code;
    int id = order;
    if (g.biff >= 8) {
        if (r.size < 5)
            return;
        id = u16(r.data);
        ContinuedReader c;
        c.add(r.data + 2, r.size - 2);
        if (!c.unicodeString(code))
            return;
    } else if (g.biff == 5) {
        if (r.size < 3)
            return;
        id = u16(r.data);
        const int n = std::min<int>(static_cast<quint8>(r.data[2]), r.size - 3);
        code = g.text8(r.data + 3, n);
    } else {
        // BIFF4 has two unused bytes first; BIFF2/3 start with the length.
        const int skip = g.biff == 4 ? 2 : 0;
        if (r.size < skip + 1)
            return;
        const int n = std::min<int>(static_cast<quint8>(r.data[skip]), r.size - skip - 1);
        code = g.text8(r.data + skip + 1, n);
    }
    if (g.formats.size() >= limits::numberFormats && !g.formats.contains(id))
        throw LimitExceeded();
    g.formats.insert(id, code);
}

void readSst(Globals& g, RecordReader& reader, const Record& first) {
    ContinuedReader c = withContinuations(first, reader);
    quint32 total, unique;
    if (!c.u32v(total) || !c.u32v(unique))
        return;
    g.sst.reserve(static_cast<qsizetype>(std::min<quint32>(unique, 1u << 20)));
    QString s;
    for (quint32 i = 0; i < unique && !c.atEnd(); ++i) {
        if (!c.unicodeString(s))
            break;
        if (g.sst.size() >= limits::sharedStrings)
            throw LimitExceeded();
        g.sst << s;
    }
}

// Reads the workbook globals, up to their EOF record.
void readGlobals(Globals& g, const QByteArray& stream) {
    RecordReader reader(stream);
    Record r;
    int formatOrder = 0;
    bool first = true;
    while (reader.next(r)) {
        if (first) {
            first = false;
            if (r.type != rBof || r.size < 2)
                throw std::runtime_error("no BIFF5/8 workbook");
            g.biff = u16(r.data) == 0x0600 ? 8 : 5;
            continue;
        }
        switch (r.type) {
        case rEof:
            return;
        case rFilePass:
            g.encrypted = true;
            return;
        case rCodePage:
            if (r.size >= 2 && g.biff < 8)
                setCodePage(g, u16(r.data));
            break;
        case rDateMode:
            g.date1904 = r.size >= 2 && u16(r.data) == 1;
            break;
        case rWindow1:
            if (r.size >= 12)
                g.activeTab = u16(r.data + 10);
            break;
        case rBoundSheet:
            if (r.size >= 8) {
                BoundSheet s;
                s.offset = u32(r.data);
                const int n = static_cast<quint8>(r.data[6]);
                if (g.biff >= 8) {
                    ContinuedReader c;
                    c.add(r.data + 6, r.size - 6);
                    c.unicodeString(s.name, true);
                } else {
                    s.name = g.text8(r.data + 7, std::min<int>(n, r.size - 7));
                }
                if (g.sheets.size() >= static_cast<size_t>(limits::sheets))
                    throw LimitExceeded();
                g.sheets.push_back(s);
            }
            break;
        case rFormat:
            readFormat(g, r, formatOrder++);
            break;
        case rXf:
            if (r.size >= 4)
                g.addXf(u16(r.data + 2));
            break;
        case rSst:
            readSst(g, reader, r);
            break;
        default:
            break;
        }
    }
}

class CellReader {
public:
    CellReader(Globals& g, Sheet& sheet) : m_g(g), m_sheet(sheet) {}

    void number(int row, int col, int xf, double value) {
        Cell cell;
        cell.number = value;
        cell.kind = Cell::Kind::Number;
        if (m_g.xfs.isDate(xf)) {
            cell.date = serialToDate(value, m_g.date1904);
            if (cell.date.isValid())
                cell.kind = Cell::Kind::Date;
        }
        m_sheet.setCell(row + 1, col + 1, std::move(cell));
    }
    void text(int row, int col, const QString& text) {
        Cell cell;
        cell.kind = Cell::Kind::Text;
        cell.text = text;
        m_sheet.setCell(row + 1, col + 1, std::move(cell));
    }
    void boolean(int row, int col, bool value) {
        Cell cell;
        cell.kind = Cell::Kind::Boolean;
        cell.number = value ? 1 : 0;
        m_sheet.setCell(row + 1, col + 1, std::move(cell));
    }
    void error(int row, int col, quint8 code) {
        const char* text = "#VALUE!";
        switch (code) {
        case 0x00:
            text = "#NULL!";
            break;
        case 0x07:
            text = "#DIV/0!";
            break;
        case 0x0F:
            text = "#VALUE!";
            break;
        case 0x17:
            text = "#REF!";
            break;
        case 0x1D:
            text = "#NAME?";
            break;
        case 0x24:
            text = "#NUM!";
            break;
        case 0x2A:
            text = "#N/A";
            break;
        }
        this->text(row, col, QString::fromLatin1(text));
    }

    // Reads the cell records of one worksheet substream, from its BOF to its EOF.
    void readSheet(const QByteArray& stream, qsizetype start) {
        RecordReader reader(stream, start);
        Record r;
        int depth = 0;
        int formatOrder = 0;
        while (reader.next(r)) {
            const char* d = r.data;
            switch (r.type) {
            case rBof2:
            case rBof3:
            case rBof4:
            case rBof:
                ++depth;
                continue;
            case rEof:
                if (--depth <= 0)
                    return;
                continue;
            default:
                break;
            }
            if (depth != 1)
                continue; // an embedded chart
            switch (r.type) {
            // Formats and styles of BIFF2-4 worksheet files, which have no separate globals.
            case rFormat:
            case rFormat2:
                if (m_g.biff < 5)
                    readFormat(m_g, r, formatOrder++);
                break;
            case rXf4:
            case rXf3:
                if (r.size >= 2)
                    m_g.addXf(static_cast<quint8>(d[1]));
                break;
            case rXf2:
                if (r.size >= 3)
                    m_g.addXf(static_cast<quint8>(d[2]) & 0x3F);
                break;
            case rCodePage:
                if (r.size >= 2 && m_g.biff < 8)
                    setCodePage(m_g, u16(d));
                break;
            case rDateMode:
                if (m_g.biff < 5)
                    m_g.date1904 = r.size >= 2 && u16(d) == 1;
                break;
            case rLabelSst:
                if (r.size >= 10) {
                    const quint32 index = u32(d + 6);
                    if (index < static_cast<quint32>(m_g.sst.size()))
                        text(u16(d), u16(d + 2), m_g.sst.at(index));
                }
                break;
            case rLabel:
            case rRString:
                if (r.size >= 8) {
                    QString s;
                    if (m_g.biff >= 8) {
                        ContinuedReader c;
                        c.add(d + 6, r.size - 6);
                        if (!c.unicodeString(s))
                            break;
                    } else {
                        s = m_g.text8(d + 8, std::min<int>(u16(d + 6), r.size - 8));
                    }
                    text(u16(d), u16(d + 2), s);
                }
                break;
            case rLabel2:
                if (r.size >= 8)
                    text(u16(d), u16(d + 2),
                         m_g.text8(d + 8, std::min<int>(static_cast<quint8>(d[7]), r.size - 8)));
                break;
            case rNumber:
                if (r.size >= 14)
                    number(u16(d), u16(d + 2), u16(d + 4), f64(d + 6));
                break;
            case rNumber2:
                if (r.size >= 15)
                    number(u16(d), u16(d + 2), static_cast<quint8>(d[4]) & 0x3F, f64(d + 7));
                break;
            case rInteger2:
                if (r.size >= 9)
                    number(u16(d), u16(d + 2), static_cast<quint8>(d[4]) & 0x3F, u16(d + 7));
                break;
            case rRk:
                if (r.size >= 10)
                    number(u16(d), u16(d + 2), u16(d + 4), rkValue(u32(d + 6)));
                break;
            case rMulRk:
                if (r.size >= 6) {
                    const int row = u16(d);
                    int col = u16(d + 2);
                    for (int off = 4; off + 6 <= r.size - 2; off += 6, ++col)
                        number(row, col, u16(d + off), rkValue(u32(d + off + 2)));
                }
                break;
            case rBoolErr:
                if (r.size >= 8) {
                    if (d[7])
                        error(u16(d), u16(d + 2), static_cast<quint8>(d[6]));
                    else
                        boolean(u16(d), u16(d + 2), d[6] != 0);
                }
                break;
            case rFormula:
            case rFormula3:
            case rFormula4:
                formula(reader, r);
                break;
            default:
                break;
            }
        }
    }

private:
    // A formula cell gives its cached result; a text result follows in a STRING record.
    void formula(RecordReader& reader, const Record& r) {
        const char* d = r.data;
        const bool biff2 = r.type == rFormula && m_g.biff < 3;
        const int resultAt = biff2 ? 7 : 6;
        if (r.size < resultAt + 8)
            return;
        const int row = u16(d), col = u16(d + 2);
        const int xf = biff2 ? (static_cast<quint8>(d[4]) & 0x3F) : u16(d + 4);
        const char* v = d + resultAt;
        if (biff2 || u16(v + 6) != 0xFFFF) {
            number(row, col, xf, f64(v));
            return;
        }
        switch (static_cast<quint8>(v[0])) {
        case 0: { // text, in the STRING record that follows (after any SHRFMLA/ARRAY/TABLE)
            Record s;
            while (reader.peek(s) && s.type != rString && s.type != rString2 &&
                   (s.type == 0x04BC || s.type == 0x0221 || s.type == 0x0236 || s.type == 0x00BC)) {
                reader.next(s);
            }
            if (!reader.peek(s) || (s.type != rString && s.type != rString2))
                return;
            reader.next(s);
            QString value;
            if (m_g.biff >= 8) {
                ContinuedReader c = withContinuations(s, reader);
                if (!c.unicodeString(value))
                    return;
            } else if (s.type == rString2) {
                if (s.size < 1)
                    return;
                value = m_g.text8(s.data + 1, std::min<int>(static_cast<quint8>(s.data[0]), s.size - 1));
            } else {
                if (s.size < 2)
                    return;
                value = m_g.text8(s.data + 2, std::min<int>(u16(s.data), s.size - 2));
            }
            text(row, col, value);
            break;
        }
        case 1:
            boolean(row, col, v[2] != 0);
            break;
        case 2:
            error(row, col, static_cast<quint8>(v[2]));
            break;
        default: // an empty text
            break;
        }
    }

    Globals& m_g;
    Sheet& m_sheet;
};

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw openError(path, reasonUnreadable());
    if (file.size() > limits::fileBytes)
        throw openError(path, reasonTooLarge());
    return file.readAll();
}

} // namespace

Sheet readXls(const QString& path) {
    CompoundFile cf;
    if (!cf.load(readWholeFile(path)))
        throw openError(path, reasonCorrupt());
    // An encrypted .xlsx is a compound file holding the encrypted package.
    if (cf.hasStream(QStringLiteral("EncryptedPackage")) || cf.hasStream(QStringLiteral("EncryptionInfo")))
        throw openError(path, reasonEncrypted());
    auto stream = cf.stream(QStringLiteral("Workbook"));
    if (!stream)
        stream = cf.stream(QStringLiteral("Book"));
    if (!stream)
        throw openError(path, reasonCorrupt());

    Globals g;
    try {
        readGlobals(g, *stream);
    } catch (const std::runtime_error&) {
        throw openError(path, reasonCorrupt());
    }
    if (g.encrypted)
        throw openError(path, reasonEncrypted());
    if (g.sheets.empty())
        throw openError(path, reasonCorrupt());
    // WINDOW1 counts every tab, in the order of the BOUNDSHEET records.
    const int active = g.activeTab >= 0 && g.activeTab < static_cast<int>(g.sheets.size()) ? g.activeTab : 0;
    const BoundSheet& target = g.sheets[static_cast<size_t>(active)];
    if (target.offset + 4 > static_cast<quint64>(stream->size()))
        throw openError(path, reasonCorrupt());
    Sheet sheet;
    sheet.setName(target.name);
    CellReader(g, sheet).readSheet(*stream, static_cast<qsizetype>(target.offset));
    return sheet;
}

Sheet readBiffStream(const QString& path) {
    const QByteArray stream = readWholeFile(path);
    Globals g;
    const quint16 bof = u16(stream.constData());
    g.biff = bof == rBof4 ? 4 : bof == rBof3 ? 3 : 2;
    Sheet sheet;
    CellReader(g, sheet).readSheet(stream, 0);
    return sheet;
}

} // namespace spreadsheet::detail
