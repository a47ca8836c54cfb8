/*
 * Classifies number formats as date, text or other, and converts between dates and serial day
 * numbers in the 1900 and 1904 systems. It also reads and writes pieces of cell XML: _xHHHH_
 * escapes, numbers and A1-style references. The classifiers share essentialFormat, which reduces a
 * code to the lowercased characters that decide what it shows. decodeEscapes reads the escapes
 * that appendEscapedText writes.
 */
#include "Formats.h"

#include "Limits.h"
#include "Xml.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace spreadsheet::detail {

namespace {

// The part of a format code that decides what it shows: the first section, without quoted
// text, escaped characters, fill and padding characters and [..] sections.
QString essentialFormat(const QString& code) {
    QString out;
    out.reserve(code.size());
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        // Quoted text is skipped whole, and an unclosed quote or bracket ends the scan. For
        // example, "Total "0.00;[Red]-0.00 reduces to 0.00.
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            if (end < 0)
                break;
            i = end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            if (end < 0)
                break;
            // Elapsed time ([h], [mm], [ss]) counts as a time part.
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // Only brackets holding a single repeated h, m or s add an h, so [h]:mm reduces to
            // h:mm. [Red] or a locale tag adds nothing.
            if (!inner.isEmpty() && (inner.count(inner.at(0)) == inner.size()) &&
                (inner.at(0) == u'h' || inner.at(0) == u'm' || inner.at(0) == u's'))
                out += u'h';
            i = end;
        } else if (c == u';') {
            break;
        } else {
            out += c.toLower();
        }
    }
    return out;
}

} // namespace

bool isDateFormatCode(const QString& code) {
    const QString f = essentialFormat(code);
    // For example, mmm-yy is a date, but mm:ss and h:mm are not. General lowercases to letters
    // without y, d or m.
    if (f.contains(u'y') || f.contains(u'd'))
        return true;
    // "m" alone is a month; next to hours or seconds it is minutes.
    return f.contains(u'm') && !f.contains(u'h') && !f.contains(u's');
}

bool isTextFormatCode(const QString& code) {
    return essentialFormat(code).trimmed() == u"@";
}

bool isBuiltinDateFormat(int id) {
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 58);
}

FormatKind formatKind(int id, const QString* code) {
    // A code from the file overrides the id. The date test runs first, so a code that shows a date
    // is never reported as text.
    if (code)
        return isDateFormatCode(*code)   ? FormatKind::Date
               : isTextFormatCode(*code) ? FormatKind::Text
                                         : FormatKind::Other;
    return isBuiltinDateFormat(id) ? FormatKind::Date : id == 49 ? FormatKind::Text : FormatKind::Other;
}

void CellStyleFormats::add(FormatKind kind) {
    if (kinds.size() >= static_cast<size_t>(limits::cellFormats))
        throw LimitExceeded();
    kinds.push_back(kind);
}

QString builtinFormatCode(int id) {
    switch (id) {
    case 0:
        return QStringLiteral("General");
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 12:
        return QStringLiteral("# ?/?");
    case 13:
        return QStringLiteral("# ?\?/??");
    case 14:
        return QStringLiteral("mm-dd-yy");
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 18:
        return QStringLiteral("h:mm AM/PM");
    case 19:
        return QStringLiteral("h:mm:ss AM/PM");
    case 20:
        return QStringLiteral("h:mm");
    case 21:
        return QStringLiteral("h:mm:ss");
    case 22:
        return QStringLiteral("m/d/yy h:mm");
    case 45:
        return QStringLiteral("mm:ss");
    case 46:
        return QStringLiteral("[h]:mm:ss");
    case 47:
        return QStringLiteral("mmss.0");
    case 48:
        return QStringLiteral("##0.0E+0");
    case 49:
        return QStringLiteral("@");
    default:
        return {};
    }
}

int builtinFormatId(const QString& code) {
    // Only the unambiguous ones: the date codes of ids 14-22 depend on the reader's locale.
    static const int ids[] = {0, 1, 2, 3, 4, 9, 10, 11, 12, 13, 45, 46, 47, 48, 49};
    // Comparison ignores case, so "general" gives 0. "mm-dd-yy" gives -1 because 14 is not in the
    // list.
    for (int id : ids)
        if (builtinFormatCode(id).compare(code, Qt::CaseInsensitive) == 0)
            return id;
    return -1;
}

QDate serialToDate(double serial, bool date1904) {
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return {};
    // Times are kept to the millisecond, so 0.99999999 of a day still belongs to that day.
    const auto days = static_cast<qint64>(std::floor(serial + 0.5 / 86400000.0));
    if (date1904)
        return QDate(1904, 1, 1).addDays(days);
    if (days == 0)
        return QDate(1899, 12, 31);
    // Serials 1 to 59 count from 31 December 1899, so 59 is 28 February 1900. Serial 60 also maps
    // to 28 February. From 61 the count starts at 30 December 1899, so 61 is 1 March 1900.
    if (days < 60)
        return QDate(1899, 12, 31).addDays(days);
    if (days == 60) // the 29 February 1900 the 1900 system counts
        return QDate(1900, 2, 28);
    return QDate(1899, 12, 30).addDays(days);
}

