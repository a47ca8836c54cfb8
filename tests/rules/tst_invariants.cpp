// The invariant checker: a sound database passes, and each planted fault is
// found with the rows it concerns.
#include "DatabaseFixture.h"
#include "common/Dates.h"
#include "db/Database.h"
#include "db/Sql.h"
#include "rules/Invariants.h"

#include <QTest>
#include <memory>

class InvariantsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Dates::setFixedToday(QDate(2024, 3, 10)); }
    void init();
    void cleanup();
    void soundDatabasePasses();
    void plantedFaultsAreFound_data();
    void plantedFaultsAreFound();

private:
    void run(const QString& statement) { Sql::run(m_db, statement); }
    std::unique_ptr<DatabaseFixture> m_data;
    QSqlDatabase m_db;
};

void InvariantsTest::init() {
    m_data = std::make_unique<DatabaseFixture>();
    m_db = m_data->db();
    // Two readers; copy 1 out to 00001 with its open loan, copy 2 returned, copy 3 never lent.
    run(QStringLiteral("INSERT INTO 用户数据 (ID, 序号, 阅览证, 姓名) VALUES (1, 1, '00001', '张三'), (2, 2, "
                       "'00002', '李四')"));
    run(QStringLiteral("INSERT INTO 图书目录 (ID, 序号, 条形码, 书名, 出借时间, 阅览证) VALUES "
                       "(1, 1, 'B-1', '《甲》', '2024-03-05', '00001'), (2, 2, 'B-2', '《乙》', NULL, ''), "
                       "(3, 3, 'B-3', '《丙》', NULL, NULL)"));
    run(QStringLiteral(
        "INSERT INTO 借阅记录 (ID, 阅览证, 书藉ID, 条形码, 出借时间, 入库时间) VALUES "
        "(1, '00001', 1, 'B-1', '2024-03-05', NULL), (2, '00002', 2, 'B-2', '2024-03-01', '2024-03-02')"));
    Database::moveKeysPastRows(m_db); // the rows above were given their keys
}

void InvariantsTest::cleanup() {
    m_db = QSqlDatabase();
    m_data.reset();
}

void InvariantsTest::soundDatabasePasses() {
    // Today's days, with a time of day too, and a card held in another letter case are sound.
    run(QStringLiteral("UPDATE 借阅记录 SET 入库时间 = '2024-03-10 17:30:00' WHERE ID = 2"));
    run(QStringLiteral("UPDATE 用户数据 SET 阅览证 = 'ab001' WHERE ID = 1"));
    run(QStringLiteral("UPDATE 图书目录 SET 阅览证 = 'AB001' WHERE ID = 1"));
    run(QStringLiteral("UPDATE 借阅记录 SET 阅览证 = 'AB001' WHERE ID = 1"));
    // Due days on or after the lend day, a lend at an hour of the day due that day.
    run(QStringLiteral("UPDATE 借阅记录 SET 应还日期 = '2024-04-04' WHERE ID = 1"));
    run(QStringLiteral("UPDATE 图书目录 SET 应还日期 = '2024-04-04' WHERE ID = 1"));
    run(QStringLiteral(
        "UPDATE 借阅记录 SET 出借时间 = '2024-03-01 09:30:00', 应还日期 = '2024-03-01' WHERE ID = 2"));
    // Copy 2 was lost on loan today (above) and found again the same day; copy 3 was lost from
    // the shelf.
    run(QStringLiteral("UPDATE 借阅记录 SET 结果 = '遗失' WHERE ID = 2"));
    run(QStringLiteral("UPDATE 图书目录 SET 标记 = NULL, 标记日期 = '2024-03-10' WHERE ID = 2"));
    run(QStringLiteral("UPDATE 图书目录 SET 标记 = '遗失', 标记日期 = '2024-03-08' WHERE ID = 3"));
    // Rules bind new actions only: a reader over today's limit, a loan renewed
    // more often than today's most.
    run(QStringLiteral("UPDATE 读者类别 SET 最多册数 = 0, 最多续借 = 1"));
    run(QStringLiteral("UPDATE 借阅记录 SET 续借次数 = 5 WHERE ID = 1"));
    const QList<Invariants::Violation> found = Invariants::check(m_db);
    QVERIFY2(found.isEmpty(), found.isEmpty() ? "" : qPrintable(found.first().text));
}

