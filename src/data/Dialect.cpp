/*
 * Builds the SQL fragments that differ between SQLite and PostgreSQL. One process-wide engine
 * value, stored by setEngine, decides each fragment, and every builder reads it through server()
 * at the moment the fragment is made. So the engine has to be set before statements are built.
 * Where SQLite needs nothing, the builders return the plain column or an empty text, so callers
 * can append the result on either engine.
 */
#include "data/Dialect.h"

#include <atomic>

namespace Dialect {

namespace {

// Atomic, so a value stored on one thread is read whole on another; it starts as SQLite.
std::atomic<Engine> current{Engine::SQLite};

bool server() {
    return current.load() == Engine::PostgreSQL;
}

// A bound value taken as text in the "C" collation, as the columns are.
const char* const boundText = "CAST(? AS TEXT) COLLATE \"C\"";

// The advisory lock that numbers the rows of one table: a class of this
// program's locks and the table within it.
int numberingLock(const QString& table) {
    // The readers' table gets key 2 and every other table name gets 1, so two different non-reader
    // tables share one lock and wait for each other.
    return table == QStringLiteral("用户数据") ? 2 : 1;
}
// The first key of the two-key advisory lock; the second key is the table's number from
// numberingLock.
constexpr int lockClass = 0x466f6c; // "Fol"

} // namespace

// Any driver name other than QPSQL counts as SQLite, an unknown one included; isSupportedDriver is
// the check that tells them apart.
Engine engineOf(const QString& driverName) {
    return driverName == QStringLiteral("QPSQL") ? Engine::PostgreSQL : Engine::SQLite;
}

bool isSupportedDriver(const QString& driverName) {
    return driverName == QStringLiteral("QSQLITE") || driverName == QStringLiteral("QPSQL");
}

Engine engine() {
    return current.load();
}
void setEngine(Engine engine) {
    current.store(engine);
}

QString ascNullsFirst(const QString& column) {
    return server() ? column + QStringLiteral(" ASC NULLS FIRST") : column;
}

QString descNullsLast(const QString& column) {
    return column + (server() ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" DESC"));
}

// On the server both sides are lowered, so a bound "AB12" matches a stored "ab12"; on SQLite,
// NOCASE folds only ASCII letters.
QString sameCode(const QString& column) {
    if (server())
        return QStringLiteral("lower(") + column + QStringLiteral(") = lower(") +
               QString::fromLatin1(boundText) + QStringLiteral(")");
    return column + QStringLiteral(" = ? COLLATE NOCASE");
}

QString codeKey(const QString& column) {
    if (server())
        return QStringLiteral("lower(") + column + QStringLiteral(")");
    return column + QStringLiteral(" COLLATE NOCASE");
}

// Folds only A to Z and leaves every other character as it is, accented letters included, e.g.
// "Ab-É1" becomes "ab-É1".
QString foldedCode(const QString& code) {
    QString folded = code;
    for (QChar& ch : folded)
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            ch = QChar(ch.unicode() + ('a' - 'A'));
    return folded;
}

// ESCAPE '' leaves no escape character, so a backslash is ordinary while % and _ in the bound text
// still act as wildcards; ILIKE ignores case.
QString containsBound(const QString& column) {
    if (server())
        return column + QStringLiteral(" ILIKE '%' || ") + QString::fromLatin1(boundText) +
               QStringLiteral(" || '%' ESCAPE ''");
    return column + QStringLiteral(" LIKE '%' || ? || '%'");
}

// BEGIN IMMEDIATE takes SQLite's write lock at the start, so a second writer waits there rather
// than at its first write.
QString beginWrite() {
    return server() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
}

QString serialiseNumbering(const QString& table) {
    if (!server())
        return {};
    // A transaction-scoped advisory lock is released by commit or rollback. SQLite gets no
    // statement, because its write transaction already excludes other writers.
    return QStringLiteral("SELECT pg_advisory_xact_lock(%1, %2)").arg(lockClass).arg(numberingLock(table));
}

QString holdTable(const QString& table) {
    // EXCLUSIVE mode still lets other sessions read the table, but blocks their writes and row
    // locks until this transaction ends.
    return server() ? QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(table) : QString();
}

QString holdRowsRead() {
    return server() ? QStringLiteral(" FOR SHARE") : QString();
}

// On SQLite the key comes from lastInsertId, so no suffix is added.
QString returningKey() {
    return server() ? QStringLiteral(" RETURNING ID") : QString();
}

} // namespace Dialect
