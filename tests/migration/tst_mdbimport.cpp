// The import of an old Access database: the program run with --import-mdb on
// every fixture (counts, chosen rows field by field, the report), the desk
// working on what was imported, and every kind of bad file refused with
// nothing created. The fixtures are kept outside the repository; without
// them the whole test is skipped.
#include "ScratchDatabase.h"
#include "TestData.h"
#include "circulation/Desk.h"
#include "circulation/Overdue.h"
#include "common/Dates.h"
#include "common/Messages.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/Sql.h"
#include "migration/MdbImport.h"
#include "migration/MdbTools.h"
#include "migration/MigrationError.h"
#include "migration/OldDatabase.h"
#include "rules/CopyState.h"
#include "rules/Invariants.h"
#include "spreadsheet/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>

namespace {

const QString null = QStringLiteral("<Null>");
const QString absent = QStringLiteral("<absent>");

QString fixture(const QString& name) {
    return QDir(TestData::mdbDir()).absoluteFilePath(QStringLiteral("Folivant-%1.mdb").arg(name));
}

struct Run {
    int code = -1;
    QString out;
    QString err;
};

Run runProgram(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(FOLIVANT_EXECUTABLE), arguments);
    Run run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// An open connection to the database of a data folder, closed with the object.
class Opened {
public:
    explicit Opened(const QString& dataDir) : m_name(QStringLiteral("check-%1").arg(++s_count)) {
        const Database::Opened opened = Database::open(dataDir, Settings::load(dataDir), m_name);
        if (!opened.done())
            qWarning("%s", qPrintable(opened.message));
        m_db = opened.db;
    }
    ~Opened() {
        m_db.close();
        m_db = QSqlDatabase();
        Connection(m_name).release();
    }
    QSqlDatabase& db() { return m_db; }
    qint64 count(const QString& statement) { return Sql::scalar(m_db, statement).toLongLong(); }
    // A field as text, null for Null, absent when the row is missing.
    QString field(const QString& table, qint64 id, const QString& column) {
        QSqlQuery q =
            Sql::run(m_db, QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(column, table), {id});
        if (!q.next())
            return absent;
        return q.value(0).isNull() ? null : q.value(0).toString();
    }

private:
    static inline int s_count = 0;
    QString m_name;
    QSqlDatabase m_db;
};

QString violations(const QSqlDatabase& db) {
    QStringList texts;
    for (const Invariants::Violation& v : Invariants::check(db))
        texts << v.text;
    return texts.join(QLatin1Char('\n'));
}

QByteArray replaced(QByteArray bytes, const QString& from, const QString& to) {
    auto utf16 = [](const QString& s) {
        return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    };
    return bytes.replace(utf16(from), utf16(to));
}

} // namespace

class MdbImportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void programImportsEveryFixture_data();
    void programImportsEveryFixture();
    void chosenRowsAsStored_data();
    void chosenRowsAsStored();
    void reportHoldsTheReaderLeftOutAndTheLoanWithoutCopy();
    void faultsOfTheOldDataAreReportedNotRepaired();
    void deskLendsAndReturnsImportedCopies();
    void copyAboveShortRangeIsLentAfterImport();
    void badFilesAreRefusedWithNothingCreated_data();
    void badFilesAreRefusedWithNothingCreated();
    void databaseWithRowsIsNeverOverwritten();
    void failureAfterWritingLeavesNoDatabase();
    void userEnvironmentDoesNotChangeTheText();
    void headerMaskIsJetFours();
    void progressAtATerminalIsWrittenInPlace();

private:
    // One import per fixture, shared by the row comparisons.
    QString imported(const QString& name);
    struct Imported {
        std::unique_ptr<QTemporaryDir> dir;
        std::unique_ptr<ScratchDatabase> database; // the server's, when the tests run on one
    };
    std::map<QString, Imported> m_imports;
};

void MdbImportTest::initTestCase() {
    SKIP_WITHOUT_FOLDER(TestData::mdbDir());
    QVERIFY2(QFile::exists(fixture(QStringLiteral("small"))),
             "FOLIVANT_MDB_DIR must name the fixture folder");
    QVERIFY2(!MdbTools::find(QStringLiteral("mdb-export")).isEmpty(), "mdbtools is not installed");
    Dates::setFixedToday(QDate(2025, 1, 10));
}

QString MdbImportTest::imported(const QString& name) {
    Imported& import = m_imports[name];
    if (!import.dir) {
        import.dir = std::make_unique<QTemporaryDir>();
        import.database = std::make_unique<ScratchDatabase>(import.dir->path(), false);
        MdbImport::run(fixture(name), import.dir->path());
    }
    return import.dir->path();
}

