/*
 * Numbers new records by 序号 and appends them in bulk. NumberedAppend opens a transaction, takes
 * the table's numbering lock, reads the next number once and binds one increasing 序号 per add()
 * into a single prepared insert. commit() writes the log row before the transaction commits.
 */
#include "rules/Numbering.h"

#include "db/Sql.h"

#include <QStringList>

namespace Numbering {

// An empty table reads as 0 here, so its first record gets 1.
qint64 next(const QSqlDatabase& db, const QString& table) {
    // Read from the end of the 序号 index, not by counting the rows.
    return Sql::scalar(db, QStringLiteral("SELECT MAX(序号) FROM ") + table).toLongLong() + 1;
}

} // namespace Numbering

namespace {

qint64 firstNumber(Transaction& transaction, const QSqlDatabase& db, const QString& table) {
    // The lock is taken before the read, so no other writer can read the same highest 序号 between
    // the two.
    transaction.serialiseNumbering(table);
    return Numbering::next(db, table);
}

QString insertStatement(const QString& table, const QStringList& columns) {
    // One mark per column plus one for 序号; e.g. columns a and b give "(序号, a, b) VALUES (?, ?,
    // ?)".
    QStringList marks(columns.size() + 1, QStringLiteral("?"));
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (序号, ") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
           marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

// Members start in declaration order: m_transaction comes before m_next, so the transaction and
// its lock exist before the first number is read.
NumberedAppend::NumberedAppend(QSqlDatabase db, const QString& table, const QStringList& columns)
    : m_db(db), m_transaction(db), m_next(firstNumber(m_transaction, db, table)),
      m_insert(Sql::prepare(db, insertStatement(table, columns))) {}

void NumberedAppend::add(const QVariantList& values) {
    // Position 0 is always 序号, so the caller's values shift one place right.
    m_insert.bindValue(0, m_next++);
    for (int i = 0; i < values.size(); ++i)
        m_insert.bindValue(i + 1, values[i]);
    Sql::exec(m_insert);
    ++m_added;
}

void NumberedAppend::commit(const OperationLog::Entry& logged) {
    OperationLog::write(m_db, logged);
    m_transaction.commit();
}
