// The operations log as the 操作日志 panel and `folivant --log` read it:
// newest first (rows of one second by the order they were written), each
// filter alone and together, the days whole from their start to their end,
// codes whatever the case of their letters; and --log run as a program,
// its workbook read back, its refusals with their exit status, nothing
// written when it refuses.
#include "DatabaseFixture.h"
#include "ProgramRun.h"
#include "TestFiles.h"
#include "log/LogQuery.h"
#include "log/OperationLog.h"
#include "spreadsheet/Workbook.h"

#include <QFileInfo>
#include <QTest>

// Filter has to be known to QMetaType before QTest::addColumn<LogQuery::Filter> in filters_data
// can hold it as a data column.
Q_DECLARE_METATYPE(LogQuery::Filter)

class LogQueryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    // The fixture is dropped after each test function, and init builds a new one, so no test sees
    // rows that another test wrote.
    void cleanup() { m_f.reset(); }
    void filters_data();
    void filters();
    void rowsInTheColumnsOrder();
    void commandLineWritesTheLog();
    void commandLineRefusals_data();
    void commandLineRefusals();
    void exportOfTooManyRowsRefused();

private:
    // `folivant --data-dir <the fixture's> --log <arguments>`, started in the data folder.
    ProgramRun logCommand(const QStringList& arguments) const {
        // The process runs in the fixture's data folder, so a relative name such as "x.xlsx" in
        // commandLineRefusals resolves there, and a refused export that still wrote a file would
        // leave it where m_f->path looks.
        return runProgram(QStringLiteral(FOLIVANT_BINARY),
                          QStringList{QStringLiteral("--data-dir"), m_f->dataDir(), QStringLiteral("--log")} +
                              arguments,
                          {}, m_f->dataDir());
    }
    // The barcodes of the rows asked for, in their order (a row without one as "-").
    QStringList barcodes(const LogQuery::Filter& filter) const;
    // Inserts a log row straight into the table, bypassing OperationLog, so that each row's time,
    // desk and librarian are exactly what the case needs.
    void logRow(const QString& time, const QString& kind, const QString& barcode, const QString& card,
                const QString& desk, const QString& who, const QString& detail = {});

    // Rebuilt by init for every test function and reset by cleanup.
    std::unique_ptr<DatabaseFixture> m_f;
    // Numbers the rows that logRow writes. It gives each row 序号 N, 日志号 "row-N" and 图书ID 100 + N,
    // so the fifth row exports as 105, 5 and row-5.
    int m_sequence = 0;
};

void LogQueryTest::logRow(const QString& time, const QString& kind, const QString& barcode,
                          const QString& card, const QString& desk, const QString& who,
                          const QString& detail) {
    // Incremented before use, so the first row of each test is 1 once init has reset the count.
    ++m_sequence;
    // An empty barcode, card or detail is stored as a typed NULL rather than as an empty string.
    // 读者ID is NULL whenever there is no card and 7 otherwise, which is why the B-3 row exports its
    // 阅览证 and 读者ID as empty cells.
    m_f->exec(QStringLiteral(
                  "INSERT INTO 操作日志 (日志号, 服务台, 序号, 台名, 操作人, 时间, 操作, 条形码, 阅览证, "
                  "图书ID, 读者ID, 内容) VALUES (?, 'desk-1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {QStringLiteral("row-%1").arg(m_sequence), m_sequence, desk, who, time, kind,
               barcode.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(barcode),
               card.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(card), 100 + m_sequence,
               card.isEmpty() ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(7),
               detail.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(detail)});
}

// Five rows in the order written: a lend and a return of B-1 in the same
// second, a lend of b-2 at the last second of a day, the deletion of B-3 (no
// card) at the first second of the next, a renewal of B-1 at another desk.
void LogQueryTest::init() {
    // A fresh database for every test function, so the five rows below are the whole log when each
    // test starts.
    m_f = std::make_unique<DatabaseFixture>();
    m_sequence = 0;
    // This row and the next share one second. A newest-first listing must still put the return
    // (written second) ahead of the lend, so the order within a second comes from the order the
    // rows were written.
    logRow("2026-03-01 09:00:00", "出借", "B-1", "10001", "一楼", "张");
    logRow("2026-03-01 09:00:00", "归还", "B-1", "10001", "一楼", "张");
    // Lower-case "b-2" exercises a case-blind barcode match. 23:59:59 shows that a "to" day covers
    // its last second.
    logRow("2026-03-02 23:59:59", "出借", "b-2", "AB123", "二楼", "李");
    // Midnight of the next day checks where one day ends and the next begins. The empty card makes
    // this the row with NULL card and reader columns.
    logRow("2026-03-03 00:00:00", "删除图书", "B-3", "", "二楼", "王", "书名：《诗经》");
    logRow("2026-03-05 12:00:00", "续借", "B-1", "10002", "一楼", "李", "应还日期：2026-3-31 → 2026-4-30");
}

