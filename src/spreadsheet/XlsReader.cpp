/*
 * Reads the active sheet of a legacy workbook into a Sheet. readXls loads the OLE compound file,
 * rejects encrypted ones, reads the globals and hands the BOUNDSHEET offset of the active tab to
 * CellReader. readBiffStream reads a bare BIFF2-4 record stream from its start with an empty
 * Globals. CellReader walks one substream, lets readWorksheetGlobal take format, cell-format and
 * code-page records, and turns each cell record into a Cell at 1-based coordinates. Globals is
 * held by reference, so formats and the decoder gathered mid-sheet apply to the cells after them.
 */
#include "XlsReader.h"

#include "BiffRecords.h"
#include "CompoundFile.h"
#include "Package.h"
#include "XlsGlobals.h"

#include <QFile>

#include <algorithm>

namespace spreadsheet::detail {

using namespace biff;

namespace {

class CellReader {
public:
    CellReader(Globals& g, Sheet& sheet) : m_g(g), m_sheet(sheet) {}

    // Reads the cell records of one worksheet substream, from its BOF to its EOF.
    void readSheet(const QByteArray& stream, qsizetype start) {
        RecordReader reader(stream, start);
        Record r;
        // depth counts nested BOFs: the sheet's own BOF makes it 1, an embedded chart's makes it
        // 2, and the EOF that brings it back to 0 ends the sheet.
        int depth = 0;
        while (reader.next(r)) {
            if (r.type == rBof2 || r.type == rBof3 || r.type == rBof4 || r.type == rBof) {
                ++depth;
            } else if (r.type == rEof) {
                if (--depth <= 0)
                    return;
            } else if (depth == 1) { // deeper is an embedded chart
                // A record readWorksheetGlobal claims is never read as a cell.
                if (!readWorksheetGlobal(m_g, r))
                    readCellRecord(reader, r);
            }
        }
    }

private:
    // The values of cells, by their 0-based row and column.
    void number(int row, int col, int xf, double value) {
        Cell cell;
        cell.number = value;
        cell.kind = Cell::Kind::Number;
        // Only a number whose XF shows a date format, and that serialToDate turns into a valid
        // date, becomes a date; otherwise it stays a number.
        if (m_g.xfs.isDate(xf)) {
            cell.date = serialToDate(value, m_g.date1904);
            if (cell.date.isValid())
                cell.kind = Cell::Kind::Date;
        }
        // BIFF rows and columns count from 0 and Sheet's from 1: row 0, column 0 is stored at (1,
        // 1).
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
    // A code not listed shows as "#VALUE!"; errors are stored as text cells.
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

    // Records not listed are ignored; formula also takes the reader because its text result is in
    // a following record.
    void readCellRecord(RecordReader& reader, const Record& r) {
        switch (r.type) {
        case rLabelSst:
            return labelSst(r);
        case rLabel:
        case rRString:
            return label(r);
        case rLabel2:
            return label2(r);
        case rNumber:
        case rNumber2:
        case rInteger2:
        case rRk:
            return numberRecord(r);
        case rMulRk:
            return mulRk(r);
        case rBoolErr:
            return boolErr(r);
        case rFormula:
        case rFormula3:
        case rFormula4:
            return formula(reader, r);
        default:
            return;
        }
    }

    // A text from the shared string table.
    void labelSst(const Record& r) {
        const char* d = r.data;
        if (r.size < 10)
            return;
        // Row at byte 0, column at 2, XF at 4 and the string index at 6; an index past the table
        // drops the cell without an error.
        const quint32 index = u32(d + 6);
        if (index < static_cast<quint32>(m_g.sst.size()))
            text(u16(d), u16(d + 2), m_g.sst.at(index));
    }

    // A text in the record: BIFF8's own string, or 8-bit characters before it.
    void label(const Record& r) {
        const char* d = r.data;
        if (r.size < 8)
            return;
        QString s;
        // BIFF8 keeps its string at byte 6; older versions keep a 16-bit length at byte 6 and the
        // characters from byte 8, clipped to the record.
        if (m_g.biff >= 8) {
            ContinuedReader c;
            c.add(d + 6, r.size - 6);
            if (!c.unicodeString(s))
                return;
        } else {
            s = m_g.text8(d + 8, std::min<int>(u16(d + 6), r.size - 8));
        }
        text(u16(d), u16(d + 2), s);
    }

    void label2(const Record& r) {
        const char* d = r.data;
        // This LABEL form keeps an 8-bit length at byte 7 and the characters from byte 8, clipped
        // to the record.
        if (r.size >= 8)
            text(u16(d), u16(d + 2), m_g.text8(d + 8, std::min<int>(static_cast<quint8>(d[7]), r.size - 8)));
    }

    // A number: a double, BIFF2's double or integer (with a 6-bit XF index), or an RK value.
    void numberRecord(const Record& r) {
        const char* d = r.data;
        switch (r.type) {
        case rNumber:
            if (r.size >= 14)
                number(u16(d), u16(d + 2), u16(d + 4), f64(d + 6));
            break;
        case rNumber2:
            // The BIFF2 forms have three attribute bytes at 4 to 6, the XF in the low 6 bits of
            // the first, so the value starts at byte 7; the integer form is an unsigned 16-bit
            // value, so 500 becomes 500.0.
            if (r.size >= 15)
                number(u16(d), u16(d + 2), static_cast<quint8>(d[4]) & 0x3F, f64(d + 7));
            break;
        case rInteger2:
            if (r.size >= 9)
                number(u16(d), u16(d + 2), static_cast<quint8>(d[4]) & 0x3F, u16(d + 7));
            break;
        default: // rRk
            if (r.size >= 10)
                number(u16(d), u16(d + 2), u16(d + 4), rkValue(u32(d + 6)));
        }
    }

    // RK values of cells side by side in a row.
    void mulRk(const Record& r) {
        const char* d = r.data;
        if (r.size < 6)
            return;
        const int row = u16(d);
        int col = u16(d + 2);
        // Each cell takes six bytes, XF then RK, from byte 4, and the record's last two bytes stay
        // out of the loop: an 18-byte record is 4 + 2×6 + 2, giving two cells at col and col + 1.
        for (int off = 4; off + 6 <= r.size - 2; off += 6, ++col)
            number(row, col, u16(d + off), rkValue(u32(d + off + 2)));
    }

    void boolErr(const Record& r) {
        const char* d = r.data;
        if (r.size < 8)
            return;
        // Byte 7 says whether byte 6 holds an error code (nonzero) or a boolean.
        if (d[7])
            error(u16(d), u16(d + 2), static_cast<quint8>(d[6]));
        else
            boolean(u16(d), u16(d + 2), d[6] != 0);
    }

    // A formula cell gives its cached result; a text result follows in a STRING record.
    void formula(RecordReader& reader, const Record& r) {
        const char* d = r.data;
        // Only a FORMULA record read as BIFF2 has its XF in the 6-bit attribute form and its
        // result at byte 7; every other case has a 16-bit XF and the result at byte 6.
        const bool biff2 = r.type == rFormula && m_g.biff < 3;
        const int resultAt = biff2 ? 7 : 6;
        // The record must hold the whole eight-byte result.
        if (r.size < resultAt + 8)
            return;
        const int row = u16(d), col = u16(d + 2);
        const int xf = biff2 ? (static_cast<quint8>(d[4]) & 0x3F) : u16(d + 4);
        const char* v = d + resultAt;
        // 0xFFFF in the result's last two bytes marks a result that is no number, its kind in the
        // first byte; BIFF2 has no such form, and any other bytes are a double.
        if (biff2 || u16(v + 6) != 0xFFFF) {
            number(row, col, xf, f64(v));
            return;
        }
        switch (static_cast<quint8>(v[0])) {
        case 0: { // text, in the STRING record that follows (after any SHRFMLA/ARRAY/TABLE)
            Record s;
            // Only the four listed types are skipped before the STRING; any other record in
            // between leaves the text result unread and no cell set.
            while (reader.peek(s) && s.type != rString && s.type != rString2 &&
                   (s.type == 0x04BC || s.type == 0x0221 || s.type == 0x0236 || s.type == 0x00BC)) {
                reader.next(s);
            }
            if (!reader.peek(s) || (s.type != rString && s.type != rString2))
                return;
            reader.next(s);
            QString value;
            // BIFF8 reads a Unicode string that may continue, STRING2 has an 8-bit length at byte
            // 0, and the other STRING form a 16-bit one.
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
        // Any other kind leaves the cell unset.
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
    // Checked before readAll, so an oversized file is never loaded.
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
    // The stream is looked for as "Workbook", then as "Book"; the version still comes from its
    // BOF.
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
    // At least four bytes must lie at the sheet's offset before the reader starts there.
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
    // The type of the opening BOF decides the version: anything other than the BIFF4 or BIFF3 BOF
    // is read as BIFF2, and the Globals start empty and fill from the worksheet's own records.
    const quint16 bof = u16(stream.constData());
    g.biff = bof == rBof4 ? 4 : bof == rBof3 ? 3 : 2;
    Sheet sheet;
    CellReader(g, sheet).readSheet(stream, 0);
    return sheet;
}

} // namespace spreadsheet::detail
