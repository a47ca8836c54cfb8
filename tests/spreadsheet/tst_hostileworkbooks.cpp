// Hostile workbooks (made by hostile/make_hostile.py): each is read and exported in a child
// process under a memory limit and a processor-time limit, and must end in a message (or, within
// the limits, in a correct result), never in a crash, a hang or memory exhaustion.

#include "TestData.h"
#include "TestFiles.h"
#include "spreadsheet/Workbook.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace spreadsheet;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// What a child may use beyond what the test process already has. An address-space limit does not
// work with the address sanitizer's shadow memory; there the child's peak resident size is
// checked instead, with room for the sanitizer's own overhead.
constexpr qint64 memoryBudget = 1ll << 30;
constexpr qint64 sanitizedPeakLimit = 3ll << 30;
// A hang guard, far above what any of these takes.
constexpr rlim_t processorSeconds = 120;

qint64 addressSpace() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
}

struct ChildResult {
    QString output; // what the child wrote
    bool exited = false;
    int signal = 0;
    qint64 peakBytes = 0;
};

// Runs work in a child process under the limits; work returns the text the parent checks.
ChildResult runLimited(const std::function<QString()>& work) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const qint64 limit = addressSpace() + memoryBudget;
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (!sanitized) {
            const rlimit as{rlim_t(limit), rlim_t(limit)};
            setrlimit(RLIMIT_AS, &as);
        }
        const rlimit cpu{processorSeconds, processorSeconds};
        setrlimit(RLIMIT_CPU, &cpu);
        QString out;
        try {
            out = work();
        } catch (const WorkbookError& e) {
            out = "error: " + e.message();
        } catch (const std::bad_alloc&) {
            out = "out of memory";
        } catch (const std::exception& e) {
            out = QString("exception: ") + e.what();
        }
        const QByteArray bytes = out.toUtf8();
        [[maybe_unused]] const ssize_t n = ::write(fds[1], bytes.constData(), size_t(bytes.size()));
        ::close(fds[1]);
        _exit(0);
    }
    ::close(fds[1]);
    QByteArray output;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        output.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    ChildResult r;
    r.output = QString::fromUtf8(output);
    r.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    r.peakBytes = qint64(usage.ru_maxrss) * 1024;
    return r;
}

void checkChild(const ChildResult& r) {
    QVERIFY2(r.exited,
             qPrintable(QString("the child ended by signal %1 (%2)").arg(r.signal).arg(strsignal(r.signal))));
    if (sanitized)
        QVERIFY2(r.peakBytes < sanitizedPeakLimit, qPrintable(QString("peak %1 MB").arg(r.peakBytes >> 20)));
}

} // namespace

class HostileWorkbooksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readAndExport_data();
    void readAndExport();

private:
    QTemporaryDir m_dir;
};

// The reader never looks at column ranges, and the export copies the shared strings as they are:
// those files are refused only where they are read. The files "...-within" stay inside the limits.
void HostileWorkbooksTest::readAndExport_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("read"); // what the reading gives, or "refused"
    QTest::addColumn<bool>("exportRefused");
    const QString refused = "refused", empty = "read: 0 rows, A1 ", one = "read: 1 rows, A1 a";
    QTest::newRow("50,000 sheets and relationships") << "many-sheets.xlsx" << refused << true;
    QTest::newRow("4,000 sheets and relationships") << "many-sheets-within.xlsx" << one << false;
    QTest::newRow("a cell format 100,000 elements deep") << "deep-style.xlsx" << refused << true;
    QTest::newRow("10,000 full-width column ranges") << "many-cols-10000.xlsx" << empty << false;
    QTest::newRow("100,000 full-width column ranges") << "many-cols-100000.xlsx" << empty << true;
    QTest::newRow("styled columns past the last one") << "cols-past-the-edge.xlsx" << empty << false;
    QTest::newRow("40,000 number and cell formats") << "many-formats.xlsx" << refused << true;
    QTest::newRow("8,000 number and 60,000 cell formats") << "many-formats-within.xlsx" << one << false;
    QTest::newRow("two entries of one part name") << "duplicate-names.xlsx" << refused << true;
    QTest::newRow("a part declaring 1 GiB") << "declared-1gib.xlsx" << refused << true;
    QTest::newRow("a part declaring 4 KiB, inflating to 240 MB")
        << "understated-size.xlsx" << refused << true;
    QTest::newRow("a billion blanks in sheetData") << "billion-blanks.xlsx" << refused << true;
    QTest::newRow("20 million empty rows in 120 MB") << "parse-budget.xlsx" << refused << true;
    QTest::newRow("170 million empty rows") << "many-rows.xlsx" << refused << true;
    QTest::newRow("170 million empty shared strings") << "many-strings.xlsx" << refused << false;
}

void HostileWorkbooksTest::readAndExport() {
    QFETCH(QString, file);
    QFETCH(QString, read);
    QFETCH(bool, exportRefused);
    const bool readRefused = read == u"refused";
    const QString source = TestData::hostile(file);
    QVERIFY2(QFileInfo::exists(source), qPrintable(source));
    const QString damaged =
        QStringLiteral("error: 无法打开工作簿“%1”：文件已损坏或不是有效的工作簿。").arg(file);

    // Read as the import workbook.
    ChildResult r = runLimited([&] {
        const Sheet sheet = readActiveSheet(source);
        return QString("read: %1 rows, A1 %2").arg(sheet.lastRow()).arg(sheet.text(1, 1));
    });
    checkChild(r);
    QCOMPARE(r.output, readRefused ? damaged : read);

    // Placed as the export workbook: refused with nothing written, or exported and read back.
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    QVERIFY(QFile::copy(source, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = TestFiles::read(path);
    r = runLimited([&]() -> QString {
        ExportWorkbook book = ExportWorkbook::open(path);
        book.clearContents();
        book.setNumberFormat(2, 1, "@");
        book.setText(2, 1, "B-001");
        book.setNumberFormat(2, 2, "yyyy-m-d");
        book.setDate(2, 2, QDate(2024, 3, 5));
        book.setHorizontalAlignment(2, 3, Alignment::Center);
        book.setNumber(2, 3, 2.5);
        book.setColumnWidth(2, 20);
        book.save();
        try {
            const Sheet sheet = readActiveSheet(path);
            return QString("exported: %1 %2 %3").arg(sheet.text(2, 1), sheet.text(2, 2), sheet.text(2, 3));
        } catch (const WorkbookError& e) {
            return "exported, then error: " + e.message();
        }
    });
    checkChild(r);
    if (exportRefused) {
        QCOMPARE(r.output, damaged);
        QCOMPARE(TestFiles::read(path), before);
    } else if (readRefused) {
        QCOMPARE(r.output, QString("exported, then ") + damaged);
    } else {
        QCOMPARE(r.output, QString("exported: B-001 2024-3-5 2.5"));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{file});
}

QTEST_GUILESS_MAIN(HostileWorkbooksTest)
#include "tst_hostileworkbooks.moc"
