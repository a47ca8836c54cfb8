/*
 * Implements the Progress callbacks for command-line work: begin records the part and its total,
 * advance rewrites the line in place at a terminal no more than once per interval, and end always
 * writes a final line with a newline. At a file or pipe, only end writes anything.
 */
#include "cli/ProgressPrinter.h"

#include "common/Messages.h"

#include <unistd.h>

ProgressPrinter::ProgressPrinter(std::FILE* stream, bool terminal, int interval)
    : m_stream(stream), m_terminal(terminal), m_interval(interval) {}

ProgressPrinter ProgressPrinter::onStandardError() {
    return ProgressPrinter(stderr, ::isatty(STDERR_FILENO) == 1);
}

void ProgressPrinter::begin(const QString& part, qint64 total) {
    m_part = part;
    m_total = total;
    if (m_terminal)
        write(Messages::progressLine(m_part, 0, m_total), false);
}

void ProgressPrinter::advance(qint64 done) {
    // m_shown is invalid until write has run, so a pipe, where begin writes nothing, never gets
    // advance lines.
    if (m_terminal && m_shown.isValid() && m_shown.elapsed() >= m_interval)
        write(Messages::progressLine(m_part, done, m_total), false);
}

void ProgressPrinter::end(qint64 done) {
    write(Messages::progressLine(m_part, done, m_total), true);
    // Invalidated so that a next part's advance waits for its begin to write first.
    m_shown.invalidate();
}

void ProgressPrinter::write(const QString& line, bool last) {
    const QByteArray text = line.toUtf8();
    if (m_terminal)
        std::fputs("\r\033[K", m_stream); // back to the start of the line, the old one cleared
    std::fwrite(text.constData(), 1, size_t(text.size()), m_stream);
    if (last)
        std::fputc('\n', m_stream);
    std::fflush(m_stream);
    m_shown.start();
}
