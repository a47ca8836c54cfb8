// The reader import on fixture workbooks: the duplicate test, every refusal
// with its words, the count and the append.

#include "DatabaseFixture.h"
#include "TestData.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "readers/ReaderImport.h"
#include "readers/Readers.h"
#include "rules/RuleChanges.h"
#include "spreadsheet/Workbook.h"

class ReaderImportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void appendsEveryReader_data();
    void appendsEveryReader();
    void refusals_data();
    void refusals();
    void unreadableWorkbook();
    void categoriesByName_data();
    void categoriesByName();
    void categoryRemovedBeforeTheAppend();
    void checkReaderDuplicate();
    void aFailingAppendWritesNothing();
};

namespace {

const QString importName = QStringLiteral("借阅人员批量录入");

void addReader(const DatabaseFixture& data, int number, const QString& card, const QVariant& name) {
    data.exec(QStringLiteral("INSERT INTO 用户数据 (序号, 阅览证, 姓名, 性别) VALUES (?, ?, ?, '男')"),
              {number, card, name});
}

qint64 addCategory(const DatabaseFixture& data, const QString& name) {
    ReaderCategory category;
    category.name = name;
    const RuleChanges::CategoryAdded added = RuleChanges(data.db()).addCategory(category);
    if (!added.done())
        qFatal("%s", qPrintable(added.message));
    return added.id;
}

} // namespace

// Each row places one fixture under the import's name with the given ending; "highest" is the
// largest 序号 already stored, and 0 means the register starts empty.
void ReaderImportTest::appendsEveryReader_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("highest");
    QTest::newRow("xlsx into an empty register") << "readers.xlsx"
                                                 << ".xlsx" << 0;
    QTest::newRow("xlsx after number 10") << "readers.xlsx"
                                          << ".xlsx" << 10;
    QTest::newRow("xls after number 10") << "readers.xls"
                                         << ".xls" << 10;
}

void ReaderImportTest::appendsEveryReader() {
    QFETCH(QString, fixture);
    QFETCH(QString, ending);
    QFETCH(int, highest);
    DatabaseFixture data;
    // Two readers are stored with numbers 1 and highest. With highest 10 the count is 2 but the
    // top number is 10, so appended readers must get 11, 12 and 13. Numbering from the count would
    // give 3, 4 and 5 instead.
    if (highest) {
        addReader(data, 1, QStringLiteral("90001"), QStringLiteral("甲"));
        addReader(data, highest, QStringLiteral("90010"), QStringLiteral("乙"));
    }
    // The import is given only the data directory, so the fixture has to sit there under the exact
    // name 借阅人员批量录入 plus its ending.
    QVERIFY(data.place(TestData::exchange(fixture), importName + ending));

    // The calls run in the order the import expects: read the workbook, validate it against the
    // database, then append.
    ReaderImport import(data.dataDir());
    QVERIFY(import.read().done());
    QVERIFY(import.validate(data.db()).done());
    QCOMPARE(import.readerCount(), 3);
    // The confirmation quotes the file name with its ending and the number of readers read, 3 for
    // this fixture.
    QCOMPARE(import.confirmation(),
             importName + ending + QStringLiteral("文件中检索到共有3条记录，是否确定导入？（是/否）"));
    QVERIFY(import.append(data.db()).done());

    // Filtering on 序号 > highest leaves out the two stored readers, and ORDER BY ID returns the
    // appended rows in file order.
    const QList<QVariantList> rows = data.rows(
        QStringLiteral(
            "SELECT 序号, 阅览证, 姓名, 性别, 联系电话, 地址 FROM 用户数据 WHERE 序号 > %1 ORDER BY ID")
            .arg(highest));
    // Cards stay text with their leading zeros ("00001"), and a quote in the address survives. An
    // empty cell is expected as a null value, written here as an invalid QVariant.
    const QList<QVariantList> expected{
        {highest + 1, QStringLiteral("00001"), QStringLiteral("王小明"), QStringLiteral("男"),
         QStringLiteral("13800000000"), QStringLiteral("长春市 O'Hara 路1号")},
        {highest + 2, QStringLiteral("12345"), QStringLiteral("李 红"), QStringLiteral("女"),
         QStringLiteral("0431-88886666"), QVariant()},
        {highest + 3, QStringLiteral("Ab-c_"), QVariant(), QVariant(), QVariant(), QStringLiteral("无名")},
    };
    QCOMPARE(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i][0].toInt(), expected[i][0].toInt());
        for (int column = 1; column < 6; ++column) {
            // isValid separates a NULL column from an empty string, which toString alone would
            // treat as equal.
            QCOMPARE(rows[i][column].isValid(), expected[i][column].isValid());
            QCOMPARE(rows[i][column].toString(), expected[i][column].toString());
        }
    }
    // With readers stored the total is 2 + 3 = 5, otherwise 0 + 3 = 3.
    QCOMPARE(data.scalar(QStringLiteral("SELECT COUNT(*) FROM 用户数据")).toInt(), (highest ? 2 : 0) + 3);
}

