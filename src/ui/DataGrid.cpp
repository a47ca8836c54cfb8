#include "ui/DataGrid.h"

#include "data/Database.h"
#include "data/DatabaseError.h"
#include "data/Dates.h"
#include "ui/Layout.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlRecord>
#include <QWheelEvent>

namespace {

QSqlQuery runQuery(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw DatabaseError(query.lastError().text());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw DatabaseError(query.lastError().text());
    return query;
}

GridModel::Row rowOf(const QSqlQuery& query, int columns) {
    GridModel::Row row(columns);
    for (int column = 0; column < columns; ++column)
        row[column] = query.value(column);
    return row;
}

} // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::takeColumns(const QSqlQuery& query) {
    const QSqlRecord record = query.record();
    m_names.clear();
    m_dateColumn.clear();
    for (int column = 0; column < record.count(); ++column) {
        m_names << record.fieldName(column);
        m_dateColumn << Dates::isDateField(record.fieldName(column));
    }
}

void GridModel::clear() {
    beginResetModel();
    forget();
    endResetModel();
}

void GridModel::forget() {
    m_query.finish();
    m_query = QSqlQuery();
    m_streaming = false;
    m_rows.clear();
    m_paged = false;
    m_pagedRowCount = 0;
    m_db = QSqlDatabase();
    m_statement.clear();
    m_values.clear();
    m_pages.clear();
    m_names.clear();
    m_dateColumn.clear();
    m_highlightedRow = -1;
}

void GridModel::setStreamed(QSqlQuery&& query) {
    beginResetModel();
    forget();
    m_query = std::move(query);
    takeColumns(m_query);
    m_streaming = true;
    endResetModel();
    fetchMore();
}

void GridModel::readBatch() {
    const int columns = int(m_names.size());
    QList<Row> batch;
    while (batch.size() < batchRows && m_query.next())
        batch << rowOf(m_query, columns);
    if (batch.size() < batchRows) {
        // At the end: let go of the query, so that it holds no read snapshot.
        const QSqlError error = m_query.lastError();
        m_query.finish();
        m_streaming = false;
        if (error.isValid())
            throw DatabaseError(error.text());
    }
    if (batch.isEmpty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + batch.size()) - 1);
    m_rows << batch;
    endInsertRows();
}

void GridModel::setPaged(const QSqlDatabase& db, const QString& statement, const QVariantList& values,
                         int rowCount) {
    beginResetModel();
    forget();
    m_db = db;
    m_statement = statement + QStringLiteral(" LIMIT ? OFFSET ?");
    m_values = values;
    try {
        QSqlQuery first = runQuery(m_db, m_statement, m_values + QVariantList{pageRows, 0});
        takeColumns(first);
        m_pages.insert(0, readRows(first));
    } catch (...) {
        m_statement.clear();
        endResetModel();
        throw;
    }
    m_paged = true;
    m_pagedRowCount = rowCount;
    endResetModel();
}

QList<GridModel::Row> GridModel::readPage(int page) const {
    QSqlQuery query = runQuery(m_db, m_statement, m_values + QVariantList{pageRows, page * pageRows});
    return readRows(query);
}

QList<GridModel::Row> GridModel::readRows(QSqlQuery& query) const {
    QList<Row> rows;
    while (query.next())
        rows << rowOf(query, int(m_names.size()));
    if (query.lastError().isValid())
        throw DatabaseError(query.lastError().text());
    return rows;
}

const GridModel::Row& GridModel::rowValues(int modelRow) const {
    static const Row none;
    if (modelRow < 0 || modelRow >= rowCount())
        return none;
    if (!m_paged)
        return m_rows[modelRow];
    const int page = modelRow / pageRows;
    auto found = m_pages.constFind(page);
    if (found == m_pages.constEnd()) {
        QList<Row> rows = readPage(page);
        if (m_pages.size() >= keptPages)
            m_pages.clear();
        found = m_pages.insert(page, std::move(rows));
    }
    const int inPage = modelRow % pageRows;
    // Rows deleted since the count show as empty cells until the next refresh.
    return inPage < found->size() ? found->at(inPage) : none;
}

int GridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return m_paged ? m_pagedRowCount : int(m_rows.size());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_names.size());
}

