#pragma once

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWidget>
#include <QWindow>

// A person's click: a press and release sent to the window at the point
// where it shows `at` of `control` (the control's centre when no point is
// given), so that whatever the window shows there takes it, as it takes a
// person's click.
inline void clickOnWindow(QWidget* control, QPoint at = {}, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* window = control->window();
    const QPoint point = control->mapTo(window, at.isNull() ? control->rect().center() : at);
    QTest::mouseClick(window->windowHandle(), button, Qt::NoModifier, point);
}

// A person's typing, as the window system delivers it: each key to the
// window, which gives it to whatever holds its focus, seen or not. Any
// character, as a scanner or an input method types it.
inline void typeOnWindow(QWidget* window, const QString& text) {
    QWindow* handle = window->window()->windowHandle();
    for (const QChar ch : text) {
        // Printable ASCII keys are named by their upper-case character; others by their text alone.
        const int key = ch.unicode() > 0x20 && ch.unicode() < 0x7f ? ch.toUpper().unicode() : 0;
        qt_handleKeyEvent(handle, QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        qt_handleKeyEvent(handle, QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
    }
}

// A person's key press (Enter, Tab …), delivered to the window in the same way.
inline void pressOnWindow(QWidget* window, Qt::Key key) {
    QTest::keyClick(window->window()->windowHandle(), key);
}

// Keys stamped with their time, as the window system stamps them, on a clock
// of the tests' own that only goes forward: how fast they come is set by the
// test, whatever the machine's load. Each goes to the window of `window`
// (a message box is a window of its own), which gives it to its focus.
namespace keyclock {
inline ulong& now() {
    static ulong time = 100000000;
    return time;
}
inline void send(QWidget* window, QEvent::Type type, int key, const QString& text) {
    QKeyEvent event(type, key, Qt::NoModifier, text);
    event.setTimestamp(now());
    QCoreApplication::sendEvent(window->window()->windowHandle(), &event);
}
inline void click(QWidget* window, QChar ch) {
    // Printable ASCII keys are named by their upper-case character; others by their text alone.
    const int key = ch.unicode() > 0x20 && ch.unicode() < 0x7f ? ch.toUpper().unicode() : 0;
    send(window, QEvent::KeyPress, key, QString(ch));
    send(window, QEvent::KeyRelease, key, QString(ch));
}
inline void enter(QWidget* window) {
    send(window, QEvent::KeyPress, Qt::Key_Return, QStringLiteral("\r"));
    send(window, QEvent::KeyRelease, Qt::Key_Return, QStringLiteral("\r"));
}
} // namespace keyclock

// A barcode scanner's keys: after a pause, the code's characters a few
// milliseconds apart, without the Enter that scannerEnds() then types.
inline void scannerTypes(QWidget* window, const QString& code, ulong gapMs = 4) {
    keyclock::now() += 1000;
    for (const QChar ch : code) {
        keyclock::now() += gapMs;
        keyclock::click(window, ch);
    }
}
inline void scannerEnds(QWidget* window, ulong gapMs = 4) {
    keyclock::now() += gapMs;
    keyclock::enter(window);
}
// A scan as a scanner types it: the code and Enter, a few milliseconds apart.
inline void scanOnWindow(QWidget* window, const QString& code) {
    scannerTypes(window, code);
    scannerEnds(window);
}
// A person's typing: each key a good while after the one before.
inline void typeByHand(QWidget* window, const QString& text, ulong gapMs = 150) {
    for (const QChar ch : text) {
        keyclock::now() += gapMs;
        keyclock::click(window, ch);
    }
}
// A person's Enter, a good while after the last key.
inline void enterByHand(QWidget* window, ulong gapMs = 150) {
    keyclock::now() += gapMs;
    keyclock::enter(window);
}

// A person's choice of a menu command: a click where the menu bar shows the
// action named; for a command of a menu, a click on the menu's title, then
// one where the opened menu shows the command. Stops the test when neither
// shows it.
inline void chooseOnMenuBar(QMainWindow* window, const QString& actionName) {
    QMenuBar* bar = window->menuBar();
    QAction* action = window->findChild<QAction*>(actionName);
    QRect shown = action ? bar->actionGeometry(action) : QRect();
    if (shown.isEmpty() && action) {
        for (QAction* title : bar->actions()) {
            QMenu* menu = title->menu();
            if (!menu || !menu->actions().contains(action))
                continue;
            clickOnWindow(bar, bar->actionGeometry(title).center());
            if (!QTest::qWaitForWindowExposed(menu))
                qFatal("the menu %s did not open", qPrintable(title->text()));
            const QRect item = menu->actionGeometry(action);
            if (item.isEmpty())
                break;
            clickOnWindow(menu, item.center());
            return;
        }
    }
    if (shown.isEmpty())
        qFatal("the menu bar shows no %s", qPrintable(actionName));
    clickOnWindow(bar, shown.center());
}

// A person's choice of a command in a menu of the menu bar: a click where
// the bar shows the menu, then one where the opened menu shows the command.
inline void chooseInMenu(QMainWindow* window, const QString& menuName, const QString& actionName) {
    chooseOnMenuBar(window, menuName);
    QAction* opener = window->findChild<QAction*>(menuName);
    QMenu* menu = opener ? opener->menu() : nullptr;
    if (!menu || !QTest::qWaitFor([menu] { return menu->isVisible(); }))
        qFatal("the menu %s did not open", qPrintable(menuName));
    QAction* action = menu->findChild<QAction*>(actionName);
    const QRect shown = action ? menu->actionGeometry(action) : QRect();
    if (shown.isEmpty() || !action->isVisible())
        qFatal("the menu %s shows no %s", qPrintable(menuName), qPrintable(actionName));
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier, shown.center());
}
