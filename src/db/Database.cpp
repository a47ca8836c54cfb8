/*
 * Creates and opens the program's database, which is either an embedded file in the data folder or
 * a database on a server, chosen by the engine's embeddedFile ability. Opening a file first takes
 * a shared DatabaseLock and adds the named connection. It then checks that the file opens, can be
 * read and written, and holds each schema table, upgrades the schema, and hands the lock to the
 * connection so the lock lasts as long as the connection. Creation builds the schema in one
 * transaction under a temporary connection. A refusal after a connection was added removes that
 * connection again.
 */
#include "db/Database.h"

#include "common/Messages.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "db/DatabaseLock.h"
#include "db/DatabaseProblem.h"
#include "db/Engines.h"
#include "db/Schema.h"
#include "db/Sql.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>

namespace {

// Builds the schema inside the transaction the caller opened, and commits it.
// The lending rules a new or upgraded database starts from: those this
// desk's settings held before they moved into the database.
Schema::Seed seedOf(const Settings& settings) {
    return {settings.loanPeriodDays, settings.libraryName};
}

// Expects the caller to have opened the transaction already. A DatabaseError from Schema::create
// and a failed commit both become a refusal; rolling back is left to the caller.
Verdict runSchema(QSqlDatabase& db, const Settings& settings) {
    try {
        Schema::create(db, seedOf(settings));
    } catch (const DatabaseError& failure) {
        return Verdict::refuse(Messages::cannotBuildSchema(failure.message()));
    }
    if (!db.commit())
        return Verdict::refuse(Messages::cannotBuildSchema(db.lastError().text()));
    return Verdict::ok();
}

// Walks Schema::tables() in its order, so the first missing table in messages is the first of that
// list; an empty result means every table is present.
QStringList missingTables(const QSqlDatabase& db) {
    const QStringList present = db.tables();
    QStringList missing;
    for (const QString& table : Schema::tables())
        if (!present.contains(table))
            missing << table;
    return missing;
}

void setUpServerConnection(QSqlDatabase& db, const Settings& settings) {
    db.setHostName(settings.host);
    // A port of zero or less leaves the driver's default port.
    if (settings.port > 0)
        db.setPort(settings.port);
    db.setDatabaseName(settings.databaseName);
    db.setUserName(settings.userName);
    db.setPassword(settings.password);
    // A host that does not answer is a message after a while, not a hung window.
    QString options = settings.options;
    // A connect_timeout already in the settings' options wins. Otherwise one is appended after a
    // ';', e.g. "sslmode=require" becomes "sslmode=require;connect_timeout=10".
    if (!options.contains(QStringLiteral("connect_timeout")))
        options = (options.isEmpty() ? QString() : options + QLatin1Char(';')) +
                  QStringLiteral("connect_timeout=10");
    db.setConnectOptions(options);
}

} // namespace

QString Database::filePath(const QString& dataDir) {
    return DatabaseFile::path(dataDir);
}

Verdict Database::create(const QString& dataDir) {
    return create(dataDir, Settings());
}

Verdict Database::create(const QString& dataDir, const Settings& settings) {
    // A driver name that the settings file could not map is refused before anything is touched.
    if (!settings.unknownDriver.isEmpty())
        return Verdict::refuse(Messages::unknownDriver(Settings::fileName(), settings.unknownDriver));
    // An engine without an embedded file goes to the server path, and dataDir is then unused.
    if (!EngineAbilities::of(settings.engine).embeddedFile)
        return createOnServer(settings);
    const QString path = filePath(dataDir);
    // An existing file is refused, never rebuilt over.
    if (QFileInfo::exists(path))
        return Verdict::refuse(Messages::databaseFileExists(path));
    if (!QDir().mkpath(dataDir))
        return Verdict::refuse(Messages::cannotMakeDataFolder(dataDir));
    // Only Busy refuses here; a lock that Failed lets creation go on. The lock is released when
    // create returns.
    const DatabaseLock lock = DatabaseLock::take(dataDir, DatabaseLock::Mode::Shared);
    if (lock.outcome() == DatabaseLock::Outcome::Busy)
        return Verdict::refuse(Messages::databaseBeingRestored(path));
    Verdict made;
    {
        // The inner scope ends the db handle before the Connection removes the connection, and
        // both end before the file may be removed below.
        const Connection connection(driverOf(settings.engine), QStringLiteral("folivant-init"));
        QSqlDatabase db = connection.db();
        db.setDatabaseName(path);
        if (!db.open()) {
            made = Verdict::refuse(
                Messages::cannotCreateDatabaseFile(DatabaseError(db.lastError(), db).message()));
        } else {
            Sql::configure(db);
            // The whole schema goes in one transaction, so a failure rolls back instead of leaving
            // some tables behind.
            db.transaction();
            made = runSchema(db, settings);
            if (!made.done())
                db.rollback();
            db.close();
        }
    }
    // Any failure, a failed open included, deletes the file, so a later create does not meet the
    // half-made file.
    if (!made.done())
        QFile::remove(path);
    return made;
}

