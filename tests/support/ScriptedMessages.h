#pragma once

#include "ui/MessageService.h"

#include <QList>
#include <QStringList>
#include <functional>

// Stands in for the message boxes: records every text shown and answers the
// questions from a queue. A question nobody scripted is answered No and
// recorded, so a test sees it.
class ScriptedMessages : public MessageService {
public:
    void inform(const QString& text) override {
        if (onMessage)
            onMessage(text);
        shown << text;
    }
    bool ask(const QString& text, Answer byDefault = Answer::No) override {
        if (onMessage)
            onMessage(text);
        asked << text;
        defaults << byDefault;
        if (answers.isEmpty()) {
            unscripted << text;
            return false;
        }
        return answers.takeFirst();
    }
    void clear() {
        shown.clear();
        asked.clear();
        defaults.clear();
        unscripted.clear();
    }

    QStringList shown;
    QStringList asked;
    QStringList unscripted;
    QList<Answer> defaults; // the default answer of each question asked
    QList<bool> answers;
    // Called as each message or question appears, to look at the window then.
    std::function<void(const QString&)> onMessage;
};