void MdbImportTest::programImportsEveryFixture_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("copies");
    QTest::addColumn<qint64>("readers");
    QTest::addColumn<qint64>("loans");
    QTest::addColumn<qint64>("readersLeftOut");
    QTest::addColumn<qint64>("loansWithoutCopy");
    QTest::addColumn<qint64>("returned");  // 阅览证 ""
    QTest::addColumn<qint64>("neverLent"); // 阅览证 Null
    for (const char* name : {"small", "small-password", "small-money", "small-double"})
        QTest::newRow(name) << QString::fromLatin1(name) << 12LL << 5LL << 16LL << 1LL << 1LL << 5LL << 2LL;
    QTest::newRow("wide") << QStringLiteral("wide") << 40000LL << 2000LL << 50000LL << 3LL << 0LL << 18613LL
                          << 21098LL;
}

void MdbImportTest::programImportsEveryFixture() {
    if (ScratchDatabase::onServer())
        QSKIP("about the embedded database file and the tool; the rows, the report and the desk run on the "
              "server too");
    QFETCH(QString, name);
    QFETCH(qint64, copies);
    QFETCH(qint64, readers);
    QFETCH(qint64, loans);
    QFETCH(qint64, readersLeftOut);
    QFETCH(qint64, loansWithoutCopy);
    QFETCH(qint64, returned);
    QFETCH(qint64, neverLent);
    QTemporaryDir dir;
    const QString dataDir = dir.filePath(QStringLiteral("data"));
    // The desk's loan period before the rules moved into the database: the new database starts from it.
    QVERIFY(QDir().mkpath(dataDir));
    QVERIFY(Settings::setValue(dataDir, QStringLiteral("loans"), QStringLiteral("period_days"),
                               QStringLiteral("14"))
                .done());
    const Run run =
        runProgram({QStringLiteral("--import-mdb"), fixture(name), QStringLiteral("--data-dir"), dataDir});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(QStringLiteral("图书目录 %1 行").arg(copies)), qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("用户数据 %1 行").arg(readers)), qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("借阅记录 %1 行").arg(loans)), qPrintable(run.out));
    QVERIFY2(run.out.contains(
                 QStringLiteral("借阅记录的应还日期按默认读者类别“普通读者”的借期 14 天从出借时间算出。")),
             qPrintable(run.out));
    // Into a pipe, how far it got: one line per table read, then per table written.
    static const QRegularExpression read(
        QStringLiteral("^读取旧数据库 (图书目录|用户数据|借阅记录)：\\d+ 行$"));
    const QStringList progress = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(progress.size(), 6);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(read.match(progress[i]).hasMatch(), qPrintable(progress[i]));
    QCOMPARE(progress.mid(3), QStringList({QStringLiteral("写入 图书目录：%1/%1 行").arg(copies),
                                           QStringLiteral("写入 用户数据：%1/%1 行").arg(readers),
                                           QStringLiteral("写入 借阅记录：%1/%1 行").arg(loans)}));

    Opened opened(dataDir);
    QCOMPARE(opened.count(QStringLiteral("SELECT COUNT(*) FROM 图书目录")), copies);
    QCOMPARE(opened.count(QStringLiteral("SELECT COUNT(*) FROM 用户数据")), readers);
    QCOMPARE(opened.count(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")), loans);
    // The import is the one row of the new database's operations log.
    QCOMPARE(Sql::scalar(opened.db(), QStringLiteral("SELECT 操作 || '/' || 内容 FROM 操作日志")).toString(),
             QStringLiteral("导入旧库/") +
                 Messages::logOldDatabase(QFileInfo(fixture(name)).fileName(), copies, readers, loans));
    QCOMPARE(opened.count(QStringLiteral("SELECT COUNT(*) FROM 操作日志")), 1);
    QCOMPARE(opened.count(QStringLiteral("SELECT COUNT(*) FROM 图书目录 WHERE 阅览证 = ''")), returned);
    QCOMPARE(opened.count(QStringLiteral("SELECT COUNT(*) FROM 图书目录 WHERE 阅览证 IS NULL")), neverLent);
    QCOMPARE(opened.count(QStringLiteral(
                 "SELECT COUNT(*) FROM 借阅记录 WHERE 书藉ID NOT IN (SELECT ID FROM 图书目录)")),
             loansWithoutCopy);
    // Every loan and every copy out has its due day, 14 days after its lend day.
    QCOMPARE(opened.count(QStringLiteral("SELECT COUNT(*) FROM 借阅记录 WHERE 应还日期 IS NULL")), 0);
    QCOMPARE(opened.count(QStringLiteral(
                 "SELECT COUNT(*) FROM 图书目录 WHERE 应还日期 IS NULL AND 出借时间 IS NOT NULL")),
             0);
    QCOMPARE(opened.count(QStringLiteral(
                 "SELECT COUNT(*) FROM 图书目录 WHERE 应还日期 IS NOT NULL AND 出借时间 IS NULL")),
             0);
    QSqlQuery days = Sql::run(
        opened.db(), QStringLiteral("SELECT 出借时间, 应还日期 FROM 借阅记录 UNION ALL "
                                    "SELECT 出借时间, 应还日期 FROM 图书目录 WHERE 出借时间 IS NOT NULL"));
    while (days.next())
        QCOMPARE(Dates::fromStored(days.value(1)), Dates::fromStored(days.value(0)).addDays(14));
    // The overdue list finds the copies out that were due before today.
    QCOMPARE(Overdue::count(opened.db(), Dates::today()),
             opened.count(QStringLiteral("SELECT COUNT(*) FROM 图书目录 WHERE 出借时间 < '2024-12-27' AND ") +
                          CopyState::isOut()));
    QVERIFY(Overdue::count(opened.db(), Dates::today()) > 0);
    // Every lent copy has its one open loan, 序号 runs 1..N, no card twice.
    QCOMPARE(violations(opened.db()), QString());
    const QString report = QDir(dataDir).filePath(MdbImport::reportFileName());
    QCOMPARE(QFile::exists(report), readersLeftOut + loansWithoutCopy > 0);
    if (readersLeftOut > 0)
        QVERIFY2(run.out.contains(QStringLiteral("另有 %1 位读者因阅览证重复未导入").arg(readersLeftOut)),
                 qPrintable(run.out));
    if (loansWithoutCopy > 0)
        QVERIFY2(
            run.out.contains(QStringLiteral("其中 %1 条的书藉ID 找不到对应的图书").arg(loansWithoutCopy)),
            qPrintable(run.out));
}

void MdbImportTest::chosenRowsAsStored_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("table");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected");
    struct Row {
        const char* tag;
        const char* name;
        const char* table;
        qint64 id;
        const char* column;
        QString expected;
    };
    const QString empty = QStringLiteral("");
    const Row rows[] = {
        {"apostrophe", "small", "图书目录", 8, "书名", QStringLiteral("《夏洛的网 Charlotte's Web》")},
        {"序号 after the gap", "small", "图书目录", 8, "序号", QStringLiteral("7")},
        {"price with a sign", "small", "图书目录", 8, "金额", QStringLiteral("¥18.00")},
        {"price with decimals", "small", "图书目录", 12, "金额", QStringLiteral("16.50")},
        {"price with 元", "small", "图书目录", 11, "金额", QStringLiteral("25元")},
        {"price Null", "small", "图书目录", 10, "金额", null},
        // Stored "": mdbtools gives it as Null, and only 阅览证 can be told apart.
        {"price empty text", "small", "图书目录", 9, "金额", null},
        {"owner", "small", "图书目录", 5, "所有者", QStringLiteral("王老师捐赠")},
        {"barcode of four", "small", "图书目录", 9, "条形码", QStringLiteral("0042")},
        {"returned copy", "small", "图书目录", 1, "阅览证", empty},
        {"never lent copy", "small", "图书目录", 3, "阅览证", null},
        {"copy out", "small", "图书目录", 2, "阅览证", QStringLiteral("10001")},
        {"lent on 2024-3-5", "small", "图书目录", 2, "出借时间", QStringLiteral("2024-03-05")},
        {"due 30 days later", "small", "图书目录", 2, "应还日期", QStringLiteral("2024-04-04")},
        {"no due day for a copy in", "small", "图书目录", 1, "应还日期", null},
        {"entered 2024-3-5", "small", "图书目录", 13, "录入日期", QStringLiteral("2024-03-05")},
        {"returned copy not out", "small", "图书目录", 1, "出借时间", null},
        {"入库时间 never written", "small", "图书目录", 4, "入库时间", null},
        {"compound surname", "small", "用户数据", 3, "姓名", QStringLiteral("欧阳明")},
        {"card with a leading zero", "small", "用户数据", 3, "阅览证", QStringLiteral("00420")},
        {"landline", "small", "用户数据", 5, "联系电话", QStringLiteral("010-62345678")},
        {"phone Null", "small", "用户数据", 4, "联系电话", null},
        {"first holder of 10002", "small", "用户数据", 2, "姓名", QStringLiteral("王芳")},
        {"second holder of 10002", "small", "用户数据", 6, "姓名", absent},
        {"loan of the deleted copy", "small", "借阅记录", 3, "书藉ID", QStringLiteral("7")},
        {"its barcode", "small", "借阅记录", 3, "条形码", QStringLiteral("9787020090006")},
        {"loan lent 2024-3-5", "small", "借阅记录", 15, "出借时间", QStringLiteral("2024-03-05")},
        {"open loan", "small", "借阅记录", 7, "入库时间", null},
        {"returned loan", "small", "借阅记录", 1, "入库时间", QStringLiteral("2023-03-20")},
        {"password: title", "small-password", "图书目录", 8, "书名",
         QStringLiteral("《夏洛的网 Charlotte's Web》")},
        {"password: returned copy", "small-password", "图书目录", 1, "阅览证", empty},
        {"Currency", "small-money", "图书目录", 1, "金额", QStringLiteral("59.70")},
        {"Currency whole", "small-money", "图书目录", 6, "金额", QStringLiteral("20.00")},
        {"Currency Null", "small-money", "图书目录", 9, "金额", null},
        {"Double", "small-double", "图书目录", 12, "金额", QStringLiteral("16.5")},
        {"Double whole", "small-double", "图书目录", 6, "金额", QStringLiteral("20")},
        {"copy 32767", "wide", "图书目录", 32767, "书名", QStringLiteral("《会计学百科·第17册》")},
        {"copy 32767 returned", "wide", "图书目录", 32767, "阅览证", empty},
        {"copy 32768 never lent", "wide", "图书目录", 32768, "阅览证", null},
        {"copy 32768 entered", "wide", "图书目录", 32768, "录入日期", QStringLiteral("2022-04-07")},
        {"copy 40000 entered", "wide", "图书目录", 40000, "录入日期", QStringLiteral("2024-12-20")},
        {"loan of copy 32767", "wide", "借阅记录", 49191, "书藉ID", QStringLiteral("32767")},
        {"first loan", "wide", "借阅记录", 1, "书藉ID", QStringLiteral("79")},
        {"first loan's day", "wide", "借阅记录", 1, "出借时间", QStringLiteral("2010-01-19")},
        {"last loan open", "wide", "借阅记录", 50000, "入库时间", null},
        {"second holder of T0042", "wide", "用户数据", 2002, "阅览证", absent},
        {"first holder of T0042", "wide", "用户数据", 840, "阅览证", QStringLiteral("T0042")},
    };
    for (const Row& row : rows)
        QTest::newRow(row.tag) << QString::fromLatin1(row.name) << QString::fromUtf8(row.table) << row.id
                               << QString::fromUtf8(row.column) << row.expected;
}

