#pragma once

// The PostgreSQL server that tests and benchmarks run on, found through
// PGHOST, PGPORT and PGUSER as libpq finds it (scripts/test-server.sh starts
// a throwaway one). Qt Core and Qt SQL only: the benchmarks use it too.

#include "data/Database.h"
#include "data/Settings.h"

#include <QDir>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

namespace TestServer {

// The settings of the database `name` on the server.
inline Settings settings(const QString& name) {
    Settings settings;
    settings.engine = Engine::PostgreSQL;
    settings.host = qEnvironmentVariable("PGHOST");
    settings.port = qEnvironmentVariableIntValue("PGPORT");
    settings.userName = qEnvironmentVariable("PGUSER");
    settings.databaseName = name;
    return settings;
}

// Runs a statement (CREATE or DROP DATABASE) on the server's maintenance
// database; false with the server's words in `error` when it fails.
inline bool onMaintenance(const QString& statement, QString* error) {
    const QString connection = QStringLiteral("server-maintenance");
    bool ok = false;
    {
        const Database::Opened opened =
            Database::connectToServer(settings(QStringLiteral("postgres")), connection);
        *error = opened.message;
        QSqlDatabase db = opened.db;
        if (opened.done()) {
            QSqlQuery q(db);
            ok = q.exec(statement);
            if (!ok)
                *error = q.lastError().text();
            q = QSqlQuery();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

// Names the server database in the data folder's folivant.ini, so that a
// program started on the folder works on it.
inline void nameIn(const QString& dataDir, const Settings& server) {
    QSettings ini(QDir(dataDir).filePath(Settings::fileName()), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("database"));
    ini.setValue(QStringLiteral("driver"), driverOf(server.engine));
    ini.setValue(QStringLiteral("host"), server.host);
    ini.setValue(QStringLiteral("port"), server.port);
    ini.setValue(QStringLiteral("name"), server.databaseName);
    ini.setValue(QStringLiteral("user"), server.userName);
    ini.endGroup();
    ini.sync();
}

} // namespace TestServer
