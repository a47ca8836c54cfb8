#include "settings/Settings.h"

#include "common/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <algorithm>
#include <utility>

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

// "[name]", also with blanks or a comment after it.
bool isSection(const QByteArray& line, const QByteArray& name) {
    const QByteArray text = line.trimmed();
    const qsizetype end = text.indexOf(']');
    return text.startsWith('[') && end > 0 && text.mid(1, end - 1).trimmed() == name;
}

bool isKeyLine(const QByteArray& line, const QByteArray& key) {
    const QByteArray text = line.trimmed();
    const qsizetype equals = text.indexOf('=');
    return equals > 0 && text.left(equals).trimmed() == key;
}

// A text as the settings file holds it and reads it back whole: in quotes,
// with its quotes and backslashes escaped, when it holds a character that
// would end or split the value (a comma makes a list, a semicolon starts a
// comment) or a blank at either end; a leading @ doubled, as the reader
// takes one for the mark of a stored type.
QByteArray iniValue(const QString& value) {
    const QString text = value.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + value : value;
    bool plain = text.isEmpty() || (!text.front().isSpace() && !text.back().isSpace());
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\n'))
            quoted += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            quoted += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            quoted += QStringLiteral("\\t");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            quoted += QLatin1Char(' ');
        else
            quoted += c;
        plain = plain && c.unicode() >= 0x20 && c.unicode() != 0x7f && c != QLatin1Char('"') &&
                c != QLatin1Char('\\') && c != QLatin1Char(',') && c != QLatin1Char(';');
    }
    return plain ? text.toUtf8() : (quoted + QLatin1Char('"')).toUtf8();
}

} // namespace

Settings Settings::load(const QString& dataDir) {
    Settings s;
    QSettings ini(QDir(dataDir).filePath(fileName()), QSettings::IniFormat);
    s.pauseMilliseconds = qMax(0, ini.value(QStringLiteral("desk/pause_ms"), s.pauseMilliseconds).toInt());
    s.repeatGuardMilliseconds =
        qMax(0, ini.value(QStringLiteral("desk/repeat_guard_ms"), s.repeatGuardMilliseconds).toInt());
    s.openExportedWorkbook =
        ini.value(QStringLiteral("export/open_workbook"), s.openExportedWorkbook).toBool();
    // A value with a comma reads back as a list; the scale is its first part.
    const QStringList scale = ini.value(QStringLiteral("window/scale")).toStringList();
    s.scalePercent = scale.isEmpty() ? 0 : scalePercentOf(scale.first());
    // A period that is no number of days from 1 to the longest is the default.
    bool number = false;
    const int days = ini.value(QStringLiteral("loans/period_days")).toInt(&number);
    if (number && isLoanPeriod(days))
        s.loanPeriodDays = days;
    s.libraryName = ini.value(QStringLiteral("cards/library_name"), s.libraryName).toString();
    ini.beginGroup(QStringLiteral("database"));
    // The one place that reads the engine's name; connections carry the engine from here on.
    const QString driver = ini.value(QStringLiteral("driver"), driverOf(s.engine)).toString().trimmed();
    const auto named = std::find_if(engines.begin(), engines.end(), [&driver](Engine candidate) {
        return driver.compare(driverOf(candidate), Qt::CaseInsensitive) == 0;
    });
    if (named != engines.end())
        s.engine = *named;
    else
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

Verdict Settings::setValue(const QString& dataDir, const QString& section, const QString& key,
                           const QString& value) {
    const QString path = QDir(dataDir).filePath(fileName());
    QFile file(path);
    QByteArray text;
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return Verdict::refuse(file.errorString());
        text = file.readAll();
        file.close();
    } else if (value.isNull()) {
        return Verdict::ok(); // nothing given, nothing to take out
    }

    // The lines of the file, each with its line end. The section's first
    // line of the key takes the new value (or goes, with a null value), its
    // others go; without one, the new line follows the section's heading.
    QList<QByteArray> lines;
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = text.indexOf('\n', start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        lines << text.mid(start, next - start);
        start = next;
    }
    const QByteArray sectionName = section.toUtf8();
    const QByteArray keyName = key.toUtf8();
    const QByteArray newLine = text.contains("\r\n") ? "\r\n" : "\n";
    const QByteArray keyLine = keyName + '=' + iniValue(value) + newLine;
    const auto ended = [&newLine](const QByteArray& line) {
        return line.endsWith('\n') ? line : line + newLine;
    };
    int heading = -1;
    int found = -1;
    bool inSection = false;
    for (int i = 0; i < lines.size(); ++i) {
        if (isSectionLine(lines[i])) {
            inSection = isSection(lines[i], sectionName);
            if (inSection && heading < 0)
                heading = i;
        } else if (inSection && isKeyLine(lines[i], keyName)) {
            if (found < 0)
                found = i;
            else
                lines[i].clear();
        }
    }
    if (found >= 0) {
        lines[found] = value.isNull() ? QByteArray() : keyLine;
    } else if (!value.isNull() && heading >= 0) {
        lines[heading] = ended(lines[heading]);
        lines.insert(heading + 1, keyLine);
    } else if (!value.isNull()) {
        if (!lines.isEmpty())
            lines.last() = ended(lines.last());
        lines << '[' + sectionName + ']' + newLine << keyLine;
    }
    const QByteArray result = lines.join();
    if (result == text)
        return Verdict::ok();

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(result) != result.size() || !out.commit())
        return Verdict::refuse(out.errorString());
    return Verdict::ok();
}

Verdict Settings::saveScalePercent(const QString& dataDir, int percent) {
    const QString value = percent == 0
                              ? QString()
                              : QString::number(qBound(smallestScalePercent, percent, largestScalePercent));
    const Verdict written = setValue(dataDir, QStringLiteral("window"), QStringLiteral("scale"), value);
    if (!written.done())
        return Verdict::refuse(
            Messages::cannotSaveScale(QDir(dataDir).filePath(fileName()), written.message));
    return Verdict::ok();
}

QList<Settings::MovedKey> Settings::movedIntoDatabase(const QString& dataDir) {
    QList<MovedKey> held;
    const QString path = QDir(dataDir).filePath(fileName());
    if (!QFileInfo::exists(path))
        return held;
    const QSettings ini(path, QSettings::IniFormat);
    for (const auto& [section, key] : {std::pair{QStringLiteral("loans"), QStringLiteral("period_days")},
                                       std::pair{QStringLiteral("cards"), QStringLiteral("library_name")}}) {
        const QString name = section + QLatin1Char('/') + key;
        // A value with a comma reads back as a list: shown as written.
        if (ini.contains(name))
            held << MovedKey{section, key, ini.value(name).toStringList().join(QLatin1Char(','))};
    }
    return held;
}
