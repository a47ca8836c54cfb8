#pragma once

#include <QString>

class QWidget;

// Every message the program shows goes through here: notices and refusals
// with an OK button, questions with Yes and No, all without an icon. Tests
// put a scripted service in its place to read and answer them.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual void inform(const QString& text) = 0;
    // true for Yes
    virtual bool ask(const QString& text) = 0;
};

// The real thing: modal QMessageBox without icon, the window title as caption.
class MessageBoxService : public MessageService {
public:
    explicit MessageBoxService(QWidget* parent) : m_parent(parent) {}
    void inform(const QString& text) override;
    bool ask(const QString& text) override;

private:
    QWidget* m_parent;
};