double dateToSerial(QDate date, bool date1904) {
    if (date1904)
        return static_cast<double>(QDate(1904, 1, 1).daysTo(date));
    // Dates before 1 March 1900 count from 31 December 1899, giving 59 for 28 February. 1 March
    // gives 61, so 60 is never produced.
    if (date < QDate(1900, 3, 1))
        return static_cast<double>(QDate(1899, 12, 31).daysTo(date));
    return static_cast<double>(QDate(1899, 12, 30).daysTo(date));
}

QString decodeEscapes(const QString& text) {
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape needs four hex digits between "_x" and a closing underscore that lies inside
        // the text. For example, a_x000D_b decodes to a, a carriage return, then b. Anything else
        // stays literal.
        if (text.at(i) == u'_' && i + 6 < text.size() && text.at(i + 1) == u'x' && text.at(i + 6) == u'_') {
            bool ok = false;
            const ushort code = QStringView(text).mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                // Jumping past the closing underscore means _x005F_x0041_ decodes to the literal
                // _x0041_, not to A.
                i += 6;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

void appendEscapedText(std::string& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const char* p = utf8.constData();
    const qsizetype n = utf8.size();
    char buf[8];
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        switch (c) {
        case '_':
            // A literal "_x0041_" would read back as "A": escape its underscore.
            if (i + 6 < n && p[i + 1] == 'x' && p[i + 6] == '_' &&
                std::isxdigit(static_cast<unsigned char>(p[i + 2])) &&
                std::isxdigit(static_cast<unsigned char>(p[i + 3])) &&
                std::isxdigit(static_cast<unsigned char>(p[i + 4])) &&
                std::isxdigit(static_cast<unsigned char>(p[i + 5])))
                out += "_x005F_";
            else
                out += '_';
            break;
        default:
            // The loop walks UTF-8 bytes. Control bytes other than tab and newline, and DEL,
            // become escapes, so a carriage return is written as _x000D_.
            if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7f) {
                std::snprintf(buf, sizeof buf, "_x%04X_", c);
                out += buf;
            } else if (c == 0xEF && i + 2 < n && static_cast<unsigned char>(p[i + 1]) == 0xBF &&
                       (static_cast<unsigned char>(p[i + 2]) == 0xBE ||
                        static_cast<unsigned char>(p[i + 2]) == 0xBF)) {
                // U+FFFE and U+FFFF are not XML characters either.
                std::snprintf(buf, sizeof buf, "_x%04X_",
                              0xFF00 | (static_cast<unsigned char>(p[i + 2]) - 0xBE + 0xFE));
                out += buf;
                i += 2;
            } else {
                appendXmlByte(out, static_cast<char>(c), XmlPlace::Text);
            }
        }
    }
}

void appendNumber(std::string& out, double value) {
    if (!std::isfinite(value))
        value = 0;
    // Negative zero compares equal to 0, so assigning 0 here turns it into plain zero.
    if (value == 0)
        value = 0; // no "-0"
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, result.ptr);
}

void appendCellReference(std::string& out, int row, int column) {
    char letters[4];
    int n = 0;
    // Letters are produced last first. Column 28 gives B, then c becomes 1 and gives A, so the
    // output is AB. A column of zero or below writes no letters.
    for (int c = column; c > 0 && n < 4; c = (c - 1) / 26)
        letters[n++] = static_cast<char>('A' + (c - 1) % 26);
    while (n > 0)
        out += letters[--n];
    char buf[12];
    const auto result = std::to_chars(buf, buf + sizeof buf, row);
    out.append(buf, result.ptr);
}

bool parseCellReference(const char* text, int& row, int& column) {
    int c = 0;
    const char* p = text;
    while (*p == '$')
        ++p;
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
        c = c * 26 + ((*p & 0x1f)); // 'A' and 'a' both give 1
        if (c > 16384)
            return false;
        ++p;
    }
    if (*p == '$')
        ++p;
    int r = 0;
    while (*p >= '0' && *p <= '9') {
        r = r * 10 + (*p - '0');
        if (r > 1048576)
            return false;
        ++p;
    }
    // The text is rejected if characters trail or if the letters or digits are missing. Row and
    // column are written only on success, so "$B$3" gives 3 and 2, and "B" gives false.
    if (*p != '\0' || c == 0 || r == 0)
        return false;
    row = r;
    column = c;
    return true;
}

} // namespace spreadsheet::detail
