/*
 * Finds the data folder and sets up a new one. locate tries the sources in a fixed order, and
 * initialise makes the database that the folder's settings name, then any missing workbooks.
 */
#include "folder/DataFolder.h"

#include "common/Messages.h"
#include "db/Database.h"
#include "db/Engines.h"
#include "folder/Workbooks.h"
#include "settings/Settings.h"
#include "spreadsheet/Workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace DataFolder {

// The order is the option, then the environment value, then the program folder only if its
// database file exists, else the user folder. Each result is made absolute, so an option of "data"
// resolves against the current directory.
Location locate(const QString& option, const QString& environment, const QString& programDir,
                const QString& userDir) {
    const auto absolute = [](const QString& path) { return QDir(path).absolutePath(); };
    if (!option.isEmpty())
        return {absolute(option), Source::Option};
    if (!environment.isEmpty())
        return {absolute(environment), Source::Environment};
    if (!programDir.isEmpty() && QFileInfo::exists(Database::filePath(programDir)))
        return {absolute(programDir), Source::ProgramFolder};
    return {absolute(userDir), Source::UserFolder};
}

Location locate(const QString& option) {
    return locate(option, qEnvironmentVariable("FOLIVANT_DATA_DIR"), QCoreApplication::applicationDirPath(),
                  QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString orderText() {
    return Messages::dataFolderOrder();
}

Initialised initialise(const QString& dataDir) {
    // The settings may name a server database: --init makes its tables there.
    const Settings settings = Settings::load(dataDir);
    Initialised result{Database::create(dataDir, settings), {}};
    // Only a created database is listed: its file for an embedded engine, else the server's name.
    if (result.done())
        result.created << (EngineAbilities::of(settings.engine).embeddedFile
                               ? Database::filePath(dataDir)
                               : Database::serverName(settings));
    // Workbooks are still made when the database was refused, so one run reports both failures.
    try {
        result.created << Workbooks::createMissing(dataDir);
    } catch (const spreadsheet::WorkbookError& failure) {
        // A workbook failure replaces the message after a successful database step, or is added on
        // a new line after a refused one.
        result.message =
            result.done() ? failure.message() : result.message + QLatin1Char('\n') + failure.message();
        result.refused = true;
    }
    return result;
}

QString firstStartQuestion(const QString& dataDir) {
    return Messages::firstStartQuestion(QDir::toNativeSeparators(dataDir));
}

} // namespace DataFolder
