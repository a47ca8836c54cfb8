#pragma once

#include <QAction>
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
