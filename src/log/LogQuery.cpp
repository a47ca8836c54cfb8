/*
 * Builds the SQL text and bound values that the log panel's grid and export run, and writes the
 * export sheet. condition() is the single source of the WHERE clause. rows(), firstRows() and
 * checkExportSize() each extend it, so the count, the pages and the export select the same rows.
 * The constructor trims the filter's texts once, so every statement binds the same values. Values
 * are bound in the order of their ? marks, so the condition's values always come first and later
 * ones are appended after them.
 */
#include "log/LogQuery.h"

#include "common/Dates.h"
#include "common/Messages.h"
#include "db/Sql.h"
#include "exchange/ExportLayout.h"
#include "log/OperationLog.h"

#include <QSqlQuery>

namespace {

// Twelve columns, in the order of the Column enum and the columns table; the export reads each row
// by position, so the three must stay in step.
const QString selectList = QStringLiteral(
    "SELECT 时间, 操作, 条形码, 阅览证, 内容, 台名, 操作人, 图书ID, 借阅ID, 读者ID, 序号, 日志号 ");

// Newest first: the index 操作日志_时间 read from its end.
const QString newestFirst = QStringLiteral(" ORDER BY 时间 DESC, ID DESC");

} // namespace

// Detail and RowId give only a heading, width and export width, and take the table's defaults for
// the rest.
const Columns::Table<LogQuery::Column>& LogQuery::columns() {
    using enum Column;
    using Columns::Align;
    using Columns::Cell;
    constexpr auto centre = Align::Centre;
    // clang-format off
    static const Columns::Table<Column> table{
        // id      heading                                    twips  export  cell           format  align
        {Time,      QT_TRANSLATE_NOOP("Columns", "时间"),      1950,  19,     Cell::Text,    nullptr, centre},
        {Kind,      QT_TRANSLATE_NOOP("Columns", "操作"),      1150,  12,     Cell::Text,    nullptr, centre},
        {Barcode,   QT_TRANSLATE_NOOP("Columns", "条形码"),    1700,  17,     Cell::Text,    nullptr, centre},
        {Card,      QT_TRANSLATE_NOOP("Columns", "阅览证"),     900,   9,     Cell::Text,    nullptr, centre},
        {Detail,    QT_TRANSLATE_NOOP("Columns", "内容"),      3300,  40},
        {Desk,      QT_TRANSLATE_NOOP("Columns", "台名"),      1150,  12,     Cell::Text,    nullptr, centre},
        {Librarian, QT_TRANSLATE_NOOP("Columns", "操作人"),     950,  10,     Cell::Text,    nullptr, centre},
        {BookId,    QT_TRANSLATE_NOOP("Columns", "图书ID"),     800,   8,     Cell::Integer, nullptr, centre},
        {LoanId,    QT_TRANSLATE_NOOP("Columns", "借阅ID"),     800,   8,     Cell::Integer, nullptr, centre},
        {ReaderId,  QT_TRANSLATE_NOOP("Columns", "读者ID"),     800,   8,     Cell::Integer, nullptr, centre},
        {Sequence,  QT_TRANSLATE_NOOP("Columns", "序号"),       800,   8,     Cell::Integer, nullptr, centre},
        {RowId,     QT_TRANSLATE_NOOP("Columns", "日志号"),    3900,  38},
    };
    // clang-format on
    return table;
}

// Gives a days line when either day is set. Each non-empty text then adds a line titled by its
// column's heading, in the order kind, barcode, card, desk, librarian. An empty filter gives no
// lines.
QStringList LogQuery::Filter::describe() const {
    QStringList lines;
    if (from.isValid() || to.isValid())
        lines << Messages::logDaysLine(Dates::toDisplay(from), Dates::toDisplay(to));
    const auto line = [&](Column column, const QString& value) {
        if (!value.isEmpty())
            lines << Messages::logFilterLine(columns()[columns().at(column)].title(), value);
    };
    line(Column::Kind, kind);
    line(Column::Barcode, barcode);
    line(Column::Card, card);
    line(Column::Desk, desk);
    line(Column::Librarian, librarian);
    return lines;
}

