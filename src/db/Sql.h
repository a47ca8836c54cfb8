#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// Running statements on a connection that is open: the transaction of an
// action, and the helpers that turn a failure into a DatabaseError. What
// opens a connection and makes a database is in Database.h.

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

// The one discipline for statements: every statement of a frequent action
// (a scan at the desk or at the stocktake, a page of a grid, a reader looked
// up) is kept with Sql::kept; a statement of an action a librarian takes now
// and then (an import, an export, a clearing, a start or end of a stocktake)
// runs with Sql::run and is prepared anew each time.
//
// A kept statement is prepared once on its connection and kept there for the
// next run: on PostgreSQL a run is then one round trip instead of three
// (prepare, run, deallocate), on SQLite the statement is not compiled again. Its rows are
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

// Sets a connection that was just opened up for the program: the engine's
// settings, and none of the statements kept on an earlier opening.
void configure(QSqlDatabase& db);

// A server connection that was lost since its last statement (the server
// restarted, or ended the session) is opened again, set up as before, so
// that the action about to run works. Never inside a transaction: an
// action that was under way when the connection went fails whole at its
// statement. Told without asking the server: what it sent as it went is
// read. Throws DatabaseError (the server lost, with its reason) when it
// can't be opened again. Every statement run through Sql and every
// Transaction does this first.
void reopenIfLost(QSqlDatabase db);

} // namespace Sql
