// The stocktake's rules without a window: one open at a time, each scan one
// copy seen against the copies neither on loan nor lost, unknown codes
// counted, the result by barcode, two desks scanning at once adding up, and
// the missing copies marked lost.
#include "DatabaseFixture.h"
#include "circulation/Desk.h"
#include "common/Dates.h"
#include "db/Connection.h"
#include "db/Schema.h"
#include "db/Sql.h"
#include "stocktake/Stocktake.h"

#include <QProcess>
#include <QTest>

namespace {

// The catalogue of the result tests: A-1 three copies (one on loan), B-2 one
// copy on loan, C-3 two copies, D-4 one copy on loan and never scanned.
void fillCatalogue(DatabaseFixture& f) {
    for (int copy = 0; copy < 3; ++copy)
        f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    f.addBook(QStringLiteral("B-2"), QStringLiteral("《水浒传》"));
    f.addBook(QStringLiteral("C-3"), QStringLiteral("《西游记》"));
    f.addBook(QStringLiteral("C-3"), QStringLiteral("《西游记》"));
    f.addBook(QStringLiteral("D-4"), QStringLiteral("《三国演义》"));
    f.exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = '10001', 出借时间 = '2026-03-01' "
                          "WHERE ID IN (SELECT MIN(ID) FROM 图书目录 GROUP BY 条形码) AND 条形码 <> 'C-3'"));
}

QStringList rowsText(const QList<Stocktake::Row>& rows) {
    QStringList texts;
    for (const Stocktake::Row& r : rows)
        texts << QStringLiteral("%1 %2 %3/%4").arg(r.barcode, r.title).arg(r.seen).arg(r.onShelf);
    return texts;
}

} // namespace

class StocktakeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneOpenAtATime();
    void scansCountAgainstTheShelf();
    void resultByBarcode();
    void lendsAndReturnsDuringTheStocktake_data();
    void lendsAndReturnsDuringTheStocktake();
    void scansStoredBeforeTheUpgrade();
    void scanAfterAnotherDeskEndedIsRefused();
    void twoDesksAddUp();
    void lostCopiesAreNotExpectedOnTheShelf();
    void missingCopiesMarkedLost_data();
    void missingCopiesMarkedLost();
};

void StocktakeTest::oneOpenAtATime() {
    DatabaseFixture f;
    Stocktake stocktake(f.db());
    QVERIFY(!stocktake.latest());
    const Stocktake::Started first = stocktake.start();
    QVERIFY(first.done());
    QVERIFY(stocktake.latest()->isOpen());
    QCOMPARE(stocktake.latest()->id, first.session.id);

    // A second desk can't start another while it is open.
    QSqlDatabase other = f.scratch().open(QStringLiteral("other desk"));
    {
        Stocktake second(other);
        const Stocktake::Started refused = second.start();
        QVERIFY(!refused.done());
        QVERIFY2(refused.message.contains(Stocktake::shownTime(first.session.started)),
                 qPrintable(refused.message));
        QVERIFY(second.end(first.session.id).done());
        QVERIFY(!second.end(first.session.id).done()); // ended already
    }
    other.close();
    other = QSqlDatabase();
    Connection(QStringLiteral("other desk")).release();

    const std::optional<Stocktake::Session> ended = stocktake.latest();
    QVERIFY(ended && !ended->isOpen());
    const Stocktake::Started next = stocktake.start();
    QVERIFY(next.done());
    QCOMPARE(stocktake.latest()->id, next.session.id);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 盘点")).toInt(), 2);
}

void StocktakeTest::scansCountAgainstTheShelf() {
    DatabaseFixture f;
    fillCatalogue(f);
    Stocktake stocktake(f.db());
    const qint64 id = stocktake.start().session.id;

    Stocktake::Scanned s = stocktake.scan(id, QStringLiteral("a-1")); // any letter case
    QVERIFY(s.done());
    QVERIFY(s.seen.known);
    QCOMPARE(s.seen.barcode, QStringLiteral("A-1"));
    QCOMPARE(s.seen.title, QStringLiteral("《红楼梦》"));
    QCOMPARE(s.seen.seen, 1);
    QCOMPARE(s.seen.onShelf, 2); // one of the three is on loan
    s = stocktake.scan(id, QStringLiteral("A-1"));
    QCOMPARE(s.seen.seen, 2);

    // A copy on loan found on the shelf: seen, though none should be there.
    s = stocktake.scan(id, QStringLiteral("B-2"));
    QCOMPARE(s.seen.seen, 1);
    QCOMPARE(s.seen.onShelf, 0);

    // A code no copy carries (a reader card among them) is counted, not refused.
    for (const QString& code : {QStringLiteral("X-9"), QStringLiteral("x-9"), QStringLiteral("10001")}) {
        s = stocktake.scan(id, code);
        QVERIFY(s.done());
        QVERIFY(!s.seen.known);
        QCOMPARE(s.seen.code, code);
    }
    QCOMPARE(s.seen.seen, 1);

    const Stocktake::Totals totals = stocktake.totals(id);
    QCOMPARE(totals.scans, 6);
    QCOMPARE(totals.unknownScans, 3);
    QCOMPARE(totals.onShelf, 4); // A-1 twice, C-3 twice
}

