/*
 * Keeps the characters of the burst under way and the time of its last key; each new key is tested
 * against that time through follows, and enter and breakOff both end the burst.
 */
#include "common/ScanBurst.h"

bool ScanBurst::follows(qint64 ms) const {
    // With m_last at 1000, a key at 1030 follows and one at 1031 or 990 does not; an empty burst
    // follows nothing.
    return !m_characters.isEmpty() && ms >= m_last && ms - m_last <= longestGapMs;
}

bool ScanBurst::character(const QString& text, qint64 ms) {
    const bool carriesOn = follows(ms);
    if (!carriesOn)
        m_characters.clear();
    m_characters += text;
    m_last = ms;
    return carriesOn;
}

std::optional<QString> ScanBurst::enter(qint64 ms) {
    std::optional<QString> code;
    if (follows(ms) && m_characters.size() >= shortestScan)
        code = m_characters;
    breakOff();
    return code;
}

void ScanBurst::breakOff() {
    m_characters.clear();
    m_last = 0;
}