void MdbImportTest::chosenRowsAsStored() {
    QFETCH(QString, name);
    QFETCH(QString, table);
    QFETCH(qint64, id);
    QFETCH(QString, column);
    QFETCH(QString, expected);
    Opened opened(imported(name));
    QCOMPARE(opened.field(table, id, column), expected);
}

void MdbImportTest::reportHoldsTheReaderLeftOutAndTheLoanWithoutCopy() {
    const spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(
        QDir(imported(QStringLiteral("small"))).filePath(MdbImport::reportFileName()));
    bool reader = false;
    bool loan = false;
    for (int row = 1; row <= sheet.lastRow(); ++row) {
        // 用户数据 columns, then the ID of the reader imported with the card.
        if (sheet.text(row, 1) == QStringLiteral("6") && sheet.text(row, 3) == QStringLiteral("10002")) {
            QCOMPARE(sheet.text(row, 4), QStringLiteral("王芳芳"));
            QCOMPARE(sheet.text(row, 7), QStringLiteral("上海市徐汇区漕溪北路88号"));
            QCOMPARE(sheet.text(row, 8), QStringLiteral("2"));
            reader = true;
        }
        // 借阅记录 columns.
        if (sheet.text(row, 1) == QStringLiteral("3") && sheet.text(row, 3) == QStringLiteral("7")) {
            QCOMPARE(sheet.text(row, 2), QStringLiteral("00420"));
            QCOMPARE(sheet.text(row, 4), QStringLiteral("9787020090006"));
            loan = true;
        }
    }
    QVERIFY(reader);
    QVERIFY(loan);
}

