/*
 * Opens the database when the window starts. openDatabase may first offer to create an embedded
 * database in the user's data folder, then opens it into the context, tells any upgrade notice,
 * and hands the old settings to retireMovedSettings. retireMovedSettings writes an empty value for
 * each moved key and builds the message about them. A refusal comes back as a Result whose outcome
 * tells a declined question from a failure.
 */
#include "app/Startup.h"

#include "common/Messages.h"
#include "db/Database.h"
#include "db/Engines.h"
#include "ui/MessageService.h"

#include <QDir>
#include <QFileInfo>

namespace Startup {

namespace {

// Wraps a message as a failed Result, so callers can tell it from a declined question, which
// carries no message.
Result failed(QString why) {
    return {Verdict::refuse(std::move(why)), Outcome::Failed};
}

} // namespace

Result openDatabase(PanelContext& context, DataFolder::Source source, MessageService& messages,
                    const QString& connectionName) {
    const QString file = Database::filePath(context.dataDir);
    const bool embedded = EngineAbilities::of(context.settings.engine).embeddedFile;
    // Only an embedded-file engine, with the user's folder chosen and no file there, asks first.
    // Any other folder or engine goes straight to opening.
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
    if (const QString retired = retireMovedSettings(context.dataDir, opened.rulesFromSettings);
        !retired.isEmpty())
        messages.inform(retired);
    return {};
}

QString retireMovedSettings(const QString& dataDir, bool taken) {
    const QList<Settings::MovedKey> held = Settings::movedIntoDatabase(dataDir);
    const QString file = QDir::toNativeSeparators(QDir(dataDir).filePath(Settings::fileName()));
    QStringList said;
    QString failure;
    for (const Settings::MovedKey& moved : held) {
        if (!taken)
            said << (moved.key == QStringLiteral("period_days")
                         ? Messages::retiredLoanPeriod(file, moved.value)
                         : Messages::retiredLibraryName(file, moved.value));
        if (const Verdict removed = Settings::setValue(dataDir, moved.section, moved.key, QString());
            !removed.done() && failure.isEmpty())
            failure = removed.message;
    }
    // The failure is told only with values that were told. When taken is set, said stays empty and
    // nothing is returned.
    if (!said.isEmpty() && !failure.isEmpty())
        said << Messages::retiredKeysKept(file, failure);
    return said.join(QLatin1Char('\n'));
}

} // namespace Startup
