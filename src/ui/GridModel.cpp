/*
 * Presents a GridRows as a Qt table model. setColumns stages headings and date flags, and setRows
 * applies them together with the new rows; when none were staged it falls back to the rows' own
 * column names. cellText formats each cell, showing Null as empty text and date columns through
 * Dates. data adds the highlight background and the red-text rule on top of it. Rows arrive
 * through fetchMore: setRows calls it for the first batch, and the view calls it again as it
 * scrolls.
 */
#include "ui/GridModel.h"

#include "common/Dates.h"
#include "db/DatabaseError.h"
#include "ui/Layout.h"

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

GridModel::~GridModel() = default;

void GridModel::clear() {
    beginResetModel();
    forget();
    endResetModel();
}

// Shared by clear and setRows, both inside a model reset. The highlight is dropped with the rows
// because its row number means nothing in the next result.
void GridModel::forget() {
    m_rows.reset();
    m_highlightedRow = -1;
}

// Only staged here, so the shown headings change at the next setRows and a view never sees new
// headings over old rows.
void GridModel::setColumns(QStringList headings, QVector<bool> days) {
    m_nextHeadings = std::move(headings);
    m_nextDateColumn = std::move(days);
}

void GridModel::setRows(std::unique_ptr<GridRows> rows) {
    beginResetModel();
    forget();
    m_rows = std::move(rows);
    // Copied, not moved, so the staged columns also serve every later setRows until setColumns
    // changes them.
    m_headings = m_nextHeadings;
    m_dateColumn = m_nextDateColumn;
    if (m_headings.isEmpty()) {
        m_headings = m_rows->names();
        m_dateColumn.clear();
        for (const QString& name : m_headings)
            m_dateColumn << Dates::isDateField(name);
    }
    endResetModel();
    // Called after endResetModel, so the first batch reaches the view as an ordinary row
    // insertion.
    fetchMore();
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_rows ? 0 : m_rows->count();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    // Counts the headings, not a row's values, so trailing key columns stay hidden.
    return parent.isValid() || !m_rows ? 0 : int(m_headings.size());
}

QVariant GridModel::value(int modelRow, int column) const {
    return m_rows ? m_rows->at(modelRow).value(column) : QVariant();
}

QString GridModel::cellText(int modelRow, int column) const {
    if (!m_rows)
        return QString();
    const QVariant value = m_rows->at(modelRow).value(column);
    if (value.isNull())
        return QString();
    // QVector::value gives false past the end, so a column without a flag is shown as plain text.
    if (m_dateColumn.value(column))
        return Dates::displayStored(value);
    return value.toString();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::BackgroundRole && index.row() == m_highlightedRow && m_highlightedRow >= 0)
        return Layout::fromWindowsColor(Layout::highlightColor);
    if (role == Qt::ForegroundRole && m_redRows) {
        try {
            // Red on the highlight's blue can hardly be read: a light red there.
            if (m_redRows(m_rows->at(index.row())))
                return Layout::fromWindowsColor(index.row() == m_highlightedRow ? Layout::redTextOnHighlight
                                                                                : Layout::redText);
        } catch (const DatabaseError&) {
        }
        // After a read error the row keeps the default colour rather than failing the paint.
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    try {
        return cellText(index.row(), index.column());
    } catch (const DatabaseError&) {
        return QString(); // painting cannot report it; the next handler's read does
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return m_headings[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool GridModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_rows && m_rows->canReadMore();
}

void GridModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    QList<Row> batch = m_rows->readMore();
    if (batch.isEmpty())
        return;
    // Counted before append, so the inserted range starts right after the existing rows: 256 rows
    // shown and a batch of 512 give rows 256 to 767.
    const int first = m_rows->count();
    beginInsertRows({}, first, first + int(batch.size()) - 1);
    m_rows->append(std::move(batch));
    endInsertRows();
}

void GridModel::setHighlightedRow(int modelRow) {
    const int old = m_highlightedRow;
    m_highlightedRow = modelRow;
    // With no columns there is no cell to name, so nothing is signalled.
    const int last = columnCount() - 1;
    // The old row is repainted too, to drop its highlight; only the background role is announced.
    if (old >= 0 && last >= 0)
        Q_EMIT dataChanged(index(old, 0), index(old, last), {Qt::BackgroundRole});
    if (modelRow >= 0 && last >= 0)
        Q_EMIT dataChanged(index(modelRow, 0), index(modelRow, last), {Qt::BackgroundRole});
}
