#pragma once

// A database of one's own for a test, on the engine under test: SQLite in the
// data folder, or, when FOLIVANT_TEST_ENGINE is QPSQL, a new database on the
// test server (TestServer.h), created for this test and dropped after it.
// The data folder's folivant.ini names it, so a program started on the
// folder works on the same database.
//
// Header only: tests that link the core library alone use it too.

#include "TestServer.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/Sql.h"
#include "settings/Settings.h"

#include <QUuid>

class ScratchDatabase {
public:
    static bool onServer() { return qEnvironmentVariable("FOLIVANT_TEST_ENGINE") == QStringLiteral("QPSQL"); }

    // Makes the database, empty (no tables) when `withSchema` is false.
    explicit ScratchDatabase(const QString& dataDir, bool withSchema = true) : m_dataDir(dataDir) {
        QString error;
        if (onServer()) {
            const QString name =
                QStringLiteral("folivant_test_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(20));
            if (qEnvironmentVariableIsEmpty("PGHOST"))
                qFatal("FOLIVANT_TEST_ENGINE=QPSQL needs the test server in PGHOST (scripts/test.sh starts "
                       "one)");
            if (!TestServer::onMaintenance(QStringLiteral("CREATE DATABASE %1").arg(name), &error))
                qFatal("no test database on the server: %s", qPrintable(error));
            m_settings = TestServer::settings(name);
            TestServer::nameIn(dataDir, m_settings);
        }
        if (withSchema) {
            const Verdict made = Database::create(dataDir, m_settings);
            if (!made.done())
                qFatal("%s", qPrintable(made.message));
        }
    }
    ~ScratchDatabase() {
        QString error;
        if (onServer() &&
            !TestServer::onMaintenance(
                QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(m_settings.databaseName), &error))
            qWarning("test database %s stays: %s", qPrintable(m_settings.databaseName), qPrintable(error));
    }
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const Settings& settings() const { return m_settings; }

    // A connection as the program opens it; stops the test when there is none.
    QSqlDatabase open(const QString& connectionName) const {
        const Database::Opened opened = Database::open(m_dataDir, m_settings, connectionName);
        if (!opened.done())
            qFatal("%s", qPrintable(opened.message));
        return opened.db;
    }

    // Makes every `event` ("INSERT", "DELETE", "UPDATE OF column") on `table`
    // fail with `message`, for the rows that meet `condition` (on NEW or OLD)
    // when one is given: a planted fault, as a full disk or a lock would cause.
    static void plantFailure(const QSqlDatabase& db, const QString& name, const QString& event,
                             const QString& table, const QString& message, const QString& condition = {}) {
        if (Dialect::of(db).engine() == Engine::PostgreSQL) {
            const QString planted = QStringLiteral("planted_") + name; // "full" is a keyword there
            Sql::run(db, QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                                        "$$BEGIN RAISE EXCEPTION '%2'; END$$")
                             .arg(planted, message));
            Sql::run(db,
                     QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 EXECUTE FUNCTION %1()")
                         .arg(planted, event, table,
                              condition.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(condition)));
            return;
        }
        Sql::run(db,
                 QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, '%5'); END")
                     .arg(name, event, table,
                          condition.isEmpty() ? QString() : QStringLiteral("WHEN %1").arg(condition),
                          message));
    }

    // Makes the connection give up on a lock after a short wait instead of
    // the program's five seconds.
    static void shortenWaits(const QSqlDatabase& db) {
        if (Dialect::of(db).engine() == Engine::PostgreSQL)
            Sql::run(db, QStringLiteral("SET lock_timeout = '200ms'"));
        else
            Sql::run(db, QStringLiteral("PRAGMA busy_timeout = 200"));
    }

    // Takes a failure planted by plantFailure away again.
    static void removeFailure(const QSqlDatabase& db, const QString& name, const QString& table) {
        if (Dialect::of(db).engine() == Engine::PostgreSQL)
            Sql::run(db, QStringLiteral("DROP TRIGGER planted_%1 ON %2").arg(name, table));
        else
            Sql::run(db, QStringLiteral("DROP TRIGGER %1").arg(name));
    }

private:
    QString m_dataDir;
    Settings m_settings;
};