// Runs the SQL text that LogQuery builds, with its values bound, so filters are checked against
// the real statement and dialect. Column 1 is 操作 and column 2 is 条形码, in the order of
// LogQuery::columns().
QStringList LogQueryTest::barcodes(const LogQuery::Filter& filter) const {
    const LogQuery::Statement statement = LogQuery(Dialect::of(m_f->db()), filter).rows();
    QStringList found;
    // Each result line is "kind barcode", with "-" standing in for a NULL barcode.
    for (const QVariantList& row : m_f->rows(statement.text, statement.values))
        found << row[1].toString() + QLatin1Char(' ') +
                     (row[2].isNull() ? QStringLiteral("-") : row[2].toString());
    return found;
}

void LogQueryTest::filters_data() {
    QTest::addColumn<LogQuery::Filter>("filter");
    QTest::addColumn<QStringList>("found");
    using F = LogQuery::Filter;
    // All five rows, newest first. The rows sharing 09:00:00 appear as 归还 before 出借.
    const QStringList all{"续借 B-1", "删除图书 B-3", "出借 b-2", "归还 B-1", "出借 B-1"};
    QTest::newRow("nothing asked for") << F{} << all;
    // from and to on the same day still include its 23:59:59 row.
    QTest::newRow("one day, to its last second")
        << F{.from = QDate(2026, 3, 2), .to = QDate(2026, 3, 2)} << QStringList{"出借 b-2"};
    // From 3-3 on keeps the first two entries: 续借 on 3-5 and 删除图书 at 3-3 00:00:00.
    QTest::newRow("from a day on") << F{.from = QDate(2026, 3, 3)} << all.mid(0, 2);
    // Up to 3-1 keeps entries 3 onward: the two B-1 rows of 09:00:00.
    QTest::newRow("up to a day") << F{.to = QDate(2026, 3, 1)} << all.mid(3);
    // A reversed range gives no rows rather than an error here. The command line refuses the same
    // range (see commandLineRefusals_data).
    QTest::newRow("a first day after the last")
        << F{.from = QDate(2026, 3, 5), .to = QDate(2026, 3, 1)} << QStringList();
    // The barcode is trimmed and matched whatever the case, so " b-1 " finds the three B-1 rows.
    QTest::newRow("a barcode in other letters")
        << F{.barcode = " b-1 "} << QStringList{"续借 B-1", "归还 B-1", "出借 B-1"};
    QTest::newRow("a barcode stored in other letters") << F{.barcode = "B-2"} << QStringList{"出借 b-2"};
    // The match is on the whole code, not on a prefix.
    QTest::newRow("part of a barcode finds nothing") << F{.barcode = "B-"} << QStringList();
    // Cards are case-blind too: "ab123" finds the stored "AB123".
    QTest::newRow("a card") << F{.card = "ab123"} << QStringList{"出借 b-2"};
    QTest::newRow("a kind") << F{.kind = "删除图书"} << QStringList{"删除图书 B-3"};
    QTest::newRow("a desk") << F{.desk = "二楼"} << QStringList{"删除图书 B-3", "出借 b-2"};
    // The librarian is trimmed like the barcode.
    QTest::newRow("a librarian") << F{.librarian = " 李 "} << QStringList{"续借 B-1", "出借 b-2"};
    QTest::newRow("a desk and a librarian")
        << F{.desk = "一楼", .librarian = "李"} << QStringList{"续借 B-1"};
    // Filters combine with AND. The 3-5 renewal of B-1 falls outside the days and drops out.
    QTest::newRow("a barcode in days")
        << F{.from = QDate(2026, 3, 1), .to = QDate(2026, 3, 4), .barcode = "B-1"}
        << QStringList{"归还 B-1", "出借 B-1"};
    // Each filter alone matches something, but no row matches both.
    QTest::newRow("a card and a kind of another") << F{.card = "10001", .kind = "续借"} << QStringList();
    // Text that means something to SQL is only text.
    QTest::newRow("a quote") << F{.desk = "一楼' OR '1'='1"} << QStringList();
    // A "%" compared as a LIKE pattern would match every librarian. Here it matches none.
    QTest::newRow("a wildcard") << F{.librarian = "%"} << QStringList();
}

void LogQueryTest::filters() {
    QFETCH(LogQuery::Filter, filter);
    QFETCH(QStringList, found);
    // The comparison is on order as well as membership, so this also checks newest-first sorting.
    QCOMPARE(barcodes(filter), found);
}

