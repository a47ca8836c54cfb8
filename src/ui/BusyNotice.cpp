#include "ui/BusyNotice.h"

#include "ui/Layout.h"

#include <QCoreApplication>
#include <QLabel>

const FormTable::Table& BusyNotice::controls() {
    using namespace FormTable;
    using enum Kind; // before QFrame's Panel
    using P = BusyNotice;
    constexpr Font text = songti(15).inRed();
    // clang-format off
    static const Table table{
        // name     kind      in  left   top width height caption font use
        {"Frame16", Panel,    "", 2760, 2160, 6855, 855},
        {"Label35", TextLine, "",  360,  315, 6135, 375, QT_TRANSLATE_NOOP("BusyNotice", "系统正为您导入数据库，请稍侯……"), text, &P::m_label},
    };
    // clang-format on
    return table;
}

BusyNotice::BusyNotice(QWidget* parent) : QFrame(parent) {
    FormTable::build(this, controls());
    setFrameShape(QFrame::Box);
    Layout::setBackground(this, palette().color(QPalette::Window));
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
