#pragma once

#include <QAction>
#include <QMainWindow>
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
// action named. Stops the test when the bar shows no such entry.
inline void chooseOnMenuBar(QMainWindow* window, const QString& actionName) {
    QMenuBar* bar = window->menuBar();
    QAction* action = window->findChild<QAction*>(actionName);
    const QRect shown = action ? bar->actionGeometry(action) : QRect();
    if (shown.isEmpty())
        qFatal("the menu bar shows no %s", qPrintable(actionName));
    clickOnWindow(bar, shown.center());
}
