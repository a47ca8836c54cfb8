/*
 * Empties a table and, with it, every loan record. The backup is taken first, outside the
 * transaction. The transaction then holds the table's numbering and both tables and checks again
 * for rows, so a table that another desk emptied meanwhile clears nothing.
 */
#include "rules/Clearing.h"

#include "common/Messages.h"
#include "db/Backups.h"
#include "db/Sql.h"

namespace {

bool hasRows(const QSqlDatabase& db, const QString& table) {
    // With no row, the scalar is an invalid QVariant, so an empty table reads false.
    return Sql::scalar(db, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(table)).isValid();
}

} // namespace

ClearResult clearWithLoans(const QSqlDatabase& db, const QString& table, OperationLog::Kind logged,
                           const QString& backupAction, const std::function<Verdict()>& refusal) {
    const QString loans = QStringLiteral("借阅记录");
    if (hasRows(db, table))
        Backups::beforeDeleting(db, backupAction);
    Transaction transaction(db);
    transaction.serialiseNumbering(table);
    transaction.holdTables({table, loans});
    if (!hasRows(db, table))
        return {};
    if (refusal) {
        if (const Verdict refused = refusal(); !refused.done())
            return {refused, false};
    }
    const int rows = Sql::run(db, QStringLiteral("DELETE FROM %1").arg(table)).numRowsAffected();
    const int loansDeleted = Sql::run(db, QStringLiteral("DELETE FROM %1").arg(loans)).numRowsAffected();
    OperationLog::write(db,
                        OperationLog::Entry(logged).says(Messages::logCleared(table, rows, loansDeleted)));
    transaction.commit();
    return {Verdict::ok(), true};
}
