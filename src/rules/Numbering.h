#pragma once

#include "db/Sql.h"
#include "log/OperationLog.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The one rule for the 序号 a new record gets, for every add and import of
// 图书目录 and 用户数据: one above the highest stored, 1 for an empty table.
// With the numbering intact (1..N) that is N + 1; on a table with gaps or
// repeats (an old database brought over can have both) a new record still
// never repeats a number. Call it inside the write transaction that holds the
// table's numbering (Transaction::serialiseNumbering). Throws DatabaseError.
namespace Numbering {

qint64 next(const QSqlDatabase& db, const QString& table);

} // namespace Numbering

// Appends records to a table numbered by 序号, all in one transaction: the
// right to number the table is held from the start, and the records are
// numbered on from the highest stored 序号 (Numbering::next). Nothing is written unless
// commit() is reached, which appends the import's row of the operations log
// with the records. Throws DatabaseError.
class NumberedAppend {
public:
    // `columns`: the columns after 序号, in the order add() takes them.
    NumberedAppend(QSqlDatabase db, const QString& table, const QStringList& columns);

    void add(const QVariantList& values);
    // The records added so far.
    qint64 added() const { return m_added; }
    void commit(const OperationLog::Entry& logged);

private:
    QSqlDatabase m_db;
    Transaction m_transaction;
    qint64 m_added = 0;
    qint64 m_next;
    QSqlQuery m_insert;
};
