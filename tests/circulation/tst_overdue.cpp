// Overdue books: the rule of the due day, the list with its readers and its
// order, judged by each loan's due day whatever its lend day (a renewed
// loan, one moved past closed days), the slips' grouping by reader, and the
// command line's --overdue writing the list into a workbook, by due days or
// as "what if the period were N", never into one a spreadsheet program has
// open nor into a file named otherwise.
#include "DatabaseFixture.h"
#include "TestFiles.h"
#include "circulation/Overdue.h"
#include "cli/CommandLine.h"
#include "common/Dates.h"
#include "settings/Settings.h"
#include "spreadsheet/Workbook.h"

#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

namespace {
const QDate today(2026, 4, 10);
} // namespace

class OverdueTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void dueDayRule_data();
    void dueDayRule();
    void listMostOverdueFirst();
    void slipsGroupReaders();
    void commandLineWritesTheList();
    void commandLinePeriods_data();
    void commandLinePeriods();
    void commandLineRefusals_data();
    void commandLineRefusals();
    void commandLineLeavesAnOpenWorkbook_data();
    void commandLineLeavesAnOpenWorkbook();

private:
    std::unique_ptr<DatabaseFixture> m_f;
};

// Readers 10001 张三 (with a phone), 10002 李四, AB123 王五; the card 99999 is
// nobody's. Copies out, each with the due day of its loan: 诗经 with 10001
// and 三国 with 99999 lent 1-1, due 1-31; 聊斋 with 10002 and 西游记 with
// "ab123" lent 2-1 (at an hour of the day), due 3-3; 红楼梦 with 10001 lent
// 3-10, due 4-9 (one day over); 水浒传 with 10001 lent 3-11, due today. Two
// loans whose due day is not 30 days after their lend day: 楚辞 with 10002,
// lent 1-5 and renewed to 4-20 (not overdue), and 论语 with 10002, lent 3-5
// and due 4-8, moved past closed days (two days over, not six). Two copies
// in, and one in that still carries an old due day.
void OverdueTest::init() {
    Dates::setFixedToday(today);
    m_f = std::make_unique<DatabaseFixture>();
    DatabaseFixture& f = *m_f;
    f.addReader(QStringLiteral("10001"), QStringLiteral("张三"));
    f.addReader(QStringLiteral("10002"), QStringLiteral("李四"));
    f.addReader(QStringLiteral("AB123"), QStringLiteral("王五"));
    f.exec(QStringLiteral("UPDATE 用户数据 SET 联系电话 = '0431-1234567' WHERE 阅览证 = '10001'"));
    const struct {
        const char* barcode;
        const char* title;
        QVariant lent;
        QVariant due;
        QVariant card;
    } copies[] = {
        {"A-1", "《红楼梦》", "2026-03-10", "2026-04-09", "10001"},
        {"B-1", "《水浒传》", "2026-03-11", "2026-04-10", "10001"},
        {"C-1", "《三国》", "2026-01-01", "2026-01-31", "99999"},
        {"D-1", "《西游记》", "2026-02-01 09:30:00", "2026-03-03", "ab123"},
        {"E-1", "《在库》", QVariant(), QVariant(), ""},
        {"E-2", "《未借》", QVariant(), QVariant(), QVariant()},
        {"E-3", "《已还》", QVariant(), "2026-01-02", ""},
        {"F-1", "《聊斋》", "2026-02-01", "2026-03-03", "10002"},
        {"G-1", "《诗经》", "2026-01-01", "2026-01-31", "10001"},
        {"H-1", "《楚辞》", "2026-01-05", "2026-04-20", "10002"},
        {"I-1", "《论语》", "2026-03-05", "2026-04-08", "10002"},
    };
    for (const auto& copy : copies) {
        const qint64 id = f.addBook(QString::fromUtf8(copy.barcode), QString::fromUtf8(copy.title));
        f.exec(QStringLiteral("UPDATE 图书目录 SET 出借时间 = ?, 应还日期 = ?, 阅览证 = ? WHERE ID = ?"),
               {copy.lent, copy.due, copy.card, id});
    }
}

