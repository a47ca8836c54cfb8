#include "data/Settings.h"

#include <QDir>
#include <QSettings>

Settings Settings::load(const QString& dataDir) {
    Settings s;
    QSettings ini(QDir(dataDir).filePath(fileName()), QSettings::IniFormat);
    s.pauseMilliseconds = qMax(0, ini.value(QStringLiteral("desk/pause_ms"), s.pauseMilliseconds).toInt());
    s.openExportedWorkbook =
        ini.value(QStringLiteral("export/open_workbook"), s.openExportedWorkbook).toBool();
    ini.beginGroup(QStringLiteral("database"));
    // The one place that reads the engine's name; connections carry the engine from here on.
    const QString driver = ini.value(QStringLiteral("driver"), driverOf(s.engine)).toString().trimmed();
    if (driver.compare(driverOf(Engine::PostgreSQL), Qt::CaseInsensitive) == 0)
        s.engine = Engine::PostgreSQL;
    else if (driver.compare(driverOf(Engine::SQLite), Qt::CaseInsensitive) != 0)
        s.unknownDriver = driver;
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
