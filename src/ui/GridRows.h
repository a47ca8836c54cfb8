#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <QVector>

// The rows of a grid statement, read from the database as a grid asks for
// them. Two ways of reading stand behind this: rows read from the start as
// the view scrolls down (StreamedRows) and pages read wherever the view looks
// (PagedRows). Either way each read is one run of the statement, read to its
// end: between reads the grid holds no statement open, so it holds no read
// of the database either (another desk's writes do not pile up in SQLite's
// write-ahead log, and the server keeps no snapshot for it).
class GridRows {
public:
    using Row = QVector<QVariant>;

    virtual ~GridRows() = default;

    // The statement's column names.
    const QStringList& names() const { return m_names; }

    // The rows the grid shows now.
    virtual int count() const = 0;
    // The values of row `index` (from 0), read when needed; none past the
    // end. Throws DatabaseError.
    virtual const Row& at(int index) const = 0;

    // Whether more rows wait to be read; `readMore` reads the next batch of
    // them (throws DatabaseError) and `append` adds a batch read to count().
    virtual bool canReadMore() const { return false; }
    virtual QList<Row> readMore() { return {}; }
    virtual void append(QList<Row> /*batch*/) {}

protected:
    // How a read gives its number of rows: bound, or, for the first rows,
    // in the statement's text. A server may plan a statement whose count is
    // bound anew at each run, for its values; one with the count in its text
    // comes to be planned once for all values of its parameters.
    enum class Count { Bound, InText };
    // `limit` rows of `statement` (which ends without LIMIT) from row
    // `offset` on, through a statement kept on db. The column names are
    // taken into `names` when it is empty.
    static QList<Row> readRows(const QSqlDatabase& db, const QString& statement, const QVariantList& values,
                               int limit, int offset, QStringList& names, Count count = Count::Bound);
    static const Row& none();

    QStringList m_names;
};

// A result read from its start, a batch at a time as the view scrolls down,
// and kept. Each batch runs the statement again from where the last ended;
// batches grow as more is read, so reading a large result whole takes a few
// runs. Rows another desk adds or deletes meanwhile may shift the rows of
// the next batch by as many; the next refresh shows them right.
class StreamedRows : public GridRows {
public:
    static constexpr int batchRows = 256;
    static constexpr int largestBatch = 16384;

    // Shows the rows of `statement` (which must end without LIMIT), read
    // through db. Reads the first batch; count() is 0 until it is appended.
    // Throws DatabaseError.
    StreamedRows(const QSqlDatabase& db, const QString& statement, const QVariantList& values);
    // The same for a statement read again after every write, ordered along
    // an index so that its plan does not hang on its values: the first batch
    // is the rows a grid shows, counted in the statement's text.
    struct Screenful {
        int rows;
    };
    StreamedRows(const QSqlDatabase& db, const QString& statement, const QVariantList& values,
                 Screenful first);

    int count() const override { return int(m_rows.size()); }
    const Row& at(int index) const override;
    bool canReadMore() const override { return !m_pending.isEmpty() || !m_atEnd; }
    QList<Row> readMore() override;
    void append(QList<Row> batch) override { m_rows << batch; }

private:
    QList<Row> readFrom(int offset, int batch, Count count = Count::Bound);

    QSqlDatabase m_db;
    QString m_statement;
    QVariantList m_values;
    QList<Row> m_rows;
    QList<Row> m_pending; // the first batch, read before the grid asks for it
    int m_read = 0;       // rows read so far
    bool m_atEnd = false;
};

// A result whose row count is known up front, read a page at a time wherever
// the view or a caller looks. Only a few pages are kept, so a jump to the far
// end of a large table costs one page, not every row above it.
class PagedRows : public GridRows {
public:
    static constexpr int pageRows = 128;
    static constexpr int keptPages = 32;

    // Shows `rowCount` rows of `statement` (which must end without LIMIT),
    // read page by page through db. Reads the first page. Throws DatabaseError.
    PagedRows(const QSqlDatabase& db, const QString& statement, const QVariantList& values, int rowCount);

    int count() const override { return m_rowCount; }
    const Row& at(int index) const override;

private:
    QList<Row> readPage(int page) const;

    QSqlDatabase m_db;
    QString m_statement;
    QVariantList m_values;
    int m_rowCount = 0;
    mutable QHash<int, QList<Row>> m_pages;
};

// Rows read before and handed over whole: a list the rules computed.
class ListRows : public GridRows {
public:
    explicit ListRows(QList<Row> rows) : m_rows(std::move(rows)) {}

    int count() const override { return int(m_rows.size()); }
    const Row& at(int index) const override { return index >= 0 && index < count() ? m_rows[index] : none(); }

private:
    QList<Row> m_rows;
};
