#pragma once

#include "ui/MessageService.h"

#include <QString>
#include <exception>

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
