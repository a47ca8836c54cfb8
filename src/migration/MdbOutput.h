#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <utility>

// What the mdbtools programs print, as the old database's import reads it:
// mdb-schema's table definitions, mdb-export's CSV records, and the texts of
// its dates and Currency values.
namespace MdbOutput {

// Table name -> its columns and their types as mdb-schema prints them, in order.
using Schema = QHash<QString, QList<std::pair<QString, QString>>>;

Schema parseSchema(const QString& text);

// One field of mdb-export's output: its text, and whether it stood in quotes.
// mdbtools writes text and dates in quotes, numbers bare, and both Null and
// "" as nothing at all.
struct Field {
    QString text;
    bool quoted = false;
};

// Reads the records of mdb-export's CSV one by one: fields separated by
// commas, records by a line feed, quotes doubled inside a quoted field, and
// line breaks kept inside one.
class CsvRecords {
public:
    explicit CsvRecords(const QString& text) : m_text(text) {}
    // The fields of the next record; false after the last one.
    bool next(QList<Field>& fields);

private:
    const QString& m_text;
    qsizetype m_pos = 0;
};

// "2024-03-05 09:05:03" (as exported) -> the day; invalid when it isn't one.
QDate exportedDay(const QString& text);
// "59.7000" -> "59.70": a Currency value keeps two decimals, and more only
// where they are not zeros.
QString currencyText(const QString& printed);

} // namespace MdbOutput