QString GridModel::cellText(int modelRow, int column) const {
    const QVariant value = rowValues(modelRow).value(column);
    if (value.isNull())
        return QString();
    if (m_dateColumn.value(column))
        return Dates::displayStored(value);
    return value.toString();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::BackgroundRole && index.row() == m_highlightedRow && m_highlightedRow >= 0)
        return Layout::fromWindowsColor(Layout::highlightColor);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    try {
        return cellText(index.row(), index.column());
    } catch (const DatabaseError&) {
        return QString(); // painting cannot report it; the next handler's read does
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_names.size())
        return m_names[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool GridModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_streaming;
}

void GridModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent))
        readBatch();
}

void GridModel::setHighlightedRow(int modelRow) {
    const int old = m_highlightedRow;
    m_highlightedRow = modelRow;
    const int last = columnCount() - 1;
    if (old >= 0 && last >= 0)
        Q_EMIT dataChanged(index(old, 0), index(old, last), {Qt::BackgroundRole});
    if (modelRow >= 0 && last >= 0)
        Q_EMIT dataChanged(index(modelRow, 0), index(modelRow, last), {Qt::BackgroundRole});
}

DataGrid::DataGrid(const QString& name, QWidget* parent) : QTableView(parent), m_model(new GridModel(this)) {
    setObjectName(name);
    setModel(m_model);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(Layout::twips(240) + 2);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The current row is shown by the focus frame; colour is the highlight's.
    setSelectionMode(QAbstractItemView::NoSelection);
    setWordWrap(false);
    horizontalHeader()->setSectionsClickable(false);
    setTabKeyNavigation(false);
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        bar->installEventFilter(this);
}

void DataGrid::clickIfMoved(int rowBefore) {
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

void DataGrid::keyboardSearch(const QString&) {}

void DataGrid::mousePressEvent(QMouseEvent* event) {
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
    const bool click = event->button() == Qt::LeftButton && index.isValid() && index == m_pressed;
    m_pressed = QPersistentModelIndex();
    event->accept();
    if (!click)
        return;
    setCurrentIndex(index);
    Q_EMIT clicked(index);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void DataGrid::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel &&
        (watched == verticalScrollBar() || watched == horizontalScrollBar()))
        return true;
    return QTableView::eventFilter(watched, event);
}

DataGrid::~DataGrid() {
    m_model->clear();
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

void DataGrid::setConnection(const QSqlDatabase& db) {
    if (m_db.isValid())
        return;
    static int counter = 0;
    m_connectionName = QStringLiteral("grid-%1-%2").arg(objectName()).arg(++counter);
    m_db = Database::clone(db, m_connectionName);
}

void DataGrid::setStatement(const QString& statement, const QVariantList& values) {
    m_statement = statement;
    m_values = values;
}

void DataGrid::setColumnWidthsTwips(const QList<int>& widths) {
    m_widths = widths;
    applyWidths();
}

void DataGrid::applyWidths() {
    for (int column = 0; column < m_widths.size() && column < m_model->columnCount(); ++column)
        setColumnWidth(column, Layout::twips(m_widths[column]));
}

int DataGrid::countRows() const {
    QSqlQuery query = runQuery(m_db, m_countStatement, m_values);
    if (!query.next())
        throw DatabaseError(query.lastError().text());
    return query.value(0).toInt();
}

void DataGrid::refresh() {
    if (m_statement.isEmpty())
        return;
    const int row = currentRow();
    const int column = qMax(0, currentIndex().column());
    // A result read only in part keeps its read snapshot open on this
    // connection, and the new run would see the rows as they were then.
    m_model->clear();
    if (m_countStatement.isEmpty())
        m_model->setStreamed(runQuery(m_db, m_statement, m_values));
    else
        m_model->setPaged(m_db, m_statement, m_values, countRows());
    applyWidths();
    if (row > 0 && hasRow(row))
        setCurrentIndex(m_model->index(row - 1, column));
}

int DataGrid::currentRow() const {
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() + 1 : 0;
}

bool DataGrid::hasRow(int row) const {
    if (row < 1)
        return false;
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

void DataGrid::highlightRow(int row) {
    m_model->setHighlightedRow(hasRow(row) ? row - 1 : -1);
}

QStringList DataGrid::headings() const {
    QStringList names;
    for (int column = 0; column < m_model->columnCount(); ++column)
        names << m_model->headerData(column, Qt::Horizontal).toString();
    return names;
}