void OverdueTest::cleanup() {
    m_f.reset();
    Dates::setFixedToday({});
}

void OverdueTest::dueDayRule_data() {
    QTest::addColumn<QVariant>("due");
    QTest::addColumn<QVariant>("returned");
    QTest::addColumn<int>("days"); // daysOverdue of the due day
    QTest::addColumn<bool>("overdue");
    QTest::newRow("due today") << QVariant("2026-04-10") << QVariant() << 0 << false;
    QTest::newRow("due yesterday") << QVariant("2026-04-09") << QVariant() << 1 << true;
    QTest::newRow("due tomorrow") << QVariant("2026-04-11") << QVariant() << -1 << false;
    QTest::newRow("over a year end") << QVariant("2025-12-31") << QVariant() << 100 << true;
    QTest::newRow("returned") << QVariant("2026-01-31") << QVariant("2026-03-01") << 69 << false;
    QTest::newRow("returned empty text") << QVariant("2026-01-31") << QVariant("") << 69 << true;
    QTest::newRow("no day") << QVariant() << QVariant() << 0 << false;
    QTest::newRow("not a day") << QVariant("gestern") << QVariant() << 0 << false;
}

void OverdueTest::dueDayRule() {
    QFETCH(QVariant, due);
    QFETCH(QVariant, returned);
    QFETCH(int, days);
    QFETCH(bool, overdue);
    QCOMPARE(Overdue::daysOverdue(Dates::fromStored(due), today), days);
    QCOMPARE(Overdue::isOverdueLoan(due, returned, today), overdue);
}

namespace {

QStringList shownRows(const QList<Overdue::Loan>& loans) {
    QStringList shown;
    for (const Overdue::Loan& loan : loans)
        shown << QStringList{loan.card,
                             loan.name,
                             loan.phone,
                             loan.barcode,
                             loan.title,
                             Dates::toDisplay(loan.lentOn),
                             Dates::toDisplay(loan.dueOn),
                             QString::number(loan.daysOverdue)}
                     .join(QLatin1Char('|'));
    return shown;
}

} // namespace

void OverdueTest::listMostOverdueFirst() {
    // By due day: ties by card; the card nobody holds without a name; the
    // card typed in another case finds its reader; 论语, due later than its
    // lend day says, two days over; 楚辞, renewed, not at all.
    QCOMPARE(shownRows(Overdue::list(m_f->db(), today)),
             QStringList({"10001|张三|0431-1234567|G-1|《诗经》|2026-1-1|2026-1-31|69",
                          "99999|||C-1|《三国》|2026-1-1|2026-1-31|69",
                          "10002|李四||F-1|《聊斋》|2026-2-1|2026-3-3|38",
                          "ab123|王五||D-1|《西游记》|2026-2-1|2026-3-3|38",
                          "10002|李四||I-1|《论语》|2026-3-5|2026-4-8|2",
                          "10001|张三|0431-1234567|A-1|《红楼梦》|2026-3-10|2026-4-9|1"}));
    QCOMPARE(Overdue::count(m_f->db(), today), qint64(6));
    // The next day, the book due today is one day over.
    QCOMPARE(Overdue::count(m_f->db(), today.addDays(1)), qint64(7));

    // What if the period were 30 days: by lend day, the renewed 楚辞 among them.
    QCOMPARE(shownRows(Overdue::list(m_f->db(), today, 30)),
             QStringList({"10001|张三|0431-1234567|G-1|《诗经》|2026-1-1|2026-1-31|69",
                          "99999|||C-1|《三国》|2026-1-1|2026-1-31|69",
                          "10002|李四||H-1|《楚辞》|2026-1-5|2026-2-4|65",
                          "10002|李四||F-1|《聊斋》|2026-2-1|2026-3-3|38",
                          "ab123|王五||D-1|《西游记》|2026-2-1|2026-3-3|38",
                          "10002|李四||I-1|《论语》|2026-3-5|2026-4-4|6",
                          "10001|张三|0431-1234567|A-1|《红楼梦》|2026-3-10|2026-4-9|1"}));
    QCOMPARE(Overdue::count(m_f->db(), today, 30), qint64(7));
    QCOMPARE(Overdue::list(m_f->db(), today, 68).size(), 3);
    QCOMPARE(Overdue::count(m_f->db(), today, 68), qint64(3));
    QVERIFY(Overdue::list(m_f->db(), today, 99).isEmpty());
}

