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
// action named, or, for a command of a menu on the bar, a click on the menu
// and then one where the opened menu shows the command. Stops the test when
// neither shows it.
inline void chooseOnMenuBar(QMainWindow* window, const QString& actionName) {
    QMenuBar* bar = window->menuBar();
    QAction* action = window->findChild<QAction*>(actionName);
    QRect shown = action ? bar->actionGeometry(action) : QRect();
    if (!shown.isEmpty()) {
        clickOnWindow(bar, shown.center());
        return;
    }
    for (QMenu* menu : bar->findChildren<QMenu*>()) {
        if (!action || !menu->actions().contains(action) || bar->actionGeometry(menu->menuAction()).isEmpty())
            continue;
        clickOnWindow(bar, bar->actionGeometry(menu->menuAction()).center());
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
            qFatal("the menu of %s did not open", qPrintable(actionName));
        shown = menu->actionGeometry(action);
        if (!shown.isEmpty()) {
            clickOnWindow(menu, shown.center());
            return;
        }
    }
    qFatal("the menu bar shows no %s", qPrintable(actionName));
}
