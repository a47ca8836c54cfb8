/*
 * Makes the widgets the form tables place. Most factories go through setUp, which names the
 * widget, places it with Layout::place and sets a font only when one is given. Labels are made
 * word-wrapping and are lowered beneath their siblings without taking mouse events, and buttons
 * click on Enter when focused without being default buttons. The helpers tie a label to its box,
 * prepare boxes for scanners, reshape the month calendar, build a date box on it and colour
 * buttons.
 */
#include "ui/Controls.h"

#include "ui/Appearance.h"
#include "ui/Layout.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

namespace Controls {

// Mouse events pass through to the container, and the label goes to the bottom of its siblings'
// stacking, so controls placed over it stay on top and clickable.
void drawnOnContainer(QWidget* label) {
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->lower();
}

namespace {
// A command button: Space and Enter click it when it has the focus.
class CommandButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // Return and keypad Enter click the button only when no modifier is held and the button is
    // enabled. Any other key, Space included, goes to QPushButton.
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            event->modifiers() == Qt::NoModifier && isEnabled()) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

// A default-constructed QFont means no font was given. The widget then keeps the font it inherits
// from its parent.
template <class W>
W* setUp(W* widget, const QString& name, int left, int top, int width, int height, const QFont& font) {
    widget->setObjectName(name);
    Layout::place(widget, left, top, width, height);
    if (font != QFont())
        widget->setFont(font);
    return widget;
}
} // namespace

// Frames are never flat, so the group box draws its border and caption.
QGroupBox* frame(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                 int height) {
    auto* box = setUp(new QGroupBox(caption, parent), name, left, top, width, height, QFont());
    box->setFlat(false);
    // Frames are opaque: a panel covers what lies beneath it.
    box->setAutoFillBackground(true);
    return box;
}

// Captions wrap within their box and start at the top left.
QLabel* label(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
              int height, const QFont& font) {
    auto* l = setUp(new QLabel(caption, parent), name, left, top, width, height, font);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    drawnOnContainer(l);
    return l;
}

// autoDefault off keeps the button from becoming a dialog's default when it gets the focus. Enter
// reaches it only through CommandButton.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                    int width, int height, const QFont& font) {
    auto* b = setUp(new CommandButton(caption, parent), name, left, top, width, height, font);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* lineEdit(QWidget* parent, const QString& name, int left, int top, int width, int height,
                    const QFont& font) {
    return setUp(new QLineEdit(parent), name, left, top, width, height, font);
}

QPlainTextEdit* multiLineEdit(QWidget* parent, const QString& name, int left, int top, int width, int height,
                              const QFont& font) {
    auto* edit = setUp(new QPlainTextEdit(parent), name, left, top, width, height, font);
    edit->setTabChangesFocus(true);
    return edit;
}

// The accessible name is the label's text with its white space collapsed, so 书  名： becomes 书 名：.
void labelFor(QLabel* label, QWidget* box) {
    label->setBuddy(box);
    box->setAccessibleName(label->text().simplified());
}

void scannerInput(QLineEdit* box) {
    // The input method stays available for names; it starts in Latin.
    box->setAttribute(Qt::WA_InputMethodEnabled, true);
    // Latin is preferred, and prediction and auto-capitals are off, so scanned codes arrive as
    // typed.
    box->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
}

// Monday starts the week, and single-character day names head the columns. The stretch mode with a
// minimum section of one lets the seven columns and rows share the box evenly. Scroll bars are
// switched off.
QCalendarWidget* monthCalendar(QWidget* parent, const QString& name, int left, int top, int width,
                               int height) {
    auto* calendar = setUp(new QCalendarWidget(parent), name, left, top, width, height, QFont());
    calendar->setLocale(Appearance::chinese());
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames); // 一 二 三 四 五 六 日
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Seven columns and seven rows share the box, whatever the font asks for.
    if (auto* view = calendar->findChild<QTableView*>()) {
        for (QHeaderView* header : {view->horizontalHeader(), view->verticalHeader()}) {
            header->setMinimumSectionSize(1);
            header->setSectionResizeMode(QHeaderView::Stretch);
        }
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // The year before the month, as a Chinese calendar reads: 2026年 十二月.
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    auto* year = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
    auto* yearEdit = calendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
    if (month && year && month->parentWidget() &&
        month->parentWidget()->layout() == year->parentWidget()->layout()) {
        if (auto* bar = qobject_cast<QBoxLayout*>(month->parentWidget()->layout())) {
            bar->removeWidget(year);
            bar->insertWidget(bar->indexOf(month), year);
            if (yearEdit) {
                bar->removeWidget(yearEdit);
                bar->insertWidget(bar->indexOf(month), yearEdit);
                yearEdit->setSuffix(QCoreApplication::translate("Controls", "年"));
            }
        }
        // The year button is renamed on every page change and once now, so it always shows the
        // year with 年.
        const auto nameYear = [year](int shownYear) {
            year->setText(QCoreApplication::translate("Controls", "%1年").arg(shownYear));
        };
        QObject::connect(calendar, &QCalendarWidget::currentPageChanged, year,
                         [nameYear](int shownYear, int) { nameYear(shownYear); });
        nameYear(calendar->yearShown());
    }
    return calendar;
}

// Dates show the year, then the month and day without leading zeros, in the Chinese locale. The
// popup calendar is the month calendar above, parented to the box. The font is set before the box
// is placed.
QDateEdit* dateBox(QWidget* parent, const QString& name, int left, int top, int width, int height,
                   const QFont& font) {
    auto* box = new QDateEdit(parent);
    box->setObjectName(name);
    box->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    box->setLocale(Appearance::chinese());
    box->setCalendarPopup(true);
    box->setCalendarWidget(monthCalendar(box, name + QStringLiteral("Calendar"), 0, 0, 2655, 2175));
    if (font != QFont())
        box->setFont(font);
    Layout::place(box, left, top, width, height);
    return box;
}

// The background comes from Layout's button colour, converted from its Windows colour value.
void colourButton(QPushButton* button) {
    Layout::setBackground(button, Layout::fromWindowsColor(Layout::buttonColor));
}

} // namespace Controls
