#pragma once

#include "common/Verdict.h"
#include "log/OperationLog.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

// What came of emptying a table: cleared, refused with the message of the
// check that stopped it, or neither (the table was already empty).
struct [[nodiscard]] ClearResult : Verdict {
    bool cleared = false;
};

// Emptying the catalogue or the reader register: every row of `table` and,
// with them, every loan record. A dated copy of the database is taken first
// (named after `backupAction`, see Backups::beforeDeleting), outside the
// deleting transaction; the deleting is one transaction that holds the
// table's numbering and both tables. `refusal`, when given, is asked inside
// that transaction before anything is deleted: a refusal deletes nothing and
// is returned. Nothing is cleared when the table was already empty. A clear
// appends its row of the operations log (`logged`: 清空图书 or 清空读者)
// with the rows and loan records it deleted; the log itself is left as it
// is. Throws DatabaseError.
ClearResult clearWithLoans(const QSqlDatabase& db, const QString& table, OperationLog::Kind logged,
                           const QString& backupAction, const std::function<Verdict()>& refusal = {});