LogQuery::LogQuery(const Dialect& dialect, Filter filter) : m_dialect(dialect), m_filter(std::move(filter)) {
    for (QString* text :
         {&m_filter.barcode, &m_filter.card, &m_filter.desk, &m_filter.librarian, &m_filter.kind})
        *text = text->trimmed();
}

LogQuery::Statement LogQuery::condition() const {
    QStringList parts;
    QVariantList values;
    // The days along the time index: from the first day's start to the day after the last.
    if (m_filter.from.isValid() && m_filter.to.isValid()) {
        parts << Dialect::dayRange(QStringLiteral("时间"));
        values << Dialect::dayRangeValues(m_filter.from, m_filter.to);
    } else if (m_filter.from.isValid()) {
        parts << QStringLiteral("时间 >= ?");
        values << Dates::toStored(m_filter.from);
    } else if (m_filter.to.isValid()) {
        // With only 到 = 31 May, the bound is the start of 1 June, so the whole of 31 May is
        // included.
        parts << QStringLiteral("时间 < ?");
        values << Dates::toStored(m_filter.to.addDays(1));
    }
    const auto exact = [&](const QString& column, const QString& value) {
        if (value.isEmpty())
            return;
        parts << column + QStringLiteral(" = ?");
        values << value;
    };
    const auto code = [&](const QString& column, const QString& value) {
        if (value.isEmpty())
            return;
        // Compared as codes compare, through the dialect, so the code index serves it.
        parts << m_dialect.sameCode(column);
        values << value;
    };
    code(QStringLiteral("条形码"), m_filter.barcode);
    code(QStringLiteral("阅览证"), m_filter.card);
    exact(QStringLiteral("操作"), m_filter.kind);
    // For a seldom kind, the partial index's own condition is repeated so the database can use
    // 操作日志_操作, whose WHERE is seldomKinds(). 出借 and 归还 are not in that index and get no such part.
    if (!m_filter.kind.isEmpty() && OperationLog::isSeldom(m_filter.kind))
        parts << OperationLog::seldomKinds();
    exact(QStringLiteral("台名"), m_filter.desk);
    exact(QStringLiteral("操作人"), m_filter.librarian);
    // A barcode and a desk give "WHERE <code comparison> AND 台名 = ?" binding [barcode, desk]; an
    // empty filter gives no WHERE at all.
    return {parts.isEmpty() ? QString() : QStringLiteral("WHERE ") + parts.join(QStringLiteral(" AND ")),
            values};
}

LogQuery::Statement LogQuery::rows() const {
    const Statement where = condition();
    return {selectList + QStringLiteral("FROM 操作日志 ") + where.text + newestFirst, where.values};
}

LogQuery::Statement LogQuery::firstRows(int limit) const {
    Statement statement = rows();
    // Appended last, after the condition's values, to match the order of its ? mark.
    statement.text += QStringLiteral(" LIMIT ?");
    statement.values << limit;
    return statement;
}

Verdict LogQuery::checkExportSize(const QSqlDatabase& db) const {
    // Counted no further than one row past the most: a count of a million rows is not needed to refuse them.
    const Statement where = condition();
    // The inner LIMIT stops counting at mostExportRows + 1 = 100001 rows. 250000 matching rows
    // count as 100001 and are refused; exactly 100000 pass.
    const QVariant counted = Sql::scalar(
        db, QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM 操作日志 %1 LIMIT ?) 行").arg(where.text),
        where.values + QVariantList{mostExportRows + 1});
    if (counted.toLongLong() > mostExportRows)
        return Verdict::refuse(Messages::logExportTooLarge(mostExportRows));
    return Verdict::ok();
}

int LogQuery::write(spreadsheet::ExportWorkbook& workbook, QSqlQuery& rows) const {
    const ExportLayout layout =
        ExportLayout::of(QStringList{Messages::logExportTitle()} + m_filter.describe(), columns());
    int written = 0;
    // The layout writes the title lines and the headings, then calls back with the sheet row for
    // the first data row.
    layout.write(workbook, [&](int row) {
        const auto value = [&rows](int column) { return rows.value(column); };
        // Walks `rows` from where it stands until it is past its end; a result already past its
        // end writes nothing and returns 0.
        for (; rows.isValid(); rows.next(), ++written)
            ExportColumns::writeRow(workbook, row + written, columns(), value);
    });
    return written;
}
