// How long work shows how far it is on the command line: in place at a
// terminal, no more often than its interval; one line per part into a file.
#include "cli/ProgressPrinter.h"

#include <QTest>
#include <cstdio>

namespace {

// What the printer wrote into a file of its own.
class Written {
public:
    Written() : m_file(std::tmpfile()) {}
    ~Written() { std::fclose(m_file); }
    std::FILE* file() { return m_file; }
    QString text() {
        std::fflush(m_file);
        std::rewind(m_file);
        QByteArray all;
        char buffer[4096];
        while (const size_t n = std::fread(buffer, 1, sizeof buffer, m_file))
            all.append(buffer, qsizetype(n));
        return QString::fromUtf8(all);
    }

private:
    std::FILE* m_file;
};

// Two parts as the copy onto the server tells them: a table whose rows are
// known, one read whose count is known only at its end.
void runWork(Progress& progress) {
    progress.begin(QStringLiteral("复制 图书目录"), 1000);
    for (qint64 done = 200; done <= 1000; done += 200)
        progress.advance(done);
    progress.end(1000);
    progress.begin(QStringLiteral("读取旧数据库 用户数据"), -1);
    progress.advance(10);
    progress.end(30);
}

const QString clear = QStringLiteral("\r\033[K");

} // namespace

class ProgressTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void intoAFileOneLinePerPart();
    void atATerminalInPlace();
    void atATerminalNoMoreOftenThanItsInterval();
};

void ProgressTest::intoAFileOneLinePerPart() {
    Written written;
    ProgressPrinter printer(written.file(), false, 0);
    runWork(printer);
    QCOMPARE(written.text(), QStringLiteral("复制 图书目录：1000/1000 行\n读取旧数据库 用户数据：30 行\n"));
}

void ProgressTest::atATerminalInPlace() {
    Written written;
    ProgressPrinter printer(written.file(), true, 0);
    runWork(printer);
    QCOMPARE(written.text(), clear + QStringLiteral("复制 图书目录：0/1000 行") + clear +
                                 QStringLiteral("复制 图书目录：200/1000 行") + clear +
                                 QStringLiteral("复制 图书目录：400/1000 行") + clear +
                                 QStringLiteral("复制 图书目录：600/1000 行") + clear +
                                 QStringLiteral("复制 图书目录：800/1000 行") + clear +
                                 QStringLiteral("复制 图书目录：1000/1000 行") + clear +
                                 QStringLiteral("复制 图书目录：1000/1000 行\n") + clear +
                                 QStringLiteral("读取旧数据库 用户数据：0 行") + clear +
                                 QStringLiteral("读取旧数据库 用户数据：10 行") + clear +
                                 QStringLiteral("读取旧数据库 用户数据：30 行\n"));
}

void ProgressTest::atATerminalNoMoreOftenThanItsInterval() {
    Written written;
    ProgressPrinter printer(written.file(), true, 60000);
    runWork(printer);
    QCOMPARE(written.text(), clear + QStringLiteral("复制 图书目录：0/1000 行") + clear +
                                 QStringLiteral("复制 图书目录：1000/1000 行\n") + clear +
                                 QStringLiteral("读取旧数据库 用户数据：0 行") + clear +
                                 QStringLiteral("读取旧数据库 用户数据：30 行\n"));
}

QTEST_GUILESS_MAIN(ProgressTest)
#include "tst_progress.moc"