void ReaderImportTest::refusals_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("ending");
    // An invalid QVariant means no reader holds 22222. A valid but null string stores a holder
    // without a name.
    QTest::addColumn<QVariant>("holderOf22222"); // a stored reader with card 22222, when valid
    QTest::addColumn<QString>("message");
    const QString spreadsheetProgramXls = TestData::spreadsheet(QStringLiteral("libreoffice.xls"));
    QTest::newRow("A2 empty, rows below filled")
        << TestData::exchange("readers-nodata.xls") << ".xls" << QVariant()
        << "借阅人员批量录入.xls文件中没有实存的数据，此次导入结束！";
    QTest::newRow("a card kept as the number 1234 in row 7")
        << TestData::exchange("readers-short.xlsx") << ".xlsx" << QVariant()
        << "在“借阅人员批量录入.xlsx”文件中的第7行中发现阅览证号非5位的数据，请改成5位。";
    QTest::newRow("three characters, saved by a spreadsheet program")
        << spreadsheetProgramXls << ".xls" << QVariant()
        << "在“借阅人员批量录入.xls”文件中的第2行中发现阅览证号非5位的数据，请改成5位。";
    QTest::newRow("row 3 holds a stored reader's card")
        << TestData::exchange("readers-register.xlsx") << ".xlsx" << QVariant(QStringLiteral("李四"))
        << "在“借阅人员批量录入.xlsx”文件中的第3行中发现阅览证号与数据库中 李四  "
           "的阅览证号重名，新输入的阅览证号需重新输入！";
    QTest::newRow("the stored holder has no name")
        << TestData::exchange("readers-register.xlsx") << ".xlsx" << QVariant(QMetaType(QMetaType::QString))
        << "在“借阅人员批量录入.xlsx”文件中的第3行中发现阅览证号与数据库中   "
           "的阅览证号重名，新输入的阅览证号需重新输入！";
    QTest::newRow("row 4 repeats row 2")
        << TestData::exchange("readers-twice.xlsx") << ".xlsx" << QVariant()
        << "在“借阅人员批量录入."
           "xlsx”文件中的第4行中发现阅览证号与本文件第2行的阅览证号重名，新输入的阅览证号需重新输入！";
    QTest::newRow("row 4 names a category nobody made")
        << TestData::exchange("readers-category-unknown.xlsx") << ".xlsx" << QVariant()
        << "在“借阅人员批量录入.xlsx”文件中的第4行中发现读者类别“研究生”不存在，请改成已有的类别名称或留空。";
    QTest::newRow("the same in a legacy workbook")
        << TestData::exchange("readers-twice.xls") << ".xls" << QVariant()
        << "在“借阅人员批量录入."
           "xls”文件中的第4行中发现阅览证号与本文件第2行的阅览证号重名，新输入的阅览证号需重新输入！";
}

// Some refusals come from read (an empty A2) and the rest from validate, so validate runs only
// when read succeeded. Both kinds of refusal are checked by message.
void ReaderImportTest::refusals() {
    QFETCH(QString, fixture);
    QFETCH(QString, ending);
    QFETCH(QVariant, holderOf22222);
    QFETCH(QString, message);
    DatabaseFixture data;
    // 教师 exists in every row, so the only category that can be unknown is the one a fixture names,
    // such as 研究生.
    addCategory(data, QStringLiteral("教师"));
    if (holderOf22222.isValid())
        addReader(data, 1, QStringLiteral("22222"), holderOf22222);
    QVERIFY(data.place(fixture, importName + ending));
    ReaderImport import(data.dataDir());
    Verdict verdict = import.read();
    if (verdict.done())
        verdict = import.validate(data.db());
    QCOMPARE(verdict.message, message);
    QVERIFY(!verdict.done());
}

// No workbook is placed, so read has no file to open.
void ReaderImportTest::unreadableWorkbook() {
    DatabaseFixture data;
    ReaderImport import(data.dataDir());
    try {
        (void)import.read(); // throws before there is a verdict
        QFAIL("a missing workbook was read");
    } catch (const spreadsheet::WorkbookError& error) {
        QVERIFY2(error.message().contains(importName + QStringLiteral(".xlsx")), qPrintable(error.message()));
    }
}

// holderOfCard returns nullopt for a free card, and the holder's name otherwise. That name is an
// empty string when the holder has none, so "held" never depends on a name being present.
void ReaderImportTest::checkReaderDuplicate() {
    DatabaseFixture data;
    addReader(data, 1, QStringLiteral("abcde"), QStringLiteral("张三"));
    addReader(data, 2, QStringLiteral("00001"), QVariant(QMetaType(QMetaType::QString)));
    // The import's duplicate test is the register's own.
    const Readers readers(data.db());
    const auto check = [&](const char* card) { return readers.holderOfCard(QString::fromUtf8(card)); };
    QCOMPARE(check("abcde"), std::optional<QString>(QStringLiteral("张三")));
    QCOMPARE(check("00001"), std::optional<QString>(QString())); // held, by a reader with no name
    QCOMPARE(check("ABCDE"), std::optional<QString>(QStringLiteral("张三"))); // ASCII letter case aside
    QCOMPARE(check("0001"), std::nullopt);
}

