#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// Days are stored as "yyyy-MM-dd" text and shown in the short form
// "yyyy-M-d" (2024-3-5) wherever a date is shown or written as text.
namespace Dates {

QString toStored(QDate day);
// A stored day (text or date value); a null date for Null, "" or anything unreadable.
QDate fromStored(const QVariant& value);
// The short form; empty for a null date.
QString toDisplay(QDate day);
// The short form of a stored value; "" when it holds no day.
QString displayStored(const QVariant& value);
// Field names whose values are days, for a grid shown without a column table.
bool isDateField(const QString& fieldName);

// Today, as the program sees it. Tests may fix it.
QDate today();
void setFixedToday(QDate day);

} // namespace Dates
