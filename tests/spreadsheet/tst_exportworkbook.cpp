// Exports into existing workbooks: values and styles as another reader sees them, the parts left
// alone, and a save that never leaves a broken file behind.

#include "TestData.h"
#include "TestFiles.h"
#include "WorkbookFiles.h"
#include "spreadsheet/Workbook.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <QRandomGenerator>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

using namespace spreadsheet;

namespace {

// Counts the `<element` tags inside the first `<inside` … `</inside` span, returning 0 when either
// end is missing. Only a following space, '>' or '/' counts, so counting "numFmt" inside "numFmts"
// skips the `<numFmts` opener itself. For example, `<cellXfs count="2"><xf a="0"/><xf
// a="1"></xf></cellXfs>` gives 2.
int countOf(const QByteArray& xml, const char* element, const char* inside) {
    const qsizetype start = xml.indexOf(QByteArray(QByteArray("<") + inside));
    const qsizetype end = xml.indexOf(QByteArray(QByteArray("</") + inside), start);
    if (start < 0 || end < 0)
        return 0;
    const QByteArray part = xml.mid(start, end - start);
    int n = 0;
    for (const char next : {' ', '>', '/'})
        n += int(part.count(QByteArray(QByteArray("<") + element + next)));
    return n;
}

// Runs a Python script with openpyxl on a workbook; the script prints one JSON object.
QJsonObject openpyxl(const QString& script, const QString& path, bool* available) {
    QProcess p;
    // The script runs via -c, and the workbook path becomes its sys.argv[1].
    p.start("/usr/bin/python3", {"-c", script, path});
    *available = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit;
    if (!*available)
        return {};
    // The prelude exits with 3 when `import openpyxl` fails; that tells a missing library apart
    // from a script error.
    if (p.exitCode() == 3) { // no openpyxl
        *available = false;
        return {};
    }
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput());
    // Output that is not a JSON object logs the script's stderr and returns an empty object, so
    // the caller's comparisons fail with that log.
    if (!doc.isObject())
        qWarning("%s", p.readAllStandardError().constData());
    return doc.object();
}

// Each caller appends lines to this text that fill `out` and print it as JSON. `cell()` reports
// the value (dates cut to YYYY-MM-DD), openpyxl's data type, number format, horizontal alignment,
// and fill colour, or null when the cell has no fill type.
const char* const openpyxlPrelude = R"(
import json, sys
try:
    import openpyxl
except ImportError:
    sys.exit(3)
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
out = {"active": ws.title, "sheets": wb.sheetnames}
def cell(ref):
    c = ws[ref]
    v = c.value
    if hasattr(v, "isoformat"):
        v = v.isoformat()[:10]
    return {"value": v, "type": c.data_type, "format": c.number_format,
            "align": c.alignment.horizontal, "fill": c.fill.fgColor.rgb if c.fill.fill_type else None}
)";

} // namespace

class ExportWorkbookTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exportIntoTemplate();
    void untouchedParts_data();
    void untouchedParts();
    void repeatedExportAddsNoStyles();
    void textRoundTrip();
    void failedSaveKeepsOriginal();
    void symlinkedWorkbook();
    void createdWorkbooks();
    void openErrors();
    void saveRemovesLeftovers();
    void interruptedSaves();

private:
    // Shared by the tests that use file names of their own. Tests that list a folder's files make
    // a QTemporaryDir of their own, so other tests' files don't appear.
    QTemporaryDir m_dir;
};