void OverdueTest::slipsGroupReaders() {
    m_f->exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = 'AB123' WHERE 条形码 = 'C-1'"));
    const QList<Overdue::Reader> readers = Overdue::byReader(Overdue::list(m_f->db(), today));
    QStringList shown;
    for (const Overdue::Reader& reader : readers) {
        QStringList books;
        for (const Overdue::Loan& loan : reader.loans)
            books << loan.barcode;
        shown << reader.card + QLatin1Char(':') + books.join(QLatin1Char(','));
    }
    // One slip for AB123 whatever the case of the card on each copy.
    QCOMPARE(shown, QStringList({"10001:G-1,A-1", "AB123:C-1,D-1", "10002:F-1,I-1"}));
}

void OverdueTest::commandLineWritesTheList() {
    const QString file = m_f->path(QStringLiteral("超期.xlsx"));
    QString output, errors;
    QTextStream out(&output), err(&errors);
    QCOMPARE(CommandLine::overdue(m_f->dataDir(), QString(), file, out, err), 0);
    QCOMPARE(output, QStringLiteral("6\n"));
    QCOMPARE(errors, QString());

    const spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(file);
    QCOMPARE(sheet.text(1, 1), QStringLiteral("超期催还记录"));
    QCOMPARE(sheet.text(3, 1), QStringLiteral("按应还日期统计"));
    QCOMPARE(sheet.text(4, 1), QStringLiteral("统计日期(2026-4-10)"));
    const auto row = [&](int number) {
        QStringList cells;
        for (int column = 1; column <= 8; ++column)
            cells << sheet.text(number, column);
        return cells;
    };
    QCOMPARE(row(6), QStringList({"阅览证", "姓名", "联系电话", "条形码", "书名", "出借时间", "应还日期",
                                  "超期天数"}));
    QCOMPARE(row(7), QStringList({"10001", "张三", "0431-1234567", "G-1", "《诗经》", "2026-1-1", "2026-1-31",
                                  "69"}));
    QCOMPARE(row(11), QStringList({"10002", "李四", "", "I-1", "《论语》", "2026-3-5", "2026-4-8", "2"}));
    QCOMPARE(sheet.cell(7, 6).kind, spreadsheet::Cell::Kind::Date);
    QCOMPARE(sheet.cell(7, 7).kind, spreadsheet::Cell::Kind::Date);
    QCOMPARE(sheet.cell(7, 8).kind, spreadsheet::Cell::Kind::Number);
    QCOMPARE(sheet.lastRow(), 12);

    // A second run on the same workbook replaces the first run's rows.
    m_f->exec(QStringLiteral(
        "UPDATE 图书目录 SET 出借时间 = NULL, 应还日期 = NULL, 阅览证 = '' WHERE 条形码 <> 'C-1'"));
    output.clear();
    QCOMPARE(CommandLine::overdue(m_f->dataDir(), QString(), file, out, err), 0);
    QCOMPARE(output, QStringLiteral("1\n"));
    QCOMPARE(spreadsheet::readActiveSheet(file).lastRow(), 7);

    // What if the period were 45 days: the title says so, the due days follow it.
    output.clear();
    QCOMPARE(CommandLine::overdue(m_f->dataDir(), QStringLiteral("45"), file, out, err), 0);
    QCOMPARE(output, QStringLiteral("1\n"));
    const spreadsheet::Sheet whatIf = spreadsheet::readActiveSheet(file);
    QCOMPARE(whatIf.text(3, 1), QStringLiteral("假定借期为45天（应还日期按出借时间加45天计算）"));
    QCOMPARE(whatIf.text(7, 7) + QLatin1Char('|') + whatIf.text(7, 8), QStringLiteral("2026-2-15|54"));
}

