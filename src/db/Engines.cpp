#include "db/Engines.h"

#include <array>

namespace {

// Every engine's abilities, in the order of the enumeration.
const std::array<const EngineAbilities*, engines.size()>& all() {
    static const std::array<const EngineAbilities*, engines.size()> list{&Engines::sqlite(),
                                                                         &Engines::postgresql()};
    return list;
}

} // namespace

const EngineAbilities& EngineAbilities::of(Engine engine) {
    return *all()[static_cast<std::size_t>(engine)];
}

const EngineAbilities& EngineAbilities::of(const QSqlDatabase& db) {
    // The connection's driver was chosen from the engine of the settings and
    // knows which engine it speaks to; a connection without one is taken as
    // the default engine's.
    const QSqlDriver* driver = db.driver();
    const QSqlDriver::DbmsType dbms = driver ? driver->dbmsType() : QSqlDriver::UnknownDbms;
    for (const EngineAbilities* abilities : all())
        if (abilities->dbms == dbms)
            return *abilities;
    return of(Engine::SQLite);
}
