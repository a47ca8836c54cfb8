// Overdue books: the rule of the loan period, the list with its readers and
// its order, the slips' grouping by reader, and the command line's
// --overdue writing the list into a workbook, never into one a spreadsheet
// program has open nor into a file named otherwise.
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
    void periodRule_data();
    void periodRule();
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
// nobody's. Copies out: 诗经 with 10001 and 三国 with 99999 since 1-1, 聊斋 with
// 10002 and 西游记 with "ab123" since 2-1 (at an hour of the day), 红楼梦 with
// 10001 since 3-10 (one day over 30), 水浒传 with 10001 since 3-11 (due
// today); two copies in.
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
        QVariant card;
    } copies[] = {
        {"A-1", "《红楼梦》", "2026-03-10", "10001"}, {"B-1", "《水浒传》", "2026-03-11", "10001"},
        {"C-1", "《三国》", "2026-01-01", "99999"},   {"D-1", "《西游记》", "2026-02-01 09:30:00", "ab123"},
        {"E-1", "《在库》", QVariant(), ""},          {"E-2", "《未借》", QVariant(), QVariant()},
        {"F-1", "《聊斋》", "2026-02-01", "10002"},   {"G-1", "《诗经》", "2026-01-01", "10001"},
    };
    for (const auto& copy : copies) {
        const qint64 id = f.addBook(QString::fromUtf8(copy.barcode), QString::fromUtf8(copy.title));
        f.exec(QStringLiteral("UPDATE 图书目录 SET 出借时间 = ?, 阅览证 = ? WHERE ID = ?"),
               {copy.lent, copy.card, id});
    }
}

void OverdueTest::cleanup() {
    m_f.reset();
    Dates::setFixedToday({});
}

void OverdueTest::periodRule_data() {
    QTest::addColumn<QVariant>("lent");
    QTest::addColumn<QVariant>("returned");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("days"); // daysOverdue of the lend day
    QTest::addColumn<bool>("overdue");
    QTest::newRow("due today") << QVariant("2026-03-11") << QVariant() << 30 << 0 << false;
    QTest::newRow("one day over") << QVariant("2026-03-10") << QVariant() << 30 << 1 << true;
    QTest::newRow("at an hour of the day")
        << QVariant("2026-03-10 23:59:00") << QVariant() << 30 << 1 << true;
    QTest::newRow("returned") << QVariant("2026-01-01") << QVariant("2026-03-01") << 30 << 69 << false;
    QTest::newRow("returned empty text") << QVariant("2026-01-01") << QVariant("") << 30 << 69 << true;
    QTest::newRow("period of one day") << QVariant("2026-04-08") << QVariant() << 1 << 1 << true;
    QTest::newRow("lent today") << QVariant("2026-04-10") << QVariant() << 1 << -1 << false;
    QTest::newRow("no day") << QVariant() << QVariant() << 30 << 0 << false;
    QTest::newRow("not a day") << QVariant("gestern") << QVariant() << 30 << 0 << false;
}

void OverdueTest::periodRule() {
    QFETCH(QVariant, lent);
    QFETCH(QVariant, returned);
    QFETCH(int, period);
    QFETCH(int, days);
    QFETCH(bool, overdue);
    QCOMPARE(Overdue::daysOverdue(Dates::fromStored(lent), today, period), days);
    QCOMPARE(Overdue::isOverdueLoan(lent, returned, today, period), overdue);
}

void OverdueTest::listMostOverdueFirst() {
    const QList<Overdue::Loan> loans = Overdue::list(m_f->db(), 30, today);
    QStringList shown;
    for (const Overdue::Loan& loan : loans)
        shown << QStringList{loan.card,
                             loan.name,
                             loan.phone,
                             loan.barcode,
                             loan.title,
                             Dates::toDisplay(loan.lentOn),
                             QString::number(loan.daysOverdue)}
                     .join(QLatin1Char('|'));
    // Ties of the lend day by card; the card nobody holds without a name; the
    // card typed in another case finds its reader.
    QCOMPARE(shown, QStringList({"10001|张三|0431-1234567|G-1|《诗经》|2026-1-1|69",
                                 "99999|||C-1|《三国》|2026-1-1|69", "10002|李四||F-1|《聊斋》|2026-2-1|38",
                                 "ab123|王五||D-1|《西游记》|2026-2-1|38",
                                 "10001|张三|0431-1234567|A-1|《红楼梦》|2026-3-10|1"}));
    QCOMPARE(Overdue::count(m_f->db(), 30, today), qint64(5));
    QCOMPARE(Overdue::list(m_f->db(), 68, today).size(), 2);
    QCOMPARE(Overdue::count(m_f->db(), 68, today), qint64(2));
    QVERIFY(Overdue::list(m_f->db(), 99, today).isEmpty());
}

