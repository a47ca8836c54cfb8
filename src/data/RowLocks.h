#pragma once

#include "data/Dialect.h"

#include <QSqlDatabase>
#include <QString>

// What a SELECT inside a write transaction appends to lock the rows it reads
// until the transaction ends, so that no other desk can change them between
// the check and the write. On SQLite the write transaction already holds the
// whole database against other writers, so nothing is appended there.
namespace RowLocks {

// The rows will be changed or deleted: no other desk may change or lock them.
inline QString forUpdate(const QSqlDatabase& db) {
    return Dialect::engineOf(db.driverName()) == Dialect::Engine::PostgreSQL ? QStringLiteral(" FOR UPDATE")
                                                                             : QString();
}

// The rows must stay as they are: other desks may read and share-lock them,
// not change them.
inline QString forShare(const QSqlDatabase& db) {
    return Dialect::engineOf(db.driverName()) == Dialect::Engine::PostgreSQL ? QStringLiteral(" FOR SHARE")
                                                                             : QString();
}

} // namespace RowLocks
