#include "db/Dialect.h"

#include <QSqlDriver>

namespace {

// A bound value taken as text in the "C" collation, as the columns are.
const char* const boundText = "CAST(? AS TEXT) COLLATE \"C\"";

// The advisory lock that numbers the rows of one table: a class of this
// program's locks and the table within it.
int numberingLock(const QString& table) {
    return table == QStringLiteral("用户数据") ? 2 : 1;
}
constexpr int lockClass = 0x466f6c; // "Fol"

} // namespace

Dialect Dialect::of(const QSqlDatabase& db) {
    // The connection's driver was chosen from the engine of the settings and
    // knows which engine it speaks to.
    const QSqlDriver* driver = db.driver();
    return Dialect(driver && driver->dbmsType() == QSqlDriver::PostgreSQL ? Engine::PostgreSQL
                                                                          : Engine::SQLite);
}

QString Dialect::ascNullsFirst(const QString& column) const {
    return server() ? column + QStringLiteral(" ASC NULLS FIRST") : column;
}

QString Dialect::descNullsLast(const QString& column) const {
    return column + (server() ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" DESC"));
}

QString Dialect::sameCode(const QString& column) const {
    if (server())
        return QStringLiteral("lower(") + column + QStringLiteral(") = lower(") +
               QString::fromLatin1(boundText) + QStringLiteral(")");
    return column + QStringLiteral(" = ? COLLATE NOCASE");
}

QString Dialect::sameCodes(const QString& left, const QString& right) const {
    if (server())
        return QStringLiteral("lower(") + left + QStringLiteral(") = lower(") + right + QStringLiteral(")");
    return left + QStringLiteral(" = ") + right + QStringLiteral(" COLLATE NOCASE");
}

QString Dialect::codeKey(const QString& column) const {
    if (server())
        return QStringLiteral("lower(") + column + QStringLiteral(")");
    return column + QStringLiteral(" COLLATE NOCASE");
}

QString Dialect::foldedCode(const QString& code) {
    QString folded = code;
    for (QChar& ch : folded)
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            ch = QChar(ch.unicode() + ('a' - 'A'));
    return folded;
}

QString Dialect::containsBound(const QString& column) const {
    if (server())
        return column + QStringLiteral(" ILIKE '%' || ") + QString::fromLatin1(boundText) +
               QStringLiteral(" || '%' ESCAPE ''");
    return column + QStringLiteral(" LIKE '%' || ? || '%'");
}

QString Dialect::beginWrite() const {
    return server() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
}

QString Dialect::serialiseNumbering(const QString& table) const {
    if (!server())
        return {};
    return QStringLiteral("SELECT pg_advisory_xact_lock(%1, %2)").arg(lockClass).arg(numberingLock(table));
}

QString Dialect::holdTable(const QString& table) const {
    return server() ? QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(table) : QString();
}

QString Dialect::holdRowsRead() const {
    return server() ? QStringLiteral(" FOR SHARE") : QString();
}

QString Dialect::holdRowsChanged() const {
    return server() ? QStringLiteral(" FOR UPDATE") : QString();
}

QString Dialect::returningKey() const {
    return server() ? QStringLiteral(" RETURNING ID") : QString();
}
