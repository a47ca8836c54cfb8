#include "db/Database.h"

#include "common/Messages.h"
#include "db/DatabaseError.h"
#include "db/DatabaseLock.h"
#include "db/DatabaseProblem.h"
#include "db/Dialect.h"
#include "db/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <unordered_map>
#include <vector>

#include <libpq-fe.h>
#include <poll.h>

namespace {

void configure(QSqlDatabase& db) {
    // A connection opened (again) knows none of the statements kept on it.
    Sql::forgetKept(db);
    QSqlQuery q(db);
    if (Dialect::of(db).engine() == Engine::PostgreSQL) {
        // A desk that meets a row or table another desk holds waits this long,
        // then the action fails whole with the server's reason.
        q.exec(QStringLiteral("SET lock_timeout = '5s'"));
        return;
    }
    // WAL with full sync: a lend or return is on disk when the desk shows it.
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    q.exec(QStringLiteral("PRAGMA busy_timeout=5000"));
    q.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
}

// Builds the schema inside the transaction the caller opened, and commits it.
Verdict runSchema(QSqlDatabase& db) {
    try {
        Schema::create(db);
    } catch (const DatabaseError& failure) {
        return Verdict::refuse(Messages::cannotBuildSchema(failure.message()));
    }
    if (!db.commit())
        return Verdict::refuse(Messages::cannotBuildSchema(db.lastError().text()));
    return Verdict::ok();
}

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
    if (settings.port > 0)
        db.setPort(settings.port);
    db.setDatabaseName(settings.databaseName);
    db.setUserName(settings.userName);
    db.setPassword(settings.password);
    // A host that does not answer is a message after a while, not a hung window.
    QString options = settings.options;
    if (!options.contains(QStringLiteral("connect_timeout")))
        options = (options.isEmpty() ? QString() : options + QLatin1Char(';')) +
                  QStringLiteral("connect_timeout=10");
    db.setConnectOptions(options);
}

// Set on a connection's driver while a Transaction is open on it, and while a
// server connection found lost is not open again.
const char* const transactionOpen = "folivantTransactionOpen";
const char* const connectionLost = "folivantConnectionLost";

// The server connection under Qt's PostgreSQL driver; null for a connection
// that is closed.
PGconn* serverConnectionOf(const QSqlDriver* driver) {
    const QVariant handle = driver->handle();
    if (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

// Whether the server has gone from the connection: what it sent as it ended
// the session is read, and the connection found closed. Nothing waiting to be
// read means nothing happened.
bool hasGone(PGconn* connection) {
    for (int reads = 0; reads < 8 && PQstatus(connection) == CONNECTION_OK; ++reads) {
        pollfd socket{PQsocket(connection), POLLIN, 0};
        if (::poll(&socket, 1, 0) <= 0 || !PQconsumeInput(connection))
            break;
    }
    return PQstatus(connection) != CONNECTION_OK;
}

} // namespace

QString Database::filePath(const QString& dataDir) {
    return QDir(dataDir).absoluteFilePath(fileName());
}

Verdict Database::create(const QString& dataDir) {
    return create(dataDir, Settings());
}

Verdict Database::create(const QString& dataDir, const Settings& settings) {
    if (!settings.unknownDriver.isEmpty())
        return Verdict::refuse(Messages::unknownDriver(Settings::fileName(), settings.unknownDriver));
    if (settings.engine == Engine::PostgreSQL)
        return createOnServer(settings);
    const QString path = filePath(dataDir);
    if (QFileInfo::exists(path))
        return Verdict::refuse(Messages::databaseFileExists(path));
    if (!QDir().mkpath(dataDir))
        return Verdict::refuse(Messages::cannotMakeDataFolder(dataDir));
    const DatabaseLock lock = DatabaseLock::take(dataDir, DatabaseLock::Mode::Shared);
    if (lock.outcome() == DatabaseLock::Outcome::Busy)
        return Verdict::refuse(Messages::databaseBeingRestored(path));
    const QString name = QStringLiteral("folivant-init");
    Verdict made;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driverOf(Engine::SQLite), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            made = Verdict::refuse(
                Messages::cannotCreateDatabaseFile(DatabaseError(db.lastError(), db).message()));
        } else {
            configure(db);
            db.transaction();
            made = runSchema(db);
            if (!made.done())
                db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!made.done())
        QFile::remove(path);
    return made;
}

