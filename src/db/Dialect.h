#pragma once

#include "common/Dates.h"
#include "db/Engines.h"
#include "settings/Engine.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <array>
#include <cstddef>
#include <utility>

// What differs between database engines in SQL, put together in one place
// from the pieces each engine gives (EngineAbilities, db/engines/). The
// embedded engine is SQLite; the server engine is PostgreSQL. Each connection
// carries its engine: a statement is written in the dialect of the connection
// it runs on, Dialect::of(db), so one process may hold connections to both.
//  - Days are stored as "yyyy-MM-dd" text on both engines, so day
//    comparisons are text comparisons of stored days.
//  - Text compares and sorts by its bytes on both (PostgreSQL columns use the
//    "C" collation), so orderings match.
//  - NULL ordering: SQLite sorts NULL first in ascending order and last in
//    descending order; PostgreSQL is told so with NULLS FIRST / NULLS LAST.
//  - Codes (barcodes, reader cards) compare without regard to ASCII case:
//    COLLATE NOCASE in SQLite, lower() of "C"-collated text in PostgreSQL,
//    each served by an index on the same expression. A comparison of a code
//    in any other form (a join on the bare columns) can't use those indexes
//    and reads the whole table or index instead.
//  - LIKE: ASCII case ignored, '%' and '_' wildcards, no escape character.
//  - Write transactions start as writers (SQLite: BEGIN IMMEDIATE, so a
//    read-then-write action waits for the other writer instead of failing);
//    numbering is serialised per table (SQLite: by that writer lock;
//    PostgreSQL: a transaction-scoped advisory lock).
//  - A new row's key: lastInsertId() in SQLite, RETURNING in PostgreSQL.
class Dialect {
public:
    using Engine = ::Engine;

    explicit Dialect(Engine engine = Engine::SQLite) : m_engine(&EngineAbilities::of(engine)) {}
    explicit Dialect(const EngineAbilities& abilities) : m_engine(&abilities) {}

    // The dialect of the connection's engine.
    static Dialect of(const QSqlDatabase& db) { return Dialect(EngineAbilities::of(db)); }

    Engine engine() const { return m_engine->engine; }
    // What the engine can do, and its own pieces of SQL.
    const EngineAbilities& abilities() const { return *m_engine; }

    // "column" ascending with NULL values first.
    QString ascNullsFirst(const QString& column) const;
    // "column" descending with NULL values last.
    QString descNullsLast(const QString& column) const;

    // "column" holds the bound code, compared without regard to ASCII case.
    QString sameCode(const QString& column) const;
    // Two code columns hold the same code, compared as sameCode compares: for
    // joins, which then look the other side up in its code index.
    QString sameCodes(const QString& left, const QString& right) const;
    // The code in "column" as compared: for grouping and for indexes.
    QString codeKey(const QString& column) const;
    // The code as sameCode compares it, for comparisons made outside the database.
    static QString foldedCode(const QString& code);

    // "column LIKE '%' || ? || '%'": the bound text is matched anywhere in the column.
    QString containsBound(const QString& column) const;

    // "column" holds a day from `first` to `last`, both included, whatever the
    // time of day a value may carry. Binds the two values of dayRangeValues.
    // A first day after the last matches nothing.
    static QString dayRange(const QString& column) {
        return QStringLiteral("(") + column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" < ?)");
    }
    static QVariantList dayRangeValues(QDate first, QDate last) {
        return {Dates::toStored(first), Dates::toStored(last.addDays(1))};
    }

    // "column" holds a day (neither Null nor empty text).
    static QString holdsDay(const QString& column) {
        return QStringLiteral("(") + column + QStringLiteral(" IS NOT NULL AND ") + column +
               QStringLiteral(" <> '')");
    }

    // The statement that starts a transaction that will write.
    QString beginWrite() const;

    // The statement that makes the transaction wait for, then hold, the right
    // to renumber `table` (empty when the write transaction already holds it).
    QString serialiseNumbering(const QString& table) const;

    // The statement that makes the transaction hold `table` against every
    // other writer until it ends (empty when the write transaction already does).
    QString holdTable(const QString& table) const;

    // What a SELECT needs appended to hold the rows it reads against writers
    // until the transaction ends (empty when the write transaction already does).
    QString holdRowsRead() const;
    // The same for rows the transaction will change or delete: no other desk
    // may change or lock them until it ends.
    QString holdRowsChanged() const;
    // The same for the rows of `table` alone, in a statement that joins others.
    QString holdRowsChangedOf(const QString& table) const;
    // holdRowsRead() for the rows of `table` alone.
    QString holdRowsReadOf(const QString& table) const;

    // What an INSERT statement needs appended to return the new row's key
    // (empty when QSqlQuery::lastInsertId() gives it).
    QString returningKey() const;

private:
    const EngineAbilities* m_engine;
};

// One value for each engine, made once from each engine's dialect and looked
// up by the engine: the statements of a part of the program that are kept
// (Sql::kept) and the steps of the schema, written once and held in every
// engine's words.
template <typename T> class PerEngine {
public:
    template <typename Make>
    explicit PerEngine(Make make) : PerEngine(make, std::make_index_sequence<engines.size()>()) {}

    const T& operator[](Engine engine) const { return m_values[static_cast<std::size_t>(engine)]; }
    const T& operator[](const Dialect& dialect) const { return (*this)[dialect.engine()]; }

private:
    template <typename Make, std::size_t... index>
    PerEngine(Make make, std::index_sequence<index...>) : m_values{make(Dialect(engines[index]))...} {}

    std::array<T, engines.size()> m_values;
};
