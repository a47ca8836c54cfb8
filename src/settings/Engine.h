#pragma once

#include <QString>

// The engine a database lives on: SQLite, the file Folivant.db in the data
// folder (the default), or a PostgreSQL server. The settings name it once
// ([database] driver, Settings::load); every connection then carries its own,
// and the statements ask that connection for their dialect (Dialect::of).
enum class Engine { SQLite, PostgreSQL };

// The Qt SQL driver that works on the engine.
inline QString driverOf(Engine engine) {
    return engine == Engine::PostgreSQL ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
}
