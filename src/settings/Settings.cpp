#include "settings/Settings.h"

#include "common/Messages.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>

namespace {

// "150", "150%" or "150 ; a comment"; anything else is no setting.
int scalePercentOf(const QString& text) {
    static const QRegularExpression percent(QStringLiteral("^\\s*(\\d{1,6})\\s*%?"));
    const QRegularExpressionMatch match = percent.match(text);
    return match.hasMatch() ? qBound(Settings::smallestScalePercent, match.captured(1).toInt(),
                                     Settings::largestScalePercent)
                            : 0;
}

bool isSectionLine(const QByteArray& line) {
    return line.trimmed().startsWith('[');
}

// "[window]", also with blanks or a comment after it.
bool isWindowSection(const QByteArray& line) {
    const QByteArray text = line.trimmed();
    const qsizetype end = text.indexOf(']');
    return text.startsWith('[') && end > 0 && text.mid(1, end - 1).trimmed() == "window";
}

bool isScaleLine(const QByteArray& line) {
    const QByteArray text = line.trimmed();
    const qsizetype equals = text.indexOf('=');
    return equals > 0 && text.left(equals).trimmed() == "scale";
}

} // namespace

Settings Settings::load(const QString& dataDir) {
    Settings s;
    QSettings ini(QDir(dataDir).filePath(fileName()), QSettings::IniFormat);
    s.pauseMilliseconds = qMax(0, ini.value(QStringLiteral("desk/pause_ms"), s.pauseMilliseconds).toInt());
    s.openExportedWorkbook =
        ini.value(QStringLiteral("export/open_workbook"), s.openExportedWorkbook).toBool();
    // A value with a comma reads back as a list; the scale is its first part.
    const QStringList scale = ini.value(QStringLiteral("window/scale")).toStringList();
    s.scalePercent = scale.isEmpty() ? 0 : scalePercentOf(scale.first());
    // A period that is no number of days from 1 to the longest is the default.
    bool number = false;
    const int days = ini.value(QStringLiteral("loans/period_days")).toInt(&number);
    if (number && days >= 1 && days <= longestLoanPeriod)
        s.loanPeriodDays = days;
    s.libraryName = ini.value(QStringLiteral("cards/library_name"), s.libraryName).toString();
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

Verdict Settings::saveScalePercent(const QString& dataDir, int percent) {
    const QString path = QDir(dataDir).filePath(fileName());
    QFile file(path);
    QByteArray text;
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return Verdict::refuse(Messages::cannotSaveScale(path, file.errorString()));
        text = file.readAll();
        file.close();
    } else if (percent == 0) {
        return Verdict::ok(); // nothing given, nothing to take out
    }

    // The lines of the file, each with its line end; the [window] section's
    // scale lines go, and the new one follows the section's heading.
    QList<QByteArray> lines;
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = text.indexOf('\n', start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        lines << text.mid(start, next - start);
        start = next;
    }
    const QByteArray newLine = text.contains("\r\n") ? "\r\n" : "\n";
    const QByteArray scaleLine =
        "scale=" +
        QByteArray::number(qBound(Settings::smallestScalePercent, percent, Settings::largestScalePercent)) +
        newLine;
    bool inWindow = false;
    bool written = false;
    QByteArray result;
    for (const QByteArray& line : lines) {
        if (isSectionLine(line))
            inWindow = isWindowSection(line);
        else if (inWindow && isScaleLine(line))
            continue;
        result += line;
        if (isSectionLine(line) && inWindow && percent > 0 && !written) {
            if (!line.endsWith('\n'))
                result += newLine;
            result += scaleLine;
            written = true;
        }
    }
    if (percent > 0 && !written) {
        if (!result.isEmpty() && !result.endsWith('\n'))
            result += newLine;
        result += "[window]" + newLine + scaleLine;
    }
    if (result == text)
        return Verdict::ok();

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(result) != result.size() || !out.commit())
        return Verdict::refuse(Messages::cannotSaveScale(path, out.errorString()));
    return Verdict::ok();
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

void Settings::storeLibraryName(const QString& dataDir, const QString& name) {
    QSettings ini(QDir(dataDir).filePath(fileName()), QSettings::IniFormat);
    ini.setValue(QStringLiteral("cards/library_name"), name);
    ini.sync();
}
