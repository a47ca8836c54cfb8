#pragma once

#include "common/Progress.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdio>

// Shows the progress of long work on a stream of the command line.
//  - At a terminal: one line, written over in place ("\r", the line, and
//    the rest of the old line cleared), at most every `interval`
//    milliseconds, and left standing with a newline when its part ends.
//  - Into a file or a pipe: one line per part, when the part ends, so that a
//    log holds no half-written lines.
class ProgressPrinter final : public Progress {
public:
    ProgressPrinter(std::FILE* stream, bool terminal, int interval = 250);
    // On the standard error, in place when that is a terminal.
    static ProgressPrinter onStandardError();

    void begin(const QString& part, qint64 total) override;
    void advance(qint64 done) override;
    void end(qint64 done) override;

private:
    void write(const QString& line, bool last);

    std::FILE* m_stream;
    bool m_terminal;
    int m_interval;
    QString m_part;
    qint64 m_total = -1;
    QElapsedTimer m_shown; // since the line was last written
};
