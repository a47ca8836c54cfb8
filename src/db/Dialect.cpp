/*
 * Hands out SQL fragments for the connection's engine by filling column or table names into that
 * engine's templates. The row-locking fragments are empty on engines without row locks, so they
 * add nothing there. foldedCode needs no engine and lowercases only ASCII A to Z in a code.
 */
#include "db/Dialect.h"

namespace {

// The advisory lock that numbers the rows of one table: a class of this
// program's locks and the table within it.
int numberingLock(const QString& table) {
    // 用户数据 numbers under lock 2 and every other table under 1, so the other tables share one lock.
    return table == QStringLiteral("用户数据") ? 2 : 1;
}
constexpr int lockClass = 0x466f6c; // "Fol"

} // namespace

QString Dialect::ascNullsFirst(const QString& column) const {
    return m_engine->ascNullsFirst.arg(column);
}

QString Dialect::descNullsLast(const QString& column) const {
    return m_engine->descNullsLast.arg(column);
}

QString Dialect::sameCode(const QString& column) const {
    return m_engine->sameCode.arg(column);
}

QString Dialect::sameCodes(const QString& left, const QString& right) const {
    return m_engine->sameCodes.arg(left, right);
}

QString Dialect::codeKey(const QString& column) const {
    return m_engine->codeKey.arg(column);
}

QString Dialect::foldedCode(const QString& code) {
    QString folded = code;
    // Only ASCII capitals change: "QA-7Ä" becomes "qa-7Ä", and letters outside ASCII stay as they
    // are.
    for (QChar& ch : folded)
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            ch = QChar(ch.unicode() + ('a' - 'A'));
    return folded;
}

QString Dialect::containsBound(const QString& column) const {
    return m_engine->containsBound.arg(column);
}

QString Dialect::beginWrite() const {
    return m_engine->beginWrite;
}

QString Dialect::serialiseNumbering(const QString& table) const {
    if (!m_engine->locksRows)
        return {};
    // The first placeholder takes the class and the second the table's number.
    return m_engine->serialiseNumbering.arg(lockClass).arg(numberingLock(table));
}

QString Dialect::holdTable(const QString& table) const {
    return m_engine->locksRows ? m_engine->holdTable.arg(table) : QString();
}

QString Dialect::holdRowsRead() const {
    return m_engine->locksRows ? m_engine->holdRowsRead : QString();
}

QString Dialect::holdRowsChanged() const {
    return m_engine->locksRows ? m_engine->holdRowsChanged : QString();
}

QString Dialect::holdRowsReadOf(const QString& table) const {
    // Appends " OF " and the table to the row-lock clause, which narrows it to that table's rows.
    return m_engine->locksRows ? m_engine->holdRowsRead + QStringLiteral(" OF ") + table : QString();
}

QString Dialect::holdRowsChangedOf(const QString& table) const {
    return m_engine->locksRows ? m_engine->holdRowsChanged + QStringLiteral(" OF ") + table : QString();
}

QString Dialect::returningKey() const {
    return m_engine->returningKey;
}