void StocktakeTest::resultByBarcode() {
    DatabaseFixture f;
    fillCatalogue(f);
    Stocktake stocktake(f.db());
    // Scans of an earlier stocktake don't count in the next.
    const qint64 earlier = stocktake.start().session.id;
    QVERIFY(stocktake.scan(earlier, QStringLiteral("C-3")).done());
    QVERIFY(stocktake.end(earlier).done());
    const qint64 id = stocktake.start().session.id;
    for (const char* code : {"A-1", "a-1", "B-2", "C-3", "C-3", "C-3", "NEW-1", "new-1", "Q"})
        QVERIFY(stocktake.scan(id, QString::fromLatin1(code)).done());

    QCOMPARE(rowsText(stocktake.rows(Stocktake::View::All, id)),
             (QStringList{"A-1 《红楼梦》 2/2", "B-2 《水浒传》 1/0", "C-3 《西游记》 3/2"}));
    QCOMPARE(rowsText(stocktake.rows(Stocktake::View::Missing, id)), QStringList{});
    QCOMPARE(rowsText(stocktake.rows(Stocktake::View::Surplus, id)),
             (QStringList{"B-2 《水浒传》 1/0", "C-3 《西游记》 3/2"}));
    // Unknown codes: grouped whatever their letter case.
    const QList<Stocktake::Row> unknown = stocktake.rows(Stocktake::View::Unknown, id);
    QCOMPARE(unknown.size(), 2);
    QCOMPARE(unknown[0].barcode.toUpper(), QStringLiteral("NEW-1"));
    QCOMPARE(unknown[0].seen, 2);
    QCOMPARE(unknown[1].barcode, QStringLiteral("Q"));

    // A copy never scanned is judged by the shelf as it is: the copy of D-4
    // comes back and is missing.
    f.exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = '', 出借时间 = NULL WHERE 条形码 = 'D-4'"));
    QCOMPARE(rowsText(stocktake.rows(Stocktake::View::Missing, id)), QStringList{"D-4 《三国演义》 0/1"});
    // A barcode added to the catalogue afterwards is known from then on.
    f.addBook(QStringLiteral("NEW-1"), QStringLiteral("《新书》"));
    QCOMPARE(stocktake.rows(Stocktake::View::Unknown, id).size(), 1);
}

void StocktakeTest::lendsAndReturnsDuringTheStocktake_data() {
    // A-1 has two copies on the shelf. Before the "|" the desk acts before
    // the stocktake starts, after it while it runs: S scans A-1, L1 and L2
    // lend a copy to reader 1 or 2 at the desk, R1 takes reader 1's back.
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("row");  // of 盘点结果: barcode, title, seen/应在架
    QTest::addColumn<QString>("view"); // 缺失, 多出 or neither
    QTest::newRow("the whole shelf scanned, then a copy lent") << "| S S L1"
                                                               << "A-1 《红楼梦》 2/2"
                                                               << "";
    QTest::newRow("one copy scanned, the other lent unscanned") << "| S L1"
                                                                << "A-1 《红楼梦》 1/1"
                                                                << "";
    QTest::newRow("scans across a lend") << "| S L1 S"
                                         << "A-1 《红楼梦》 2/2"
                                         << "";
    QTest::newRow("a copy taken back after the shelf was scanned") << "L1 | S R1"
                                                                   << "A-1 《红楼梦》 1/1"
                                                                   << "";
    QTest::newRow("the shelf scanned, both copies lent") << "| S S L1 L2"
                                                         << "A-1 《红楼梦》 2/2"
                                                         << "";
    QTest::newRow("a copy missing") << "| S"
                                    << "A-1 《红楼梦》 1/2"
                                    << "缺失";
    QTest::newRow("a copy missing, taken back before its scan") << "L1 | R1 S"
                                                                << "A-1 《红楼梦》 1/2"
                                                                << "缺失";
    QTest::newRow("a copy missing, the other lent and taken back") << "| L1 R1 S"
                                                                   << "A-1 《红楼梦》 1/2"
                                                                   << "缺失";
    QTest::newRow("never scanned, a copy lent") << "| L1"
                                                << "A-1 《红楼梦》 0/1"
                                                << "缺失";
    QTest::newRow("a copy recorded as lent found on the shelf") << "L1 | S S"
                                                                << "A-1 《红楼梦》 2/1"
                                                                << "多出";
    QTest::newRow("a copy scanned twice, then one lent") << "| S S S L1"
                                                         << "A-1 《红楼梦》 3/2"
                                                         << "多出";
}