void ExportWorkbookTest::exportIntoTemplate() {
    const QString path = copyTo(TestData::spreadsheet("export-template.xlsx"), m_dir, "书目导出.xlsx");
    {
        // `open` takes the file as it is on disk; nothing is written until `save()`.
        ExportWorkbook book = ExportWorkbook::open(path);
        book.clearContents();
        // The order the exports use: the format first, then the value.
        book.setNumberFormat(2, 1, "@");
        book.setNumber(2, 1, 12345);
        book.setText(2, 2, "红楼梦 & <续>");
        book.setHorizontalAlignment(2, 2, Alignment::Center);
        book.setNumber(2, 3, 2.5);
        book.setHorizontalAlignment(2, 3, Alignment::Left);
        book.setNumberFormat(2, 4, "yyyy-m-d");
        book.setDate(2, 4, QDate(2024, 3, 5));
        // Only a date value is set here, with no format, so the check below shows that a date
        // format is added.
        book.setDate(2, 5, QDate(2023, 12, 31)); // no date format set: it gets one
        // Column 60 is BH (2 × 26 + 8), past the template's last column.
        book.setNumber(7, 60, 1);                // beyond AZ: a new row and column
        book.setColumnWidth(2, 20);
        book.setColumnWidth(6, 12); // inside the E:H range of the template
        book.save();
    }

    const Sheet sheet = readActiveSheet(path);
    QCOMPARE(sheet.name(), QStringLiteral("导出"));
    // 12345 is written as a number into a cell formatted "@", and it reads back as text.
    QCOMPARE(sheet.cell(2, 1).kind, Cell::Kind::Text);
    QCOMPARE(sheet.text(2, 1), QStringLiteral("12345"));
    QCOMPARE(sheet.text(2, 2), QStringLiteral("红楼梦 & <续>"));
    QCOMPARE(sheet.text(2, 3), QStringLiteral("2.5"));
    QCOMPARE(sheet.cell(2, 4).kind, Cell::Kind::Date);
    // The date reads back in the cell's own format yyyy-m-d, so 5 March gives "2024-3-5" without
    // leading zeros.
    QCOMPARE(sheet.text(2, 4), QStringLiteral("2024-3-5"));
    QCOMPARE(sheet.text(2, 5), QStringLiteral("2023-12-31"));
    QVERIFY(sheet.isEmpty(1, 1));
    QVERIFY(sheet.isEmpty(3, 5));
    // Column 53 (BA) and row 5001 still hold the template's text after `clearContents()`, and row
    // 5001 is still the last row.
    QCOMPARE(sheet.text(1, 53), QStringLiteral("outside columns"));
    QCOMPARE(sheet.text(5001, 1), QStringLiteral("outside rows"));
    QCOMPARE(sheet.lastRow(), 5001);

    bool available = false;
    // The cells cover the values set above, the cleared cells A1 and C3, and the template's kept
    // text. The script also reports the font of A5001, every column width entry and a cell of the
    // sheet "其他", so the other sheet is shown to be kept as well.
    const QJsonObject o = openpyxl(QString(openpyxlPrelude) + R"(
for ref in ["A1", "A2", "B2", "C2", "D2", "E2", "C3", "BA1", "A5001", "BH7"]:
    out[ref] = cell(ref)
out["bold A5001"] = ws["A5001"].font.b
out["widths"] = {k: [d.min, d.max, d.width] for k, d in ws.column_dimensions.items()}
out["other"] = wb["其他"]["A1"].value
print(json.dumps(out))
)",
                                   path, &available);
    if (!available)
        QSKIP("no Python with openpyxl to check the export independently");
    QCOMPARE(o["active"].toString(), QStringLiteral("导出"));
    QCOMPARE(o["other"].toString(), QStringLiteral("keep me"));
    // Returns the object that the script's `cell()` produced for one reference.
    auto c = [&](const char* ref) { return o[ref].toObject(); };
    QVERIFY(c("A1")["value"].isNull());
    // A1's value was cleared but its fill is still there: clearing removes contents, not styles.
    QCOMPARE(c("A1")["fill"].toString(), QStringLiteral("00FFFF00")); // cleared, style kept
    QCOMPARE(c("A2")["value"].toString(), QStringLiteral("12345"));
    // openpyxl reports a string cell as type "s", which confirms that the number was stored as
    // text.
    QCOMPARE(c("A2")["type"].toString(), QStringLiteral("s"));
    QCOMPARE(c("A2")["format"].toString(), QStringLiteral("@"));
    QCOMPARE(c("A2")["fill"].toString(), QStringLiteral("00FFFF00"));
    QCOMPARE(c("B2")["value"].toString(), QStringLiteral("红楼梦 & <续>"));
    QCOMPARE(c("B2")["align"].toString(), QStringLiteral("center"));
    QCOMPARE(c("C2")["value"].toDouble(), 2.5);
    QCOMPARE(c("C2")["align"].toString(), QStringLiteral("left"));
    // openpyxl reads a real date here, which the prelude cuts to its ISO form.
    QCOMPARE(c("D2")["value"].toString(), QStringLiteral("2024-03-05"));
    QCOMPARE(c("D2")["format"].toString(), QStringLiteral("yyyy-m-d"));
    QCOMPARE(c("E2")["value"].toString(), QStringLiteral("2023-12-31"));
    QVERIFY(c("C3")["value"].isNull());
    QCOMPARE(c("C3")["fill"].toString(), QStringLiteral("00FFFF00"));
    QCOMPARE(c("BA1")["value"].toString(), QStringLiteral("outside columns"));
    QCOMPARE(c("A5001")["value"].toString(), QStringLiteral("outside rows"));
    QVERIFY(o["bold A5001"].toBool());
    QCOMPARE(c("BH7")["value"].toDouble(), 1.0);
    const QJsonObject widths = o["widths"].toObject();
    // A width set to 20 reads back as 20.7109375, and 12 as 12.7109375. Column C, not set by the
    // export, keeps the template's 30.0.
    QCOMPARE(widths["B"].toArray()[2].toDouble(), 20.7109375);
    QCOMPARE(widths["C"].toArray()[2].toDouble(), 30.0); // untouched
    QCOMPARE(widths["F"].toArray()[2].toDouble(), 12.7109375);
    // The template's E:H range is split around F and keeps its width elsewhere.
    QCOMPARE(widths["E"].toArray()[2].toDouble(), 13.0);
    QCOMPARE(widths["G"].toArray()[2].toDouble(), 13.0);
}

