// Loan statistics over a range of days: the months, the most lent titles
// and the most active readers, the counts, and their export.
#include "DatabaseFixture.h"
#include "queries/LoanStatistics.h"
#include "spreadsheet/Workbook.h"

#include <QTest>

namespace {
// A fixed day, so overdue counts and the statistics day in the export do not follow the clock.
const QDate today(2026, 4, 10);
// Both ends are inclusive: 1 January to 31 March.
const LoanStatistics::Range firstQuarter{QDate(2026, 1, 1), QDate(2026, 3, 31)};
} // namespace

// QtTest calls init before and cleanup after every test function. Each test therefore gets a fresh
// database, and the books added in atMostTen reach no other test.
class LoanStatisticsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { m_f.reset(); }
    void defaultRange_data();
    void defaultRange();
    void monthsOfTheRange();
    void mostLentTitlesAndActiveReaders();
    void atMostTen();
    void counts();
    void exportedFigures();

private:
    // Every figure here is gathered as of the fixed day unless a test passes its own.
    LoanStatistics::Figures gather(const LoanStatistics::Range& range) {
        return LoanStatistics::gather(m_f->db(), range, today);
    }
    // A loan is returned on 2026-04-09 unless returned is a null QVariant, which stores NULL: a
    // loan still out.
    void lend(const QString& card, qint64 copy, const QString& day,
              const QVariant& returned = QStringLiteral("2026-04-09"));
    std::unique_ptr<DatabaseFixture> m_f;
    qint64 m_jia1 = 0, m_jia2 = 0, m_yi = 0, m_bing = 0;
};

void LoanStatisticsTest::lend(const QString& card, qint64 copy, const QString& day,
                              const QVariant& returned) {
    // Every loan gets the barcode 'X'. The title figures expected below can therefore come only
    // through the copy ID.
    m_f->exec(
        QStringLiteral("INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间, 入库时间) VALUES (?, ?, "
                       "'X', ?, ?)"),
        {card, copy, day, returned});
}

// Two copies of 《甲》, one each of 《乙》, 《丙》 and 《丁》, and a copy lent and
// then deleted; readers 10001 张三 and AB123 李四, and loans of the card 99999
// that nobody holds. In the first quarter: January 2 loans, February 1, March
// 3. Out: 《丙》 lent 3-6, due 4-5; 《乙》 lent 4-1, due 4-8 (a short period):
// both overdue by their due days. One 《甲》 lost, the other and 《丁》 damaged.
void LoanStatisticsTest::init() {
    m_f = std::make_unique<DatabaseFixture>();
    DatabaseFixture& f = *m_f;
    f.addReader(QStringLiteral("10001"), QStringLiteral("张三"));
    f.addReader(QStringLiteral("AB123"), QStringLiteral("李四"));
    m_jia1 = f.addBook(QStringLiteral("J-1"), QStringLiteral("《甲》"));
    // Both copies of 《甲》 share title and barcode. There are five copies but four titles.
    m_jia2 = f.addBook(QStringLiteral("J-1"), QStringLiteral("《甲》"));
    m_yi = f.addBook(QStringLiteral("Y-1"), QStringLiteral("《乙》"));
    m_bing = f.addBook(QStringLiteral("B-1"), QStringLiteral("《丙》"));
    const qint64 ding = f.addBook(QStringLiteral("D-1"), QStringLiteral("《丁》"));
    const qint64 gone = f.addBook(QStringLiteral("G-1"), QStringLiteral("《已删》"));
    // The day before the quarter: outside firstQuarter, but it counts for December in the range
    // from 2025-11-20.
    lend(QStringLiteral("10001"), m_jia1, QStringLiteral("2025-12-31"));
    lend(QStringLiteral("10001"), m_jia1, QStringLiteral("2026-01-01"));
    // A lowercase card. The readers expected below merge it with AB123: 1 + 2 loans = 3.
    lend(QStringLiteral("ab123"), m_jia2, QStringLiteral("2026-01-15"));
    lend(QStringLiteral("10001"), gone, QStringLiteral("2026-02-10"));
    // No reader holds this card. It still counts as an active reader, without a name.
    lend(QStringLiteral("99999"), m_bing, QStringLiteral("2026-03-05"));
    lend(QStringLiteral("AB123"), m_bing, QStringLiteral("2026-03-06"), QVariant());
    // The lending time is an hour on the quarter's last day, and it still falls in March. March
    // therefore has 3 loans: 3-5, 3-6 and this one.
    lend(QStringLiteral("AB123"), m_yi, QStringLiteral("2026-03-31 18:00:00"));
    lend(QStringLiteral("10001"), m_yi, QStringLiteral("2026-04-01"), QVariant());
    // Deleting the copy leaves its loan. The loan counts for February and for the six loans, but
    // for no title.
    f.exec(QStringLiteral("DELETE FROM 图书目录 WHERE ID = ?"), {gone});
    const QString out =
        QStringLiteral("UPDATE 图书目录 SET 出借时间 = ?, 应还日期 = ?, 阅览证 = ? WHERE ID = ?");
    // The catalogue's own loan state, used for onLoan and overdue. 《丙》 is due 4-5, and 《乙》 is due
    // 4-8 after lending on 4-1. On 4-10 both are past due, and on 4-8 only 《丙》 is, as counts()
    // checks.
    f.exec(out,
           {QStringLiteral("2026-03-06"), QStringLiteral("2026-04-05"), QStringLiteral("AB123"), m_bing});
    f.exec(out, {QStringLiteral("2026-04-01"), QStringLiteral("2026-04-08"), QStringLiteral("10001"), m_yi});
    // The first 《甲》 gets an empty card and NULL days. onLoan is expected to be 2, so this reads as
    // a copy in stock.
    f.exec(out, {QVariant(), QVariant(), QStringLiteral(""), m_jia1});
    const QString mark = QStringLiteral("UPDATE 图书目录 SET 标记 = ?, 标记日期 = '2026-04-02' WHERE ID = ?");
    // One copy lost and two damaged, as counts and the export expect.
    f.exec(mark, {QStringLiteral("遗失"), m_jia2});
    f.exec(mark, {QStringLiteral("损坏"), m_jia1});
    f.exec(mark, {QStringLiteral("损坏"), ding});
}

