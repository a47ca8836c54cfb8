#include "ui/GridRows.h"

#include "data/Database.h"
#include "data/DatabaseError.h"

#include <QSqlError>
#include <QSqlRecord>

namespace {

GridRows::Row rowOf(const QSqlQuery& query, int columns) {
    GridRows::Row row(columns);
    for (int column = 0; column < columns; ++column)
        row[column] = query.value(column);
    return row;
}

} // namespace

void GridRows::takeColumns(const QSqlQuery& query) {
    const QSqlRecord record = query.record();
    m_names.clear();
    for (int column = 0; column < record.count(); ++column)
        m_names << record.fieldName(column);
}

QList<GridRows::Row> GridRows::readRows(QSqlQuery& query) const {
    QList<Row> rows;
    while (query.next())
        rows << rowOf(query, int(m_names.size()));
    if (query.lastError().isValid())
        throw DatabaseError(query.lastError().text());
    return rows;
}

const GridRows::Row& GridRows::none() {
    static const Row empty;
    return empty;
}

StreamedRows::StreamedRows(QSqlQuery&& query) : m_query(std::move(query)) {
    takeColumns(m_query);
}

StreamedRows::~StreamedRows() {
    m_query.finish();
}

const GridRows::Row& StreamedRows::at(int index) const {
    return index >= 0 && index < count() ? m_rows[index] : none();
}

QList<GridRows::Row> StreamedRows::readMore() {
    const int columns = int(m_names.size());
    QList<Row> batch;
    while (batch.size() < batchRows && m_query.next())
        batch << rowOf(m_query, columns);
    if (batch.size() < batchRows) {
        // At the end: let go of the query, so that it holds no read snapshot.
        const QSqlError error = m_query.lastError();
        m_query.finish();
        m_open = false;
        if (error.isValid())
            throw DatabaseError(error.text());
    }
    return batch;
}

PagedRows::PagedRows(const QSqlDatabase& db, const QString& statement, const QVariantList& values,
                     int rowCount)
    : m_db(db), m_statement(statement + QStringLiteral(" LIMIT ? OFFSET ?")), m_values(values),
      m_rowCount(rowCount) {
    QSqlQuery first = readPage(0);
    takeColumns(first);
    m_pages.insert(0, readRows(first));
}

QSqlQuery PagedRows::readPage(int page) const {
    return Sql::stream(m_db, m_statement, m_values + QVariantList{pageRows, page * pageRows});
}

const GridRows::Row& PagedRows::at(int index) const {
    if (index < 0 || index >= count())
        return none();
    const int page = index / pageRows;
    auto found = m_pages.constFind(page);
    if (found == m_pages.constEnd()) {
        QSqlQuery query = readPage(page);
        QList<Row> rows = readRows(query);
        if (m_pages.size() >= keptPages)
            m_pages.clear();
        found = m_pages.insert(page, std::move(rows));
    }
    const int inPage = index % pageRows;
    // Rows deleted since the count show as empty cells until the next refresh.
    return inPage < found->size() ? found->at(inPage) : none();
}