void ExportWorkbookTest::untouchedParts_data() {
    QTest::addColumn<QString>("file");
    // Each source workbook becomes one data row, named by its file name.
    for (const char* f : {"export-template.xlsx", "openpyxl.xlsx", "libreoffice.xlsx", "handmade.xlsx"})
        QTest::newRow(f) << TestData::spreadsheet(f);
}

void ExportWorkbookTest::untouchedParts() {
    QFETCH(QString, file);
    checkUntouchedParts(file, m_dir);
}

// Three exports into the same file, each setting the same formats and alignment. After the first
// round, the counts of cell styles and number formats must stay the same, so that a repeated
// export reuses the styles it added before.
void ExportWorkbookTest::repeatedExportAddsNoStyles() {
    const QString path = copyTo(TestData::spreadsheet("libreoffice.xlsx"), m_dir, "twice.xlsx");
    int xfs = 0, formats = 0;
    for (int round = 0; round < 3; ++round) {
        ExportWorkbook book = ExportWorkbook::open(path);
        book.clearContents();
        for (int r = 1; r <= 3; ++r) {
            book.setNumberFormat(r, 1, "@");
            book.setNumber(r, 1, r);
            book.setNumberFormat(r, 2, "yyyy-m-d");
            book.setDate(r, 2, QDate(2024, 1, r));
            book.setHorizontalAlignment(r, 3, Alignment::Center);
            book.setText(r, 3, "x");
        }
        book.save();
        const QByteArray styles = entries(path).value("xl/styles.xml");
        const int nowXfs = countOf(styles, "xf", "cellXfs");
        const int nowFormats = countOf(styles, "numFmt", "numFmts");
        // Round 0 only records the counts, since the first export may add styles to the source
        // file's own.
        if (round > 0) {
            QCOMPARE(nowXfs, xfs);
            QCOMPARE(nowFormats, formats);
        }
        xfs = nowXfs;
        formats = nowFormats;
    }
    // Row 3 was given QDate(2024, 1, 3), which shows as "2024-1-3" in the yyyy-m-d format.
    QCOMPARE(readActiveSheet(path).text(3, 2), QStringLiteral("2024-1-3"));
}