void LoanStatisticsTest::defaultRange_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QDate>("first");
    // The range starts on the first day of the month after the same month a year earlier. For
    // 2026-04-10 that is 2025-05-01, and for 2026-12-01 it is 2026-01-01, so there are always
    // twelve months.
    QTest::newRow("in April") << today << QDate(2025, 5, 1);
    QTest::newRow("on the last of January") << QDate(2026, 1, 31) << QDate(2025, 2, 1);
    QTest::newRow("on the first of December") << QDate(2026, 12, 1) << QDate(2026, 1, 1);
}

void LoanStatisticsTest::defaultRange() {
    QFETCH(QDate, day);
    QFETCH(QDate, first);
    const LoanStatistics::Range range = LoanStatistics::defaultRange(day);
    QCOMPARE(range.first, first);
    QCOMPARE(range.last, day);
    QCOMPARE(gather(range).months.size(), 12);
}

void LoanStatisticsTest::monthsOfTheRange() {
    const auto shown = [&](const LoanStatistics::Range& range) {
        QStringList months;
        for (const LoanStatistics::Month& month : gather(range).months)
            months << QStringLiteral("%1:%2").arg(LoanStatistics::monthName(month.first)).arg(month.loans);
        return months;
    };
    // Both ends count, also a lending at an hour of the last day.
    QCOMPARE(shown(firstQuarter), QStringList({"2026-1:2", "2026-2:1", "2026-3:3"}));
    // Months without loans are there; a range from the middle of a month counts its days only.
    QCOMPARE(shown({QDate(2025, 11, 20), QDate(2026, 1, 10)}),
             QStringList({"2025-11:0", "2025-12:1", "2026-1:1"}));
    QCOMPARE(shown({QDate(2026, 3, 31), QDate(2026, 3, 31)}), QStringList({"2026-3:1"}));
    // When the first day is after the last, the range has no months at all.
    QCOMPARE(shown({QDate(2026, 3, 1), QDate(2026, 2, 1)}), QStringList());
}

void LoanStatisticsTest::mostLentTitlesAndActiveReaders() {
    QStringList titles;
    for (const LoanStatistics::Title& title : gather(firstQuarter).titles)
        titles << QStringLiteral("%1:%2").arg(title.title).arg(title.loans);
    // The copies of 《甲》 together; the deleted copy's loan counts for no title.
    QCOMPARE(titles, QStringList({"《丙》:2", "《甲》:2", "《乙》:1"}));

    QStringList readers;
    for (const LoanStatistics::Reader& reader : gather(firstQuarter).readers)
        readers << QStringLiteral("%1:%2:%3").arg(reader.card, reader.name).arg(reader.loans);
    // ab123 and AB123 are one card; the card nobody holds shows without a name.
    QCOMPARE(readers, QStringList({"AB123:李四:3", "10001:张三:2", "99999::1"}));
}

