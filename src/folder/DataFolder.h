#pragma once

#include "common/Verdict.h"

#include <QString>
#include <QStringList>

// Where an installation keeps its database, settings and workbooks.
namespace DataFolder {

// Which rule chose the folder, in the order they are tried.
enum class Source {
    Option,        // --data-dir DIR
    Environment,   // FOLIVANT_DATA_DIR
    ProgramFolder, // the program's own folder, when a Folivant.db lies there (the portable layout)
    UserFolder,    // the user's data folder (QStandardPaths::AppDataLocation)
};

struct Location {
    QString path; // absolute
    Source source;
};

// The first of: the option's folder, the environment variable's folder, the
// program's folder when it holds a Folivant.db, the user's data folder.
// Empty texts are skipped.
Location locate(const QString& option, const QString& environment, const QString& programDir,
                const QString& userDir);

// The same for this process: FOLIVANT_DATA_DIR, the executable's folder and
// the user's data folder of the application.
Location locate(const QString& option);

// The order as --help and the first start tell it.
QString orderText();

// What initialise made, and whether it made the database.
struct [[nodiscard]] Initialised : Verdict {
    QStringList created; // the files (or the server database) made
};

// Creates an empty database (Database::create) and the workbooks that are
// missing (Workbooks::createMissing). The database is never overwritten:
// when it exists, the result is refused, saying so, and the missing
// workbooks are made all the same.
Initialised initialise(const QString& dataDir);

// The question of the first start, when no database exists anywhere and the
// user's data folder is the one chosen.
QString firstStartQuestion(const QString& dataDir);

} // namespace DataFolder
