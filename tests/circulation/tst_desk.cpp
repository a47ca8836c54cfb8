// The desk's rules without a window: lending and returning write all or nothing.
#include "FormFixture.h"
#include "circulation/Desk.h"
#include "data/DatabaseError.h"
#include "data/Dates.h"

#include <QTest>

class DeskTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failedLendWritesNothing();
    void failedReturnWritesNothing();
    void returnClosesTheLoanOfThatCopy();
};

void DeskTest::failedLendWritesNothing() {
    FormFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    ScratchDatabase::plantFailure(f.db(), QStringLiteral("no_loans"), QStringLiteral("INSERT"),
                                  QStringLiteral("借阅记录"), QStringLiteral("disk full"));
    Desk desk(f.db());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001")));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 图书目录 WHERE 阅览证 IS NOT NULL OR 出借时间 IS NOT NULL")).toInt(), 0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 0);
}

void DeskTest::failedReturnWritesNothing() {
    FormFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    Desk desk(f.db());
    QCOMPARE(desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001")).outcome, Desk::Outcome::Lent);
    ScratchDatabase::plantFailure(f.db(), QStringLiteral("no_returns"), QStringLiteral("UPDATE OF 出借时间"),
                                  QStringLiteral("图书目录"), QStringLiteral("locked"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, desk.ReturnBook(QStringLiteral("B-1"), QStringLiteral("00001")));
    // The loan stays open and the copy out: the loan record was not closed on its own.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录 WHERE 入库时间 IS NULL")).toInt(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT 阅览证 FROM 图书目录")).toString(), QStringLiteral("00001"));
}

void DeskTest::returnClosesTheLoanOfThatCopy() {
    // Two copies of one barcode lent to one reader on one day: each return
    // closes the loan written for its own copy.
    FormFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    const qint64 first = f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    const qint64 second = f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    Desk desk(f.db());
    QCOMPARE(desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001")).copy.id, first);
    QCOMPARE(desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001")).copy.id, second);
    QCOMPARE(desk.scanBarcode(QStringLiteral("B-1"), QStringLiteral("00001")).outcome, Desk::Outcome::Returned);
    QCOMPARE(f.scalar(QStringLiteral("SELECT 书藉ID FROM 借阅记录 WHERE 入库时间 IS NULL")).toLongLong(), second);
    QCOMPARE(f.scalar(QStringLiteral("SELECT 阅览证 FROM 图书目录 WHERE ID = ?"), {first}).toString(), QString());
}

QTEST_MAIN(DeskTest)
#include "tst_desk.moc"
