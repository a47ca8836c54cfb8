// Times the catalogue import of a 10,000-row workbook (.xlsx and .xls) into a catalogue of
// 100,000 copies, the reader import of 10,000 new readers into a register of 10,000, and the export of the
// whole catalogue list, against openpyxl doing the same reading or writing on the same files. Makes its
// inputs in a temporary folder.

#include "BenchSupport.h"
#include "Openpyxl.h"
#include "TestData.h"

#include "catalogue/CatalogueExport.h"
#include "catalogue/CatalogueImport.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/Sql.h"
#include "folder/Workbooks.h"
#include "readers/ReaderImport.h"
#include "spreadsheet/Workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int importRows = 10000;

// The same export as CatalogueExport, by Python: sqlite3 reads, openpyxl writes.
const char* const openpyxlExport = R"(
import re, sys, time, sqlite3
import openpyxl
from openpyxl.styles import Alignment
t = time.perf_counter()
db = sqlite3.connect("file:" + sys.argv[2] + "?mode=ro", uri=True)
lines = []
for barcode, title, price, owner in db.execute(
        "SELECT 条形码, 书名, 金额, 所有者 FROM 图书目录 ORDER BY 书名, 条形码, ID"):
    if lines and barcode is not None and lines[-1][0] == barcode:
        lines[-1][4] += 1
    else:
        lines.append([barcode, title, price, owner, 1])
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
for row in ws.iter_rows(max_row=min(ws.max_row, 5000), max_col=min(ws.max_column, 52)):
    for c in row:
        c.value = None
ws["A1"] = "图书室所有书籍名册"
ws["A1"].alignment = Alignment(horizontal="left")
for col, head in enumerate(["条形码", "书名", "金额", "所有者", "数量"], start=1):
    c = ws.cell(row=3, column=col, value=head)
    c.alignment = Alignment(horizontal="center")
plain = re.compile(r"^-?(0|[1-9][0-9]{0,11})(\.[0-9]{1,3})?$")
for r, (barcode, title, price, owner, copies) in enumerate(lines, start=4):
    ws.cell(row=r, column=1, value=barcode)
    ws.cell(row=r, column=2, value=title)
    ws.cell(row=r, column=3, value=float(price) if price and plain.match(price) else price)
    ws.cell(row=r, column=4, value=owner)
    c = ws.cell(row=r, column=5)
    c.number_format = "@"
    c.value = str(copies)
for letter, width in zip("ABCD", (17, 20, 8, 12)):
    ws.column_dimensions[letter].width = width
wb.save(sys.argv[1])
print((time.perf_counter() - t) * 1000)
)";

double median(const std::vector<double>& samples) {
    return Bench::figures(samples).median;
}

// The import workbook: heading row, then rows of barcode, title, price, owner and 1 to 3 copies.
void writeImportXlsx(const QString& path) {
    spreadsheet::createWorkbook(path, {"条形码", "书名", "金额", "所有者", "数量"});
    spreadsheet::ExportWorkbook book = spreadsheet::ExportWorkbook::open(path);
    for (int r = 0; r < importRows; ++r) {
        const int row = r + 2;
        book.setText(row, 1, QStringLiteral("978702%1").arg(r, 7, 10, QLatin1Char('0')));
        book.setText(row, 2, QStringLiteral("书名 %1").arg(r));
        book.setNumber(row, 3, r % 100 + 0.5);
        book.setText(row, 4, QStringLiteral("图书室"));
        book.setNumber(row, 5, 1 + r % 3);
    }
    book.save();
}

// The same rows as .xls: by LibreOffice when it is installed, else by the fixtures' BIFF8 writer.
QString makeImportXls(const QString& xlsx, QString* maker) {
    QString xls = Bench::libreOfficeXls(xlsx);
    if (!xls.isEmpty()) {
        *maker = QStringLiteral("LibreOffice");
        return xls;
    }
    xls = QFileInfo(xlsx).absolutePath() + QStringLiteral("/") + QFileInfo(xlsx).completeBaseName() +
          QStringLiteral(".xls");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {TestData::exchange(QStringLiteral("biff8.py")), xls, QString::number(importRows)});
    p.waitForFinished(300000);
    *maker = QStringLiteral("the fixtures' BIFF8 writer (LibreOffice is not installed)");
    return QFile::exists(xls) ? xls : QString();
}

// Times the whole import (read, validate, append in one transaction) a few times, removing the
// appended copies after each run. Returns the median; -1 when it was refused.
double timeImport(const QString& dataDir, QSqlDatabase db, qint64* records) {
    std::vector<double> samples;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        CatalogueImport import(dataDir);
        if (!import.read().done())
            return -1;
        import.append(db);
        samples.push_back(Bench::elapsedMs(timer));
        *records = import.recordCount();
        Sql::run(db, QStringLiteral("DELETE FROM 图书目录 WHERE 序号 > 100000"));
    }
    return median(samples);
}

// Times the read alone. Returns the median; -1 when it was refused.
double timeRead(const QString& dataDir) {
    std::vector<double> samples;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        CatalogueImport import(dataDir);
        if (!import.read().done())
            return -1;
        samples.push_back(Bench::elapsedMs(timer));
    }
    return median(samples);
}

