#pragma once

#include <QDir>
#include <QString>

// Where the embedded engine keeps the database of a data folder: the file
// Folivant.db in the folder. Database and its lock file both name it.
namespace DatabaseFile {

inline QString name() {
    return QStringLiteral("Folivant.db");
}

inline QString path(const QString& dataDir) {
    return QDir(dataDir).absoluteFilePath(name());
}

} // namespace DatabaseFile
