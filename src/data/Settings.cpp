#include "data/Settings.h"

#include "common/Messages.h"

#include <QDir>
#include <QSettings>

Settings Settings::load(const QString& dataDir) {
    Settings s;
    QSettings ini(QDir(dataDir).filePath(fileName()), QSettings::IniFormat);
    s.pauseMilliseconds = qMax(0, ini.value(QStringLiteral("desk/pause_ms"), s.pauseMilliseconds).toInt());
    s.openExportedWorkbook =
        ini.value(QStringLiteral("export/open_workbook"), s.openExportedWorkbook).toBool();
    // A period that is no number of days from 1 to the longest is the default.
    bool number = false;
    const int days = ini.value(QStringLiteral("loans/period_days")).toInt(&number);
    if (number && days >= 1 && days <= longestLoanPeriod)
        s.loanPeriodDays = days;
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

Verdict Settings::saveLoanPeriod(const QString& dataDir, int days) {
    const QString path = QDir(dataDir).filePath(fileName());
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(QStringLiteral("loans/period_days"), days);
    ini.sync();
    if (ini.status() != QSettings::NoError)
        return Verdict::refuse(Messages::cannotSaveSetting(path));
    return Verdict::ok();
}