namespace {

// Lets go of a connection that is not to be used, and says why.
Database::Opened refuseOpening(QSqlDatabase& db, const QString& connectionName, const QString& why) {
    // The caller's handle is emptied first so that no handle outlives the removal below.
    db = QSqlDatabase();
    // A temporary Connection adopts the name only to remove it; a name with no connection is no
    // fault.
    Connection(connectionName).release();
    return {Verdict::refuse(why), {}, {}};
}

} // namespace

Database::Opened Database::open(const QString& dataDir, const Settings& settings,
                                const QString& connectionName) {
    if (!settings.unknownDriver.isEmpty())
        return {
            Verdict::refuse(Messages::unknownDriver(Settings::fileName(), settings.unknownDriver)), {}, {}};
    if (!EngineAbilities::of(settings.engine).embeddedFile)
        return openOnServer(settings, connectionName);
    const QString path = filePath(dataDir);
    if (!QFileInfo::exists(path))
        return {Verdict::refuse(DatabaseProblem::absent(path, dataDir)), {}, {}};
    // Never a file that --restore is replacing. A lock file that can't be made
    // (a read-only folder) leaves the opening to say what is wrong.
    DatabaseLock lock = DatabaseLock::take(dataDir, DatabaseLock::Mode::Shared);
    if (lock.outcome() == DatabaseLock::Outcome::Busy)
        return {Verdict::refuse(Messages::databaseBeingRestored(path)), {}, {}};
    // From here on, each refusal has to go through refuseOpening so that this connection is
    // removed again.
    QSqlDatabase db = QSqlDatabase::addDatabase(driverOf(settings.engine), connectionName);
    db.setDatabaseName(path);
    // The engine's own error says what is wrong: worded, not swallowed.
    Verdict problem;
    // For Other, the engine's text goes into the cannot-open wording; any sorted kind gets its own
    // message.
    if (!db.open()) {
        const QSqlError failure = db.lastError();
        const DatabaseProblem::Kind kind = DatabaseProblem::classify(failure, db);
        problem = Verdict::refuse(
            kind == DatabaseProblem::Kind::Other
                ? Messages::cannotOpenDatabase(DatabaseProblem::fileOf(db), failure.text())
                : DatabaseProblem::describe(kind, DatabaseProblem::fileOf(db), failure.text()));
    } else if (problem = DatabaseProblem::checkUsable(db); problem.done()) {
        const QStringList missing = missingTables(db);
        if (!missing.isEmpty())
            problem =
                Verdict::refuse(Messages::notAFolivantDatabase(DatabaseProblem::fileOf(db), missing.first()));
    }
    if (!problem.done())
        return refuseOpening(db, connectionName, problem.message);
    Sql::configure(db);
    // The upgrade runs on the configured connection. It gets the file path for its messages and
    // the settings' seed, which it may take the lending rules from.
    const Schema::Upgrade upgrade = Schema::upgrade(db, filePath(dataDir), seedOf(settings));
    if (!upgrade.done())
        return refuseOpening(db, connectionName, upgrade.message);
    // Only on success is the lock handed to the connection's driver; on a refusal the local lock
    // is released when this function returns.
    lock.keepWith(db);
    return {Verdict::ok(), db, upgrade.notice, upgrade.tookSeed};
}