// The planted failure only fires on the third reader of readers.xlsx (card Ab-c_). By then the
// first two inserts of the same append have already run. The count staying at 1 (the reader stored
// here) shows that none of the three rows are kept.
void ReaderImportTest::aFailingAppendWritesNothing() {
    DatabaseFixture data;
    addReader(data, 1, QStringLiteral("90001"), QStringLiteral("甲"));
    QVERIFY(
        data.place(TestData::exchange(QStringLiteral("readers.xlsx")), importName + QStringLiteral(".xlsx")));
    ScratchDatabase::plantFailure(data.db(), QStringLiteral("full"), QStringLiteral("INSERT"),
                                  QStringLiteral("用户数据"), QStringLiteral("database or disk is full"),
                                  QStringLiteral("NEW.阅览证 = 'Ab-c_'"));
    ReaderImport import(data.dataDir());
    QVERIFY(import.read().done());
    QVERIFY(import.validate(data.db()).done());
    // A database failure during the append is thrown as DatabaseError, not returned as a refusal
    // verdict.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, import.append(data.db()));
    QCOMPARE(data.scalar(QStringLiteral("SELECT COUNT(*) FROM 用户数据")).toInt(), 1);
}

void ReaderImportTest::categoriesByName_data() {
    QTest::addColumn<QString>("ending");
    QTest::newRow("xlsx") << ".xlsx";
    QTest::newRow("xls") << ".xls";
}

// Column F, after the columns A to E as before: a category by its name,
// the default one (none of the reader's own) when empty.
void ReaderImportTest::categoriesByName() {
    QFETCH(QString, ending);
    DatabaseFixture data;
    // The ids are kept so the stored 类别ID can be compared with the categories the file names.
    const qint64 teachers = addCategory(data, QStringLiteral("教师"));
    const qint64 pupils = addCategory(data, QStringLiteral("学生"));
    QVERIFY(
        data.place(TestData::exchange(QStringLiteral("readers-categories") + ending), importName + ending));
    ReaderImport import(data.dataDir());
    QVERIFY(import.read().done());
    QVERIFY(import.validate(data.db()).done());
    QVERIFY(import.append(data.db()).done());
    const QList<QVariantList> rows =
        data.rows(QStringLiteral("SELECT 阅览证, 姓名, 性别, 地址, 类别ID FROM 用户数据 ORDER BY 序号"));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0][0].toString(), QStringLiteral("40001"));
    QCOMPARE(rows[0][2].toString(), QStringLiteral("男"));
    QVERIFY(!rows[0][3].isValid()); // column E stays the address, empty here
    QCOMPARE(rows[0][4].toLongLong(), teachers);
    // An empty column F stores a null 类别ID. The next check shows that such a reader falls back to
    // the default category, 普通读者.
    QVERIFY(!rows[1][4].isValid());
    QCOMPARE(rows[2][4].toLongLong(), pupils);
    QCOMPARE(LendingRules::categoryOfReader(data.db(), QStringLiteral("40002"))->name,
             QStringLiteral("普通读者"));
}

// Another desk removes a category the file names after the check: the
// append checks again and writes nothing.
void ReaderImportTest::categoryRemovedBeforeTheAppend() {
    DatabaseFixture data;
    addCategory(data, QStringLiteral("教师"));
    addCategory(data, QStringLiteral("学生"));
    QVERIFY(data.place(TestData::exchange(QStringLiteral("readers-categories.xlsx")), importName + ".xlsx"));
    ReaderImport import(data.dataDir());
    QVERIFY(import.read().done());
    QVERIFY(import.validate(data.db()).done());
    {
        // A second named connection to the same scratch database stands in for another desk. It
        // removes 学生 after this import has validated.
        QSqlDatabase other = data.scratch().open(QStringLiteral("other-desk"));
        RuleChanges otherDesk(other);
        for (const ReaderCategory& category : LendingRules::categories(other))
            if (category.name == QStringLiteral("学生"))
                QVERIFY(otherDesk.removeCategory(category).done());
        other.close();
    }
    // The connection is closed and its name released before append, so the other desk's change is
    // already stored when append runs.
    Connection(QStringLiteral("other-desk")).release();
    // Append repeats the category check and returns a refusal for row 4. Rows 2 and 3 come before
    // row 4 in the file, yet the count of 0 shows that they were not written either.
    QCOMPARE(import.append(data.db()).message,
             QStringLiteral("在“借阅人员批量录入."
                            "xlsx”文件中的第4行中发现读者类别“学生”不存在，请改成已有的类别名称或留空。"));
    QCOMPARE(data.scalar(QStringLiteral("SELECT COUNT(*) FROM 用户数据")).toInt(), 0);
}

// No widgets are used here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(ReaderImportTest)
#include "tst_readerimport.moc"
