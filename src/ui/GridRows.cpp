/*
 * Reads a grid's rows through readRows, one run of the statement per call with LIMIT and OFFSET
 * appended. StreamedRows reads its first batch in the constructor and holds it as pending until
 * readMore hands it over. Later batches then start where the last one stopped, each as large as
 * the rows read so far within fixed bounds, and the model appends what readMore returns. PagedRows
 * reads page 0 in its constructor and any other page when at() first reaches it, keeping a bounded
 * set of pages.
 */
#include "ui/GridRows.h"

#include "db/DatabaseError.h"
#include "db/Sql.h"

#include <QSqlError>
#include <QSqlRecord>
#include <utility>

namespace {

// Takes exactly `columns` values, the width of the names, from the query's current row.
GridRows::Row rowOf(const QSqlQuery& query, int columns) {
    GridRows::Row row(columns);
    for (int column = 0; column < columns; ++column)
        row[column] = query.value(column);
    return row;
}

} // namespace

// The limit is spliced into the text only for a first read counted in the text. Otherwise limit
// and offset are bound after the statement's own values, in the order of the appended
// placeholders.
QList<GridRows::Row> GridRows::readRows(const QSqlDatabase& db, const QString& statement,
                                        const QVariantList& values, int limit, int offset, QStringList& names,
                                        Count count) {
    // A count in the text is a number of the program's, one of a few.
    Sql::Kept query = count == Count::InText && offset == 0
                          ? Sql::kept(db, statement + QStringLiteral(" LIMIT %1").arg(limit), values)
                          : Sql::kept(db, statement + QStringLiteral(" LIMIT ? OFFSET ?"),
                                      values + QVariantList{limit, offset});
    // Names are read once, on the first run; later runs reuse them, so every row has the same
    // width.
    if (names.isEmpty()) {
        const QSqlRecord record = query->record();
        for (int column = 0; column < record.count(); ++column)
            names << record.fieldName(column);
    }
    QList<Row> rows;
    while (query->next())
        rows << rowOf(*query, int(names.size()));
    // Checked after the loop because next() also returns false on an error, which must not pass
    // for the end of the result.
    if (query->lastError().isValid())
        throw DatabaseError(query->lastError().text());
    return rows; // the handle lets go of the statement
}

// A shared empty row for indexes out of range; its cells read as null values, which the model
// shows as empty text.
const GridRows::Row& GridRows::none() {
    static const Row empty;
    return empty;
}

StreamedRows::StreamedRows(const QSqlDatabase& db, const QString& statement, const QVariantList& values)
    : m_db(db), m_statement(statement), m_values(values) {
    m_pending = readFrom(0, batchRows);
}

StreamedRows::StreamedRows(const QSqlDatabase& db, const QString& statement, const QVariantList& values,
                           Screenful first)
    : m_db(db), m_statement(statement), m_values(values) {
    // qMax keeps the first batch at one row or more, even for an empty screen.
    m_pending = readFrom(0, qMax(1, first.rows), Count::InText);
}

const GridRows::Row& StreamedRows::at(int index) const {
    return index >= 0 && index < count() ? m_rows[index] : none();
}

QList<GridRows::Row> StreamedRows::readFrom(int offset, int batch, Count count) {
    // One row more than the batch tells whether the result goes on.
    QList<Row> rows = readRows(m_db, m_statement, m_values, batch + 1, offset, m_names, count);
    // Example: a batch of 256 with 257 rows returned leaves m_atEnd false, drops the extra row and
    // sets m_read to offset plus 256.
    m_atEnd = rows.size() <= batch;
    if (!m_atEnd)
        rows.removeLast();
    m_read = offset + int(rows.size());
    return rows;
}

QList<GridRows::Row> StreamedRows::readMore() {
    if (!m_pending.isEmpty())
        return std::exchange(m_pending, {});
    if (m_atEnd)
        return {};
    // The batch equals the rows read so far, at least 256 and at most 16384. After 256 rows it
    // reads 256, then 512, then 1024, doubling the rows held each time.
    return readFrom(m_read, qBound(batchRows, m_read, largestBatch));
}

PagedRows::PagedRows(const QSqlDatabase& db, const QString& statement, const QVariantList& values,
                     int rowCount)
    : m_db(db), m_statement(statement), m_values(values), m_rowCount(rowCount) {
    m_pages.insert(0, readRows(m_db, m_statement, m_values, pageRows, 0, m_names));
}

QList<GridRows::Row> PagedRows::readPage(int page) const {
    // A copy because this method is const; m_names is already filled, so readRows leaves the copy
    // as it is.
    QStringList names = m_names; // taken from the first page
    return readRows(m_db, m_statement, m_values, pageRows, page * pageRows, names);
}

const GridRows::Row& PagedRows::at(int index) const {
    if (index < 0 || index >= count())
        return none();
    // Example: index 300 falls on page 2 (300 / 128), as row 44 of it.
    const int page = index / pageRows;
    auto found = m_pages.constFind(page);
    if (found == m_pages.constEnd()) {
        QList<Row> rows = readPage(page);
        // Once 32 pages are kept, all are dropped before the new one is added. A row returned
        // earlier therefore lives only until a later call reads a page.
        if (m_pages.size() >= keptPages)
            m_pages.clear();
        found = m_pages.insert(page, std::move(rows));
    }
    const int inPage = index % pageRows;
    // Rows deleted since the count show as empty cells until the next refresh.
    return inPage < found->size() ? found->at(inPage) : none();
}
