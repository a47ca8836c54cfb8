#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVariantList>

// The rows of a grid statement as the grid shows them: days in their short
// form, Null as empty text, and one highlighted row.
class GridModel : public QSqlQueryModel {
    Q_OBJECT
public:
    using QSqlQueryModel::QSqlQueryModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void setHighlightedRow(int modelRow);
    int highlightedRow() const { return m_highlightedRow; }

private:
    int m_highlightedRow = -1;
};

// A data-bound grid: one header row holding the statement's column names,
// one row per result row, no fixed column. It reads through a connection of
// its own, re-runs its statement on refresh() and keeps its current row.
// Data rows are counted from 1, as the header row is row 0.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    DataGrid(const QString& name, QWidget* parent);
    ~DataGrid() override;

    // The grid opens its own connection to the same database.
    void setConnection(const QSqlDatabase& db);
    void setStatement(const QString& statement, const QVariantList& values = {});
    bool hasStatement() const { return !m_statement.isEmpty(); }
    QString statement() const { return m_statement; }
    QVariantList values() const { return m_values; }
    // Widths in twips, column 0 first; columns not listed keep the default width.
    void setColumnWidthsTwips(const QList<int>& widths);

    // Runs the statement again: the rows are read anew, the highlight is
    // dropped and the current row stays where it was. Throws DatabaseError.
    void refresh();

    int currentRow() const;       // 0 when there is no current data row
    void selectRow(int row);      // current row, scrolled to the top
    bool hasRow(int row) const;   // reads further rows as needed
    QString text(int row, int column) const;
    void highlightRow(int row);
    int highlightedRow() const { return m_model->highlightedRow() + 1; }
    QStringList headings() const;
    int columnCountShown() const { return m_model->columnCount(); }
    // Reads every row of the result (for callers that need the whole count).
    int rowCountAll();

    GridModel* gridModel() const { return m_model; }

private:
    void applyWidths();

    GridModel* m_model;
    QSqlDatabase m_db;
    QString m_connectionName;
    QString m_statement;
    QVariantList m_values;
    QList<int> m_widths;
};
