#pragma once

#include <QString>

class QWidget;

// Every message the program shows goes through here: notices and refusals
// with an OK button, questions with Yes and No, all without an icon. Tests
// put a scripted service in its place to read and answer them.
class MessageService {
public:
    virtual ~MessageService() = default;
    enum class Answer { Yes, No };

    virtual void inform(const QString& text) = 0;
    // true for Yes. byDefault is the answer Enter gives: No for the questions
    // before a deletion, so that a reflexive Enter deletes nothing.
    virtual bool ask(const QString& text, Answer byDefault = Answer::No) = 0;
};

// The real thing: modal QMessageBox without icon, the window title as caption,
// its buttons 确定, 是 and 否. A scan typed while one is up neither closes it
// nor is lost: the box names the code not taken (ScanGuard).
class MessageBoxService : public MessageService {
public:
    explicit MessageBoxService(QWidget* parent) : m_parent(parent) {}
    void inform(const QString& text) override;
    bool ask(const QString& text, Answer byDefault = Answer::No) override;

private:
    QWidget* m_parent;
};
