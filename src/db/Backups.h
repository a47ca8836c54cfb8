#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Copies of the database taken while the program runs (one is put back by
// Restore). For an engine that backs up by copying the file
// (EngineAbilities::backsUpByCopyingFile): a server keeps its own backups
// (pg_dump).
namespace Backups {

// The number of copies kept in the backups folder.
constexpr int kept = 20;

// The folder of the copies: backups/ in the data folder of `db`.
QString folder(const QSqlDatabase& db);

// True when the database is a file of an engine that backs up by copying it.
bool applies(const QSqlDatabase& db);

// Writes a consistent copy of the open database to `target` (the engine's copyInto),
// also while other connections use it. Must run outside a transaction.
// Throws DatabaseError; a failed copy leaves no file behind.
void copyTo(const QSqlDatabase& db, const QString& target);

// A dated copy taken before an action that deletes, named after the action
// (a short ASCII tag such as "clear-catalogue"), in the backups folder; the
// oldest copies beyond `kept` are removed. Returns the copy's path, or an
// empty text on a server engine. Throws DatabaseError when the copy can't be
// made, so the action that wanted it does not run.
QString beforeDeleting(const QSqlDatabase& db, const QString& action);

// The copies in the backups folder of `dataDir`, oldest first.
QStringList list(const QString& dataDir);

// Removes the oldest copies in the backups folder of `dataDir` beyond `kept`.
void prune(const QString& dataDir);

// The path of a new dated copy in the backups folder of `dataDir`.
QString newPath(const QString& dataDir, const QString& action);

} // namespace Backups
