#pragma once

#include "data/Settings.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// The database of one installation: Folivant.db in the data folder, with the
// three tables 图书目录 (one row per copy), 用户数据 (readers) and 借阅记录
// (loans). The program never creates it while starting normally; --init does.
class Database {
public:
    static QString fileName() { return QStringLiteral("Folivant.db"); }
    static QString filePath(const QString& dataDir);

    // Creates the database with its schema at the current version
    // (Schema::current). Refuses (false, *error) when the
    // file already exists or can't be written.
    static bool create(const QString& dataDir, QString* error);

    // Opens the database under the connection name given, checks that the
    // three tables are there, sets the connection up and brings an older
    // schema up to date (Schema::upgrade; *notice, when given, then says so).
    // On failure, a database of a newer schema included, returns an invalid
    // connection and says why in *error.
    static QSqlDatabase open(const QString& dataDir, const Settings& settings, const QString& connectionName,
                             QString* error, QString* notice = nullptr);

    // A second connection to the same database, for a grid's own reading.
    static QSqlDatabase clone(const QSqlDatabase& db, const QString& connectionName);
};

// One transaction per user action that writes: rolled back unless committed.
class Transaction {
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit(); // throws DatabaseError

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

// Statement helpers that turn a failure into a DatabaseError.
namespace Sql {
QSqlQuery prepare(const QSqlDatabase& db, const QString& statement);
// Prepares, binds the values in order and runs the statement.
QSqlQuery run(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});
void exec(QSqlQuery& query);
// The first column of the first row, or an invalid value when there is none.
QVariant scalar(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});
} // namespace Sql
