#pragma once

#include "common/Verdict.h"
#include "data/Settings.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

// The database of one installation: Folivant.db in the data folder, with the
// three tables 图书目录 (one row per copy), 用户数据 (readers) and 借阅记录
// (loans). The program never creates it while starting normally; --init does.
class Database {
public:
    static QString fileName() { return QStringLiteral("Folivant.db"); }
    static QString filePath(const QString& dataDir);

    // A connection opened, or refused with the reason.
    struct Opened : Verdict {
        QSqlDatabase db;
        QString notice; // after an upgrade of an older schema: says so, to be shown once
    };

    // Creates the database with its schema at the current version
    // (Schema::current). Refused when the file already exists or can't be
    // written.
    static Verdict create(const QString& dataDir);
    // The same on the engine of the settings: a server database must be
    // there and hold none of the three tables.
    static Verdict create(const QString& dataDir, const Settings& settings);

    // Opens the database under the connection name given, checks that the
    // three tables are there, sets the connection up and brings an older
    // schema up to date (Schema::upgrade; the notice then says so). Refused,
    // with no connection left behind, when any of it fails, a database of a
    // newer schema included.
    static Opened open(const QString& dataDir, const Settings& settings, const QString& connectionName);

    // A second connection to the same database, for a grid's own reading.
    static QSqlDatabase clone(const QSqlDatabase& db, const QString& connectionName);

    // A server connection that was lost since its last statement (the server
    // restarted, or ended the session) is opened again, set up as before, so
    // that the action about to run works. Never inside a transaction: an
    // action that was under way when the connection went fails whole at its
    // statement. Told without asking the server: what it sent as it went is
    // read. Throws DatabaseError (the server lost, with its reason) when it
    // can't be opened again. Every statement run through Sql and every
    // Transaction does this first.
    static void reopenIfLost(QSqlDatabase db);

    // Makes the next key of each table follow the highest key stored, after
    // rows were written with keys given (SQLite does so by itself).
    static void moveKeysPastRows(const QSqlDatabase& db);

    // "数据库服务器 host:port 上的数据库 name", as the messages name a server.
    static QString serverName(const Settings& settings);

    // A connection to the server database of the settings, tables or not;
    // refused with a reason that names the server.
    static Opened connectToServer(const Settings& settings, const QString& connectionName);

private:
    static Opened openOnServer(const Settings& settings, const QString& connectionName);
    static Verdict createOnServer(const Settings& settings);
};

// One transaction per user action that writes: rolled back unless committed.
class Transaction {
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit(); // throws DatabaseError

    // Waits for, then holds until the end, the right to number the rows of
    // the table: adds, deletes and imports of one table run one at a time.
    void serialiseNumbering(const QString& table);
    // Waits for, then holds until the end, the tables against other writers.
    void holdTables(const QStringList& tables);

private:
    void ended();

    QSqlDatabase m_db;
    bool m_open = false;
};

// Statement helpers that turn a failure into a DatabaseError.
namespace Sql {
QSqlQuery prepare(const QSqlDatabase& db, const QString& statement);
// Prepares, binds the values in order and runs the statement.
QSqlQuery run(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});
void exec(QSqlQuery& query);
// Prepares, binds and runs a statement whose rows are read once, first to
// last, on a connection that runs nothing else meanwhile (a grid's own): row
// by row on every engine, so that a large result is not held whole.
QSqlQuery stream(const QSqlDatabase& db, const QString& statement, const QVariantList& values);
// A field's text: empty for Null.
inline QString textOf(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}
// The first column of the first row, or an invalid value when there is none.
QVariant scalar(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});
// Runs an INSERT of one row and returns the new row's key.
qint64 insert(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});
} // namespace Sql
