// The catalogue import on fixture workbooks: what it counts, what it refuses
// and with which words, and what it appends.

#include "DatabaseFixture.h"
#include "TestData.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include "catalogue/CatalogueImport.h"
#include "common/Dates.h"
#include "db/DatabaseError.h"
#include "spreadsheet/Workbook.h"

// Each private slot runs as one test case, and initTestCase first fixes today's date so the stored
// entry dates can be compared.
class CatalogueImportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Dates::setFixedToday(QDate(2024, 3, 5)); }
    void appendsEveryCopy_data();
    void appendsEveryCopy();
    void readsAWorkbookOfASpreadsheetProgram();
    void refusals_data();
    void refusals();
    void unreadableWorkbooks_data();
    void unreadableWorkbooks();
    void aFailingAppendWritesNothing();
    void copiesOf_data();
    void copiesOf();
};

namespace {

// The base name under which each workbook is placed in the fixture's data folder, which is the
// folder CatalogueImport is given. Tests append .xlsx or .xls to it.
const QString importName = QStringLiteral("书籍批量录入");

// 10 stored copies numbered 1 to 10.
void fillTen(const DatabaseFixture& data) {
    // Writes ten rows numbered 1 to 10, with barcodes OLD1 to OLD10 and no price, owner or lending
    // fields. An import after this must number its copies from 11.
    for (int i = 1; i <= 10; ++i)
        data.exec(QStringLiteral("INSERT INTO 图书目录 (序号, 条形码, 书名) VALUES (?, ?, '《旧书》')"),
                  {i, QStringLiteral("OLD%1").arg(i)});
}

} // namespace

void CatalogueImportTest::appendsEveryCopy_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("stored");
    // The same eight copies are read from both formats, and the new .xlsx is also imported into an
    // empty catalogue.
    QTest::newRow("xlsx into an empty catalogue") << "catalogue.xlsx"
                                                  << ".xlsx" << false;
    QTest::newRow("xlsx after 10 copies") << "catalogue.xlsx"
                                          << ".xlsx" << true;
    QTest::newRow("xls after 10 copies") << "catalogue.xls"
                                         << ".xls" << true;
}

void CatalogueImportTest::appendsEveryCopy() {
    QFETCH(QString, fixture);
    QFETCH(QString, ending);
    QFETCH(bool, stored);
    DatabaseFixture data;
    if (stored)
        fillTen(data);
    // place copies the fixture under the name the import expects. Its result is checked so that a
    // missing fixture fails here.
    QVERIFY(data.place(TestData::exchange(fixture), importName + ending));

    CatalogueImport import(data.dataDir());
    // Read must succeed before recordCount, confirmation and append are used.
    QVERIFY(import.read().done());
    QCOMPARE(import.fileName(), importName + ending);
    QCOMPARE(import.recordCount(), 8);
    QCOMPARE(import.confirmation(),
             importName + ending + QStringLiteral("文件中检索到共有8条记录，是否确定导入？（是/否）"));
    import.append(data.db());

    // With ten copies stored the imported ones start at 11, otherwise at 1. The query looks only
    // from that number up.
    const int first = stored ? 11 : 1;
    const QList<QVariantList> rows =
        data.rows(QStringLiteral("SELECT 序号, 条形码, 书名, 金额, 所有者, 录入日期, 出借时间, 阅览证 FROM "
                                 "图书目录 WHERE 序号 >= %1 ORDER BY ID")
                      .arg(first));
    // An invalid QVariant for price or owner means the column must be NULL. isValid tells NULL
    // apart from an empty string.
    struct Expected {
        const char* barcode;
        const char* title;
        QVariant price;
        QVariant owner;
    };
    // The eight records come in runs of one, three, two and two identical copies. Titles get 《》
    // even when empty, and barcodes and titles with a quote are stored as they stand.
    const Expected copies[] = {
        {"9787020002207", "《红楼梦》", "25.5", "图书室"},
        {"9787101003048", "《三国演义》", "30", "张三"},
        {"9787101003048", "《三国演义》", "30", "张三"},
        {"9787101003048", "《三国演义》", "30", "张三"},
        {"ABC'12", "《O'Neil 诗集》", {}, {}},
        {"ABC'12", "《O'Neil 诗集》", {}, {}},
        {"123456", "《》", "2.5", "图书室"},
        {"123456", "《》", "2.5", "图书室"},
    };
    QCOMPARE(rows.size(), 8);
    for (int i = 0; i < 8; ++i) {
        const QVariantList& row = rows[i];
        QCOMPARE(row[0].toInt(), first + i);
        QCOMPARE(row[1].toString(), QString::fromUtf8(copies[i].barcode));
        QCOMPARE(row[2].toString(), QString::fromUtf8(copies[i].title));
        QCOMPARE(row[3].isValid(), copies[i].price.isValid());
        QCOMPARE(row[3].toString(), copies[i].price.toString());
        QCOMPARE(row[4].isValid(), copies[i].owner.isValid());
        QCOMPARE(row[4].toString(), copies[i].owner.toString());
        QCOMPARE(row[5].toString(), QStringLiteral("2024-03-05"));
        QVERIFY(!row[6].isValid()); // in, never lent
        QVERIFY(!row[7].isValid());
    }
    // The total shows that nothing besides the eight was added and no stored copy was lost.
    QCOMPARE(data.scalar(QStringLiteral("SELECT COUNT(*) FROM 图书目录")).toInt(), (stored ? 10 : 0) + 8);
}

