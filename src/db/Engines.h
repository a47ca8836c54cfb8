#pragma once

#include "settings/Engine.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QString>
#include <QStringList>

namespace DatabaseProblem {
enum class Kind; // db/DatabaseProblem.h
}

// What one engine can do, and the pieces of SQL in which it says what the
// engines say differently. Each engine gives its own in a file of its own
// (db/engines/), one line each; the code asks the ability
// (EngineAbilities::of(db).embeddedFile) and never the engine's name, and the
// statements take the pieces through Dialect, the one place that puts them
// together. A piece left empty is one the engine has no need of.
struct EngineAbilities {
    Engine engine;
    // How a connection's driver tells the engine it speaks to.
    QSqlDriver::DbmsType dbms;

    // ---- What it can do ----

    // The database is the file Folivant.db in the data folder: created,
    // opened, looked at and named as a file, under the database lock.
    // Otherwise it is a database on a server that the settings name.
    bool embeddedFile;
    // The program keeps copies of the database as files: before an action
    // that deletes, before an upgrade, and --restore puts one back
    // (copyInto, checkCopy). Otherwise the server keeps its own backups.
    bool backsUpByCopyingFile;
    // A transaction locks the rows, tables and numbering it reads or changes
    // (holdRowsRead, holdRowsChanged, holdTable, serialiseNumbering).
    // Otherwise a write transaction holds the whole database from its start
    // (beginWrite), so nothing more is needed.
    bool locksRows;
    // A result is read whole: the driver lets go of a result read row by row
    // when its connection runs another statement. Otherwise it is read
    // forward only, row by row.
    bool readsResultsWhole;
    // Each connection keeps its own cache of the database's pages, dropped
    // whole when another connection has written: a grid read again after
    // each write of its panel reads through the panel's connection
    // (DataGrid::readThrough). Otherwise the server keeps one cache for all.
    bool cachesPagesPerConnection;
    // An index holds the key of its row, so a reader's loans are read from
    // the card index alone. Otherwise the card index carries the stored card
    // and the key beside the folded card (schema version 5).
    bool indexesHoldRowKey;
    // Whether the connection's session has gone since its last statement (the
    // server restarted or ended it), told without asking the server; null
    // when a connection is never lost so (a file). A connection found lost is
    // opened again before the next action (Sql::reopenIfLost).
    bool (*sessionGone)(const QSqlDriver* driver);
    // Sorts the engine's own error into the causes a person can act on.
    DatabaseProblem::Kind (*sortError)(const QSqlError& error, const QSqlDatabase& db);

    // ---- Its pieces of SQL (%1, %2: the columns or values named) ----

    // Column types of the schema: a table's key, a text, a whole number.
    QString keyColumn;
    QString textColumn;
    QString numberColumn;
    // Statements run on every connection as it opens.
    QStringList connectionSetUp;
    // A statement that reads the database for real, for an open that succeeded.
    QString probe;
    // "%1" ascending with NULL values first; "%1" descending with NULL values last.
    QString ascNullsFirst;
    QString descNullsLast;
    // Codes compared without regard to ASCII case: "%1" holds the bound code;
    // "%1" and "%2" hold the same code; the code of "%1" as compared, for
    // grouping and indexes.
    QString sameCode;
    QString sameCodes;
    QString codeKey;
    // "%1" holds the bound text anywhere, ASCII case ignored, no escape character.
    QString containsBound;
    // Starts a transaction that will write.
    QString beginWrite;
    // With locksRows: holds the right to number the rows of a table (%1: this
    // program's class of locks, %2: the table's lock); holds the table "%1"
    // against every other writer; appended to a SELECT to hold the rows it
    // reads, or the rows it will change.
    QString serialiseNumbering;
    QString holdTable;
    QString holdRowsRead;
    QString holdRowsChanged;
    // Appended to an INSERT to return the new row's key; empty: the driver's
    // last insert id gives it.
    QString returningKey;
    // Makes the next key of table "%1" follow its highest key, after rows
    // written with keys given; empty: the engine does so by itself.
    QString moveKeyPast;
    // With backsUpByCopyingFile: writes a consistent copy of the open
    // database to the bound path, while other connections use it; checks a
    // copy, answering one row "ok" when it is sound.
    QString copyInto;
    QString checkCopy;

    // The abilities of the engine; of the engine a connection speaks to.
    static const EngineAbilities& of(Engine engine);
    static const EngineAbilities& of(const QSqlDatabase& db);
};

// Each engine's own, in its file under db/engines/.
namespace Engines {
const EngineAbilities& sqlite();
const EngineAbilities& postgresql();
} // namespace Engines
