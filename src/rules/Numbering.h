#pragma once

#include <QSqlDatabase>
#include <QString>

// The one rule for the 序号 a new record gets, for every add and import of
// 图书目录 and 用户数据: one above the highest stored, 1 for an empty table.
// With the numbering intact (1..N) that is N + 1; on a table with gaps or
// repeats (an old database brought over can have both) a new record still
// never repeats a number. Call it inside the write transaction that holds the
// table's numbering (Transaction::serialiseNumbering). Throws DatabaseError.
namespace Numbering {

qint64 next(const QSqlDatabase& db, const QString& table);

} // namespace Numbering
