/*
 * Turns single wheel notches into Page Up and Page Down keys for the focused grid of one window.
 * attach has each named grid watched for focus. A grid gaining focus installs one application-wide
 * filter and becomes the paged grid, and losing focus removes the filter. While it is installed, a
 * qualifying wheel event on any widget of the window is swallowed, and a key press and release go
 * to the grid instead.
 */
#include "app/WheelPaging.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

namespace {
const int notch = 120; // angle delta of one wheel notch, in eighths of a degree
}

WheelPaging* WheelPaging::attach(QWidget* window) {
    auto* paging = new WheelPaging(window);
    // Grids 1 to 4 are found by object name. A missing grid is only warned about, and the others
    // still page.
    for (int number = 1; number <= 4; ++number) {
        const QString name = QStringLiteral("MSHFlexGrid%1").arg(number);
        if (auto* grid = window->findChild<QAbstractItemView*>(name))
            paging->watch(grid);
        else
            qWarning("wheel paging: no grid named %s", qPrintable(name));
    }
    return paging;
}

WheelPaging::WheelPaging(QWidget* window) : QObject(window), m_window(window) {}

WheelPaging::~WheelPaging() {
    remove();
}

void WheelPaging::watch(QAbstractItemView* grid) {
    grid->installEventFilter(this);
}

void WheelPaging::install(QAbstractItemView* grid) {
    m_grid = grid;
    // Focus moving from one grid to another only switches m_grid. The application filter is
    // installed once.
    if (m_installed)
        return; // one hook, whichever grid has the focus
    qApp->installEventFilter(this);
    m_installed = true;
}

void WheelPaging::remove() {
    if (!m_installed)
        return;
    qApp->removeEventFilter(this);
    m_installed = false;
    m_grid = nullptr;
}

bool WheelPaging::isNotch(const QWheelEvent& wheel, int* direction) const {
    if (wheel.modifiers() != Qt::NoModifier || wheel.buttons() != Qt::NoButton)
        return false;
    const QPoint delta = wheel.angleDelta();
    // For example, (0, 120) is one notch away from the user and gives direction -1, which is Page
    // Up. (0, 240) or (0, 30) fails and scrolls as usual.
    if (delta.x() != 0 || (delta.y() != notch && delta.y() != -notch))
        return false;
    *direction = delta.y() > 0 ? -1 : 1; // away from the user pages up
    return true;
}

bool WheelPaging::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        if (auto* grid = qobject_cast<QAbstractItemView*>(watched))
            install(grid);
        break;
    case QEvent::FocusOut:
        // Only the grid being paged takes the hook down. A FocusOut from any other watched grid
        // leaves it in place.
        if (watched == m_grid)
            remove();
        break;
    case QEvent::Wheel: {
        // Widgets only: the window system's window sees the same wheel event first.
        auto* target = qobject_cast<QWidget*>(watched);
        if (!m_installed || !m_grid || !target || target->window() != m_window)
            break;
        int direction = 0;
        if (!isNotch(*static_cast<QWheelEvent*>(event), &direction))
            break;
        const int key = direction < 0 ? Qt::Key_PageUp : Qt::Key_PageDown;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(m_grid, &press);
        QCoreApplication::sendEvent(m_grid, &release);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