void OverdueTest::slipsGroupReaders() {
    m_f->exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = 'AB123' WHERE 条形码 = 'C-1'"));
    const QList<Overdue::Reader> readers = Overdue::byReader(Overdue::list(m_f->db(), 30, today));
    QStringList shown;
    for (const Overdue::Reader& reader : readers) {
        QStringList books;
        for (const Overdue::Loan& loan : reader.loans)
            books << loan.barcode;
        shown << reader.card + QLatin1Char(':') + books.join(QLatin1Char(','));
    }
    // One slip for AB123 whatever the case of the card on each copy.
    QCOMPARE(shown, QStringList({"10001:G-1,A-1", "AB123:C-1,D-1", "10002:F-1"}));
}

void OverdueTest::commandLineWritesTheList() {
    const QString file = m_f->path(QStringLiteral("超期.xlsx"));
    QString output, errors;
    QTextStream out(&output), err(&errors);
    QCOMPARE(CommandLine::overdue(m_f->dataDir(), QString(), file, out, err), 0);
    QCOMPARE(output, QStringLiteral("5\n"));
    QCOMPARE(errors, QString());

    const spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(file);
    QCOMPARE(sheet.text(1, 1), QStringLiteral("超期催还记录"));
    QCOMPARE(sheet.text(3, 1), QStringLiteral("借期(30天)"));
    QCOMPARE(sheet.text(4, 1), QStringLiteral("统计日期(2026-4-10)"));
    QStringList headings, first, last;
    for (int column = 1; column <= 7; ++column) {
        headings << sheet.text(6, column);
        first << sheet.text(7, column);
        last << sheet.text(11, column);
    }
    QCOMPARE(headings, QStringList({"阅览证", "姓名", "联系电话", "条形码", "书名", "出借时间", "超期天数"}));
    QCOMPARE(first, QStringList({"10001", "张三", "0431-1234567", "G-1", "《诗经》", "2026-1-1", "69"}));
    QCOMPARE(last, QStringList({"10001", "张三", "0431-1234567", "A-1", "《红楼梦》", "2026-3-10", "1"}));
    QCOMPARE(sheet.cell(7, 6).kind, spreadsheet::Cell::Kind::Date);
    QCOMPARE(sheet.cell(7, 7).kind, spreadsheet::Cell::Kind::Number);
    QCOMPARE(sheet.lastRow(), 11);

    // A second run on the same workbook replaces the first run's rows.
    m_f->exec(QStringLiteral("UPDATE 图书目录 SET 出借时间 = NULL, 阅览证 = '' WHERE 条形码 <> 'C-1'"));
    output.clear();
    QCOMPARE(CommandLine::overdue(m_f->dataDir(), QString(), file, out, err), 0);
    QCOMPARE(output, QStringLiteral("1\n"));
    QCOMPARE(spreadsheet::readActiveSheet(file).lastRow(), 7);
}

void OverdueTest::commandLinePeriods_data() {
    QTest::addColumn<int>("setting"); // 0: no setting
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("count");
    QTest::newRow("the default") << 0 << QString() << "5\n";
    QTest::newRow("the setting") << 90 << QString() << "2\n";
    QTest::newRow("--days over the setting") << 90 << "60"
                                             << "4\n";
    QTest::newRow("nothing overdue") << 0 << "3650"
                                     << "0\n";
}

// The period comes from --days, else from folivant.ini, which keeps the rest
// of its settings (on the server engine, the database it names) when the
// panel changes the period.
void OverdueTest::commandLinePeriods() {
    QFETCH(int, setting);
    QFETCH(QString, days);
    QFETCH(QString, count);
    if (setting)
        QVERIFY(Settings::saveLoanPeriod(m_f->dataDir(), setting).done());
    QCOMPARE(Settings::load(m_f->dataDir()).loanPeriodDays, setting ? setting : 30);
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
    QVERIFY(Settings::saveLoanPeriod(m_f->dataDir(), 30).done());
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
        m_f->exec(QStringLiteral("UPDATE 图书目录 SET 出借时间 = NULL, 阅览证 = '' WHERE 条形码 <> 'C-1'"));
        QCOMPARE(CommandLine::overdue(m_f->dataDir(), QString(), file, out, err), 0);
        m_f->exec(QStringLiteral(
            "UPDATE 图书目录 SET 出借时间 = '2026-01-01', 阅览证 = '10001' WHERE 条形码 = 'A-1'"));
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
