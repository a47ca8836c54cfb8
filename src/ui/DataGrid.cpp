#include "ui/DataGrid.h"

#include "data/Database.h"
#include "data/DatabaseError.h"
#include "data/Dates.h"
#include "ui/Layout.h"

#include <QHeaderView>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::BackgroundRole && index.row() == m_highlightedRow && m_highlightedRow >= 0)
        return Layout::fromWindowsColor(Layout::highlightColor);
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const QVariant value = QSqlQueryModel::data(index, Qt::DisplayRole);
        if (value.isNull())
            return QString();
        if (Dates::isDateField(record().fieldName(index.column())))
            return Dates::displayStored(value);
        return value.toString();
    }
    return QSqlQueryModel::data(index, role);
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
    verticalHeader()->setDefaultSectionSize(Layout::twips(240) + 2);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The current row is shown by the focus frame; colour is the highlight's.
    setSelectionMode(QAbstractItemView::NoSelection);
    setWordWrap(false);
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

void DataGrid::refresh() {
    if (m_statement.isEmpty())
        return;
    const int row = currentRow();
    const int column = qMax(0, currentIndex().column());
    // A result read only in part keeps its read snapshot open on this
    // connection, and the new run would see the rows as they were then.
    m_model->clear();
    QSqlQuery query(m_db);
    if (!query.prepare(m_statement))
        throw DatabaseError(query.lastError().text());
    for (const QVariant& value : m_values)
        query.addBindValue(value);
    if (!query.exec())
        throw DatabaseError(query.lastError().text());
    m_model->setHighlightedRow(-1);
    m_model->setQuery(std::move(query));
    if (m_model->lastError().isValid())
        throw DatabaseError(m_model->lastError().text());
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
    return m_model->data(m_model->index(row - 1, column)).toString();
}

void DataGrid::highlightRow(int row) { m_model->setHighlightedRow(hasRow(row) ? row - 1 : -1); }

QStringList DataGrid::headings() const {
    QStringList names;
    for (int column = 0; column < m_model->columnCount(); ++column)
        names << m_model->headerData(column, Qt::Horizontal).toString();
    return names;
}
