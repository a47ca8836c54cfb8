#pragma once

#include "data/Engine.h"

#include <QString>

// Settings of one installation, read from folivant.ini in the data folder.
// Every value has a default, so the file may be missing.
struct Settings {
    // Blocking pause after a write, before a grid is re-queried.
    int pauseMilliseconds = 1000;
    // Open the export workbook with the desktop's spreadsheet program after an export.
    bool openExportedWorkbook = true;

    // Connection of the database. The embedded default is SQLite on
    // Folivant.db in the data folder; a server engine reads the rest.
    Engine engine = Engine::SQLite;
    // A driver value that names neither engine, as written: nothing is opened.
    QString unknownDriver;
    QString host;
    int port = 0;
    QString databaseName;
    QString userName;
    QString password; // empty: the server's password file or environment provides it
    QString options;  // passed to the driver as they stand, e.g. "sslmode=require"

    static QString fileName() { return QStringLiteral("folivant.ini"); }
    static Settings load(const QString& dataDir);
};