void CatalogueImportTest::readsAWorkbookOfASpreadsheetProgram() {
    // Saved as .xls by LibreOffice: one book in row 2, whose title cell holds a computed number.
    DatabaseFixture data;
    QVERIFY(data.place(TestData::spreadsheet(QStringLiteral("libreoffice.xls")),
                       importName + QStringLiteral(".xls")));
    CatalogueImport import(data.dataDir());
    QVERIFY(import.read().done());
    QCOMPARE(import.confirmation(),
             QStringLiteral("书籍批量录入.xls文件中检索到共有1条记录，是否确定导入？（是/否）"));
    import.append(data.db());
    const QList<QVariantList> rows =
        data.rows(QStringLiteral("SELECT 序号, 条形码, 书名, 金额, 所有者 FROM 图书目录"));
    QCOMPARE(rows.size(), 1);
    // The computed title is stored as the text 0.3 inside marks. The price keeps all its decimals
    // as text, and an empty owner cell becomes NULL.
    QCOMPARE(rows[0], (QVariantList{1, QStringLiteral("第二行"), QStringLiteral("《0.3》"),
                                    QStringLiteral("-1234567.891"), QVariant()}));
}

void CatalogueImportTest::refusals_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("message");
    // An empty A2 refuses the whole file even when rows below hold data. A five-character barcode
    // or a count of 100000 copies is refused with the sheet row named in the message.
    QTest::newRow("A2 empty, rows below filled") << "catalogue-nodata.xlsx"
                                                 << ".xlsx"
                                                 << "书籍批量录入.xlsx文件中没有实存的数据，此次导入结束！";
    QTest::newRow("a five-digit number in row 7")
        << "catalogue-five.xlsx"
        << ".xlsx"
        << "在“书籍批量录入."
           "xlsx”文件的第7行中发现条形码号为5位的数据，5位数据为阅览证号的专用数位，请改成非5位。";
    QTest::newRow("the same in a legacy workbook")
        << "catalogue-five.xls"
        << ".xls"
        << "在“书籍批量录入."
           "xls”文件的第7行中发现条形码号为5位的数据，5位数据为阅览证号的专用数位，请改成非5位。";
    QTest::newRow("100000 copies in row 3")
        << "catalogue-many.xlsx"
        << ".xlsx"
        << "在“书籍批量录入.xlsx”文件的第3行中发现数量为100000的数据，每行最多1000本，请改正。";
}

void CatalogueImportTest::refusals() {
    QFETCH(QString, fixture);
    QFETCH(QString, ending);
    QFETCH(QString, message);
    DatabaseFixture data;
    QVERIFY(data.place(TestData::exchange(fixture), importName + ending));
    CatalogueImport import(data.dataDir());
    // On any refusal, read keeps no records: the count is 0 and rows is empty.
    const Verdict verdict = import.read();
    QCOMPARE(verdict.message, message);
    QVERIFY(!verdict.done());
    QCOMPARE(import.recordCount(), 0);
    QVERIFY(import.rows().empty());
}