void OverdueTest::commandLinePeriods_data() {
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("count");
    QTest::newRow("the due days") << QString() << "6\n";
    QTest::newRow("what if 30 days") << "30"
                                     << "7\n";
    QTest::newRow("what if 68 days") << " 68 "
                                     << "3\n";
    QTest::newRow("what if the longest period") << "3650"
                                                << "0\n";
}

// Due days, or the period of --days; never the period that the data
// folder's folivant.ini held before the rules moved into the database.
void OverdueTest::commandLinePeriods() {
    QFETCH(QString, days);
    QFETCH(QString, count);
    QVERIFY(Settings::setValue(m_f->dataDir(), QStringLiteral("loans"), QStringLiteral("period_days"),
                               QStringLiteral("90"))
                .done());
    QString output, errors;
    QTextStream out(&output), err(&errors);
    QCOMPARE(CommandLine::overdue(m_f->dataDir(), days, m_f->path(QStringLiteral("o.xlsx")), out, err), 0);
    QCOMPARE(output, count);
}

void OverdueTest::commandLineRefusals_data() {
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("days not a number") << "三十"
                                       << "o.xlsx" << 1 << "借期“三十”无效：请给出 1 到 3650 之间的天数。";
    QTest::newRow("no days") << "0"
                             << "o.xlsx" << 1 << "借期“0”无效：请给出 1 到 3650 之间的天数。";
    QTest::newRow("past the longest") << "3651"
                                      << "o.xlsx" << 1 << "借期“3651”无效：请给出 1 到 3650 之间的天数。";
    QTest::newRow("a scanned code") << "9787111213826"
                                    << "o.xlsx" << 1
                                    << "借期“9787111213826”无效：请给出 1 到 3650 之间的天数。";
    QTest::newRow("no file") << QString() << QString() << 1 << "--overdue 需要 --export 文件名.xlsx。";
    QTest::newRow("a folder that is not there") << QString() << "无/o.xlsx" << 1 << "o.xlsx";
    QTest::newRow("not a workbook") << QString() << "文本.xlsx" << 1 << "文本.xlsx";
    const QString notXlsx = QStringLiteral("”不是 .xlsx 工作簿：--overdue 只写入扩展名为 .xlsx 的工作簿。");
    QTest::newRow("a .csv name") << QString() << "x.csv" << 1 << "x.csv" + notXlsx;
    QTest::newRow("an .xls name") << QString() << "x.xls" << 1 << "x.xls" + notXlsx;
    QTest::newRow("no ending") << QString() << "超期" << 1 << "超期" + notXlsx;
    QTest::newRow("the settings file") << QString() << "folivant.ini" << 1 << "folivant.ini" + notXlsx;
}

void OverdueTest::commandLineRefusals() {
    QFETCH(QString, days);
    QFETCH(QString, file);
    QFETCH(int, status);
    QFETCH(QString, error);
    TestFiles::write(m_f->path(QStringLiteral("文本.xlsx")), "not a workbook\n");
    QString output, errors;
    QTextStream out(&output), err(&errors);
    const QString path = file.isEmpty() ? QString() : m_f->path(file);
    const bool existed = QFileInfo::exists(path);
    const QByteArray before = TestFiles::read(path);
    QCOMPARE(CommandLine::overdue(m_f->dataDir(), days, path, out, err), status);
    QCOMPARE(output, QString());
    QVERIFY2(errors.contains(error), qPrintable(errors));
    // Nothing written: no file made, none changed.
    QCOMPARE(QFileInfo::exists(path), existed);
    QCOMPARE(TestFiles::read(path), before);
}