namespace {

// Lets go of a connection that is not to be used, and says why.
Database::Opened refuseOpening(QSqlDatabase& db, const QString& connectionName, const QString& why) {
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
    return {Verdict::refuse(why), {}, {}};
}

} // namespace

Database::Opened Database::open(const QString& dataDir, const Settings& settings,
                                const QString& connectionName) {
    if (!settings.unknownDriver.isEmpty())
        return {
            Verdict::refuse(Messages::unknownDriver(Settings::fileName(), settings.unknownDriver)), {}, {}};
    if (settings.engine == Engine::PostgreSQL)
        return openOnServer(settings, connectionName);
    const QString path = filePath(dataDir);
    if (!QFileInfo::exists(path))
        return {Verdict::refuse(DatabaseProblem::absent(path, dataDir)), {}, {}};
    // Never a file that --restore is replacing. A lock file that can't be made
    // (a read-only folder) leaves the opening to say what is wrong.
    DatabaseLock lock = DatabaseLock::take(dataDir, DatabaseLock::Mode::Shared);
    if (lock.outcome() == DatabaseLock::Outcome::Busy)
        return {Verdict::refuse(Messages::databaseBeingRestored(path)), {}, {}};
    QSqlDatabase db = QSqlDatabase::addDatabase(driverOf(Engine::SQLite), connectionName);
    db.setDatabaseName(path);
    // SQLite's own error says what is wrong: worded, not swallowed.
    Verdict problem;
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
    configure(db);
    const Schema::Upgrade upgrade = Schema::upgrade(db, filePath(dataDir));
    if (upgrade.outcome == Schema::Upgrade::Refused)
        return refuseOpening(db, connectionName, upgrade.message);
    lock.keepWith(db);
    return {Verdict::ok(), db, upgrade.outcome == Schema::Upgrade::Upgraded ? upgrade.message : QString()};
}

void Database::moveKeysPastRows(const QSqlDatabase& db) {
    if (Dialect::of(db).engine() != Engine::PostgreSQL)
        return;
    for (const QString& table : Schema::tables())
        Sql::run(db, QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                                    "COALESCE((SELECT MAX(ID) FROM %1), 0) + 1, false)")
                         .arg(table));
}

QString Database::serverName(const Settings& settings) {
    QString where = settings.host.isEmpty() ? Messages::thisMachine() : settings.host;
    if (settings.port > 0)
        where += QLatin1Char(':') + QString::number(settings.port);
    return Messages::serverDatabase(where, settings.databaseName);
}

Database::Opened Database::connectToServer(const Settings& settings, const QString& connectionName) {
    const QString driver = driverOf(Engine::PostgreSQL);
    if (!QSqlDatabase::isDriverAvailable(driver))
        return {Verdict::refuse(Messages::noDatabaseDriver(serverName(settings), driver)), {}, {}};
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, connectionName);
        setUpServerConnection(db, settings);
        if (db.open()) {
            configure(db);
            return {Verdict::ok(), db, {}};
        }
        problem = db.lastError().text().trimmed();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return {Verdict::refuse(Messages::cannotConnect(serverName(settings), problem)), {}, {}};
}

Database::Opened Database::openOnServer(const Settings& settings, const QString& connectionName) {
    Opened opened = connectToServer(settings, connectionName);
    if (!opened.done())
        return opened;
    const QStringList missing = missingTables(opened.db);
    if (!missing.isEmpty())
        return refuseOpening(opened.db, connectionName,
                             Messages::serverTableMissing(serverName(settings), missing.first()));
    const Schema::Upgrade upgrade = Schema::upgrade(opened.db, serverName(settings));
    if (upgrade.outcome == Schema::Upgrade::Refused)
        return refuseOpening(opened.db, connectionName, upgrade.message);
    if (upgrade.outcome == Schema::Upgrade::Upgraded)
        opened.notice = upgrade.message;
    return opened;
}

