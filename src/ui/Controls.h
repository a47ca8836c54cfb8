#pragma once

#include <QFont>
#include <QString>

class QCalendarWidget;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// Builders for the controls of the panels: each control carries its name as
// objectName and sits at its place given in twips.
namespace Controls {

QGroupBox* frame(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                 int height);
QLabel* label(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
              int height, const QFont& font = QFont());
QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                    int width, int height, const QFont& font = QFont());
QLineEdit* lineEdit(QWidget* parent, const QString& name, int left, int top, int width, int height,
                    const QFont& font = QFont());
QPlainTextEdit* multiLineEdit(QWidget* parent, const QString& name, int left, int top, int width, int height,
                              const QFont& font = QFont());

// A label or picture as the layout means it: drawn on its container beneath
// every control there, and a click goes through it.
void drawnOnContainer(QWidget* label);
// The box takes the label's text as its accessible name.
void labelFor(QLabel* label, QWidget* box);
// A box that takes a scanner's keys as typed: the input method starts off
// (Latin) when the box gets the focus, and the user can switch it on.
void scannerInput(QLineEdit* box);
// A month calendar that fits its box: Chinese month, year and weekdays, the
// week from Monday, no week numbers.
QCalendarWidget* monthCalendar(QWidget* parent, const QString& name, int left, int top, int width,
                               int height);
// A box for a day, picked from a month calendar that drops down.
QDateEdit* dateBox(QWidget* parent, const QString& name, int left, int top, int width, int height,
                   const QFont& font = QFont());
// The coloured buttons of the panels.
void colourButton(QPushButton* button);

} // namespace Controls