void ExportWorkbookTest::textRoundTrip() {
    const QString path = m_dir.filePath("texts.xlsx");
    createWorkbook(path);
    // Text that a writer or reader could easily change: spaces at both ends, a line break, control
    // character 7, text in the `_x…_` form that must stay literal, a tab, and quotes next to
    // entity-like text.
    const QStringList texts = {"  leading and trailing  ", "line\nbreak", QString("bell") + QChar(7) + "char",
                               "_x0041_ literally",        "tab\tinside", "\"quotes\" 'and' &amp;"};
    {
        ExportWorkbook book = ExportWorkbook::open(path);
        for (int i = 0; i < texts.size(); ++i)
            book.setText(i + 1, 1, texts[i]);
        book.save();
    }
    const Sheet sheet = readActiveSheet(path);
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(sheet.text(i + 1, 1), texts[i]);

    bool available = false;
    const QJsonObject o = openpyxl(QString(openpyxlPrelude) + R"(
out["texts"] = [ws.cell(row=r, column=1).value for r in range(1, 7)]
print(json.dumps(out))
)",
                                   path, &available);
    if (!available)
        QSKIP("no Python with openpyxl to check the texts independently");
    const QJsonArray read = o["texts"].toArray();
    QCOMPARE(read.size(), texts.size());
    // openpyxl is compared on the first, second, fifth and sixth texts. The control-character text
    // and the `_x0041_` text are checked only through `readActiveSheet` above.
    QCOMPARE(read[0].toString(), texts[0]);
    QCOMPARE(read[1].toString(), texts[1]);
    QCOMPARE(read[4].toString(), texts[4]);
    QCOMPARE(read[5].toString(), texts[5]);
}

void ExportWorkbookTest::failedSaveKeepsOriginal() {
    // A folder of its own, so the listing below holds nothing but this workbook.
    QTemporaryDir dir;
    const QString path = copyTo(TestData::spreadsheet("export-template.xlsx"), dir, "full-disk.xlsx");
    const QByteArray original = TestFiles::read(path);
    ExportWorkbook book = ExportWorkbook::open(path);
    // 3000 long rows make the saved file far larger than the 4096-byte limit set below.
    for (int r = 1; r <= 3000; ++r)
        book.setText(r, 1, QString("row %1 with enough text to need more room than the limit").arg(r));

    // A file size limit makes every write beyond it fail, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, so the old limits can be restored below.
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool failed = false;
    try {
        book.save();
    } catch (const WorkbookError& e) {
        failed = true;
        QVERIFY2(e.message().contains("无法保存工作簿“full-disk.xlsx”"), qPrintable(e.message()));
    }
    // The limit is restored before any QVERIFY, because a failing check returns at once and would
    // leave the limit in place for the rest of the run.
    setrlimit(RLIMIT_FSIZE, &old);
    QVERIFY(failed);
    QCOMPARE(TestFiles::read(path), original);
    // No temporary file is left beside the workbook after the failed save.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"full-disk.xlsx"});

    // The same export succeeds once there is room again.
    book.save();
    QCOMPARE(readActiveSheet(path).text(3000, 1),
             QStringLiteral("row 3000 with enough text to need more room than the limit"));
}

void ExportWorkbookTest::symlinkedWorkbook() {
    const QString target = copyTo(TestData::spreadsheet("export-template.xlsx"), m_dir, "real.xlsx");
    const QString link = m_dir.filePath("link.xlsx");
    QFile::remove(link);
    QVERIFY(QFile::link(target, link));
    ExportWorkbook book = ExportWorkbook::open(link);
    book.setText(2, 2, "via link");
    book.save();
    // The save writes through the link into the target, and the link is not replaced by a regular
    // file.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readActiveSheet(target).text(2, 2), QStringLiteral("via link"));
}

