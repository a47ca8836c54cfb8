#include "ui/MessageService.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace {
QString captionOf(QWidget* parent) {
    QWidget* window = parent ? parent->window() : nullptr;
    return window ? window->windowTitle() : QString();
}
} // namespace

void MessageBoxService::inform(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, captionOf(m_parent), text, QMessageBox::Ok, m_parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

bool MessageBoxService::ask(const QString& text, Answer byDefault) {
    QMessageBox box(QMessageBox::NoIcon, captionOf(m_parent), text, QMessageBox::Yes | QMessageBox::No,
                    m_parent);
    // The questions name their answers （是/否）: the buttons carry those words
    // whatever translation is installed.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    box.setDefaultButton(byDefault == Answer::Yes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