void CatalogueImportTest::unreadableWorkbooks_data() {
    QTest::addColumn<QString>("kind");
    // Each kind leaves a different file at the expected path: none at all, plain text, the first
    // half of a real workbook, or a folder of that name.
    QTest::newRow("missing") << "missing";
    QTest::newRow("not a workbook") << "text";
    QTest::newRow("cut short") << "truncated";
    QTest::newRow("a folder") << "folder";
}

void CatalogueImportTest::unreadableWorkbooks() {
    QFETCH(QString, kind);
    DatabaseFixture data;
    const QString path = data.path(importName + QStringLiteral(".xlsx"));
    if (kind == QStringLiteral("text")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("条形码,书名\n9787020002207,红楼梦\n");
    } else if (kind == QStringLiteral("truncated")) {
        QFile source(TestData::exchange(QStringLiteral("catalogue.xlsx")));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Keeps only the first half of the bytes of a valid workbook.
        file.write(source.readAll().left(int(source.size() / 2)));
    } else if (kind == QStringLiteral("folder")) {
        QVERIFY(QDir().mkpath(path));
    }
    CatalogueImport import(data.dataDir());
    // Read must throw spreadsheet::WorkbookError instead of returning a verdict, and the error
    // text must name the file.
    try {
        (void)import.read(); // throws before there is a verdict
        QFAIL("the workbook was read");
    } catch (const spreadsheet::WorkbookError& error) {
        QVERIFY2(error.message().contains(importName + QStringLiteral(".xlsx")), qPrintable(error.message()));
    }
}

void CatalogueImportTest::aFailingAppendWritesNothing() {
    DatabaseFixture data;
    fillTen(data);
    QVERIFY(data.place(TestData::exchange(QStringLiteral("catalogue.xlsx")),
                       importName + QStringLiteral(".xlsx")));
    // The disk fills up at the last book of the file.
    ScratchDatabase::plantFailure(data.db(), QStringLiteral("full"), QStringLiteral("INSERT"),
                                  QStringLiteral("图书目录"), QStringLiteral("database or disk is full"),
                                  QStringLiteral("NEW.条形码 = '123456'"));
    // Read succeeds first. Append then fails at the first record with barcode 123456, the seventh.
    // The count and the highest number stay at ten, so the six records before it were not kept.
    CatalogueImport import(data.dataDir());
    QVERIFY(import.read().done());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, import.append(data.db()));
    QCOMPARE(data.scalar(QStringLiteral("SELECT COUNT(*) FROM 图书目录")).toInt(), 10);
    QCOMPARE(data.scalar(QStringLiteral("SELECT MAX(序号) FROM 图书目录")).toInt(), 10);
}

void CatalogueImportTest::copiesOf_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("copies");
    // copiesOf reads a leading number. Blanks and a plus sign before it are allowed, a fraction is
    // cut off (2.7 gives 2), trailing text is ignored (3本 and 2e), and an exponent is applied (1e3
    // gives 1000). No leading digit, a minus sign or empty text gives 0, and 1E+20 is capped at
    // 10^15.
    const QList<QPair<const char*, qint64>> cases{{"3", 3},
                                                  {"3本", 3},
                                                  {" 2", 2},
                                                  {"+4", 4},
                                                  {"2.7", 2},
                                                  {"0", 0},
                                                  {"-2", 0},
                                                  {"abc", 0},
                                                  {"", 0},
                                                  {".5", 0},
                                                  {"1e3", 1000},
                                                  {"2e", 2},
                                                  {"1E+20", qint64(1e15)}};
    for (const auto& [text, copies] : cases)
        QTest::newRow(*text ? text : "(empty)") << QString::fromUtf8(text) << copies;
}

void CatalogueImportTest::copiesOf() {
    QFETCH(QString, text);
    QFETCH(qint64, copies);
    QCOMPARE(CatalogueImport::copiesOf(text), copies);
}

QTEST_GUILESS_MAIN(CatalogueImportTest)
#include "tst_catalogueimport.moc"
