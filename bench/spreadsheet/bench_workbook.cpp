// Times reading and exporting workbooks against openpyxl doing the same on the same files.
// Makes its inputs in a temporary folder; prints one line per figure.

#include "Openpyxl.h"
#include "spreadsheet/Workbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace spreadsheet;
using Bench::printAgainstOpenpyxl;
using Bench::pythonMs;

namespace {

// Mirrors fill() in Python: it loads the workbook named by its first argument, writes the same
// rows 2..rows+1 (column 5 only when cols exceeds 4) and saves it, and prints the milliseconds
// from load to save as its only output.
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

// Data rows start at row 2 so row 1 keeps the headings; 10,000 rows fill rows 2..10001.
void fill(ExportWorkbook& book, int rows, int columns) {
    for (int r = 2; r < rows + 2; ++r) {
        // Column 1 is formatted as text before the 13-digit number is written, e.g. r = 2 gives
        // 9787020000002.
        book.setNumberFormat(r, 1, "@");
        book.setText(r, 1, QString::number(9787020000000LL + r));
        book.setText(r, 2, QStringLiteral("书名 %1").arg(r));
        book.setNumber(r, 3, r * 1.5);
        book.setNumberFormat(r, 4, "yyyy-m-d");
        // The date cycles through one year: r = 2 gives 2024-01-03, and r = 365 wraps back to
        // 2024-01-01.
        book.setDate(r, 4, QDate(2024, 1, 1).addDays(r % 365));
        if (columns > 4)
            book.setText(r, 5, QStringLiteral("读者 %1").arg(r));
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QStringList headings = {"ISBN", "书名", "价格", "日期", "读者"};

    // The 10,000-row input, written by this component.
    const QString input = dir.filePath("read-10000.xlsx");
    // The input is written by this component, so the timed read parses files it produces itself.
    createWorkbook(input, headings);
    {
        ExportWorkbook book = ExportWorkbook::open(input);
        fill(book, 10000, 5);
        book.save();
    }
    QElapsedTimer timer;
    timer.start();
    Sheet sheet = readActiveSheet(input);
    // Only readActiveSheet is timed; writing the input above is not counted.
    double ms = timer.nsecsElapsed() / 1e6;
    // Heading row plus 10,000 data rows puts the last row at 10001; any other count exits with 1
    // before printing a figure.
    if (sheet.lastRow() != 10001)
        return 1;
    printAgainstOpenpyxl("read_xlsx_10000", ms, pythonMs(Bench::openpyxlReadScript, {input}));

    // The same workbook as .xls, converted once by LibreOffice when it is installed.
    const QString xls = Bench::libreOfficeXls(input);
    // An empty path means no .xls could be made, so this figure is reported as skipped.
    if (xls.isEmpty()) {
        std::printf("read_xls_10000 skipped: LibreOffice (soffice) is not installed to make the .xls\n");
    } else {
        timer.restart();
        sheet = readActiveSheet(xls);
        ms = timer.nsecsElapsed() / 1e6;
        if (sheet.lastRow() != 10001)
            return 1;
        // openpyxl cannot read .xls; the figure compares with its .xlsx reading.
        printAgainstOpenpyxl("read_xls_10000", ms, pythonMs(Bench::openpyxlReadScript, {input}));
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
        // Both sides start from one headings-only file; for 5000x4, mid(0, 4) keeps ISBN through
        // 日期.
        createWorkbook(ours, headings.mid(0, e.columns));
        QFile::copy(ours, theirs);
        // The timed span runs from open through save, the same span the script measures from load
        // to save.
        timer.restart();
        ExportWorkbook book = ExportWorkbook::open(ours);
        book.clearContents();
        fill(book, e.rows, e.columns);
        book.setColumnWidth(2, 30);
        book.save();
        ms = timer.nsecsElapsed() / 1e6;
        printAgainstOpenpyxl(
            e.name, ms,
            pythonMs(openpyxlWrite, {theirs, QString::number(e.rows), QString::number(e.columns)}));
    }
    return 0;
}