void ExportWorkbookTest::createdWorkbooks() {
    const QString importTemplate = m_dir.filePath("书籍批量录入.xlsx");
    const QStringList headings = {"书名", "作者", "ISBN", "出版日期"};
    // Given headings, the new workbook has exactly one row holding them; without headings it has
    // no rows at all.
    createWorkbook(importTemplate, headings);
    const Sheet sheet = readActiveSheet(importTemplate);
    QCOMPARE(sheet.lastRow(), 1);
    for (int i = 0; i < headings.size(); ++i)
        QCOMPARE(sheet.text(1, i + 1), headings[i]);

    const QString exportBook = m_dir.filePath("导出.xlsx");
    createWorkbook(exportBook);
    QCOMPARE(readActiveSheet(exportBook).lastRow(), 0);
    // The created file is readable by others as well as its owner.
    QVERIFY(QFileInfo(exportBook).permissions() & QFile::ReadOther);
    {
        ExportWorkbook book = ExportWorkbook::open(exportBook);
        book.setNumberFormat(1, 1, "yyyy-m-d");
        book.setDate(1, 1, QDate(2024, 3, 5));
        book.save();
    }
    QCOMPARE(readActiveSheet(exportBook).text(1, 1), QStringLiteral("2024-3-5"));

    bool available = false;
    const QJsonObject o = openpyxl(QString(openpyxlPrelude) + R"(
out["row1"] = [c.value for c in ws[1]]
print(json.dumps(out))
)",
                                   importTemplate, &available);
    if (!available)
        QSKIP("no Python with openpyxl to check the new workbook independently");
    QCOMPARE(o["row1"].toVariant().toStringList(), headings);
}

void ExportWorkbookTest::openErrors() {
    try {
        ExportWorkbook::open(m_dir.filePath("没有这个文件.xlsx"));
        QFAIL("no error");
    } catch (const WorkbookError& e) {
        // The message for a missing file is checked word for word, naming only the file name, not
        // the whole path.
        QCOMPARE(e.message(), QStringLiteral("无法打开工作簿“没有这个文件.xlsx”：文件不存在。"));
    }
    try {
        ExportWorkbook::open(TestData::spreadsheet("libreoffice.xls"));
        QFAIL("no error");
    } catch (const WorkbookError& e) {
        // An .xls file is refused with a message that names the file and mentions .xlsx.
        QVERIFY2(e.message().contains("“libreoffice.xls”") && e.message().contains(".xlsx"),
                 qPrintable(e.message()));
    }
}

