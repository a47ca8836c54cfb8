#include "app/Startup.h"

#include "data/Database.h"
#include "ui/MessageService.h"

#include <QDir>
#include <QFileInfo>

namespace Startup {

Outcome openDatabase(PanelContext& context, DataFolder::Source source, MessageService& messages,
                     const QString& connectionName, QString* error) {
    const QString file = Database::filePath(context.dataDir);
    const bool embedded = context.settings.driver == QStringLiteral("QSQLITE");
    if (embedded && source == DataFolder::Source::UserFolder && !QFileInfo::exists(file)) {
        if (!messages.ask(DataFolder::firstStartQuestion(context.dataDir)))
            return Outcome::Declined;
        QStringList created;
        if (!DataFolder::initialise(context.dataDir, &created, error))
            return Outcome::Failed;
    }
    QString notice;
    context.db = Database::open(context.dataDir, context.settings, connectionName, error, &notice);
    if (!context.db.isValid()) {
        if (embedded && !QFileInfo::exists(file))
            *error += QStringLiteral("\n\n创建新的数据库：folivant --init --data-dir \"%1\"")
                          .arg(QDir::toNativeSeparators(context.dataDir));
        return Outcome::Failed;
    }
    if (!notice.isEmpty())
        messages.inform(notice);
    return Outcome::Open;
}

} // namespace Startup
