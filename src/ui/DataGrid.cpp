/*
 * A QTableView over its own GridModel that holds the current row still: editing, selection,
 * dragging, the wheel and type-to-search are switched off, and the grid emits clicked() itself
 * after a key or a focus change moves the current row, or after a left press and release on the
 * same cell. refresh() reads m_statement through m_db, which setConnection or readThrough sets,
 * into one of three row sources: a screenful first, a plain stream, or pages sized by the count
 * statement. Public rows count from 1 and the model's from 0, so each accessor subtracts 1. Widths
 * stay in twips and are applied again after each reload and each change of scale.
 */
#include "ui/DataGrid.h"

#include "db/Connection.h"
#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Dialect.h"
#include "db/Sql.h"
#include "ui/Layout.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSqlError>
#include <QWheelEvent>

namespace {
// A row, at least: 18 pixels at the scale 1. The header makes it as tall as
// a line of the grid's font with its margins, when that is taller.
constexpr int rowHeightTwips = 270;
} // namespace

DataGrid::DataGrid(const QString& name, QWidget* parent) : QTableView(parent), m_model(new GridModel(this)) {
    setObjectName(name);
    setModel(m_model);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The hidden header still fixes every row's height; rowsShown divides the viewport by this
    // same size.
    verticalHeader()->setDefaultSectionSize(Layout::twips(rowHeightTwips));
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The current row is shown by the focus frame; colour is the highlight's.
    setSelectionMode(QAbstractItemView::NoSelection);
    setWordWrap(false);
    horizontalHeader()->setSectionsClickable(false);
    setTabKeyNavigation(false);
    // The grid filters its own scroll bars so that eventFilter can drop wheel events over them.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        bar->installEventFilter(this);
}

bool DataGrid::event(QEvent* event) {
    if (event->type() == Layout::scaleChangeEvent()) {
        // Pixel sizes were worked out at the old scale, so both the row height and the column
        // widths are converted from twips again.
        verticalHeader()->setDefaultSectionSize(Layout::twips(rowHeightTwips));
        applyWidths();
    }
    return QTableView::event(event);
}

void DataGrid::clickIfMoved(int rowBefore) {
    // Both numbers are 1-based. A move onto a data row emits; losing the current row (0) or a key
    // that leaves it in place emits nothing. Example: before 3, Down makes it 4, and clicked
    // carries the model index of row 3.
    if (currentRow() != rowBefore && currentRow() > 0)
        Q_EMIT clicked(currentIndex());
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
    const int before = currentRow();
    QTableView::keyPressEvent(event);
    clickIfMoved(before);
}

void DataGrid::focusInEvent(QFocusEvent* event) {
    // Tabbing into a grid without a current row makes its first row current.
    const int before = currentRow();
    QTableView::focusInEvent(event);
    clickIfMoved(before);
}

// Left empty so that typed letters cannot move the current row without a clicked().
void DataGrid::keyboardSearch(const QString&) {}

void DataGrid::mousePressEvent(QMouseEvent* event) {
    // The base press is never called, so a press neither moves the current row nor starts a
    // selection. A press with any other button clears m_pressed, so its release cannot count as a
    // click.
    m_pressed = event->button() == Qt::LeftButton
                    ? QPersistentModelIndex(indexAt(event->position().toPoint()))
                    : QPersistentModelIndex();
    event->accept();
}

void DataGrid::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() == Qt::NoButton)
        QTableView::mouseMoveEvent(event); // hovering
    else
        event->accept(); // dragging selects nothing and moves nothing
}

void DataGrid::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Compares whole cells, not rows: pressing on one column and releasing on another cell of the
    // same row is no click.
    const bool click = event->button() == Qt::LeftButton && index.isValid() && index == m_pressed;
    m_pressed = QPersistentModelIndex();
    event->accept();
    if (!click)
        return;
    // The current index is set before the signal, so a handler that reads currentRow() sees the
    // row clicked.
    setCurrentIndex(index);
    Q_EMIT clicked(index);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click counts as a fresh press, so the release after it can click once more; the
    // base handling, with its doubleClicked, never runs.
    mousePressEvent(event);
}

void DataGrid::wheelEvent(QWheelEvent* event) {
    // An ignored wheel event passes on to the parent widget.
    event->ignore();
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel &&
        (watched == verticalScrollBar() || watched == horizontalScrollBar()))
        return true;
    return QTableView::eventFilter(watched, event);
}

DataGrid::~DataGrid() {
    // The model is cleared first, so that no row source still reads through m_db when the
    // connection is released.
    m_model->clear();
    // Only a cloned connection has a name; a connection shared through readThrough stays open for
    // its panel.
    if (m_db.isValid() && !m_connectionName.isEmpty()) {
        m_db = QSqlDatabase();
        Connection(m_connectionName).release();
    }
}

void DataGrid::setConnection(const QSqlDatabase& db) {
    // Once m_db is valid, from an earlier call or from readThrough, later calls do nothing.
    if (m_db.isValid())
        return;
    static int counter = 0;
    // The process-wide counter keeps names apart for grids with the same objectName, e.g.
    // "grid-G-1" and then "grid-G-2".
    m_connectionName = QStringLiteral("grid-%1-%2").arg(objectName()).arg(++counter);
    m_db = Database::clone(db, m_connectionName);
}

