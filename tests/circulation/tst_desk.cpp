// The desk's rules without a window: lending and returning write all or nothing.
#include "FormFixture.h"
#include "circulation/Desk.h"
#include "data/Database.h"
#include "data/DatabaseError.h"
#include "data/Dates.h"

#include <QTest>

class DeskTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failedLendWritesNothing();
    void failedReturnWritesNothing();
    void returnClosesTheLoanOfThatCopy();
    void codesMatchWhateverTheLetterCase();
    void busyDatabaseFailsWholeWithAClearMessage();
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

void DeskTest::codesMatchWhateverTheLetterCase() {
    FormFixture f;
    f.addReader(QStringLiteral("AB123"), QStringLiteral("张三"));
    const qint64 copy = f.addBook(QStringLiteral("Bk-1"), QStringLiteral("《围城》"));
    Desk desk(f.db());
    const std::optional<Desk::Reader> reader = desk.findReader(QStringLiteral("ab123"));
    QVERIFY(reader);
    QCOMPARE(reader->card, QStringLiteral("AB123")); // as stored
    const Desk::Result lent = desk.scanBarcode(QStringLiteral("bK-1"), reader->card);
    QCOMPARE(lent.outcome, Desk::Outcome::Lent);
    QCOMPARE(lent.copy.id, copy);
    // The loan carries the codes as stored, not as scanned.
    QCOMPARE(f.rows(QStringLiteral("SELECT 阅览证, 条形码 FROM 借阅记录")),
             (QList<QVariantList>{{QStringLiteral("AB123"), QStringLiteral("Bk-1")}}));
    QCOMPARE(desk.decide(QStringLiteral("BK-1"), QStringLiteral("ab123")), Desk::Action::Return);
    QCOMPARE(desk.scanBarcode(QStringLiteral("BK-1"), QStringLiteral("ab123")).outcome,
             Desk::Outcome::Returned);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录 WHERE 入库时间 IS NULL")).toInt(), 0);
    // The loans grid and the query by card find the loan under either case.
    QCOMPARE(f.rows(Desk::loansStatement(), Desk::loansValues(QStringLiteral("ab123"))).size(), 1);
}

void DeskTest::busyDatabaseFailsWholeWithAClearMessage() {
    FormFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    ScratchDatabase::shortenWaits(f.db());
    Desk desk(f.db());
    {
        // Another desk holds the catalogue for longer than this desk waits.
        QSqlDatabase other = f.scratch().open(QStringLiteral("other-desk"));
        {
            Transaction holding(other);
            holding.holdTables({QStringLiteral("图书目录")});
            try {
                desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001"));
                QFAIL("lent while another desk held the catalogue");
            } catch (const DatabaseError& error) {
                QVERIFY2(error.message().startsWith(QStringLiteral("数据库正被另一处使用")),
                         qPrintable(error.message()));
            }
        }
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other-desk"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 0);
    // Once the other desk is done, the same lend goes through.
    QCOMPARE(desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001")).outcome, Desk::Outcome::Lent);
}

QTEST_MAIN(DeskTest)
#include "tst_desk.moc"