void LoanStatisticsTest::atMostTen() {
    for (int i = 0; i < 12; ++i) {
        // Copy i is lent i % 3 + 1 times by card 2000i. Titles 02, 05, 08 and 11 get 3 loans, 01,
        // 04, 07 and 10 get 2, and 00, 03, 06 and 09 get 1.
        const qint64 copy = m_f->addBook(QStringLiteral("T-%1").arg(i),
                                         QStringLiteral("《第%1》").arg(i, 2, 10, QLatin1Char('0')));
        for (int n = 0; n <= i % 3; ++n)
            lend(QStringLiteral("2%1").arg(i, 4, 10, QLatin1Char('0')), copy,
                 QStringLiteral("2025-06-0%1").arg(n + 1));
    }
    const LoanStatistics::Range june{QDate(2025, 6, 1), QDate(2025, 6, 30)};
    const LoanStatistics::Figures figures = gather(june);
    const QList<LoanStatistics::Title>& titles = figures.titles;
    // Only ten of the twelve are kept: the eight with 3 or 2 loans, then two of the four with 1.
    // 《第02》 first and 《第03》 last hold only if ties come in ascending title order, and likewise
    // ascending card order for readers.
    QCOMPARE(titles.size(), 10);
    QCOMPARE(titles.first().title, QStringLiteral("《第02》"));
    QCOMPARE(titles.first().loans, qint64(3));
    QCOMPARE(titles.last().title, QStringLiteral("《第03》"));
    const QList<LoanStatistics::Reader>& readers = figures.readers;
    QCOMPARE(readers.size(), 10);
    QCOMPARE(readers.first().card, QStringLiteral("20002"));
    QCOMPARE(readers.last().card, QStringLiteral("20003"));
}

void LoanStatisticsTest::counts() {
    const LoanStatistics::Counts c = gather(firstQuarter).counts;
    // Six copies were added and one deleted.
    QCOMPARE(c.copies, qint64(5));
    QCOMPARE(c.titles, qint64(4));
    QCOMPARE(c.onLoan, qint64(2));
    QCOMPARE(c.overdue, qint64(2)); // by their due days, 《乙》 lent 9 days ago too
    QCOMPARE(c.lost, qint64(1));
    QCOMPARE(c.damaged, qint64(2));
    // Registered readers only. The active readers also include card 99999.
    QCOMPARE(c.readers, qint64(2));
    QCOMPARE(c.activeReaders, qint64(3));
    QCOMPARE(c.loans, qint64(6));
    // A day earlier 《乙》 was due that day: not yet overdue.
    QCOMPARE(LoanStatistics::gather(m_f->db(), firstQuarter, QDate(2026, 4, 8)).counts.overdue, qint64(1));
    // A range whose first day is after its last: no loans, the catalogue as it is.
    const LoanStatistics::Figures none = gather({QDate(2026, 3, 1), QDate(2026, 2, 1)});
    QCOMPARE(none.counts.loans, qint64(0));
    QCOMPARE(none.counts.activeReaders, qint64(0));
    QCOMPARE(none.counts.copies, qint64(5));
    QVERIFY(none.titles.isEmpty() && none.readers.isEmpty());
}

void LoanStatisticsTest::exportedFigures() {
    const QString file = m_f->path(QStringLiteral("export.xlsx"));
    // The workbook file must exist before ExportWorkbook::open. The figures reach the file only on
    // save, and readActiveSheet then reads them back from it.
    spreadsheet::createWorkbook(file);
    spreadsheet::ExportWorkbook workbook = spreadsheet::ExportWorkbook::open(file);
    LoanStatistics::write(workbook, LoanStatistics::gather(m_f->db(), firstQuarter, today));
    workbook.save();

    const spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(file);
    QStringList rows;
    for (int row = 1; row <= sheet.lastRow(); ++row) {
        QStringList cells;
        for (int column = 1; column <= 3; ++column)
            cells << sheet.text(row, column);
        // Trailing empty cells are dropped. A blank row compares as "", and the reader without a
        // name as "99999|1".
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        rows << cells.join(QLatin1Char('|'));
    }
    QCOMPARE(rows, QStringList({"借阅统计",
                                "",
                                "起始日期(2026-1-1)",
                                "终止日期(2026-3-31)",
                                "统计日期(2026-4-10)",
                                "",
                                "项目|数量",
                                "藏书册数|5",
                                "图书种数|4",
                                "在借册数|2",
                                "超期册数|2",
                                "遗失册数|1",
                                "损坏册数|2",
                                "读者人数|2",
                                "期间借书读者|3",
                                "期间借阅次数|6",
                                "",
                                "每月借阅次数",
                                "月份|借阅次数",
                                "2026-1|2",
                                "2026-2|1",
                                "2026-3|3",
                                "",
                                "借阅最多的图书",
                                "书名|借阅次数",
                                "《丙》|2",
                                "《甲》|2",
                                "《乙》|1",
                                "",
                                "借阅最多的读者",
                                "阅览证|借阅次数|姓名",
                                "AB123|3|李四",
                                "10001|2|张三",
                                "99999|1"}));
    // Row 9 is "图书种数|4". The count is stored as a number cell, which the text comparison above
    // cannot show.
    QCOMPARE(sheet.cell(9, 2).kind, spreadsheet::Cell::Kind::Number);
}

// main runs the slots in order, with init and cleanup around each one.
QTEST_GUILESS_MAIN(LoanStatisticsTest)
#include "tst_loanstatistics.moc"
