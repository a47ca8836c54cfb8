#include "ui/BusyNotice.h"

#include "ui/Controls.h"
#include "ui/Layout.h"

#include <QCoreApplication>
#include <QLabel>

BusyNotice::BusyNotice(QWidget* parent) : QFrame(parent), m_label(new QLabel(this)) {
    setObjectName(QStringLiteral("Frame16"));
    setFrameShape(QFrame::Box);
    Layout::place(this, 2760, 2160, 6855, 855);
    Layout::setBackground(this, palette().color(QPalette::Window));
    m_label->setObjectName(QStringLiteral("Label35"));
    m_label->setText(QStringLiteral("系统正为您导入数据库，请稍侯……"));
    m_label->setFont(Layout::songti(15));
    Layout::setTextColor(m_label, Layout::fromWindowsColor(Layout::redText));
    Layout::place(m_label, 360, 315, 6135, 375);
    Controls::drawnOnContainer(m_label);
    hide();
}

void BusyNotice::showNotice(const QString& text) {
    m_label->setText(text);
    show(); // in its place in the stacking order, beneath the import notice and the calendars
    // The work that follows blocks the window: paint the notice first.
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void BusyNotice::hideNotice() {
    hide();
}
