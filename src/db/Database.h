#pragma once

#include "common/Verdict.h"
#include "db/DatabaseFile.h"
#include "settings/Settings.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The database of one installation: Folivant.db in the data folder, with the
// three tables 图书目录 (one row per copy), 用户数据 (readers) and 借阅记录
// (loans). The program never creates it while starting normally; --init does.
class Database {
public:
    static QString fileName() { return DatabaseFile::name(); }
    static QString filePath(const QString& dataDir);

    // A connection opened, or refused with the reason.
    struct [[nodiscard]] Opened : Verdict {
        QSqlDatabase db;
        QString notice; // after an upgrade of an older schema: says so, to be shown once
        // The upgrade made the lending rules from the settings given (and the notice says so).
        bool rulesFromSettings = false;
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
