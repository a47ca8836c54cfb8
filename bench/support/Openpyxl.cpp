/*
 * Runs outside tools as child processes to compare this program with them. pythonMs runs a script
 * with python3 -c and reads the milliseconds the script prints on its last line;
 * printAgainstOpenpyxl prints that figure beside this program's own. libreOfficeXls converts an
 * .xlsx with a headless soffice. A missing tool gives -1 or an empty path, not a stop.
 */
#include "Openpyxl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

namespace Bench {

double pythonMs(const char* script, const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
    // Waits up to ten minutes; a timeout, a crash or a nonzero exit, such as a failed import of
    // openpyxl, gives -1.
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
    bool ok = false;
    // Output that is not a number gives -1.
    const double ms = lines.isEmpty() ? -1 : lines.last().trimmed().toDouble(&ok);
    return ok ? ms : -1;
}

const char* const openpyxlReadScript = R"(
import sys, time
import openpyxl
t = time.perf_counter()
wb = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)
rows = [[c for c in r] for r in wb.active.iter_rows(values_only=True)]
print((time.perf_counter() - t) * 1000)
)";

void printAgainstOpenpyxl(const char* figure, double ms, double openpyxlMs) {
    // The ratio is openpyxl's time over this program's: 120 ms against 40 ms prints 3.0.
    if (openpyxlMs > 0)
        std::printf("%s ms=%.1f openpyxl_ms=%.1f ratio=%.1f\n", figure, ms, openpyxlMs, openpyxlMs / ms);
    else
        std::printf("%s ms=%.1f openpyxl_ms=n/a (no /usr/bin/python3 with openpyxl)\n", figure, ms);
    std::fflush(stdout);
}

QString libreOfficeXls(const QString& xlsx) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return {};
    const QFileInfo info(xlsx);
    const QString outDir = info.absolutePath();
    QProcess p;
    p.start(soffice, {QStringLiteral("--headless"),
                      QStringLiteral("-env:UserInstallation=file://") +
                          QDir(outDir).filePath(QStringLiteral("lo-profile")),
                      QStringLiteral("--convert-to"), QStringLiteral("xls"), QStringLiteral("--outdir"),
                      outDir, xlsx});
    p.waitForFinished(300000);
    const QString xls = QDir(outDir).filePath(info.completeBaseName() + QStringLiteral(".xls"));
    // Success is judged by whether the .xls file exists, not by soffice's exit status.
    return QFile::exists(xls) ? xls : QString();
}

} // namespace Bench