void StocktakeTest::lendsAndReturnsDuringTheStocktake() {
    QFETCH(QString, events);
    QFETCH(QString, row);
    QFETCH(QString, view);
    DatabaseFixture f;
    f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    f.addReader(QStringLiteral("10001"), QStringLiteral("张三"));
    f.addReader(QStringLiteral("10002"), QStringLiteral("李四"));
    Desk desk(f.db());
    Stocktake stocktake(f.db());
    qint64 id = 0;
    for (const QString& event : events.split(QLatin1Char(' '))) {
        const QString card = QStringLiteral("1000") + event.right(1);
        if (event == QStringLiteral("|"))
            id = stocktake.start().session.id;
        else if (event == QStringLiteral("S"))
            QVERIFY(stocktake.scan(id, QStringLiteral("A-1")).done());
        else if (event.startsWith(QLatin1Char('L')))
            QCOMPARE(desk.LendBook(QStringLiteral("A-1"), card).outcome, Desk::Outcome::Lent);
        else
            QCOMPARE(desk.ReturnBook(QStringLiteral("A-1"), card).outcome, Desk::Outcome::Returned);
    }
    QCOMPARE(rowsText(stocktake.rows(Stocktake::View::All, id)), QStringList{row});
    QCOMPARE(rowsText(stocktake.rows(Stocktake::View::Missing, id)),
             view == QStringLiteral("缺失") ? QStringList{row} : QStringList());
    QCOMPARE(rowsText(stocktake.rows(Stocktake::View::Surplus, id)),
             view == QStringLiteral("多出") ? QStringList{row} : QStringList());
}

void StocktakeTest::scansStoredBeforeTheUpgrade() {
    // A database of schema version 5, whose scans hold no shelf count, with
    // a stocktake open and A-1 (two copies) scanned once.
    DatabaseFixture f;
    f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    f.addReader(QStringLiteral("10001"), QStringLiteral("张三"));
    f.exec(QStringLiteral("ALTER TABLE 盘点扫描 DROP COLUMN 应在架"));
    f.undoLendingRules();
    f.exec(QStringLiteral("UPDATE 数据库版本 SET 版本 = 5"));
    // Started by the program of that version, which kept no operations log.
    f.exec(QStringLiteral("INSERT INTO 盘点 (开始时间, 进行中) VALUES ('2026-03-02 08:00:00', 1)"));
    const qint64 id = f.scalar(QStringLiteral("SELECT ID FROM 盘点")).toLongLong();
    f.exec(QStringLiteral("INSERT INTO 盘点扫描 (盘点ID, 条形码, 扫描时间, 已识别) "
                          "VALUES (?, 'A-1', '2026-03-02 08:16:00', 1)"),
           {id});

    // A desk opens it: the upgrade keeps the scan, with no shelf count.
    const Connection upgraded(QStringLiteral("upgraded desk"));
    QSqlDatabase db = f.scratch().open(upgraded.name());
    QCOMPARE(Schema::version(db), Schema::current());
    Stocktake stocktake(db);
    // Judged by the shelf now: one of two seen.
    QCOMPARE(rowsText(stocktake.rows(Stocktake::View::Missing, id)), QStringList{"A-1 《红楼梦》 1/2"});
    // The second copy scanned, then one lent: the scan that holds a count
    // and the shelf now judge the barcode.
    QCOMPARE(stocktake.scan(id, QStringLiteral("A-1")).seen.onShelf, 2);
    QCOMPARE(Desk(db).LendBook(QStringLiteral("A-1"), QStringLiteral("10001")).outcome, Desk::Outcome::Lent);
    QCOMPARE(f.rows(QStringLiteral("SELECT 应在架 FROM 盘点扫描 ORDER BY ID")),
             (QList<QVariantList>{{QVariant()}, {2}}));
    QCOMPARE(rowsText(stocktake.rows(Stocktake::View::All, id)), QStringList{"A-1 《红楼梦》 2/2"});
    QCOMPARE(stocktake.rows(Stocktake::View::Surplus, id).size(), 0);
    db.close();
    db = QSqlDatabase();
}