// A copy of the small fixture with two of its stored values changed in
// place: copy 8's title gets a double quote and a line break ("Charlotte's
// Web" -> "Charlotte\"s\nWeb", stored as UTF-16), copy 6's title 活着 becomes
// 𠮷 (a surrogate pair in the same four bytes), and copy 2, out with its
// open loan 15 to 10001, names 10009 instead (a card stored compressed, one
// byte a character, after the copy's barcode).
void MdbImportTest::faultsOfTheOldDataAreReportedNotRepaired() {
    if (ScratchDatabase::onServer())
        QSKIP("about the embedded database file and the tool; the rows, the report and the desk run on the "
              "server too");
    QFile small(fixture(QStringLiteral("small")));
    QVERIFY(small.open(QIODevice::ReadOnly));
    QByteArray bytes = small.readAll();
    const QByteArray web = QByteArray("'\0s\0 \0W\0e\0b\0", 12);
    QCOMPARE(bytes.count(web), 1);
    bytes.replace(web, QByteArray("\"\0s\0\n\0W\0e\0b\0", 12));
    auto utf16 = [](const QString& s) {
        return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    };
    QCOMPARE(bytes.count(utf16(QStringLiteral("活着"))), 1);
    bytes.replace(utf16(QStringLiteral("活着")), utf16(QStringLiteral("𠮷")));
    const QRegularExpression copy2(QStringLiteral("\\xff\\xfe9787020002207.{0,40}?\\xff\\xfe(10001)"),
                                   QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = copy2.match(QString::fromLatin1(bytes));
    QVERIFY(match.hasMatch());
    bytes.replace(match.capturedStart(1), 5, "10009");
    // Loan 1's return (2023-03-20 16:40:12, a day count as a double) moved to 2099.
    const auto dayCount = [](double days) {
        return QByteArray(reinterpret_cast<const char*>(&days), sizeof days);
    };
    const QByteArray returned = dayCount(QDate(1899, 12, 30).daysTo(QDate(2023, 3, 20)) + 60012.0 / 86400);
    QCOMPARE(bytes.count(returned), 1);
    bytes.replace(returned, dayCount(QDate(1899, 12, 30).daysTo(QDate(2099, 3, 20)) + 60012.0 / 86400));
    QTemporaryDir dir;
    QFile spoiled(dir.filePath(QStringLiteral("Folivant.mdb")));
    QVERIFY(spoiled.open(QIODevice::WriteOnly));
    spoiled.write(bytes);
    spoiled.close();

    const QString dataDir = dir.filePath(QStringLiteral("data"));
    const MdbImport::Summary summary = MdbImport::run(spoiled.fileName(), dataDir);
    // Copy 2 is out to 10009, which no reader holds; loan 15 of 10001 is open on it.
    QCOMPARE(summary.violations.size(), 4);
    QCOMPARE(summary.violations.at(0).rule, Invariants::Rule::LentCopyOpenLoans);
    QCOMPARE(summary.violations.at(0).keys, QVariantList{2LL});
    QCOMPARE(summary.violations.at(1).rule, Invariants::Rule::OpenLoanOnCopyNotOut);
    QCOMPARE(summary.violations.at(1).keys, QVariantList{15LL});
    QCOMPARE(summary.violations.at(2).rule, Invariants::Rule::CopyOutToNoReader);
    QCOMPARE(summary.violations.at(2).keys, QVariantList{2LL});
    QCOMPARE(summary.violations.at(3).rule, Invariants::Rule::DayAfterToday);
    QCOMPARE(summary.violations.at(3).keys, QVariantList{1LL});
    QCOMPARE(summary.violations.at(3).text,
             QStringLiteral("借阅记录 ID 1 的入库时间 2099-03-20 在今天之后。"));
    {
        Opened opened(dataDir);
        QCOMPARE(opened.field(QStringLiteral("图书目录"), 8, QStringLiteral("书名")),
                 QStringLiteral("《夏洛的网 Charlotte\"s\nWeb》"));
        QCOMPARE(opened.field(QStringLiteral("图书目录"), 2, QStringLiteral("阅览证")),
                 QStringLiteral("10009"));
        QCOMPARE(opened.field(QStringLiteral("借阅记录"), 15, QStringLiteral("入库时间")), null);
    }
    // Copy 6's title 《活着》 now holds one character beyond the BMP, which mdbtools writes as "??".
    QCOMPARE(summary.doubtfulTexts.size(), 1);
    QCOMPARE(summary.doubtfulTexts.at(0).id, QVariant(6LL));
    QCOMPARE(summary.doubtfulTexts.at(0).column, QStringLiteral("书名"));
    QCOMPARE(summary.doubtfulTexts.at(0).value, QStringLiteral("《??》"));
    const spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(summary.reportWorkbook);
    QStringList reported;
    for (int row = 1; row <= sheet.lastRow(); ++row)
        reported << sheet.text(row, 2);
    for (const Invariants::Violation& v : summary.violations)
        QVERIFY2(reported.contains(v.text), qPrintable(v.text));
    QVERIFY(reported.contains(QStringLiteral("6")));
    QVERIFY(MdbImport::describe(summary).contains(
        QStringLiteral("  %1：%2")
            .arg(Invariants::describe(summary.violations.at(0).rule), summary.violations.at(0).text)));
}

void MdbImportTest::deskLendsAndReturnsImportedCopies() {
    QTemporaryDir dir;
    ScratchDatabase database(dir.path(), false);
    MdbImport::run(fixture(QStringLiteral("small")), dir.path());
    Opened opened(dir.path());
    Desk desk(opened.db());
    const QString redMansions =
        QStringLiteral("9787020002207"); // copies 1 (returned), 2 (out to 10001), 3 (never lent)

    QCOMPARE(desk.findReader(QStringLiteral("10002"))->name, QStringLiteral("王芳"));
    Desk::Result result = desk.scanBarcode(redMansions, QStringLiteral("10001"));
    QCOMPARE(result.outcome, Desk::Outcome::Returned);
    QCOMPARE(result.copy.id, 2LL);
    QCOMPARE(opened.field(QStringLiteral("借阅记录"), 15, QStringLiteral("入库时间")),
             QStringLiteral("2025-01-10"));
    QCOMPARE(opened.field(QStringLiteral("图书目录"), 2, QStringLiteral("阅览证")), QString());

    // Returned copies first, then the one never lent.
    const std::pair<const char*, qint64> lends[] = {{"10002", 1}, {"00420", 2}, {"A0307", 3}};
    for (const auto& [card, copy] : lends) {
        result = desk.scanBarcode(redMansions, QString::fromLatin1(card));
        QCOMPARE(result.outcome, Desk::Outcome::Lent);
        QCOMPARE(result.copy.id, copy);
    }
    result = desk.scanBarcode(redMansions, QStringLiteral("10015"));
    QCOMPARE(result.outcome, Desk::Outcome::AllOut);
    QVERIFY2(result.message.startsWith(
                 QStringLiteral("《红楼梦》 已被阅览证号为 A0307(陈静) 10002(王芳) 00420(欧阳明) ")),
             qPrintable(result.message));

    // The long-overdue loan of 2023 comes back.
    result = desk.scanBarcode(QStringLiteral("9787532731077"), QStringLiteral("00420"));
    QCOMPARE(result.outcome, Desk::Outcome::Returned);
    QCOMPARE(result.copy.id, 8LL);
    QCOMPARE(opened.field(QStringLiteral("借阅记录"), 7, QStringLiteral("入库时间")),
             QStringLiteral("2025-01-10"));
    QCOMPARE(violations(opened.db()), QString());
}

void MdbImportTest::copyAboveShortRangeIsLentAfterImport() {
    QTemporaryDir dir;
    ScratchDatabase database(dir.path(), false);
    MdbImport::run(fixture(QStringLiteral("wide")), dir.path());
    Opened opened(dir.path());
    Desk desk(opened.db());
    // Copy 32768's barcode: its free copies below 32768 go first, then it.
    const QString barcode = QStringLiteral("9787506975094");
    QSqlQuery cards =
        Sql::run(opened.db(), QStringLiteral("SELECT 阅览证 FROM 用户数据 ORDER BY ID LIMIT 20"));
    Desk::Result result;
    QString card;
    qint64 lent = 0;
    while (cards.next()) {
        card = cards.value(0).toString();
        result = desk.LendBook(barcode, card);
        ++lent;
        QCOMPARE(result.outcome, Desk::Outcome::Lent);
        if (result.copy.id > 32767)
            break;
    }
    QCOMPARE(result.copy.id, 32768LL);
    QCOMPARE(
        opened.count(QStringLiteral("SELECT 书藉ID FROM 借阅记录 WHERE ID = (SELECT MAX(ID) FROM 借阅记录)")),
        32768LL);
    QCOMPARE(opened.field(QStringLiteral("图书目录"), 32768, QStringLiteral("阅览证")), card);
    QCOMPARE(violations(opened.db()), QString());

    result = desk.ReturnBook(barcode, card);
    QCOMPARE(result.outcome, Desk::Outcome::Returned);
    QCOMPARE(result.copy.id, 32768LL);
    QCOMPARE(violations(opened.db()), QString());
    // New keys follow the highest imported one.
    QCOMPARE(opened.count(QStringLiteral("SELECT MAX(ID) FROM 借阅记录")), 50000 + lent);
}

void MdbImportTest::badFilesAreRefusedWithNothingCreated_data() {
    QTest::addColumn<QString>("source"); // a fixture, or how to spoil a copy of the small one
    QTest::addColumn<QString>("message");
    QTest::newRow("truncated") << QStringLiteral("broken") << QStringLiteral("不完整");
    QTest::newRow("not an Access file") << QStringLiteral("text") << QStringLiteral("不是 Access 数据库文件");
    QTest::newRow("Access 97") << QStringLiteral("jet3") << QStringLiteral("Access 97（Jet 3）");
    QTest::newRow("Access 2007") << QStringLiteral("ace") << QStringLiteral("Access 2007");
    QTest::newRow("no loans table") << QStringLiteral("no-table") << QStringLiteral("没有数据表 借阅记录");
    QTest::newRow("no name field") << QStringLiteral("no-field")
                                   << QStringLiteral("数据表 用户数据 缺少字段 姓名");
    QTest::newRow("encoded pages") << QStringLiteral("encoded") << QStringLiteral("加密");
    QTest::newRow("missing") << QStringLiteral("missing") << QStringLiteral("找不到旧数据库");
}

void MdbImportTest::badFilesAreRefusedWithNothingCreated() {
    if (ScratchDatabase::onServer())
        QSKIP("about the embedded database file and the tool; the rows, the report and the desk run on the "
              "server too");
    QFETCH(QString, source);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Folivant.mdb"));
    QFile small(fixture(QStringLiteral("small")));
    QVERIFY(small.open(QIODevice::ReadOnly));
    QByteArray bytes = small.readAll();
    if (source == QStringLiteral("broken")) {
        path = fixture(source);
    } else if (source != QStringLiteral("missing")) {
        if (source == QStringLiteral("text"))
            bytes = "ID,序号,条形码\n1,1,9787020002207\n";
        else if (source == QStringLiteral("jet3"))
            bytes[0x14] = 0;
        else if (source == QStringLiteral("ace"))
            bytes[0x14] = 2;
        else if (source == QStringLiteral("no-table"))
            bytes = replaced(bytes, QStringLiteral("借阅记录"), QStringLiteral("借阅纪录"));
        else if (source == QStringLiteral("no-field"))
            bytes = replaced(bytes, QStringLiteral("姓名"), QStringLiteral("姓氏"));
        else if (source == QStringLiteral("encoded")) {
            QByteArray page = bytes.left(4096);
            OldDatabase::toggleHeaderMask(page);
            page[0x3E] = char(0x5A);
            page[0x3F] = char(0xA5);
            OldDatabase::toggleHeaderMask(page);
            QCOMPARE(OldDatabase::readHeader(page).databaseKey, 0xA55Au);
            bytes.replace(0, 4096, page);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const QString dataDir = dir.filePath(QStringLiteral("data"));
    const Run run = runProgram({QStringLiteral("--import-mdb"), path, QStringLiteral("--data-dir"), dataDir});
    QVERIFY2(run.code > 0, qPrintable(run.err));
    QVERIFY2(run.err.contains(path), qPrintable(run.err));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY2(!QFile::exists(dataDir) || QDir(dataDir).isEmpty(),
             qPrintable(QDir(dataDir).entryList().join(' ')));
}

void MdbImportTest::databaseWithRowsIsNeverOverwritten() {
    if (ScratchDatabase::onServer())
        QSKIP("about the embedded database file and the tool; the rows, the report and the desk run on the "
              "server too");
    QTemporaryDir dir;
    // An empty database, as --init leaves it, is filled.
    const Verdict made = Database::create(dir.path());
    QVERIFY2(made.done(), qPrintable(made.message));
    QCOMPARE(MdbImport::run(fixture(QStringLiteral("small")), dir.path()).copies, 12LL);
    QFile db(Database::filePath(dir.path()));
    QVERIFY(db.open(QIODevice::ReadOnly));
    const QByteArray before = db.readAll();
    db.close();
    const Run run = runProgram({QStringLiteral("--import-mdb"), fixture(QStringLiteral("small-double")),
                                QStringLiteral("--data-dir"), dir.path()});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("已有 33 行数据，导入不会覆盖它")), qPrintable(run.err));
    QVERIFY(db.open(QIODevice::ReadOnly));
    QVERIFY(db.readAll() == before);
    Opened opened(dir.path());
    QCOMPARE(opened.field(QStringLiteral("图书目录"), 1, QStringLiteral("金额")), QStringLiteral("59.70"));
}

// The rows are written, then the report can't be (a folder has its name):
// the transaction is rolled back and the new database removed.
void MdbImportTest::failureAfterWritingLeavesNoDatabase() {
    if (ScratchDatabase::onServer())
        QSKIP("about the embedded database file and the tool; the rows, the report and the desk run on the "
              "server too");
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(MdbImport::reportFileName()));
    const Run run = runProgram({QStringLiteral("--import-mdb"), fixture(QStringLiteral("small")),
                                QStringLiteral("--data-dir"), dir.path()});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("无法写入导入报告")), qPrintable(run.err));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{MdbImport::reportFileName()});
}