void InvariantsTest::plantedFaultsAreFound_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("rule");
    QTest::addColumn<qint64>("key");
    using R = Invariants::Rule;
    QTest::newRow("lent copy without reader")
        << "UPDATE 图书目录 SET 阅览证 = '' WHERE ID = 1" << int(R::LentCopyWithoutReader) << 1LL;
    QTest::newRow("lent copy without open loan")
        << "UPDATE 借阅记录 SET 入库时间 = '2024-03-06' WHERE ID = 1" << int(R::LentCopyOpenLoans) << 1LL;
    QTest::newRow("lent copy with two open loans")
        << "INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间) VALUES ('00001', 1, 'B-1', '2024-03-04')"
        << int(R::LentCopyOpenLoans) << 1LL;
    QTest::newRow("open loan on a copy that is in") << "INSERT INTO 借阅记录 (ID, 阅览证, 书藉ID, 条形码, "
                                                       "出借时间) VALUES (9, '00002', 3, 'B-3', '2024-03-04')"
                                                    << int(R::OpenLoanOnCopyNotOut) << 9LL;
    QTest::newRow("open loan with empty-text return day on a copy that is in")
        << "INSERT INTO 借阅记录 (ID, 阅览证, 书藉ID, 条形码, 出借时间, 入库时间) VALUES (9, '00002', 2, "
           "'B-2', '2024-03-04', '')"
        << int(R::OpenLoanOnCopyNotOut) << 9LL;
    QTest::newRow("open loan of a deleted copy") << "INSERT INTO 借阅记录 (ID, 阅览证, 书藉ID, 条形码, "
                                                    "出借时间) VALUES (9, '00002', 77, 'B-9', '2024-03-04')"
                                                 << int(R::OpenLoanOnCopyNotOut) << 9LL;
    QTest::newRow("catalogue numbering gap")
        << "UPDATE 图书目录 SET 序号 = 4 WHERE ID = 3" << int(R::CatalogueNumbering) << 3LL;
    QTest::newRow("catalogue numbering repeat")
        << "UPDATE 图书目录 SET 序号 = 1 WHERE ID = 2" << int(R::CatalogueNumbering) << 1LL;
    QTest::newRow("reader numbering Null")
        << "UPDATE 用户数据 SET 序号 = NULL WHERE ID = 2" << int(R::ReaderNumbering) << 2LL;
    QTest::newRow("copy out to a card no reader holds")
        << "UPDATE 用户数据 SET 阅览证 = '00009' WHERE ID = 1" << int(R::CopyOutToNoReader) << 1LL;
    QTest::newRow("open loan of a card no reader holds")
        << "INSERT INTO 借阅记录 (ID, 阅览证, 书藉ID, 条形码, 出借时间) VALUES (9, '00007', 77, 'B-9', "
           "'2024-03-04')"
        << int(R::OpenLoanOfNoReader) << 9LL;
    QTest::newRow("return day after today")
        << "UPDATE 借阅记录 SET 入库时间 = '2024-03-11' WHERE ID = 2" << int(R::DayAfterToday) << 2LL;
    QTest::newRow("lend day after today, with a time of day")
        << "UPDATE 借阅记录 SET 出借时间 = '2025-01-01 08:00:00', 入库时间 = '2025-01-02' WHERE ID = 2"
        << int(R::DayAfterToday) << 2LL;
    QTest::newRow("copy lent after today")
        << "UPDATE 图书目录 SET 出借时间 = '2024-03-11' WHERE ID = 1" << int(R::DayAfterToday) << 1LL;
    QTest::newRow("loan due before its lend day")
        << "UPDATE 借阅记录 SET 应还日期 = '2024-03-04' WHERE ID = 1" << int(R::DueBeforeLent) << 1LL;
    QTest::newRow("copy out due before its lend day")
        << "UPDATE 图书目录 SET 应还日期 = '2024-02-28' WHERE ID = 1" << int(R::DueBeforeLent) << 1LL;
    QTest::newRow("lost copy still out")
        << "UPDATE 图书目录 SET 标记 = '遗失' WHERE ID = 1" << int(R::LostCopyOnLoan) << 1LL;
    QTest::newRow("lost copy in, with an open loan")
        << "INSERT INTO 借阅记录 (ID, 阅览证, 书藉ID, 条形码, 出借时间) VALUES (9, '00002', 3, 'B-3', "
           "'2024-03-04');\nUPDATE 图书目录 SET 标记 = '遗失' WHERE ID = 3"
        << int(R::LostCopyOnLoan) << 3LL;
    QTest::newRow("loan closed as lost, copy not marked")
        << "UPDATE 借阅记录 SET 结果 = '遗失' WHERE ID = 2" << int(R::LostLoanCopyNotLost) << 2LL;
    QTest::newRow("loan closed as lost, copy's mark removed before that")
        << "UPDATE 借阅记录 SET 结果 = '遗失' WHERE ID = 2;\nUPDATE 图书目录 SET 标记日期 = '2024-03-01' "
           "WHERE ID = 2"
        << int(R::LostLoanCopyNotLost) << 2LL;
    QTest::newRow("loan closed as lost, copy damaged since before")
        << "UPDATE 借阅记录 SET 结果 = '遗失' WHERE ID = 2;\nUPDATE 图书目录 SET 标记 = '损坏', 标记日期 = "
           "'2024-02-01' WHERE ID = 2"
        << int(R::LostLoanCopyNotLost) << 2LL;
    QTest::newRow("card twice, other case")
        << "INSERT INTO 用户数据 (ID, 序号, 阅览证) VALUES (3, 3, 'ab123'), (4, 4, 'AB123')"
        << int(R::DuplicateCard) << 3LL;
}

void InvariantsTest::plantedFaultsAreFound() {
    QFETCH(QString, fault);
    QFETCH(int, rule);
    QFETCH(qint64, key);
    if (QTest::currentDataTag() == QByteArray("card twice, other case"))
        run(QStringLiteral("DROP INDEX 用户数据_阅览证")); // the schema itself refuses the pair
    for (const QString& statement : fault.split(QStringLiteral(";\n")))
        run(statement);
    const QList<Invariants::Violation> found = Invariants::check(m_db);
    // The planted fault is reported under its rule, naming its row; a fault
    // may break neighbouring rules too (a copy out with no reader has no
    // loan of that reader either), but nothing unrelated is reported.
    bool named = false;
    for (const Invariants::Violation& v : found) {
        QVERIFY(!v.text.isEmpty());
        if (int(v.rule) == rule)
            for (const QVariant& k : v.keys)
                named = named || k.toLongLong() == key;
    }
    QVERIFY2(named, qPrintable(QStringLiteral("%1 violations, none naming %2").arg(found.size()).arg(key)));
    QVERIFY(found.size() <= 3);
}

QTEST_MAIN(InvariantsTest)
#include "tst_invariants.moc"
