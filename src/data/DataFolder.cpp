/*
 * Decides which folder holds the data, sets a new folder up, and words the help text and
 * first-start question about it. The four-argument locate takes every source as a parameter, so
 * its order can be run on given values; the one-argument form fills them from the command-line
 * option, the environment, the program's folder and the user's data folder. initialise makes the
 * database first and then any missing workbooks, gathering what it made into `created` and what
 * failed into `error`.
 */
#include "data/DataFolder.h"

#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Settings.h"
#include "data/Workbooks.h"
#include "spreadsheet/Workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace DataFolder {

Location locate(const QString& option, const QString& environment, const QString& programDir,
                const QString& userDir) {
    // A relative path from the option or environment is resolved against the current directory, so
    // the returned path is always absolute.
    const auto absolute = [](const QString& path) { return QDir(path).absolutePath(); };
    if (!option.isEmpty())
        return {absolute(option), Source::Option};
    if (!environment.isEmpty())
        return {absolute(environment), Source::Environment};
    // The program's folder wins only when a database file already lies there; a folder without one
    // falls through to the user's folder.
    if (!programDir.isEmpty() && QFileInfo::exists(Database::filePath(programDir)))
        return {absolute(programDir), Source::ProgramFolder};
    return {absolute(userDir), Source::UserFolder};
}

Location locate(const QString& option) {
    return locate(option, qEnvironmentVariable("FOLIVANT_DATA_DIR"), QCoreApplication::applicationDirPath(),
                  QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString orderText() {
    return QStringLiteral("The data folder is the first of: --data-dir DIR; the environment variable "
                          "FOLIVANT_DATA_DIR; the program's own folder when a Folivant.db lies there; "
                          "the user's data folder ($XDG_DATA_HOME/folivant, by default "
                          "~/.local/share/folivant). With no database anywhere, the first start offers "
                          "to create one in the user's data folder.");
}

bool initialise(const QString& dataDir, QStringList* created, QString* error) {
    // The settings may name a server database: --init makes its tables there.
    const Settings settings = Settings::load(dataDir);
    const bool made = Database::create(dataDir, settings, error);
    // Names what was made: the database file for SQLite, the server's database name for any other
    // engine.
    if (made)
        *created << (Dialect::engineOf(settings.driver) == Dialect::Engine::SQLite
                         ? Database::filePath(dataDir)
                         : Database::serverName(settings));
    // Missing workbooks are made even when the database was not made (for example because it
    // already existed).
    try {
        *created << Workbooks::createMissing(dataDir);
    } catch (const spreadsheet::WorkbookError& failure) {
        *error = made ? failure.message() : *error + QLatin1Char('\n') + failure.message();
        return false;
    }
    // False whenever the database was not made, even if workbooks were.
    return made;
}

QString firstStartQuestion(const QString& dataDir) {
    return QStringLiteral("还没有数据库。是否在 %1 创建新的数据库？\n\n"
                          "选“是”会在那里创建一个空的数据库和导入、导出用的工作簿，然后打开程序；"
                          "选“否”什么也不创建，程序退出。")
        .arg(QDir::toNativeSeparators(dataDir));
}

} // namespace DataFolder
