#include "data/Settings.h"

#include <QDir>
#include <QSettings>

Settings Settings::load(const QString& dataDir) {
    Settings s;
    QSettings ini(QDir(dataDir).filePath(fileName()), QSettings::IniFormat);
    s.pauseMilliseconds = qMax(0, ini.value(QStringLiteral("desk/pause_ms"), s.pauseMilliseconds).toInt());
    s.openExportedWorkbook =
        ini.value(QStringLiteral("export/open_workbook"), s.openExportedWorkbook).toBool();
    s.libraryName = ini.value(QStringLiteral("cards/library_name"), s.libraryName).toString();
    ini.beginGroup(QStringLiteral("database"));
    s.driver = ini.value(QStringLiteral("driver"), s.driver).toString();
    s.host = ini.value(QStringLiteral("host")).toString();
    s.port = ini.value(QStringLiteral("port"), 0).toInt();
    s.databaseName = ini.value(QStringLiteral("name")).toString();
    s.userName = ini.value(QStringLiteral("user")).toString();
    s.password = ini.value(QStringLiteral("password")).toString();
    // A value with commas reads back as a list: the options are one text.
    s.options = ini.value(QStringLiteral("options")).toStringList().join(QLatin1Char(','));
    ini.endGroup();
    return s;
}

void Settings::storeLibraryName(const QString& dataDir, const QString& name) {
    QSettings ini(QDir(dataDir).filePath(fileName()), QSettings::IniFormat);
    ini.setValue(QStringLiteral("cards/library_name"), name);
    ini.sync();
}
