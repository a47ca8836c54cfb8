#pragma once

#include <QString>
#include <array>

// The engine a database lives on: SQLite, the file Folivant.db in the data
// folder (the default), or a PostgreSQL server. The settings name it once
// ([database] driver, Settings::load); every connection then carries its own,
// and the statements ask that connection for their dialect (Dialect::of) and
// the code for its abilities (EngineAbilities::of, db/Engines.h).
enum class Engine { SQLite, PostgreSQL };

// Every engine, in the order of the enumeration.
inline constexpr std::array engines{Engine::SQLite, Engine::PostgreSQL};

// The Qt SQL driver that works on the engine, as [database] driver names it.
inline QString driverOf(Engine engine) {
    switch (engine) {
    case Engine::SQLite:
        return QStringLiteral("QSQLITE");
    case Engine::PostgreSQL:
        return QStringLiteral("QPSQL");
    }
    return {};
}