void Database::moveKeysPastRows(const QSqlDatabase& db) {
    // The statement is a template with %1 for the table; an empty one means the engine needs no
    // statement.
    const QString& moveKeyPast = EngineAbilities::of(db).moveKeyPast;
    if (moveKeyPast.isEmpty())
        return;
    for (const QString& table : Schema::keyedTables())
        Sql::run(db, moveKeyPast.arg(table));
}

QString Database::serverName(const Settings& settings) {
    // An empty host is named as this machine; host "db" with port 5432 gives "db:5432", and with
    // port 0 just "db".
    QString where = settings.host.isEmpty() ? Messages::thisMachine() : settings.host;
    if (settings.port > 0)
        where += QLatin1Char(':') + QString::number(settings.port);
    return Messages::serverDatabase(where, settings.databaseName);
}

Database::Opened Database::connectToServer(const Settings& settings, const QString& connectionName) {
    const QString driver = driverOf(settings.engine);
    // A missing driver plugin is refused before any connection is added, so there is nothing to
    // remove.
    if (!QSqlDatabase::isDriverAvailable(driver))
        return {Verdict::refuse(Messages::noDatabaseDriver(serverName(settings), driver)), {}, {}};
    QString problem;
    {
        // The scope ends this handle before release() below, so the removal meets no live handle.
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, connectionName);
        setUpServerConnection(db, settings);
        if (db.open()) {
            Sql::configure(db);
            return {Verdict::ok(), db, {}};
        }
        problem = db.lastError().text().trimmed();
    }
    // The failed connection is removed, and the error text was saved before its handle went.
    Connection(connectionName).release();
    return {Verdict::refuse(Messages::cannotConnect(serverName(settings), problem)), {}, {}};
}

Database::Opened Database::openOnServer(const Settings& settings, const QString& connectionName) {
    Opened opened = connectToServer(settings, connectionName);
    if (!opened.done())
        return opened;
    const QStringList missing = missingTables(opened.db);
    // A server that was reached but lacks a table is refused, naming the first missing table.
    if (!missing.isEmpty())
        return refuseOpening(opened.db, connectionName,
                             Messages::serverTableMissing(serverName(settings), missing.first()));
    const Schema::Upgrade upgrade = Schema::upgrade(opened.db, serverName(settings), seedOf(settings));
    if (!upgrade.done())
        return refuseOpening(opened.db, connectionName, upgrade.message);
    opened.notice = upgrade.notice;
    opened.rulesFromSettings = upgrade.tookSeed;
    return opened;
}

Verdict Database::createOnServer(const Settings& settings) {
    // The owner is declared before the scope, so its handles die first, and the temporary
    // connection is removed on every return, the early one below included.
    const Connection connection(QStringLiteral("folivant-init"));
    Verdict made;
    {
        const Opened connected = connectToServer(settings, connection.name());
        if (!connected.done())
            return connected;
        QSqlDatabase db = connected.db;
        const QStringList missing = missingTables(db);
        // Fewer missing than all means some schema table already exists; with three tables, two
        // missing means one is there, and creation is refused.
        if (missing.size() < Schema::tables().size()) {
            made = Verdict::refuse(Messages::serverHasTables(serverName(settings)));
        } else if (!db.transaction()) {
            made = Verdict::refuse(Messages::cannotBuildSchema(db.lastError().text()));
        } else {
            made = runSchema(db, settings);
            if (!made.done())
                db.rollback();
        }
        // The handle is closed here, and the scope drops it before connection removes the name at
        // return.
        db.close();
    }
    return made;
}

QSqlDatabase Database::clone(const QSqlDatabase& db, const QString& connectionName) {
    // The copy takes the driver and connection settings under the new name as a separate
    // connection; a failed open throws instead of returning a verdict.
    QSqlDatabase copy = QSqlDatabase::cloneDatabase(db, connectionName);
    if (!copy.open())
        throw DatabaseError(copy.lastError(), copy);
    Sql::configure(copy);
    return copy;
}
