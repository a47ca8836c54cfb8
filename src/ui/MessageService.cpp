#include "ui/MessageService.h"

#include <QMessageBox>
#include <QWidget>

namespace {
QString captionOf(QWidget* parent) {
    QWidget* window = parent ? parent->window() : nullptr;
    return window ? window->windowTitle() : QString();
}
} // namespace

void MessageBoxService::inform(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, captionOf(m_parent), text, QMessageBox::Ok, m_parent);
    box.exec();
}

bool MessageBoxService::ask(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, captionOf(m_parent), text, QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
