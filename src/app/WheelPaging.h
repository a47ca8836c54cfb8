#pragma once

#include <QAbstractItemView>
#include <QObject>
#include <QPointer>

class QWheelEvent;
class QWidget;

// Mouse-wheel paging in the window's grids. While one of the grids has the
// keyboard focus, a wheel hook on the application is in place: one notch of
// the wheel anywhere in the window (a vertical angle delta of exactly 120, no
// key or mouse button held) pages that grid as its own Page Up (away from the
// user) or Page Down (towards the user) key does, and the notch goes no
// further. Every other wheel event, and every wheel event while no grid has
// the focus, takes its usual course.
class WheelPaging : public QObject {
    Q_OBJECT
public:
    // Watches the grids MSHFlexGrid1 to MSHFlexGrid4 of the window; the
    // paging object is a child of the window.
    static WheelPaging* attach(QWidget* window);

    explicit WheelPaging(QWidget* window);
    ~WheelPaging() override;
    void watch(QAbstractItemView* grid);

    // The grid the hook pages while it is in place, or null.
    QAbstractItemView* pagedGrid() const { return m_installed ? m_grid.data() : nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void install(QAbstractItemView* grid); // the grid got the focus
    void remove();                         // the grid lost the focus
    bool isNotch(const QWheelEvent& wheel, int* direction) const;

    QWidget* m_window;
    QPointer<QAbstractItemView> m_grid;
    bool m_installed = false;
};
