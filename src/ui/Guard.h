#pragma once

#include "common/Messages.h"
#include "ui/MessageService.h"

#include <QString>
#include <exception>

inline QString failedActionMessage(const QString& action, const QString& cause) {
    return Messages::actionNotDone(action, cause);
}

// Runs a handler's work; an error of the database or of a workbook ends it
// at the failing step and is shown with its text. Whatever the failing
// operation had begun is rolled back by its transaction.
template <class Work> bool guarded(MessageService& messages, Work&& work) {
    try {
        work();
        return true;
    } catch (const std::exception& error) {
        messages.inform(QString::fromUtf8(error.what()));
        return false;
    }
}

// The same, with the message naming the action that was not done (a write
// that failed has been rolled back whole). `action` is read when the
// failure is shown, so a handler may name it more closely as it learns what
// it is doing (a scan that turns out to be a lending).
template <class Work> bool guarded(MessageService& messages, const QString& action, Work&& work) {
    try {
        work();
        return true;
    } catch (const std::exception& error) {
        messages.inform(failedActionMessage(action, QString::fromUtf8(error.what())));
        return false;
    }
}
