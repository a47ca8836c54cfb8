#pragma once

#include "ui/BusyNotice.h"

#include <QString>

// Shows the busy notice (when the window has one) for as long as the scope
// lives. It is hidden when the scope ends, also when an error ends it, so
// that the error's message is never shown under the notice.
class BusyScope {
public:
    BusyScope(BusyNotice* notice, const QString& text) : m_notice(notice) {
        if (m_notice)
            m_notice->showNotice(text);
    }
    ~BusyScope() {
        if (m_notice)
            m_notice->hideNotice();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    BusyNotice* m_notice;
};
