#pragma once

#include "ui/GridRows.h"

#include <QAbstractTableModel>
#include <QVector>
#include <functional>
#include <memory>

// The rows of a grid statement as the grid shows them: days in their short
// form, Null as empty text, and one highlighted row. The rows themselves are
// read by a GridRows, streamed or paged.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Row = GridRows::Row;

    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    // Shows the rows and appends the first batch of a streamed result.
    // Throws DatabaseError.
    void setRows(std::unique_ptr<GridRows> rows);
    // No rows, no columns.
    void clear();

    // The text a cell shows, reading its page when needed. Throws DatabaseError.
    QString cellText(int modelRow, int column) const;
    // A cell's value as read, Null as a null value; `column` may also be one
    // of the key columns. Throws DatabaseError.
    QVariant value(int modelRow, int column) const;

    // The columns shown from the next rows on (setRows), with their
    // headings, and which of them hold days (shown in their short form).
    // Further values of a row are not shown: they carry the key that finds
    // the row's record again. Without them (a grid of a statement of its
    // own), every column is shown under the statement's column names.
    void setColumns(QStringList headings, QVector<bool> days);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

    // Rows for which `rule` holds show their text in red (light red while highlighted).
    void setRedRows(std::function<bool(const Row&)> rule) { m_redRows = std::move(rule); }

    void setHighlightedRow(int modelRow);
    int highlightedRow() const { return m_highlightedRow; }

private:
    void forget();

    std::unique_ptr<GridRows> m_rows;
    QStringList m_headings; // of the rows shown
    QVector<bool> m_dateColumn;
    QStringList m_nextHeadings; // of the next rows
    QVector<bool> m_nextDateColumn;
    int m_highlightedRow = -1;
    std::function<bool(const Row&)> m_redRows;
};
