#pragma once

#include "common/Verdict.h"
#include "folder/Settings.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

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

class KeptStatement;

// A statement run by a frequent action (a scan at the desk, a page of a
// grid), prepared once on its connection and kept there for the next run: on
// PostgreSQL a run is then one round trip instead of three (prepare, run,
// deallocate), on SQLite the statement is not compiled again. Its rows are
// read through this handle; when the handle goes, the statement lets go of
// them, so that no read stays open after the action. A statement still being
// read when it is run again (a nested run) runs as a statement of its own.
class Kept {
public:
    ~Kept();
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;
    QSqlQuery& operator*() { return *m_query; }
    QSqlQuery* operator->() { return m_query; }

private:
    friend Kept kept(const QSqlDatabase& db, const QString& statement, const QVariantList& values);
    explicit Kept(KeptStatement* held);
    explicit Kept(std::unique_ptr<QSqlQuery> own);

    KeptStatement* m_held = nullptr;
    std::unique_ptr<QSqlQuery> m_own;
    QSqlQuery* m_query = nullptr;
};

// Runs the statement kept on db (prepared on its first run there) with the
// values bound in order.
Kept kept(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});
// Lets go of the statements kept on db: for a connection that is opened anew,
// whose statements the engine no longer knows. Statement ids are never reused,
// so nothing is sent to the engine for them.
void forgetKept(const QSqlDatabase& db);
// The statements kept on db, for looking at their plans.
QStringList keptStatements(const QSqlDatabase& db);

QSqlQuery prepare(const QSqlDatabase& db, const QString& statement);
// Prepares, binds the values in order and runs the statement.
QSqlQuery run(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});
void exec(QSqlQuery& query);
// A field's text: empty for Null.
inline QString textOf(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}
// The first column of the first row, or an invalid value when there is none.
QVariant scalar(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});
// Runs an INSERT of one row and returns the new row's key.
qint64 insert(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});
} // namespace Sql
