// Workbooks written by programs nobody here controls, from the shared corpus
// kept outside the repository: each is read or refused with a clear message,
// and an export into a copy leaves the parts it does not touch as they were.
// Without the corpus the whole test is skipped.

#include "TestData.h"
#include "WorkbookFiles.h"
#include "spreadsheet/Workbook.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class WorkbookCorpusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SKIP_WITHOUT_FOLDER(TestData::corpusDir()); }
    void corpus();
    void untouchedPartsOfCorpus();

private:
    QTemporaryDir m_dir;
};

// Files written by programs nobody here controls: each is read or refused with a clear message.
void WorkbookCorpusTest::corpus() {
    const QDir dir(TestData::corpusDir());
    const QStringList files = dir.entryList({"*.xls", "*.xlsx"}, QDir::Files);
    QVERIFY(!files.isEmpty());
    int readCount = 0;
    for (const QString& name : files) {
        try {
            const spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(dir.filePath(name));
            for (int r = 1; r <= sheet.lastRow(); ++r)
                for (int c = 1; c <= sheet.lastColumn(); ++c)
                    sheet.text(r, c);
            ++readCount;
            if (name.contains("encrypt"))
                QFAIL(qPrintable(name + " is protected but was read"));
        } catch (const spreadsheet::WorkbookError& e) {
            QVERIFY2(e.message().contains(name), qPrintable(e.message()));
            if (name.contains("encrypt"))
                QVERIFY2(e.message().contains("加密"), qPrintable(e.message()));
            qInfo("%s: %s", qPrintable(name), qPrintable(e.message()));
        }
    }
    QVERIFY(readCount >= files.size() / 2);
    // Files whose content is known: BIFF5 with dates and a non-ASCII sheet name, formula results,
    // and a BIFF4 worksheet file.
    const spreadsheet::Sheet biff5 = readLogged(dir.filePath("xlrd-Formate.xls"));
    QCOMPARE(biff5.name(), QStringLiteral("Blätt1"));
    QCOMPARE(biff5.text(1, 1), QStringLiteral("Huber"));
    QCOMPARE(biff5.text(1, 2), QStringLiteral("1907-7-3"));
    const spreadsheet::Sheet formulas = readLogged(dir.filePath("xlrd-formula_test_sjmachin.xls"));
    QCOMPARE(formulas.text(2, 2), QStringLiteral("МОСКВА Москва"));
    QCOMPARE(formulas.text(4, 2), QStringLiteral("ABCDEF"));
    QCOMPARE(formulas.text(6, 2), QStringLiteral("TRUE"));
    const spreadsheet::Sheet biff4 = readLogged(dir.filePath("xlrd-biff4_no_format_no_window2.xls"));
    QCOMPARE(biff4.text(1, 1), QStringLiteral("ID"));
    QCOMPARE(biff4.text(2, 2), QStringLiteral("DOG & CAT PRODUCTS"));
}

void WorkbookCorpusTest::untouchedPartsOfCorpus() {
    const QDir dir(TestData::corpusDir());
    int exported = 0;
    for (const QString& name : dir.entryList({"*.xlsx"}, QDir::Files)) {
        try {
            spreadsheet::readActiveSheet(dir.filePath(name));
        } catch (const spreadsheet::WorkbookError&) {
            // Unreadable files are refused for an export too.
            const QString path = copyTo(dir.filePath(name), m_dir, name);
            QVERIFY_THROWS_EXCEPTION(spreadsheet::WorkbookError, spreadsheet::ExportWorkbook::open(path));
            continue;
        }
        checkUntouchedParts(dir.filePath(name), m_dir);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(name));
        ++exported;
    }
    QVERIFY(exported >= 4);
}

QTEST_GUILESS_MAIN(WorkbookCorpusTest)
#include "tst_workbookcorpus.moc"