void OverdueTest::commandLineLeavesAnOpenWorkbook_data() {
    QTest::addColumn<QString>("lockName"); // beside 超期.xlsx
    QTest::addColumn<QByteArray>("lock");
    QTest::addColumn<bool>("held");     // another process has the workbook open
    QTest::addColumn<bool>("existing"); // the workbook is there before the command
    QTest::addColumn<bool>("refused");
    // "office user,system user,host,time,profile;" as the other spreadsheet program writes it.
    const QByteArray user = ::getpwuid(::geteuid())->pw_name;
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray profile = ",13.12.2026 09:14,file:///home/desk/.config/libreoffice/4;";
    const QString office = QStringLiteral(".~lock.超期.xlsx#");
    const QString other = QStringLiteral("~$超期.xlsx");
    QTest::newRow("open on this machine")
        << office << "李老师," + user + "," + host + profile << true << true << true;
    QTest::newRow("open on another machine")
        << office << "李老师," + user + ",desk-2" + profile << false << true << true;
    QTest::newRow("another user's") << office << "李老师,someone-else," + host + profile << false << true
                                    << true;
    QTest::newRow("the other program's lock") << other << QByteArray("x") << false << true << true;
    QTest::newRow("not made yet, a lock beside it") << other << QByteArray("x") << false << false << true;
    QTest::newRow("left by a crash") << office << "李老师," + user + "," + host + profile << false << true
                                     << false;
}

// The command follows the panels' exports: a workbook a spreadsheet program
// has open is left as it is, with the panels' message; a lock file whose
// program has ended does not stop it.
void OverdueTest::commandLineLeavesAnOpenWorkbook() {
    QFETCH(QString, lockName);
    QFETCH(QByteArray, lock);
    QFETCH(bool, held);
    QFETCH(bool, existing);
    QFETCH(bool, refused);
    const QString file = m_f->path(QStringLiteral("超期.xlsx"));
    QString output, errors;
    QTextStream out(&output), err(&errors);
    if (existing) {
        m_f->exec(QStringLiteral(
            "UPDATE 图书目录 SET 出借时间 = NULL, 应还日期 = NULL, 阅览证 = '' WHERE 条形码 <> 'C-1'"));
        QCOMPARE(CommandLine::overdue(m_f->dataDir(), QString(), file, out, err), 0);
        m_f->exec(QStringLiteral("UPDATE 图书目录 SET 出借时间 = '2026-01-01', 应还日期 = '2026-01-31', "
                                 "阅览证 = '10001' WHERE 条形码 = 'A-1'"));
        output.clear();
    }
    const QByteArray before = TestFiles::read(file);
    const QString lockPath = m_f->path(lockName);
    TestFiles::write(lockPath, lock);
    // The spreadsheet program, as it keeps the workbook open.
    QProcess holder;
    if (held) {
        holder.setStandardInputFile(file);
        holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(holder.waitForStarted());
    }

    const int status = CommandLine::overdue(m_f->dataDir(), QString(), file, out, err);
    holder.kill();
    holder.waitForFinished();
    if (refused) {
        QCOMPARE(status, 1);
        QCOMPARE(output, QString());
        QCOMPARE(errors, QStringLiteral("系统检测到已打开EXCEL文档，需要关闭EXCEL文档才能运行！\n"));
        QCOMPARE(QFileInfo::exists(file), existing);
        QCOMPARE(TestFiles::read(file), before);
    } else {
        QCOMPARE(status, 0);
        QCOMPARE(output, QStringLiteral("2\n"));
        QCOMPARE(spreadsheet::readActiveSheet(file).lastRow(), 8);
    }
    QCOMPARE(TestFiles::read(lockPath), lock); // another program's file: left as it is
}

QTEST_GUILESS_MAIN(OverdueTest)
#include "tst_overdue.moc"
