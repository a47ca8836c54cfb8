#pragma once

#include "common/Verdict.h"
#include "settings/Engine.h"

#include <QList>
#include <QString>

// Settings of one installation, read from folivant.ini in the data folder.
// Every value has a default, so the file may be missing.
struct Settings {
    // Blocking pause after a write, before a grid is re-queried.
    int pauseMilliseconds = 1000;
    // How long after a scan of a barcode that lent or returned a book the
    // desk ignores the same barcode read again ([desk] repeat_guard_ms); 0: never.
    int repeatGuardMilliseconds = 2000;
    // Open the export workbook with the desktop's spreadsheet program after an export.
    bool openExportedWorkbook = true;

    // The loan period ([loans] period_days) and the library's name ([cards]
    // library_name) that a desk kept here before the lending rules moved into
    // the database: read only to start a new or upgraded database's rules
    // from (Schema::Seed). Everything else reads the rules from the database.
    static constexpr int defaultLoanPeriod = 30;
    static constexpr int longestLoanPeriod = 3650;
    static constexpr bool isLoanPeriod(int days) { return days >= 1 && days <= longestLoanPeriod; }
    int loanPeriodDays = defaultLoanPeriod;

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

    // 界面缩放 ([window] scale): the window at this percent of the form's
    // size, 100 to 200 (a value outside is taken as the nearest); 0 when not
    // given, and the desktop's own scale serves.
    int scalePercent = 0;
    static constexpr int smallestScalePercent = 100;
    static constexpr int largestScalePercent = 200;

    QString libraryName = QStringLiteral("图书室");

    static QString fileName() { return QStringLiteral("folivant.ini"); }
    static Settings load(const QString& dataDir);
    // Writes 界面缩放 into the data folder's settings file (0 takes it out, so
    // that the desktop's scale serves), leaving every other line of the file
    // as it stands; refused, with the message, when the file can't be written.
    static Verdict saveScalePercent(const QString& dataDir, int percent);
    // The keys whose values moved into the database ([loans] period_days,
    // [cards] library_name) that the data folder's folivant.ini still holds,
    // each with its value as written.
    struct MovedKey {
        QString section;
        QString key;
        QString value;
    };
    static QList<MovedKey> movedIntoDatabase(const QString& dataDir);

    // The one writer of the settings file: sets `key` of `[section]` in the
    // data folder's folivant.ini to `value` (a null value takes the key out),
    // changing that one line and leaving every other line of the file,
    // comments included, as it stands; a missing section is added at the
    // file's end, a missing file is made. Refused with the file's error text
    // when it can't be read or written.
    static Verdict setValue(const QString& dataDir, const QString& section, const QString& key,
                            const QString& value);
};
