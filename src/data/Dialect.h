#pragma once

#include "data/Dates.h"

#include <QDate>
#include <QString>
#include <QVariantList>

// What differs between database engines, kept in one place. The embedded
// engine is SQLite; a server engine (PostgreSQL) changes only these.
//  - Days are stored as "yyyy-MM-dd" text, so day comparisons are text
//    comparisons of stored days (no date arithmetic in the statements).
//  - NULL ordering: SQLite sorts NULL first in ascending order, as the grids
//    expect (open loans first); PostgreSQL needs NULLS FIRST.
//  - LIKE: case-insensitive for ASCII in SQLite; '%' and '_' are wildcards.
//  - A new row's key comes back through QSqlQuery::lastInsertId().
namespace Dialect {

// "column" ascending with NULL values first.
inline QString ascNullsFirst(const QString& column) { return column; }

// "column LIKE '%' || ? || '%'": the bound text is matched anywhere in the column.
inline QString containsBound(const QString& column) {
    return column + QStringLiteral(" LIKE '%' || ? || '%'");
}

// "column" holds a day from `first` to `last`, both included, whatever the
// time of day a value may carry. Binds the two values of dayRangeValues.
// A first day after the last matches nothing.
inline QString dayRange(const QString& column) {
    return QStringLiteral("(") + column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" < ?)");
}
inline QVariantList dayRangeValues(QDate first, QDate last) {
    return {Dates::toStored(first), Dates::toStored(last.addDays(1))};
}

// "column" holds a day (neither Null nor empty text).
inline QString holdsDay(const QString& column) {
    return QStringLiteral("(") + column + QStringLiteral(" IS NOT NULL AND ") + column + QStringLiteral(" <> '')");
}

} // namespace Dialect