// The reader import workbook: 10,000 new readers whose cards no stored reader holds.
void writeReaderXlsx(const QString& path) {
    spreadsheet::createWorkbook(path, {"阅览证", "姓名", "性别", "联系电话", "地址"});
    spreadsheet::ExportWorkbook book = spreadsheet::ExportWorkbook::open(path);
    for (int r = 0; r < importRows; ++r) {
        const int row = r + 2;
        book.setText(row, 1, QStringLiteral("R%1").arg(r, 4, 10, QLatin1Char('0')));
        book.setText(row, 2, QStringLiteral("读者%1").arg(r));
        book.setText(row, 3, r % 2 ? QStringLiteral("男") : QStringLiteral("女"));
        book.setText(row, 4, QStringLiteral("0431-%1").arg(r, 8, 10, QLatin1Char('0')));
        book.setText(row, 5, QStringLiteral("长春市某路%1号").arg(r));
    }
    book.save();
}

// The duplicate test of every row against the register, and the whole reader import (read,
// validate, append in one transaction), removing the appended readers after each run.
void benchReaderImport(const QString& dataDir, QSqlDatabase db) {
    writeReaderXlsx(QDir(dataDir).filePath(Workbooks::readerImportName() + QStringLiteral(".xlsx")));
    std::vector<double> validate;
    std::vector<double> whole;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        ReaderImport import(dataDir);
        if (!import.read().done())
            return;
        QElapsedTimer validating;
        validating.start();
        if (const Verdict valid = import.validate(db); !valid.done()) {
            std::printf("reader import refused: %s\n", qPrintable(valid.message));
            return;
        }
        validate.push_back(Bench::elapsedMs(validating));
        if (const Verdict appended = import.append(db); !appended.done()) {
            std::printf("reader import refused: %s\n", qPrintable(appended.message));
            return;
        }
        whole.push_back(Bench::elapsedMs(timer));
        Sql::run(db, QStringLiteral("DELETE FROM 用户数据 WHERE 阅览证 LIKE 'R%'"));
    }
    std::printf("# reader import: %d rows into a register of 10000 readers\n", importRows);
    Bench::print("reader_validate_10000", validate);
    Bench::print("reader_import_xlsx_10000", whole);
}

void benchExport(const char* figure, const QString& dataDir) {
    QSqlDatabase db = Bench::openDatabase(dataDir);
    const QString path = Workbooks::exportPath(dataDir);
    const QString theirs = QDir(dataDir).filePath(QStringLiteral("openpyxl-export.xlsx"));
    std::vector<double> samples;
    std::size_t lines = 0;
    for (int run = 0; run < 3; ++run) {
        QFile::remove(path);
        spreadsheet::createWorkbook(path);
        QElapsedTimer timer;
        timer.start();
        const std::vector<CatalogueExport::Line> list = CatalogueExport::lines(db);
        spreadsheet::ExportWorkbook book = spreadsheet::ExportWorkbook::open(path);
        book.clearContents(5000, 52);
        CatalogueExport::write(book, list);
        book.save();
        samples.push_back(Bench::elapsedMs(timer));
        lines = list.size();
    }
    QFile::remove(theirs);
    spreadsheet::createWorkbook(theirs);
    const double openpyxl = Bench::pythonMs(openpyxlExport, {theirs, Database::filePath(dataDir)});
    std::printf("# %s: %zu lines from 100000 copies, %.1f MB workbook\n", figure, lines,
                double(QFileInfo(path).size()) / 1e6);
    Bench::printAgainstOpenpyxl(figure, median(samples), openpyxl);
    db.close();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString dataDir = dir.filePath(QStringLiteral("data"));
    Bench::createFilled(dataDir, Bench::Size{100000, 20000, 10000, 0});
    {
        QSqlDatabase db = Bench::openDatabase(dataDir);
        const QString xlsx =
            QDir(dataDir).filePath(Workbooks::catalogueImportName() + QStringLiteral(".xlsx"));
        writeImportXlsx(xlsx);
        QString maker;
        const QString xls = makeImportXls(xlsx, &maker);
        const double openpyxlRead = Bench::pythonMs(Bench::openpyxlReadScript, {xlsx});

        qint64 records = 0;
        const double importXlsx = timeImport(dataDir, db, &records);
        std::printf("# import: %d rows making %lld copies, appended to 100000 copies\n", importRows,
                    static_cast<long long>(records));
        Bench::printAgainstOpenpyxl("import_xlsx_10000", importXlsx, openpyxlRead);
        Bench::printAgainstOpenpyxl("import_read_xlsx_10000", timeRead(dataDir), openpyxlRead);

        if (xls.isEmpty()) {
            std::printf("import_xls_10000 skipped: no .xls could be made\n");
        } else {
            // The .xlsx is taken first when both are there.
            const QString aside = xlsx + QStringLiteral(".aside");
            QFile::rename(xlsx, aside);
            std::printf(
                "# .xls written by %s; openpyxl cannot read .xls, so it is compared with its .xlsx reading\n",
                qPrintable(maker));
            Bench::printAgainstOpenpyxl("import_xls_10000", timeImport(dataDir, db, &records), openpyxlRead);
            Bench::printAgainstOpenpyxl("import_read_xls_10000", timeRead(dataDir), openpyxlRead);
            QFile::rename(aside, xlsx);
        }
        benchReaderImport(dataDir, db);
        db.close();
    }
    Connection(QStringLiteral("bench")).release();

    benchExport("export_catalogue_100000", dataDir);
    Connection(QStringLiteral("bench")).release();

    // The longest list: every copy with a barcode of its own, 100,000 lines.
    const QString distinctDir = dir.filePath(QStringLiteral("distinct"));
    Bench::createFilled(distinctDir, Bench::Size{100000, 100000, 10000, 0});
    benchExport("export_catalogue_100000_lines", distinctDir);
    Connection(QStringLiteral("bench")).release();
    return 0;
}
