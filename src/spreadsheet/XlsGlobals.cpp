/*
 * Reads the records of a legacy workbook that come apart from its cells into a Globals.
 * readGlobals walks a BIFF5/8 globals stream once, from its BOF to EOF or FILEPASS.
 * readWorksheetGlobal takes the same kinds of records as they turn up inside a BIFF2-4 worksheet.
 * Both fill one Globals in stream order, so a FORMAT must come before the XF that names it for
 * addXf to find its code. The version set from the first BOF decides the layout of each FORMAT,
 * BOUNDSHEET and string, and the code page sets the decoder text8 uses for every later 8-bit
 * string.
 */
#include "XlsGlobals.h"

#include "Limits.h"

#include <stdexcept>

namespace spreadsheet::detail::biff {

namespace {

// A code page not listed here leaves any earlier decoder in place, so text8 falls back to Latin-1
// when none was ever set.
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
        // The nine Windows pages are contiguous, so the number minus 1250 indexes the table: 1252
        // gives names[2], "windows-1252".
        if (codePage >= 1250 && codePage <= 1258) {
            static const char* names[] = {"windows-1250", "windows-1251", "windows-1252",
                                          "windows-1253", "windows-1254", "windows-1255",
                                          "windows-1256", "windows-1257", "windows-1258"};
            name = names[codePage - 1250];
        } else if (codePage == 437 || codePage == 850) {
            name = codePage == 437 ? "IBM437" : "IBM850";
        }
    }
    // emplace replaces a decoder set by an earlier CODEPAGE record.
    if (name)
        g.codec.emplace(name);
}

// A BIFF2-8 FORMAT record.
void readFormat(Globals& g, const Record& r, int order) {
    QString code;
    // Before BIFF5 the record carries no id, so the format's place among the FORMAT records stands
    // for it; BIFF5/8 overwrite it with the stored id.
    int id = order;
    if (g.biff >= 8) {
        // The record needs the 16-bit id and at least three more bytes for the string that follows
        // it.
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
        // The 8-bit length at byte 2 is clipped to the record: a length of 200 in a 10-byte record
        // reads 7 characters.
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
    // The limit counts distinct ids: a record that redefines an id already held replaces its code
    // without throwing.
    if (g.formats.size() >= limits::numberFormats && !g.formats.contains(id))
        throw LimitExceeded();
    g.formats.insert(id, code);
}

// withContinuations joins the CONTINUE records, so a string split across records comes back whole;
// the total count is read but not used.
void readSst(Globals& g, RecordReader& reader, const Record& first) {
    ContinuedReader c = withContinuations(first, reader);
    quint32 total, unique;
    if (!c.u32v(total) || !c.u32v(unique))
        return;
    // The unique count comes from the file, so the reservation is capped at 1<<20 (1048576)
    // entries while the loop may still read more.
    g.sst.reserve(static_cast<qsizetype>(std::min<quint32>(unique, 1u << 20)));
    QString s;
    // Stops at the declared count, at the end of the data or at the first unreadable string,
    // keeping the strings read before it.
    for (quint32 i = 0; i < unique && !c.atEnd(); ++i) {
        if (!c.unicodeString(s))
            break;
        if (g.sst.size() >= limits::sharedStrings)
            throw LimitExceeded();
        g.sst << s;
    }
}

} // namespace

void Globals::addXf(int formatId) {
    const auto code = formats.constFind(formatId);
    if (code != formats.constEnd())
        xfs.add(formatKind(formatId, &*code));
    else // before BIFF5 a format is named by its order, not by a built-in id
        xfs.add(biff >= 5 ? formatKind(formatId, nullptr) : FormatKind::Other);
}

void readGlobals(Globals& g, const QByteArray& stream) {
    RecordReader reader(stream);
    Record r;
    bool first = true;
    while (reader.next(r)) {
        if (first) {
            first = false;
            // Only a version word of 0x0600 gives BIFF8; every other value is read as BIFF5. A
            // stream that ends without EOF just ends the loop.
            if (r.type != rBof || r.size < 2)
                throw std::runtime_error("no BIFF5/8 workbook");
            g.biff = u16(r.data) == 0x0600 ? 8 : 5;
            continue;
        }
        switch (r.type) {
        case rEof:
            return;
        // Nothing after a FILEPASS is read; readXls reports the workbook as encrypted.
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
            // The sheet's stream offset is at byte 0 and its name at byte 6: a BIFF8 string, or
            // before BIFF8 an 8-bit length followed by the characters.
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
            // formatOrder advances for every FORMAT, even one readFormat skips as too short, so
            // later formats keep their place numbers.
            readFormat(g, r, g.formatOrder++);
            break;
        case rXf:
            if (r.size >= 4)
                g.addXf(u16(r.data + 2));
            break;
        case rSst:
            // readSst takes the CONTINUE records after the SST from the same reader, so the loop
            // resumes past them.
            readSst(g, reader, r);
            break;
        default:
            break;
        }
    }
}

// Returns true for every record kind it knows, even when it ignores it, so the caller never reads
// these as cells.
bool readWorksheetGlobal(Globals& g, const Record& r) {
    const char* d = r.data;
    switch (r.type) {
    case rFormat:
    case rFormat2:
        if (g.biff < 5)
            readFormat(g, r, g.formatOrder++);
        return true;
    case rXf4:
    case rXf3:
        // XF3 and XF4 keep the format at byte 1; XF2 keeps it in the low 6 bits of byte 2, so 0 to
        // 63.
        if (r.size >= 2)
            g.addXf(static_cast<quint8>(d[1]));
        return true;
    case rXf2:
        if (r.size >= 3)
            g.addXf(static_cast<quint8>(d[2]) & 0x3F);
        return true;
    case rCodePage:
        if (r.size >= 2 && g.biff < 8)
            setCodePage(g, u16(d));
        return true;
    case rDateMode:
        // From BIFF5 on the date system comes from the globals' DATEMODE, so a worksheet's copy is
        // ignored.
        if (g.biff < 5)
            g.date1904 = r.size >= 2 && u16(d) == 1;
        return true;
    default:
        return false;
    }
}

} // namespace spreadsheet::detail::biff
