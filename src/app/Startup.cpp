#include "app/Startup.h"

#include "db/Database.h"
#include "db/Engines.h"
#include "ui/MessageService.h"

#include <QFileInfo>

namespace Startup {

namespace {

Result failed(QString why) {
    return {Verdict::refuse(std::move(why)), Outcome::Failed};
}

} // namespace

Result openDatabase(PanelContext& context, DataFolder::Source source, MessageService& messages,
                    const QString& connectionName) {
    const QString file = Database::filePath(context.dataDir);
    const bool embedded = EngineAbilities::of(context.settings.engine).embeddedFile;
    if (embedded && source == DataFolder::Source::UserFolder && !QFileInfo::exists(file)) {
        if (!messages.ask(DataFolder::firstStartQuestion(context.dataDir)))
            return {Verdict::refuse(), Outcome::Declined};
        const DataFolder::Initialised made = DataFolder::initialise(context.dataDir);
        if (!made.done())
            return failed(made.message);
    }
    const Database::Opened opened = Database::open(context.dataDir, context.settings, connectionName);
    if (!opened.done())
        return failed(opened.message); // a missing file's message says how to create it
    context.db = opened.db;
    if (!opened.notice.isEmpty())
        messages.inform(opened.notice);
    return {};
}

} // namespace Startup