// mdbtools takes its arguments in the locale's encoding and writes text in
// MDBICONV's: a C locale can't even name the table 图书目录, and GB18030 would
// garble every name and value. The import sets both for its tools.
void MdbImportTest::userEnvironmentDoesNotChangeTheText() {
    if (ScratchDatabase::onServer())
        QSKIP("about the embedded database file and the tool; the rows, the report and the desk run on the "
              "server too");
    const QByteArray locale = qgetenv("LC_ALL");
    qputenv("LC_ALL", "C");
    qputenv("MDBICONV", "GB18030");
    QTemporaryDir dir;
    QString failure;
    try {
        MdbImport::run(fixture(QStringLiteral("small-money")), dir.path());
    } catch (const MigrationError& e) {
        failure = e.message();
    }
    qputenv("LC_ALL", locale);
    qunsetenv("MDBICONV");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    Opened opened(dir.path());
    QCOMPARE(opened.field(QStringLiteral("用户数据"), 3, QStringLiteral("地址")),
             QStringLiteral("广州市天河区体育西路1号"));
    QCOMPARE(opened.field(QStringLiteral("图书目录"), 12, QStringLiteral("金额")), QStringLiteral("16.50"));
}

// The mask that hides the database key also hides the password: taking it
// off the password fixture's header shows the password its README names.
void MdbImportTest::headerMaskIsJetFours() {
    if (ScratchDatabase::onServer())
        QSKIP("about the embedded database file and the tool; the rows, the report and the desk run on the "
              "server too");
    QFile file(fixture(QStringLiteral("small-password")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray page = file.read(4096);
    QCOMPARE(OldDatabase::readHeader(page).format, OldDatabase::Header::Format::Jet4);
    QCOMPARE(OldDatabase::readHeader(page).databaseKey, 0u);
    OldDatabase::toggleHeaderMask(page);
    QByteArray password = page.mid(0x42, 40);
    const char dateMask[4] = {char(0xFF), char(0x94), 0, 0};
    for (int i = 0; i < password.size(); ++i)
        password[i] = char(password[i] ^ dateMask[i % 4]);
    QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t*>(password.constData()), 11),
             QStringLiteral("18604417369"));
    QCOMPARE(password.mid(22), QByteArray(18, '\0'));
}

