#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// How a barcode scanner's typing is told from a person's, by the time of
// each key alone: a scanner types a code as a burst of characters and ends
// it with Enter, each key following the one before within longestGapMs; a
// person's keys come further apart. A scan is at least shortestScan
// characters long, so that a person's character and Enter pressed together
// stay a person's.
//
// The times are the keys' time stamps in milliseconds, as the window system
// gives them; a time that goes back counts as a gap.
class ScanBurst {
public:
    static constexpr qint64 longestGapMs = 30;
    static constexpr int shortestScan = 2;

    // A key that types a character, at `ms`. True when it carries on the
    // burst under way; false when it begins a new one (the keys before it
    // were no scan).
    bool character(const QString& text, qint64 ms);
    // Enter at `ms`: the code typed when it ends a scan, nothing when it is a
    // person's Enter. Either way no burst is under way afterwards.
    std::optional<QString> enter(qint64 ms);
    // Any other key (Tab, Backspace, an arrow, a key held down or pressed
    // with Ctrl): no burst is under way.
    void breakOff();

    // Whether a key at `ms` follows on the burst under way.
    bool follows(qint64 ms) const;
    // The characters of the burst under way.
    const QString& characters() const { return m_characters; }

private:
    QString m_characters;
    qint64 m_last = 0;
};
