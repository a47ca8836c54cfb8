/*
 * Turns the text printed by the mdbtools programs into values. parseSchema walks mdb-schema's
 * output line by line into a map from table to columns. CsvRecords hands out mdb-export's records
 * one at a time, keeping its position between calls. exportedDay and currencyText normalise single
 * field texts. The functions share no state, but a CsvRecords keeps only a reference to the text
 * it was built on, so that text must outlive it.
 */
#include "migration/MdbOutput.h"

#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <iterator>

namespace MdbOutput {

Schema parseSchema(const QString& text) {
    // Only a line that is exactly CREATE TABLE [name], with optional trailing spaces, starts a
    // table; the greedy capture keeps any brackets inside the name.
    static const QRegularExpression tableLine(QStringLiteral("^CREATE TABLE \\[(.*)\\]\\s*$"));
    // The type is captured lazily so a trailing comma and spaces fall outside it: "  [书名] Text
    // (100)," gives 书名 and "Text (100)".
    static const QRegularExpression columnLine(QStringLiteral("^\\s*\\[(.*)\\]\\s+(.*?)\\s*,?\\s*$"));
    Schema schema;
    // The table whose body is being read; it is empty outside any CREATE TABLE block, so lines
    // between tables are skipped.
    QString current;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch table = tableLine.match(line);
        if (table.hasMatch()) {
            current = table.captured(1);
            // A table without column lines still appears, with an empty list; a repeated name
            // starts its list afresh, since insert replaces.
            schema.insert(current, {});
            continue;
        }
        if (current.isEmpty())
            continue;
        // The closing ");" ends the block, so later lines can't be taken as columns of this table.
        if (line.trimmed().startsWith(QStringLiteral(");"))) {
            current.clear();
            continue;
        }
        const QRegularExpressionMatch column = columnLine.match(line);
        if (column.hasMatch()) {
            QString type = column.captured(2);
            // Only the NOT NULL marker is dropped, so "Long Integer NOT NULL" compares equal to
            // "Long Integer" in the type checks.
            type.remove(QStringLiteral(" NOT NULL"));
            schema[current].append({column.captured(1), type.trimmed()});
        }
    }
    return schema;
}

// Reads fields from m_pos until a line feed or the end of the text ends the record, then leaves
// m_pos past that line feed for the next call. A field's text is its unquoted part plus whatever
// follows up to the separator: "ab"c reads as abc.
bool CsvRecords::next(QList<Field>& fields) {
    fields.clear();
    const qsizetype size = m_text.size();
    // A text ending in a line feed therefore yields no empty extra record: the last record leaves
    // m_pos at size.
    if (m_pos >= size)
        return false;
    while (true) {
        Field field;
        if (m_pos < size && m_text.at(m_pos) == QLatin1Char('"')) {
            field.quoted = true;
            ++m_pos;
            while (true) {
                // Each pass copies up to the next quote. A doubled quote adds one quote and goes
                // on, while a single quote closes the field: "a""b" reads as a"b.
                const qsizetype quote = m_text.indexOf(QLatin1Char('"'), m_pos);
                if (quote < 0) { // unterminated: the rest is the field
                    field.text += QStringView(m_text).mid(m_pos);
                    m_pos = size;
                    break;
                }
                field.text += QStringView(m_text).mid(m_pos, quote - m_pos);
                m_pos = quote + 1;
                if (m_pos < size && m_text.at(m_pos) == QLatin1Char('"')) {
                    field.text += QLatin1Char('"');
                    ++m_pos;
                    continue;
                }
                break;
            }
        }
        // Up to the next comma or line feed (after a quoted field, nothing should be there).
        qsizetype end = m_pos;
        while (end < size && m_text.at(end) != QLatin1Char(',') && m_text.at(end) != QLatin1Char('\n'))
            ++end;
        QStringView rest = QStringView(m_text).mid(m_pos, end - m_pos);
        // A CR before the line feed is dropped, so CRLF line endings give the same fields as LF.
        if (rest.endsWith(QLatin1Char('\r')))
            rest.chop(1);
        field.text += rest;
        fields.append(field);
        // At the end of the text this goes one past size, which the check at the top still treats
        // as finished.
        m_pos = end + 1;
        // A comma means another field follows in the same record, so "a," gives two fields, the
        // second one empty.
        if (end >= size || m_text.at(end) == QLatin1Char('\n'))
            return true;
    }
}

// Checks the exact shape year-MM-dd HH:mm:ss, with a year of any length, before parsing anything.
// The time must be valid but is dropped; only the day is returned.
QDate exportedDay(const QString& text) {
    // The search starts at index 1, so a leading minus sign stays part of the year and is not
    // taken as the separator.
    const qsizetype dash = text.indexOf(QLatin1Char('-'), 1);
    // For "2024-03-05 09:05:03" the dash is at 4 and the size is 19 = 4 + 15. Positions 7, 10, 13
    // and 16 hold the second dash, the space and the two colons.
    if (dash < 1 || text.size() != dash + 15 || text.at(dash + 3) != QLatin1Char('-') ||
        text.at(dash + 6) != QLatin1Char(' '))
        return {};
    if (text.at(dash + 9) != QLatin1Char(':') || text.at(dash + 12) != QLatin1Char(':'))
        return {};
    // One flag per part; any part that is not a number, such as "0a", makes the whole text
    // invalid.
    bool ok[6] = {};
    const int year = QStringView(text).left(dash).toInt(&ok[0]);
    const int month = QStringView(text).mid(dash + 1, 2).toInt(&ok[1]);
    const int day = QStringView(text).mid(dash + 4, 2).toInt(&ok[2]);
    const int hour = QStringView(text).mid(dash + 7, 2).toInt(&ok[3]);
    const int minute = QStringView(text).mid(dash + 10, 2).toInt(&ok[4]);
    const int second = QStringView(text).mid(dash + 13, 2).toInt(&ok[5]);
    if (std::find(std::begin(ok), std::end(ok), false) != std::end(ok) ||
        !QTime::isValid(hour, minute, second))
        return {};
    // An impossible day such as month 13 gives an invalid QDate, which the caller refuses as
    // unreadable.
    return QDate(year, month, day);
}

// Cuts trailing zeros beyond two decimals: "59.1250" -> "59.125", "59.0000" -> "59.00". A text
// without a point is returned as it is.
QString currencyText(const QString& printed) {
    const qsizetype point = printed.indexOf(QLatin1Char('.'));
    if (point < 0)
        return printed;
    QString text = printed;
    // point + 3 is the length with exactly two decimals, so no cut ever goes below two decimals.
    while (text.size() > point + 3 && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

} // namespace MdbOutput