void StocktakeTest::scanAfterAnotherDeskEndedIsRefused() {
    DatabaseFixture f;
    f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    Stocktake stocktake(f.db());
    const qint64 id = stocktake.start().session.id;
    QVERIFY(stocktake.scan(id, QStringLiteral("A-1")).done());
    QSqlDatabase other = f.scratch().open(QStringLiteral("ending desk"));
    QVERIFY(Stocktake(other).end(id).done());
    other.close();
    other = QSqlDatabase();
    Connection(QStringLiteral("ending desk")).release();

    const Stocktake::Scanned refused = stocktake.scan(id, QStringLiteral("A-1"));
    QVERIFY(!refused.done());
    QCOMPARE(refused.message,
             QStringLiteral("这次盘点已经结束（可能是在另一台电脑上结束的），扫描没有计入！"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 盘点扫描")).toInt(), 1);
}

void StocktakeTest::twoDesksAddUp() {
    DatabaseFixture f;
    f.addBook(QStringLiteral("SHARED-1"), QStringLiteral("《共用》"));
    f.addBook(QStringLiteral("SHARED-1"), QStringLiteral("《共用》"));
    f.addBook(QStringLiteral("OWN-1"), QStringLiteral("《一号台》"));
    f.addBook(QStringLiteral("OWN-2"), QStringLiteral("《二号台》"));
    Stocktake stocktake(f.db());
    const qint64 id = stocktake.start().session.id;

    const int rounds = 150;
    std::vector<std::unique_ptr<QProcess>> desks;
    for (const QString& own : {QStringLiteral("OWN-1"), QStringLiteral("OWN-2")}) {
        auto desk = std::make_unique<QProcess>();
        desk->start(
            QStringLiteral(STOCKTAKE_PLAYER),
            {f.dataDir(), QString::number(rounds), QStringLiteral("shared-1"), own, QStringLiteral("GONE")});
        QVERIFY2(desk->waitForStarted(), qPrintable(desk->errorString()));
        desks.push_back(std::move(desk));
    }
    for (auto& desk : desks) {
        QVERIFY(desk->waitForFinished(120000));
        const QString err = QString::fromUtf8(desk->readAllStandardError());
        QVERIFY2(desk->exitStatus() == QProcess::NormalExit && desk->exitCode() == 0, qPrintable(err));
        QCOMPARE(QString::fromUtf8(desk->readAllStandardOutput()).trimmed(),
                 QStringLiteral("scanned %1").arg(3 * rounds));
    }
    QCOMPARE(rowsText(stocktake.rows(Stocktake::View::All, id)),
             (QStringList{QStringLiteral("OWN-1 《一号台》 %1/1").arg(rounds),
                          QStringLiteral("OWN-2 《二号台》 %1/1").arg(rounds),
                          QStringLiteral("SHARED-1 《共用》 %1/2").arg(2 * rounds)}));
    const Stocktake::Totals totals = stocktake.totals(id);
    QCOMPARE(totals.scans, 6 * rounds);
    QCOMPARE(totals.unknownScans, 2 * rounds);
}

void StocktakeTest::lostCopiesAreNotExpectedOnTheShelf() {
    DatabaseFixture f;
    fillCatalogue(f);
    // One of A-1's two copies on the shelf was lost; a C-3 copy is damaged,
    // still on the shelf; D-4 was lost on loan, its loan closed as lost.
    f.exec(QStringLiteral("UPDATE 图书目录 SET 标记 = '遗失' WHERE ID = (SELECT MAX(ID) FROM 图书目录 "
                          "WHERE 条形码 = 'A-1')"));
    f.exec(QStringLiteral("UPDATE 图书目录 SET 标记 = '损坏' WHERE ID = (SELECT MIN(ID) FROM 图书目录 "
                          "WHERE 条形码 = 'C-3')"));
    f.exec(QStringLiteral(
        "UPDATE 图书目录 SET 阅览证 = '', 出借时间 = NULL, 标记 = '遗失' WHERE 条形码 = 'D-4'"));
    Stocktake stocktake(f.db());
    QCOMPARE(stocktake.onShelfNow(), 3); // A-1 once, C-3 twice
    const qint64 id = stocktake.start().session.id;
    QCOMPARE(stocktake.scan(id, QStringLiteral("A-1")).seen.onShelf, 1);
    QCOMPARE(stocktake.scan(id, QStringLiteral("C-3")).seen.onShelf, 2);
    QCOMPARE(stocktake.totals(id).onShelf, 3);
    // The lost D-4 back on the shelf is not missing; the damaged C-3 is.
    QCOMPARE(rowsText(stocktake.rows(Stocktake::View::Missing, id)), QStringList{"C-3 《西游记》 1/2"});
}

void StocktakeTest::missingCopiesMarkedLost_data() {
    QTest::addColumn<bool>("ended");
    QTest::addColumn<QString>("meanwhile"); // another desk's change after the list was read
    QTest::addColumn<bool>("done");
    QTest::addColumn<QStringList>("marks"); // 条形码 and 标记 of every copy, by ID, afterwards
    const QStringList before{"E-5 损坏", "E-5 ", "E-5 ", "F-6 ", "G-7 "};
    QTest::newRow("ended: as many as are missing, the unmarked first")
        << true << QString() << true << QStringList{"E-5 损坏", "E-5 遗失", "E-5 遗失", "F-6 遗失", "G-7 "};
    QTest::newRow("still open: nothing") << false << QString() << false << before;
    QTest::newRow("a missing copy lent meanwhile: nothing")
        << true << "UPDATE 图书目录 SET 阅览证 = '10001', 出借时间 = '2026-03-01' WHERE 条形码 = 'F-6'"
        << false << QStringList{"E-5 损坏", "E-5 ", "E-5 ", "F-6 ", "G-7 "};
    QTest::newRow("a missing copy marked lost meanwhile: nothing")
        << true << "UPDATE 图书目录 SET 标记 = '遗失' WHERE 条形码 = 'F-6'" << false
        << QStringList{"E-5 损坏", "E-5 ", "E-5 ", "F-6 遗失", "G-7 "};
}

void StocktakeTest::missingCopiesMarkedLost() {
    QFETCH(bool, ended);
    QFETCH(QString, meanwhile);
    QFETCH(bool, done);
    QFETCH(QStringList, marks);
    DatabaseFixture f;
    // E-5: three copies, the oldest damaged, one seen; F-6: one copy, not
    // seen; G-7: one copy, seen.
    const qint64 damaged = f.addBook(QStringLiteral("E-5"), QStringLiteral("《围城》"));
    f.addBook(QStringLiteral("E-5"), QStringLiteral("《围城》"));
    f.addBook(QStringLiteral("E-5"), QStringLiteral("《围城》"));
    f.addBook(QStringLiteral("F-6"), QStringLiteral("《家》"));
    f.addBook(QStringLiteral("G-7"), QStringLiteral("《春》"));
    f.exec(QStringLiteral("UPDATE 图书目录 SET 标记 = '损坏', 标记日期 = '2026-01-02' WHERE ID = ?"),
           {damaged});
    Stocktake stocktake(f.db());
    const qint64 id = stocktake.start().session.id;
    QVERIFY(stocktake.scan(id, QStringLiteral("E-5")).done());
    QVERIFY(stocktake.scan(id, QStringLiteral("G-7")).done());
    if (ended)
        QVERIFY(stocktake.end(id).done());

    const QList<CopyMarks::Missing> shown = stocktake.missing(id);
    QCOMPARE(shown, (QList<CopyMarks::Missing>{{QStringLiteral("E-5"), 2}, {QStringLiteral("F-6"), 1}}));
    if (!meanwhile.isEmpty())
        f.exec(meanwhile);
    const CopyMarks::MarkedLost marked = stocktake.markMissingLost(id, shown);
    QCOMPARE(marked.done(), done);
    QCOMPARE(marked.copies, done ? 3 : 0);
    QCOMPARE(marked.changedMeanwhile, !meanwhile.isEmpty());
    QCOMPARE(marked.message.isEmpty(), done);

    QStringList now;
    for (const QVariantList& copy :
         f.rows(QStringLiteral("SELECT 条形码, COALESCE(标记, ''), 标记日期 FROM 图书目录 ORDER BY ID"))) {
        now << copy[0].toString() + QLatin1Char(' ') + copy[1].toString();
        if (copy[1].toString() == QStringLiteral("遗失") && meanwhile.isEmpty())
            QCOMPARE(copy[2].toString(), Dates::toStored(Dates::today()));
    }
    QCOMPARE(now, marks);
    // Once marked, nothing is missing any more, and the shelf holds what was seen.
    if (done) {
        QCOMPARE(stocktake.missing(id), QList<CopyMarks::Missing>{});
        QCOMPARE(stocktake.onShelfNow(), 2);
    }
}

QTEST_GUILESS_MAIN(StocktakeTest)
#include "tst_stocktake.moc"
