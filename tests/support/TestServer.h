#pragma once

// The PostgreSQL server that tests and benchmarks run on, found through
// PGHOST, PGPORT and PGUSER as libpq finds it (scripts/test-server.sh starts
// a throwaway one). Qt Core and Qt SQL only: the benchmarks use it too.

#include "db/Connection.h"
#include "db/Database.h"
#include "settings/Settings.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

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
    Connection(connection).release();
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

// A server of the test's own, started by scripts/test-server.sh (given by its
// path) in a folder of its own, which the test may restart or stop under the
// program. While it lives, PGHOST, PGPORT and PGUSER name it, so that
// ScratchDatabase makes its databases there.
class OwnServer {
public:
    explicit OwnServer(const QString& script) : m_script(script) {
        // The cluster's owner (postgres, when the tests run as root) must reach its folder.
        QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ExeOther |
                                                QFile::ReadOther | QFile::ExeGroup | QFile::ReadGroup);
        const QString user = run(QStringLiteral("start"));
        if (m_error.isEmpty()) {
            m_previous = {qgetenv("PGHOST"), qgetenv("PGPORT"), qgetenv("PGUSER")};
            qputenv("PGHOST", QFile::encodeName(folder()));
            qputenv("PGPORT", "5432");
            qputenv("PGUSER", user.trimmed().toUtf8());
        }
    }
    ~OwnServer() {
        run(QStringLiteral("stop"));
        if (!m_previous.isEmpty()) {
            qputenv("PGHOST", m_previous[0]);
            qputenv("PGPORT", m_previous[1]);
            qputenv("PGUSER", m_previous[2]);
        }
    }
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    // Empty when the server runs; else why it does not.
    QString error() const { return m_error; }
    // Stops it as an administrator restarting it does, cutting every session
    // off, and starts it again; stops it; starts it again. False with error().
    bool restart() { return run(QStringLiteral("restart")), m_error.isEmpty(); }
    bool stop() { return run(QStringLiteral("stop")), m_error.isEmpty(); }
    bool start() { return run(QStringLiteral("start")), m_error.isEmpty(); }

private:
    QString folder() const { return m_dir.filePath(QStringLiteral("server")); }
    QString run(const QString& command) {
        QProcess script;
        script.start(QStringLiteral("bash"), {m_script, command, folder()});
        const bool ended = script.waitForFinished(120000);
        m_error = ended && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0
                      ? QString()
                      : QString::fromLocal8Bit(script.readAllStandardError());
        if (!ended)
            m_error += QStringLiteral("test-server.sh %1 did not end").arg(command);
        return QString::fromLocal8Bit(script.readAllStandardOutput());
    }

    QString m_script;
    QTemporaryDir m_dir;
    QByteArrayList m_previous;
    QString m_error;
};

} // namespace TestServer