// Checks the columns' order against a row that the program itself writes, rather than one inserted
// by logRow.
void LogQueryTest::rowsInTheColumnsOrder() {
    // A row written by the program itself, the newest.
    OperationLog::write(m_f->db(), OperationLog::Entry(OperationLog::Kind::Lost)
                                       .book(42, QStringLiteral("B-9"))
                                       .reader(QStringLiteral("10001"), 7)
                                       .loan(5)
                                       .says(QStringLiteral("遗失")));
    // The indices used below follow this order: 1 操作, 2 条形码, 3 阅览证, 4 内容, 5 台名, 6 操作人, 7–10 图书ID,
    // 借阅ID, 读者ID and 序号, 11 日志号.
    QCOMPARE(LogQuery::columns().headings(),
             (QStringList{"时间", "操作", "条形码", "阅览证", "内容", "台名", "操作人", "图书ID", "借阅ID",
                          "读者ID", "序号", "日志号"}));
    // firstRows(2) limits the result to the two newest rows; the count is checked just after.
    const LogQuery::Statement first = LogQuery(Dialect::of(m_f->db()), {}).firstRows(2);
    const QList<QVariantList> rows = m_f->rows(first.text, first.values);
    QCOMPARE(rows.size(), 2);
    const QVariantList& written = rows[0];
    // The expected desk name and librarian come from the database's identity, not from the
    // fixture's literal '一楼' or '张'.
    const OperationLog::Identity& by = OperationLog::identityOf(m_f->db());
    QCOMPARE(written[1].toString(), QStringLiteral("遗失"));
    QCOMPARE(written[2].toString(), QStringLiteral("B-9"));
    QCOMPARE(written[3].toString(), QStringLiteral("10001"));
    QCOMPARE(written[4].toString(), QStringLiteral("遗失"));
    QCOMPARE(written[5].toString(), by.deskName);
    QCOMPARE(written[6].toString(), by.librarian);
    // 序号 is 1 although five rows were already in the table, so it is not a count of the whole
    // table.
    QCOMPARE((QList<qlonglong>{written[7].toLongLong(), written[8].toLongLong(), written[9].toLongLong(),
                               written[10].toLongLong()}),
             (QList<qlonglong>{42, 5, 7, 1}));
    // The program writes a 36-character 日志号, unlike the fixture's "row-N".
    QCOMPARE(written[11].toString().size(), 36);
    // The second row is the fixture's newest, the 续借 row, so its 内容 comes back whole.
    QCOMPARE(rows[1][4].toString(), QStringLiteral("应还日期：2026-3-31 → 2026-4-30"));
}

void LogQueryTest::commandLineWritesTheLog() {
    const QString file = m_f->path(QStringLiteral("日志.xlsx"));
    ProgramRun run = logCommand({QStringLiteral("--export"), file});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.code, 0);
    // On success the program prints only the number of rows exported.
    QCOMPARE(run.out, QStringLiteral("5\n"));
    spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(file);
    // Reads the twelve cells of one sheet row, one per column of LogQuery::columns().
    const auto row = [&](int number) {
        QStringList cells;
        for (int column = 1; column <= 12; ++column)
            cells << sheet.text(number, column);
        return cells;
    };
    // The title sits in row 1 and the headings in row 3; with no days asked for, data start at row
    // 4.
    QCOMPARE(sheet.text(1, 1), QStringLiteral("操作日志"));
    QCOMPARE(row(3), LogQuery::columns().headings());
    // 借阅ID is empty because logRow never sets it, and 图书ID 105 is 100 + 5.
    QCOMPARE(row(4),
             (QStringList{"2026-03-05 12:00:00", "续借", "B-1", "10002", "应还日期：2026-3-31 → 2026-4-30",
                          "一楼", "李", "105", "", "7", "5", "row-5"}));
    QCOMPARE(row(5), (QStringList{"2026-03-03 00:00:00", "删除图书", "B-3", "", "书名：《诗经》", "二楼",
                                  "王", "104", "", "", "4", "row-4"}));
    // Key columns are written as numbers and the time as text.
    QCOMPARE(sheet.cell(4, 8).kind, spreadsheet::Cell::Kind::Number);
    QCOMPARE(sheet.cell(4, 1).kind, spreadsheet::Cell::Kind::Text);
    // Three rows before the data plus five data rows.
    QCOMPARE(sheet.lastRow(), 8);

    // The days asked for, named in the title; the workbook's earlier rows gone.
    run = logCommand({QStringLiteral("--from"), QStringLiteral("2026-3-2"), QStringLiteral("--to"),
                      QStringLiteral("2026-03-03"), QStringLiteral("--export"), file});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, QStringLiteral("2\n"));
    sheet = spreadsheet::readActiveSheet(file);
    QCOMPARE(sheet.text(2, 1), QStringLiteral("日期：2026-3-2 到 2026-3-3"));
    // With the date line in row 2, the two rows sit at 5 and 6: 删除图书 at 3-3 00:00:00, then 出借 at
    // 3-2 23:59:59. A lastRow of 6 shows that the earlier eight-row sheet was replaced, not
    // extended.
    QCOMPARE(sheet.text(5, 2) + QLatin1Char(' ') + sheet.text(6, 2), QStringLiteral("删除图书 出借"));
    QCOMPARE(sheet.lastRow(), 6);

    // Days with no rows: the title and the headings alone.
    run = logCommand(
        {QStringLiteral("--from"), QStringLiteral("2027-01-01"), QStringLiteral("--export"), file});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, QStringLiteral("0\n"));
    sheet = spreadsheet::readActiveSheet(file);
    // With only --from given, the title says "起" and names no end day.
    QCOMPARE(sheet.text(2, 1), QStringLiteral("日期：2027-1-1 起"));
    // No data rows: the sheet ends with the headings in row 4.
    QCOMPARE(sheet.lastRow(), 4);
}