// What an interrupted save left is removed by the next save: files of the program's own temporary
// names, this version's and the earlier one's. Any other name stays whatever the file holds, as a
// person may have given it (an empty "<name>.backup", a "<name>.2024v1"); so does the file of a
// save still writing.
void ExportWorkbookTest::saveRemovesLeftovers() {
    QTemporaryDir dir;
    const QString name = "导出查询结果.xlsx";
    const QString path = copyTo(TestData::spreadsheet("export-template.xlsx"), dir, name);
    const QByteArray zipStart = TestFiles::read(path).left(300);
    // The two temporary name forms the save clears: a hidden `.<name>.~folivant-save-` with 16 hex
    // digits, and a hidden `.<name>.save-` with 8. One holds the start of a zip file and the other
    // is empty, so content does not decide removal.
    const QStringList leftovers = {"." + name + ".~folivant-save-0123456789abcdef",
                                   "." + name + ".save-0123abcd"};
    TestFiles::write(dir.filePath(leftovers[0]), zipStart);
    TestFiles::write(dir.filePath(leftovers[1]), QByteArray()); // killed before the first byte
    // Each of these names misses one of those forms: no leading dot, another workbook's name, a
    // non-hex 'z', 8 hex digits where 16 are expected, or a different suffix. All of them must
    // stay.
    const QStringList others = {name + ".backup",
                                name + ".2024v1",
                                name + ".Ab12Cd",
                                name + ".bak",
                                "其他.xlsx.~folivant-save-0123456789abcdef",
                                "." + name + ".save-0123abcz",
                                "." + name + ".~folivant-save-0123abcd",
                                name + ".~folivant-save-0123456789abcdef"};
    for (const QString& other : others)
        TestFiles::write(dir.filePath(other), other.endsWith("v1") ? zipStart : QByteArray());
    // A save in progress (here: of another process) holds the lock on its file.
    const QString busy = "." + name + ".~folivant-save-89abcdef01234567";
    TestFiles::write(dir.filePath(busy), zipStart);
    const int fd = ::open(QFile::encodeName(dir.filePath(busy)).constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    // An exclusive flock on the busy file stands for a save still writing. The save must leave a
    // file it cannot lock.
    QCOMPARE(::flock(fd, LOCK_EX), 0);

    {
        ExportWorkbook book = ExportWorkbook::open(path);
        book.setText(2, 1, "saved");
        book.save();
    }
    // What stays: every other name, the workbook itself and the locked file; only the two
    // leftovers are gone.
    QStringList expected = others + QStringList{name, busy};
    expected.sort();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    QCOMPARE(readActiveSheet(path).text(2, 1), QStringLiteral("saved"));

    // Once that save has ended without finishing, its file goes too.
    ::close(fd);
    // Closing the descriptor releases the lock, so the busy file is now a leftover, and
    // `removeSaveLeftovers` reports the one file it removed.
    QCOMPARE(removeSaveLeftovers(path), 1);
    QVERIFY(!QFileInfo::exists(dir.filePath(busy)));
}

// Saves killed at random moments leave the workbook whole, and nothing behind once the next save
// has run.
void ExportWorkbookTest::interruptedSaves() {
    QTemporaryDir dir;
    const QString path = copyTo(TestData::spreadsheet("export-template.xlsx"), dir, "导出查询结果.xlsx");
    int killedWithLeftover = 0;
    for (int round = 0; round < 12; ++round) {
        const pid_t pid = fork();
        // The child process saves 20000 rows again and again, without end, until it is killed.
        if (pid == 0) {
            for (int n = 0;; ++n) {
                ExportWorkbook book = ExportWorkbook::open(path);
                for (int r = 1; r <= 20000; ++r)
                    book.setText(r, 1, QString("row %1 of save %2").arg(r).arg(n));
                book.save();
            }
        }
        // `bounded(600)` gives 0 to 599, so each kill comes 100 to 699 ms after the fork, at
        // changing points of a save.
        QThread::msleep(100 + QRandomGenerator::global()->bounded(600));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // After every kill the workbook still reads, either as it was before that save or as the
        // save wrote it.
        const Sheet sheet = readActiveSheet(path); // whole, old or new
        QVERIFY(sheet.lastRow() >= 1);
        // Counts rounds where more than the workbook was in the folder. The comparison adds 1 or
        // 0.
        killedWithLeftover += QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() > 1;
    }
    // For information only: no check depends on how many kills left a temporary file.
    qInfo("%d of 12 kills left a temporary file", killedWithLeftover);
    {
        ExportWorkbook book = ExportWorkbook::open(path);
        book.setText(1, 1, "after the kills");
        book.save();
    }
    // The next save removes whatever the killed saves left, so only the workbook remains.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"导出查询结果.xlsx"});
    QCOMPARE(readActiveSheet(path).text(1, 1), QStringLiteral("after the kills"));
}

// The tests need no GUI, so a guiless main is used.
QTEST_GUILESS_MAIN(ExportWorkbookTest)
#include "tst_exportworkbook.moc"
