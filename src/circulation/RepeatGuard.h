#pragma once

#include <QHash>
#include <QString>

// A barcode read twice in a moment (a scanner that reads twice, a trigger
// pressed twice) must not lend a book and take it back in one beep. After a
// read of a barcode wrote something (a lend, a return), another read of the
// same barcode at this desk within `windowMs` (setting [desk]
// repeat_guard_ms; 0 turns the guard off) is not acted on, whatever was
// read between. Reads that wrote nothing are not remembered. Times are the
// desk's monotonic clock in milliseconds, taken when the desk is ready for
// the next scan, so that reads queued during the pause after a write are
// guarded too.
class RepeatGuard {
public:
    explicit RepeatGuard(int windowMs) : m_windowMs(windowMs) {}

    // Whether a read of `code` now repeats one that wrote.
    bool isRepeat(const QString& code, qint64 nowMs) const;
    // A read of `code` wrote something; the desk was ready again at `nowMs`.
    void wrote(const QString& code, qint64 nowMs);

private:
    int m_windowMs;
    QHash<QString, qint64> m_written; // folded code → when its write was done
};
