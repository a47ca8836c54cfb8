// The stocktake's rules without a window: one open at a time, each scan one
// copy seen against the copies not on loan, unknown codes counted, the
// result by barcode, and two desks scanning at once adding up.
#include "DatabaseFixture.h"
#include "db/Connection.h"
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
    void scanAfterAnotherDeskEndedIsRefused();
    void twoDesksAddUp();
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

    // A copy lent after it was scanned: one seen, none expected now. The
    // copy of A-1 that is out comes back: three expected, two seen.
    f.exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = '', 出借时间 = NULL WHERE 条形码 = 'A-1'"));
    QCOMPARE(rowsText(stocktake.rows(Stocktake::View::Missing, id)), QStringList{"A-1 《红楼梦》 2/3"});
    // A barcode added to the catalogue afterwards is known from then on.
    f.addBook(QStringLiteral("NEW-1"), QStringLiteral("《新书》"));
    QCOMPARE(stocktake.rows(Stocktake::View::Unknown, id).size(), 1);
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

QTEST_GUILESS_MAIN(StocktakeTest)
#include "tst_stocktake.moc"
