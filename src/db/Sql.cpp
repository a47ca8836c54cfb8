#include "db/Sql.h"

#include "db/DatabaseError.h"
#include "db/Dialect.h"
#include "db/Engines.h"

#include <QSqlDriver>
#include <QSqlError>
#include <unordered_map>
#include <vector>

namespace {

// Set on a connection's driver while a Transaction is open on it, and while a
// server connection found lost is not open again.
const char* const transactionOpen = "folivantTransactionOpen";
const char* const connectionLost = "folivantConnectionLost";

} // namespace

Transaction::Transaction(QSqlDatabase db) : m_db(std::move(db)) {
    Sql::reopenIfLost(m_db);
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

void configure(QSqlDatabase& db) {
    // A connection opened (again) knows none of the statements kept on it.
    Sql::forgetKept(db);
    QSqlQuery q(db);
    for (const QString& statement : EngineAbilities::of(db).connectionSetUp)
        q.exec(statement);
}

void reopenIfLost(QSqlDatabase db) {
    QSqlDriver* driver = db.driver();
    if (!driver)
        return;
    const auto sessionGone = EngineAbilities::of(db).sessionGone;
    if (!sessionGone || driver->property(transactionOpen).toBool())
        return;
    if (!driver->property(connectionLost).toBool()) {
        if (!sessionGone(driver))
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
    reopenIfLost(db);
    QSqlQuery q(db);
    // A driver that lets go of the rest of a forward-only result when the
    // connection runs another statement reads it whole: a loop over one
    // result stays safe while it runs others.
    q.setForwardOnly(!EngineAbilities::of(db).readsResultsWhole);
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
        reopenIfLost(db);
        QSqlQuery q(db);
        q.setForwardOnly(!EngineAbilities::of(db).readsResultsWhole);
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
    reopenIfLost(db);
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