void DataGrid::readThrough(const QSqlDatabase& db) {
    // Where the engine caches pages per connection, the panel's own db is shared; any other
    // dialect gets a clone.
    if (!Dialect::of(db).abilities().cachesPagesPerConnection)
        setConnection(db);
    else if (!m_db.isValid())
        m_db = db;
}

void DataGrid::setStatement(const QString& statement, const QVariantList& values) {
    // Nothing is read here; the rows change only on refresh().
    m_statement = statement;
    m_values = values;
}

void DataGrid::showRows(QList<GridRows::Row> rows) {
    // With no statement, refresh() returns at once and hasStatement() is false.
    m_statement.clear();
    m_values.clear();
    const int row = currentRow();
    m_model->setRows(std::make_unique<ListRows>(std::move(rows)));
    applyWidths();
    // The old current row is set again only if the new list reaches it.
    if (row > 0 && hasRow(row))
        setCurrentIndex(m_model->index(row - 1, 0));
}

void DataGrid::setColumns(const Columns::List& list) {
    // A column without a width of its own keeps the grid's default width.
    const int defaultWidth = horizontalHeader()->defaultSectionSize() * 15;
    QStringList headings;
    QVector<bool> days;
    m_widths.clear();
    for (const Columns::Column& column : list) {
        headings << column.title();
        // Day and LendDay columns both show a day in its short form.
        days << (column.cell == Columns::Cell::Day || column.cell == Columns::Cell::LendDay);
        m_widths << (column.twips > 0 ? column.twips : defaultWidth);
    }
    m_model->setColumns(headings, days);
    applyWidths();
}

void DataGrid::applyWidths() {
    // Bounded by both lists: model columns beyond m_widths, as in a grid without a list, keep the
    // size they have.
    for (int column = 0; column < m_widths.size() && column < m_model->columnCount(); ++column)
        setColumnWidth(column, Layout::twips(m_widths[column]));
}

int DataGrid::countRows() const {
    // The count comes from the first column of the first row; a result with no row throws with the
    // query's error text.
    Sql::Kept query = Sql::kept(m_db, m_countStatement, m_values);
    if (!query->next())
        throw DatabaseError(query->lastError().text());
    return query->value(0).toInt();
}

void DataGrid::refresh() {
    if (m_statement.isEmpty())
        return;
    const int row = currentRow();
    // With no current index the column is -1, so it falls back to column 0.
    const int column = qMax(0, currentIndex().column());
    // Read first, then shown at once: a read that fails leaves the rows
    // shown as they were, and the view is reset once.
    std::unique_ptr<GridRows> rows;
    // When both are set, screenful-first wins over the count statement. Example: a viewport 200
    // pixels high with 18-pixel rows shows 12 rows, so 13 are read.
    if (m_screenfulFirst) // and a row below them: a view whose last row shows asks for more
        rows = std::make_unique<StreamedRows>(m_db, m_statement, m_values,
                                              StreamedRows::Screenful{rowsShown() + 1});
    else if (m_countStatement.isEmpty())
        rows = std::make_unique<StreamedRows>(m_db, m_statement, m_values);
    else
        rows = std::make_unique<PagedRows>(m_db, m_statement, m_values, countRows());
    m_model->setRows(std::move(rows));
    applyWidths();
    // hasRow may read further rows to reach the old current row.
    if (row > 0 && hasRow(row))
        setCurrentIndex(m_model->index(row - 1, column));
}

int DataGrid::rowsShown() const {
    const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
    // Rounds up so that a row shown only in part counts; qMax keeps a zero height from dividing by
    // zero. Example: (200 + 17) / 18 = 12.
    return (viewport()->height() + rowHeight - 1) / rowHeight;
}

int DataGrid::currentRow() const {
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() + 1 : 0;
}

bool DataGrid::hasRow(int row) const {
    if (row < 1)
        return false;
    // Fetches only until the row is there or the source has no more: hasRow(500) on a streamed
    // grid reads about 500 rows, not the whole result.
    while (m_model->rowCount() < row && m_model->canFetchMore())
        m_model->fetchMore();
    return m_model->rowCount() >= row;
}

int DataGrid::rowCountAll() {
    while (m_model->canFetchMore())
        m_model->fetchMore();
    return m_model->rowCount();
}

void DataGrid::selectRow(int row) {
    // A row past the end of the result leaves the grid as it is. No clicked() is emitted here.
    if (!hasRow(row))
        return;
    const QModelIndex index = m_model->index(row - 1, 0);
    setCurrentIndex(index);
    scrollTo(index, QAbstractItemView::PositionAtTop);
}

QString DataGrid::text(int row, int column) const {
    if (!hasRow(row))
        return {};
    return m_model->cellText(row - 1, column);
}

QVariant DataGrid::value(int row, int column) const {
    if (!hasRow(row))
        return {};
    return m_model->value(row - 1, column);
}

void DataGrid::highlightRow(int row) {
    // -1 clears the highlight in the model, so highlightedRow() returns 0 when no row is
    // highlighted.
    m_model->setHighlightedRow(hasRow(row) ? row - 1 : -1);
}

QStringList DataGrid::headings() const {
    QStringList names;
    for (int column = 0; column < m_model->columnCount(); ++column)
        names << m_model->headerData(column, Qt::Horizontal).toString();
    return names;
}
