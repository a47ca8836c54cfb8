#pragma once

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