// At a terminal (the program run under script(1), which gives it one), each
// table's line is written over in place and left standing when it is done.
void MdbImportTest::progressAtATerminalIsWrittenInPlace() {
    if (ScratchDatabase::onServer())
        QSKIP("the same lines on the server; the embedded run shows them");
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        QSKIP("script(1) is not installed");
    QTemporaryDir dir;
    const auto quoted = [](const QString& text) -> QString {
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    };
    QProcess process;
    process.start(QStringLiteral("script"),
                  {QStringLiteral("-qec"),
                   QStringList({quoted(QStringLiteral(FOLIVANT_EXECUTABLE)), QStringLiteral("--import-mdb"),
                                quoted(fixture(QStringLiteral("small"))), QStringLiteral("--data-dir"),
                                quoted(dir.filePath(QStringLiteral("data")))})
                       .join(QLatin1Char(' ')),
                   QStringLiteral("/dev/null")});
    QVERIFY(process.waitForFinished(60000));
    const QString shown = QString::fromUtf8(process.readAllStandardOutput());
    QCOMPARE(process.exitCode(), 0);
    const QString clear = QStringLiteral("\r\033[K");
    for (const QString& line :
         {QStringLiteral("写入 图书目录：0/12 行"), QStringLiteral("写入 图书目录：12/12 行\r\n"),
          QStringLiteral("读取旧数据库 用户数据：0 行"), QStringLiteral("写入 借阅记录：16/16 行\r\n")})
        QVERIFY2(shown.contains(clear + line), qPrintable(shown));
}

QTEST_GUILESS_MAIN(MdbImportTest)
#include "tst_mdbimport.moc"
