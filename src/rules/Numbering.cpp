#include "rules/Numbering.h"

#include "db/Sql.h"

namespace Numbering {

qint64 next(const QSqlDatabase& db, const QString& table) {
    // Read from the end of the 序号 index, not by counting the rows.
    return Sql::scalar(db, QStringLiteral("SELECT MAX(序号) FROM ") + table).toLongLong() + 1;
}

} // namespace Numbering
