#pragma once

#include <QString>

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

} // namespace Dialect
