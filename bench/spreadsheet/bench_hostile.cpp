// Reads and exports each hostile workbook of the limits tests, and a 100,000-row catalogue export
// for comparison, each in a child process; prints the wall time, the processor time (steadier
// than the wall time on a busy machine), the peak memory (resident set) and how it ended. A child is stopped
// at 4 GiB of address space or 60 s of processor time so a workbook that would take more cannot take the
// machine with it.
//
//   bench_hostile [folder of hostile workbooks]

#include "TestData.h"
#include "spreadsheet/Workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace spreadsheet;

namespace {

constexpr rlim_t addressLimit = 4ull << 30;
constexpr rlim_t cpuLimit = 60;

enum Outcome { Done = 0, Refused = 10, OutOfMemory = 11, OtherError = 12 };

int readIt(const QString& path) {
    const Sheet sheet = readActiveSheet(path);
    return sheet.lastRow() >= 0 ? Done : OtherError;
}

int exportIt(const QString& path) {
    ExportWorkbook book = ExportWorkbook::open(path);
    book.clearContents();
    for (int r = 1; r <= 3; ++r) {
        book.setNumberFormat(r, 1, QStringLiteral("@"));
        book.setText(r, 1, QStringLiteral("B-%1").arg(r));
        book.setNumberFormat(r, 2, QStringLiteral("yyyy-m-d"));
        book.setDate(r, 2, QDate(2024, 3, r));
        book.setHorizontalAlignment(r, 3, Alignment::Center);
        book.setNumber(r, 3, r * 2.5);
    }
    book.setColumnWidth(2, 20);
    book.save();
    return Done;
}

// Runs one operation in a child; prints a line of figures.
void measure(const char* label, const QString& path, int (*operation)(const QString&)) {
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit as{addressLimit, addressLimit};
        const rlimit cpu{cpuLimit, cpuLimit + 10};
        setrlimit(RLIMIT_AS, &as);
        setrlimit(RLIMIT_CPU, &cpu);
        int code = OtherError;
        try {
            code = operation(path);
        } catch (const WorkbookError& e) {
            std::fprintf(stderr, "  %s\n", e.message().toLocal8Bit().constData());
            code = Refused;
        } catch (const std::bad_alloc&) {
            code = OutOfMemory;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "  %s\n", e.what());
        }
        std::fflush(stderr);
        _exit(code);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double peakMb = usage.ru_maxrss / 1024.0;
    const double cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    QByteArray how;
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        how = sig == SIGXCPU ? QByteArray("stopped at the 60 s processor limit")
                             : QByteArray("killed by ") + QByteArray(strsignal(sig));
    } else {
        switch (WEXITSTATUS(status)) {
        case Done:
            how = "done";
            break;
        case Refused:
            how = "refused with a message";
            break;
        case OutOfMemory:
            how = "out of memory at the 4 GiB limit";
            break;
        default:
            how = "failed";
        }
    }
    std::printf("%-30s %-7s %8.2f s %8.2f s %9.1f MB  %s\n", qPrintable(QFileInfo(path).fileName()), label,
                seconds, cpuSeconds, peakMb, how.constData());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : TestData::source(QStringLiteral("tests/spreadsheet/hostile"));
    QTemporaryDir dir;

    // The reference: a catalogue export of 100,000 rows, as the program writes it.
    const QString large = dir.filePath("catalogue-100000.xlsx");
    createWorkbook(large, {"条形码", "书名", "金额", "所有者", "数量"});
    {
        ExportWorkbook book = ExportWorkbook::open(large);
        for (int r = 2; r <= 100001; ++r) {
            book.setNumberFormat(r, 1, QStringLiteral("@"));
            book.setText(r, 1, QString::number(9787020000000LL + r));
            book.setText(r, 2, QStringLiteral("书名 %1").arg(r));
            book.setNumber(r, 3, r * 1.5);
            book.setText(r, 4, QStringLiteral("图书室"));
            book.setNumber(r, 5, 1 + r % 3);
        }
        book.save();
    }

    QStringList files = QDir(folder).entryList({"*.xlsx", "*.xls"}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no workbooks in %s\n", qPrintable(folder));
        return 1;
    }
    std::printf("%-30s %-7s %10s %10s %12s  %s\n", "workbook", "action", "wall", "processor", "peak memory",
                "outcome");
    QStringList paths{large};
    for (const QString& f : files)
        paths << QDir(folder).filePath(f);
    for (const QString& path : paths) {
        measure("read", path, readIt);
        const QString copy = dir.filePath("export-" + QFileInfo(path).fileName());
        QFile::remove(copy);
        QFile::copy(path, copy);
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        measure("export", copy, exportIt);
    }
    return 0;
}