void LogQueryTest::commandLineRefusals_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    // Every case except "no file" gives a valid --export, so the refusal comes from the days or
    // the name alone.
    const QStringList file{"--export", "x.xlsx"};
    // A day must be a real calendar date in year-month-day form, so 2026-02-30, text and a time of
    // day are each refused.
    const QString day = QStringLiteral("的日期“%1”无效：请写成 年-月-日，例如 2026-03-05。");
    QTest::newRow("no such day") << QStringList{"--from", "2026-02-30"} + file
                                 << "--from " + day.arg("2026-02-30");
    QTest::newRow("not a day") << QStringList{"--to", "明天"} + file << "--to " + day.arg("明天");
    QTest::newRow("a day and a time")
        << QStringList{"--to", "2026-03-01 10:00"} + file << "--to " + day.arg("2026-03-01 10:00");
    QTest::newRow("the days reversed")
        << QStringList{"--from", "2026-03-05", "--to", "2026-03-01"} + file
        << "--from 的日期 2026-03-05 在 --to 的日期 2026-03-01 之后：请把较早的一天给 --from。";
    QTest::newRow("no file") << QStringList{"--from", "2026-03-01"} << "--log 需要 --export 文件名.xlsx。";
    QTest::newRow("not a workbook's name")
        << QStringList{"--export", "日志.csv"}
        << "日志.csv”不是 .xlsx 工作簿：--log 只写入扩展名为 .xlsx 的工作簿。";
}

void LogQueryTest::commandLineRefusals() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const ProgramRun run = logCommand(arguments);
    // Every refusal exits with 1 and prints nothing on standard output.
    QCOMPARE(run.code, 1);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains(error), qPrintable(run.err));
    // Neither named file may exist afterwards: a refusal writes nothing.
    QVERIFY(!QFileInfo::exists(m_f->path(QStringLiteral("x.xlsx"))));
    QVERIFY(!QFileInfo::exists(m_f->path(QStringLiteral("日志.csv"))));
}

// A log too long for one workbook is refused before the workbook is touched.
void LogQueryTest::exportOfTooManyRowsRefused() {
    // A recursive CTE inserts exactly mostExportRows rows on 2026-04-01. With the five fixture
    // rows the whole log is five over the limit.
    m_f->exec(
        QStringLiteral("INSERT INTO 操作日志 (日志号, 服务台, 序号, 台名, 操作人, 时间, 操作) "
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "SELECT 'many-' || i, 'desk-2', i, '三楼', '赵', '2026-04-01 10:00:00', '出借' FROM n")
            .arg(LogQuery::mostExportRows));
    const QString file = m_f->path(QStringLiteral("日志.xlsx"));
    // The workbook exists before the run, so its bytes can show that a refused export leaves it
    // untouched.
    spreadsheet::createWorkbook(file);
    const QByteArray before = TestFiles::read(file);
    ProgramRun run = logCommand({QStringLiteral("--export"), file});
    QCOMPARE(run.code, 1);
    // The message gives the limit as the fixed number 100000.
    QVERIFY2(run.err.contains(QStringLiteral("要导出的日志超过 100000 条")), qPrintable(run.err));
    QCOMPARE(TestFiles::read(file), before);
    // The days of the most rows or fewer are written.
    run = logCommand(
        {QStringLiteral("--from"), QStringLiteral("2026-04-01"), QStringLiteral("--export"), file});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, QStringLiteral("%1\n").arg(LogQuery::mostExportRows));
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(LogQueryTest)
#include "tst_logquery.moc"
