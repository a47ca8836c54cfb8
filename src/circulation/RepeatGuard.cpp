/*
 * Remembers, per folded code, when a write finished, and reports a read of the same code within
 * the window as a repeat.
 */
#include "circulation/RepeatGuard.h"

#include "db/Dialect.h"

bool RepeatGuard::isRepeat(const QString& code, qint64 nowMs) const {
    if (m_windowMs <= 0)
        return false;
    const auto found = m_written.constFind(Dialect::foldedCode(code));
    // With a 800 ms window and a write at 1000, a read at 1700 is a repeat and one at 1800 is not.
    return found != m_written.constEnd() && nowMs - *found < m_windowMs;
}

void RepeatGuard::wrote(const QString& code, qint64 nowMs) {
    if (m_windowMs <= 0)
        return;
    // Only reads within the window matter: the rest are forgotten.
    for (auto it = m_written.begin(); it != m_written.end();)
        it = nowMs - *it >= m_windowMs ? m_written.erase(it) : std::next(it);
    m_written.insert(Dialect::foldedCode(code), nowMs);
}
