/*
 * Converts days between stored text, QVariant values and the short display form, and gives a today
 * that tests can fix through a day held in this file.
 */
#include "common/Dates.h"

namespace {
// Null until setFixedToday is called; setting a null day again returns today() to the real clock.
QDate fixedToday;
}

namespace Dates {

QString toStored(QDate day) {
    return day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QDate fromStored(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    // left(10) lets a value with a time after the day, such as "2024-03-05 10:00", still read; the
    // fallback accepts the short form "2024-3-5".
    QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        day = QDate::fromString(text, QStringLiteral("yyyy-M-d"));
    return day;
}

QString toDisplay(QDate day) {
    return day.isValid() ? day.toString(QStringLiteral("yyyy-M-d")) : QString();
}

QString displayStored(const QVariant& value) {
    return toDisplay(fromStored(value));
}

bool isDateField(const QString& fieldName) {
    return fieldName == QStringLiteral("出借时间") || fieldName == QStringLiteral("入库时间") ||
           fieldName == QStringLiteral("录入日期");
}

QDate today() {
    return fixedToday.isValid() ? fixedToday : QDate::currentDate();
}

void setFixedToday(QDate day) {
    fixedToday = day;
}

} // namespace Dates
