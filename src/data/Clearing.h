#pragma once

#include <QSqlDatabase>
#include <QString>

// Emptying the catalogue or the reader register: every row of `table` and,
// with them, every loan record. A dated copy of the database is taken first
// (named after `backupAction`, see Backups::beforeDeleting), outside the
// deleting transaction; the deleting is one transaction that holds the
// table's numbering and both tables. False when the table was already empty.
// Throws DatabaseError.
bool clearWithLoans(const QSqlDatabase& db, const QString& table, const QString& backupAction);