Verdict Database::createOnServer(const Settings& settings) {
    const QString name = QStringLiteral("folivant-init");
    Verdict made;
    {
        const Opened connected = connectToServer(settings, name);
        if (!connected.done())
            return connected;
        QSqlDatabase db = connected.db;
        const QStringList missing = missingTables(db);
        if (missing.size() < Schema::tables().size()) {
            made = Verdict::refuse(Messages::serverHasTables(serverName(settings)));
        } else if (!db.transaction()) {
            made = Verdict::refuse(Messages::cannotBuildSchema(db.lastError().text()));
        } else {
            made = runSchema(db);
            if (!made.done())
                db.rollback();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return made;
}

QSqlDatabase Database::clone(const QSqlDatabase& db, const QString& connectionName) {
    QSqlDatabase copy = QSqlDatabase::cloneDatabase(db, connectionName);
    if (!copy.open())
        throw DatabaseError(copy.lastError(), copy);
    configure(copy);
    return copy;
}

void Database::reopenIfLost(QSqlDatabase db) {
    QSqlDriver* driver = db.driver();
    if (!driver || driver->dbmsType() != QSqlDriver::PostgreSQL || driver->property(transactionOpen).toBool())
        return;
    if (!driver->property(connectionLost).toBool()) {
        PGconn* connection = serverConnectionOf(driver);
        if (!connection)
            return; // closed by the program
        if (PQstatus(connection) == CONNECTION_OK && PQtransactionStatus(connection) != PQTRANS_IDLE)
            return; // a transaction begun otherwise, or a statement under way
        if (!hasGone(connection))
            return;
        driver->setProperty(connectionLost, true);
        db.close();
    }
    // A new session knows none of the statements prepared on the old one.
    Sql::forgetKept(db);
    // Until it opens, every action tries again and says why it can't.
    if (!db.open())
        throw DatabaseError(db.lastError(), db);
    driver->setProperty(connectionLost, false);
    configure(db);
}

Transaction::Transaction(QSqlDatabase db) : m_db(std::move(db)) {
    Database::reopenIfLost(m_db);
    QSqlQuery begin(m_db);
    if (!begin.exec(Dialect::of(m_db).beginWrite()))
        throw DatabaseError(begin.lastError(), m_db);
    m_open = true;
    m_db.driver()->setProperty(transactionOpen, true);
}

void Transaction::serialiseNumbering(const QString& table) {
    const QString statement = Dialect::of(m_db).serialiseNumbering(table);
    if (!statement.isEmpty())
        Sql::run(m_db, statement);
}

void Transaction::holdTables(const QStringList& tables) {
    const Dialect dialect = Dialect::of(m_db);
    for (const QString& table : tables) {
        const QString statement = dialect.holdTable(table);
        if (!statement.isEmpty())
            Sql::run(m_db, statement);
    }
}

Transaction::~Transaction() {
    if (m_open) {
        m_db.rollback();
        ended();
    }
}

void Transaction::commit() {
    if (!m_db.commit()) {
        const DatabaseError error(m_db.lastError(), m_db);
        m_db.rollback();
        ended();
        throw error;
    }
    ended();
}

void Transaction::ended() {
    m_open = false;
    m_db.driver()->setProperty(transactionOpen, false);
}

namespace Sql {

namespace {

// The connection a query runs on (each connection has a driver of its own),
// so that its error can name the database file.
QSqlDatabase connectionOf(const QSqlQuery& query) {
    for (const QString& name : QSqlDatabase::connectionNames()) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.driver() == query.driver())
            return db;
    }
    return {};
}

} // namespace

QSqlQuery prepare(const QSqlDatabase& db, const QString& statement) {
    Database::reopenIfLost(db);
    QSqlQuery q(db);
    // PostgreSQL's driver reads a forward-only result row by row and lets go
    // of the rest when the connection runs another statement; whole results
    // keep a loop over one result safe while it runs others.
    q.setForwardOnly(Dialect::of(db).engine() == Engine::SQLite);
    if (!q.prepare(statement))
        throw DatabaseError(q.lastError(), db);
    return q;
}

void exec(QSqlQuery& query) {
    if (!query.exec())
        throw DatabaseError(query.lastError(), connectionOf(query));
}

QSqlQuery run(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    if (values.isEmpty()) {
        // Run as it is: PostgreSQL prepares only queries and data changes,
        // not statements such as CREATE TABLE or LOCK TABLE.
        Database::reopenIfLost(db);
        QSqlQuery q(db);
        q.setForwardOnly(Dialect::of(db).engine() == Engine::SQLite);
        if (!q.exec(statement))
            throw DatabaseError(q.lastError(), db);
        return q;
    }
    QSqlQuery q = prepare(db, statement);
    for (const QVariant& value : values)
        q.addBindValue(value);
    exec(q);
    return q;
}

// One kept statement: its prepared query, and whether a handle reads it now.
class KeptStatement {
public:
    explicit KeptStatement(QSqlQuery prepared) : query(std::move(prepared)) {}
    QSqlQuery query;
    bool reading = false;
};

namespace {

// The statements kept on one connection. It lives as long as the
// connection's driver, as a child of it: removing the connection removes
// them, and they never hold the connection open.
class KeptStatements : public QObject {
public:
    static QString name() { return QStringLiteral("folivant-kept-statements"); }

    explicit KeptStatements(QSqlDriver* driver) : QObject(driver) { setObjectName(name()); }

    static KeptStatements* of(const QSqlDatabase& db, bool create) {
        QSqlDriver* driver = db.driver();
        if (!driver)
            return nullptr;
        auto* found =
            static_cast<KeptStatements*>(driver->findChild<QObject*>(name(), Qt::FindDirectChildrenOnly));
        if (!found && create)
            found = new KeptStatements(driver);
        return found;
    }

    // The engine's own connection: another one means the connection was
    // opened anew and every kept statement is unknown there.
    static const void* nativeHandle(const QSqlDatabase& db) {
        const QVariant handle = db.driver()->handle();
        if (!handle.isValid() || !(handle.metaType().flags() & QMetaType::IsPointer))
            return nullptr;
        return *static_cast<const void* const*>(handle.constData());
    }

    KeptStatement* find(const QSqlDatabase& db, const QString& statement) {
        const void* native = nativeHandle(db);
        if (native != m_native) {
            forget();
            m_native = native;
        }
        const auto found = m_statements.find(statement);
        return found == m_statements.end() ? nullptr : found->second.get();
    }

    KeptStatement* keep(const QString& statement, QSqlQuery query) {
        auto& kept = m_statements[statement];
        kept = std::make_unique<KeptStatement>(std::move(query));
        return kept.get();
    }

    // Statements of a connection opened anew are not destroyed while the
    // driver lives: PostgreSQL's driver would ask the new session to
    // deallocate them, which fails there and ends a transaction. They go with
    // the driver, whose queries then send nothing.
    void forget() {
        for (auto& [statement, kept] : m_statements)
            m_forgotten.push_back(std::move(kept));
        m_statements.clear();
    }

    QStringList statements() const {
        QStringList list;
        for (const auto& entry : m_statements)
            list << entry.first;
        list.sort();
        return list;
    }

private:
    std::unordered_map<QString, std::unique_ptr<KeptStatement>> m_statements;
    std::vector<std::unique_ptr<KeptStatement>> m_forgotten;
    const void* m_native = nullptr;
};

void bindInOrder(QSqlQuery& query, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
}

} // namespace

Kept::Kept(KeptStatement* held) : m_held(held), m_query(&held->query) {
    held->reading = true;
}

Kept::Kept(std::unique_ptr<QSqlQuery> own) : m_own(std::move(own)), m_query(m_own.get()) {}

Kept::~Kept() {
    if (m_held) {
        m_held->query.finish();
        m_held->reading = false;
    } else if (m_own) {
        m_own->finish();
    }
}

Kept kept(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    Database::reopenIfLost(db);
    KeptStatements* statements = KeptStatements::of(db, true);
    KeptStatement* held = statements ? statements->find(db, statement) : nullptr;
    if (!statements || (held && held->reading)) {
        // Run again while a handle reads it: a statement of its own, for this run only.
        auto own = std::make_unique<QSqlQuery>(prepare(db, statement));
        bindInOrder(*own, values);
        exec(*own);
        return Kept(std::move(own));
    }
    if (!held)
        held = statements->keep(statement, prepare(db, statement));
    bindInOrder(held->query, values);
    if (!held->query.exec()) {
        const DatabaseError error(held->query.lastError(), db);
        held->query.finish();
        throw error;
    }
    return Kept(held);
}

void forgetKept(const QSqlDatabase& db) {
    if (KeptStatements* statements = KeptStatements::of(db, false))
        statements->forget();
}

QStringList keptStatements(const QSqlDatabase& db) {
    const KeptStatements* statements = KeptStatements::of(db, false);
    return statements ? statements->statements() : QStringList();
}

QVariant scalar(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    QSqlQuery q = run(db, statement, values);
    return q.next() ? q.value(0) : QVariant();
}

qint64 insert(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    const QString returning = Dialect::of(db).returningKey();
    QSqlQuery q = run(db, statement + returning, values);
    if (returning.isEmpty())
        return q.lastInsertId().toLongLong();
    return q.next() ? q.value(0).toLongLong() : 0;
}

} // namespace Sql
