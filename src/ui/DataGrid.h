#pragma once

#include "common/Columns.h"
#include "ui/GridModel.h"

#include <QList>
#include <QSqlDatabase>
#include <QTableView>
#include <QVariantList>

// A data-bound grid: one header row holding the headings of its list's
// columns (Columns), one row per result row, no fixed column. It reads
// through a connection of its own, re-runs its statement on refresh() and
// keeps its current row.
// Data rows are counted from 1, as the header row is row 0.
//
// The current row is the row whose record the panel shows and acts on, so it
// moves only in ways that run the grid's click (clicked()): a left click on a
// data row (press and release on the same row), or a key that moves it (the
// arrows, Page Up and Page Down, Home and End), which ends with clicked() for
// the new row. Headings are not buttons, Tab leaves the grid, typing searches
// nothing, and the other mouse buttons, dragging and the wheel do nothing:
// the wheel's paging is the window's (WheelPaging).
class DataGrid : public QTableView {
    Q_OBJECT
public:
    DataGrid(const QString& name, QWidget* parent);
    ~DataGrid() override;

    // The grid opens its own connection to the same database.
    void setConnection(const QSqlDatabase& db);
    // For a panel that writes through `db` and reads the grid again after
    // each write: where the engine keeps a cache of pages per connection,
    // the grid reads through `db` itself, whose cache stays valid after its
    // own writes (a connection of the grid's own would read every page anew
    // from the file); otherwise as setConnection.
    void readThrough(const QSqlDatabase& db);
    void setStatement(const QString& statement, const QVariantList& values = {});
    // With a statement counting the rows of the grid statement (same bound
    // values), the grid reads its rows page by page: for large tables whose
    // statement is ordered along an index and has no LIMIT of its own.
    void setCountStatement(const QString& countStatement) { m_countStatement = countStatement; }
    // For a statement ordered along an index (its plan does not hang on its
    // values) and read again after every write: the first read takes the
    // rows the grid shows at its height, the rest come as it scrolls.
    void readScreenfulFirst() { m_screenfulFirst = true; }
    // The list the grid shows: its headings, its widths, its days in their
    // short form. The statement selects the list's columns in their order;
    // the columns after them are not shown: they carry the key with which
    // an action finds the record of a row again. (A grid without a list
    // shows every column of its statement under its name.)
    void setColumns(const Columns::List& list);
    // Shows rows read before (the list's values in its order); drops the
    // statement, so that refresh() leaves them as they are.
    void showRows(QList<GridRows::Row> rows);
    bool hasStatement() const { return !m_statement.isEmpty(); }
    QString statement() const { return m_statement; }
    QVariantList values() const { return m_values; }

    // Runs the statement again: the rows are read anew, the highlight is
    // dropped and the current row stays where it was. Throws DatabaseError,
    // and then the rows shown stay as they were.
    void refresh();

    int currentRow() const;     // 0 when there is no current data row
    void selectRow(int row);    // current row, scrolled to the top
    bool hasRow(int row) const; // reads further rows as needed
    // Throws DatabaseError when a page of a paged grid cannot be read.
    QString text(int row, int column) const;
    // The value of a cell (or of a key column) as read, Null as a null value.
    // Throws DatabaseError as text() does.
    QVariant value(int row, int column) const;
    void highlightRow(int row);
    int highlightedRow() const { return m_model->highlightedRow() + 1; }
    QStringList headings() const;
    int columnCountShown() const { return m_model->columnCount(); }
    // Reads every row of the result (for callers that need the whole count).
    int rowCountAll();

    GridModel* gridModel() const { return m_model; }

protected:
    // A change of the window's scale sizes the rows and columns anew.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    void keyboardSearch(const QString& search) override;

private:
    // Runs the click when something other than a click moved the current row.
    void clickIfMoved(int rowBefore);
    void applyWidths();
    int countRows() const;
    int rowsShown() const; // rows the viewport shows, the last one in part

    GridModel* m_model;
    QSqlDatabase m_db;
    QString m_connectionName;
    QString m_statement;
    QString m_countStatement;
    bool m_screenfulFirst = false;
    QVariantList m_values;
    QList<int> m_widths;             // in twips, column 0 first
    QPersistentModelIndex m_pressed; // where the left button went down
};
