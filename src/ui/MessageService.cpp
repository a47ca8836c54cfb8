#include "ui/MessageService.h"

#include "ui/Layout.h"
#include "ui/ScanGuard.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace {
QString captionOf(QWidget* parent) {
    QWidget* window = parent ? parent->window() : nullptr;
    return window ? window->windowTitle() : QString();
}

// A message box of a window is read at the window's 界面缩放.
void scaleText(QMessageBox& box) {
    if (qFuzzyCompare(Layout::scale(), 1.0))
        return;
    QFont font = box.font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * Layout::scale());
    else if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * Layout::scale())));
    box.setFont(font);
}
} // namespace

void MessageBoxService::inform(const QString& text) {
    ScanGuard::install(); // a scan neither closes the box nor is lost under it
    QMessageBox box(QMessageBox::NoIcon, captionOf(m_parent), text, QMessageBox::Ok, m_parent);
    box.button(QMessageBox::Ok)->setText(QCoreApplication::translate("MessageService", "确定"));
    scaleText(box);
    box.exec();
}

bool MessageBoxService::ask(const QString& text, Answer byDefault) {
    ScanGuard::install();
    QMessageBox box(QMessageBox::NoIcon, captionOf(m_parent), text, QMessageBox::Yes | QMessageBox::No,
                    m_parent);
    // The questions name their answers （是/否）: the buttons carry those words
    // whatever translation is installed.
    box.button(QMessageBox::Yes)->setText(QCoreApplication::translate("MessageService", "是"));
    box.button(QMessageBox::No)->setText(QCoreApplication::translate("MessageService", "否"));
    box.setDefaultButton(byDefault == Answer::Yes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    scaleText(box);
    return box.exec() == QMessageBox::Yes;
}
