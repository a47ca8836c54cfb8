#pragma once

#include "common/Progress.h"
#include "common/Verdict.h"
#include "settings/Settings.h"

#include <QString>
#include <QStringList>

// Moving a data folder onto the database server: the embedded Folivant.db of
// the folder is copied into the server database that the folder's
// folivant.ini names, every row and every value as stored (Null and empty
// text kept apart), keys (ID) kept so that loans still point at their
// copies, the server's key sequences moved past the highest key, all in one
// transaction. The server database must be empty: without the tables (they
// are created) or with them and no rows; one that holds rows is refused.
namespace ServerCopy {

// Refused with why it was refused or failed, naming file or server.
struct [[nodiscard]] Result : Verdict {
    QStringList counts; // when done: one line per table, rows copied
    QString report;     // when done: what was copied where
};

// `progress`, when given, is told each table as it is copied.
Result copyToServer(const QString& dataDir, const Settings& server, Progress* progress = nullptr);

} // namespace ServerCopy
