// Times reading and exporting workbooks against openpyxl doing the same on the same files.
// Makes its inputs in a temporary folder; prints one line per figure.

#include "spreadsheet/Workbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

using namespace spreadsheet;

namespace {

// Runs openpyxl on a script; returns the milliseconds it reports, or -1.
double openpyxlMs(const QString& script, const QStringList& args) {
    QProcess p;
    p.start("/usr/bin/python3", QStringList{"-c", script} + args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return p.readAllStandardOutput().trimmed().toDouble();
}

const char* const openpyxlRead = R"(
import sys, time
import openpyxl
t = time.perf_counter()
wb = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)
rows = [[c for c in r] for r in wb.active.iter_rows(values_only=True)]
print((time.perf_counter() - t) * 1000)
)";

const char* const openpyxlWrite = R"(
import sys, time, datetime
import openpyxl
rows, cols = int(sys.argv[2]), int(sys.argv[3])
t = time.perf_counter()
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
for r in range(2, rows + 2):
    ws.cell(row=r, column=1, value="978702%07d" % r).number_format = "@"
    ws.cell(row=r, column=2, value="书名 %d" % r)
    ws.cell(row=r, column=3, value=r * 1.5)
    if cols > 4:
        ws.cell(row=r, column=5, value="读者 %d" % r)
    c = ws.cell(row=r, column=4, value=datetime.date(2024, 1, 1) + datetime.timedelta(days=r % 365))
    c.number_format = "yyyy-m-d"
wb.save(sys.argv[1])
print((time.perf_counter() - t) * 1000)
)";

void fill(ExportWorkbook& book, int rows, int columns) {
    for (int r = 2; r < rows + 2; ++r) {
        book.setNumberFormat(r, 1, "@");
        book.setText(r, 1, QString::number(9787020000000LL + r));
        book.setText(r, 2, QStringLiteral("书名 %1").arg(r));
        book.setNumber(r, 3, r * 1.5);
        book.setNumberFormat(r, 4, "yyyy-m-d");
        book.setDate(r, 4, QDate(2024, 1, 1).addDays(r % 365));
        if (columns > 4)
            book.setText(r, 5, QStringLiteral("读者 %1").arg(r));
    }
}

void print(const char* name, double ms, double openpyxl) {
    if (openpyxl > 0)
        std::printf("%s ms=%.1f openpyxl_ms=%.1f ratio=%.1f\n", name, ms, openpyxl, openpyxl / ms);
    else
        std::printf("%s ms=%.1f openpyxl_ms=n/a (no /usr/bin/python3 with openpyxl)\n", name, ms);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QStringList headings = {"ISBN", "书名", "价格", "日期", "读者"};

    // The 10,000-row input, written by this component.
    const QString input = dir.filePath("read-10000.xlsx");
    createWorkbook(input, headings);
    {
        ExportWorkbook book = ExportWorkbook::open(input);
        fill(book, 10000, 5);
        book.save();
    }
    QElapsedTimer timer;
    timer.start();
    Sheet sheet = readActiveSheet(input);
    double ms = timer.nsecsElapsed() / 1e6;
    if (sheet.lastRow() != 10001)
        return 1;
    print("read_xlsx_10000", ms, openpyxlMs(openpyxlRead, {input}));

    // The same workbook as .xls, converted once by LibreOffice when it is installed.
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty()) {
        std::printf("read_xls_10000 skipped: LibreOffice (soffice) is not installed to make the .xls\n");
    } else {
        QProcess p;
        p.start(soffice, {"--headless", "-env:UserInstallation=file://" + dir.filePath("lo-profile"),
                          "--convert-to", "xls", "--outdir", dir.path(), input});
        p.waitForFinished(300000);
        const QString xls = dir.filePath("read-10000.xls");
        if (!QFile::exists(xls)) {
            std::printf("read_xls_10000 skipped: LibreOffice did not convert the workbook\n");
        } else {
            timer.restart();
            sheet = readActiveSheet(xls);
            ms = timer.nsecsElapsed() / 1e6;
            if (sheet.lastRow() != 10001)
                return 1;
            // openpyxl cannot read .xls; the figure compares with its .xlsx reading.
            print("read_xls_10000", ms, openpyxlMs(openpyxlRead, {input}));
        }
    }

    struct Export {
        const char* name;
        int rows;
        int columns;
    };
    for (const Export& e :
         {Export{"export_xlsx_100000x5", 100000, 5}, Export{"export_xlsx_5000x4", 5000, 4}}) {
        const QString ours = dir.filePath(QStringLiteral("ours-%1.xlsx").arg(e.rows));
        const QString theirs = dir.filePath(QStringLiteral("theirs-%1.xlsx").arg(e.rows));
        createWorkbook(ours, headings.mid(0, e.columns));
        QFile::copy(ours, theirs);
        timer.restart();
        ExportWorkbook book = ExportWorkbook::open(ours);
        book.clearContents();
        fill(book, e.rows, e.columns);
        book.setColumnWidth(2, 30);
        book.save();
        ms = timer.nsecsElapsed() / 1e6;
        print(e.name, ms,
              openpyxlMs(openpyxlWrite, {theirs, QString::number(e.rows), QString::number(e.columns)}));
    }
    return 0;
}
