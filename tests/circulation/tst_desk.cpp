// The desk's rules without a window: lending and returning write all or nothing.
#include "DatabaseFixture.h"
#include "catalogue/Catalogue.h"
#include "circulation/Desk.h"
#include "common/Dates.h"
#include "common/Messages.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "db/Sql.h"
#include "readers/Readers.h"
#include "rules/Invariants.h"

#include <QTest>
#include <QThread>
#include <future>
#include <thread>

class DeskTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failedLendWritesNothing();
    void failedReturnWritesNothing();
    void returnClosesTheLoanOfThatCopy();
    void returnOfARebarcodedCopyClosesItsLoan();
    void returnClosesALoanWrittenWithoutTheKey();
    void returnWithoutItsLoanLeavesOtherLoansOpen();
    void codesMatchWhateverTheLetterCase();
    void busyDatabaseFailsWholeWithAClearMessage();
    void scanTellsItsActionBeforeWriting_data();
    void scanTellsItsActionBeforeWriting();
    void scanWritesTheCopyAsItIsThen_data();
    void scanWritesTheCopyAsItIsThen();
    void copyWithAnEmptyBinaryCardIsLent();
    void claimThatNeverHoldsEndsWithAMessage_data();
    void claimThatNeverHoldsEndsWithAMessage();
    void readerWhoNoLongerHoldsTheCardGetsNothing_data();
    void readerWhoNoLongerHoldsTheCardGetsNothing();
    void cardChangeAndLendDoNotCross_data();
    void cardChangeAndLendDoNotCross();
};

namespace {

QStringList violations(const QSqlDatabase& db) {
    QStringList texts;
    for (const Invariants::Violation& violation : Invariants::check(db))
        texts << violation.text;
    return texts;
}

// Another desk on a connection and a thread of its own: runs `work` in one
// write transaction, tells that it is under way, keeps the transaction open
// for a while (so that this desk's action meets it) and commits.
class OtherDesk {
public:
    OtherDesk(const ScratchDatabase& scratch, std::function<void(const QSqlDatabase&)> work)
        : m_thread([this, &scratch, work = std::move(work)] {
              const QString name = QStringLiteral("other-desk-thread");
              {
                  QSqlDatabase db = scratch.open(name);
                  bool told = false;
                  try {
                      Transaction transaction(db);
                      work(db);
                      m_underWay.set_value();
                      told = true;
                      QThread::msleep(400);
                      transaction.commit();
                  } catch (const DatabaseError& error) {
                      m_failure = error.message();
                  }
                  if (!told)
                      m_underWay.set_value();
                  db.close();
              }
              Connection(name).release();
          }) {
        m_underWay.get_future().wait();
    }
    ~OtherDesk() { finish(); }
    // Waits for the other desk to commit; what went wrong there, if anything.
    QString finish() {
        if (m_thread.joinable())
            m_thread.join();
        return m_failure;
    }

private:
    std::promise<void> m_underWay;
    QString m_failure;
    std::thread m_thread;
};

// The reader's loans as the loans grid lists them, open ones without a return day.
int openLoansListed(DatabaseFixture& f, const QString& card) {
    int open = 0;
    for (const QVariantList& row : f.rows(Desk::loansStatement(Dialect::of(f.db())), Desk::loansValues(card)))
        open += row.at(4).isNull() ? 1 : 0;
    return open;
}

} // namespace

void DeskTest::failedLendWritesNothing() {
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    ScratchDatabase::plantFailure(f.db(), QStringLiteral("no_loans"), QStringLiteral("INSERT"),
                                  QStringLiteral("借阅记录"), QStringLiteral("disk full"));
    Desk desk(f.db());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001")));
    QCOMPARE(f.scalar(QStringLiteral(
                          "SELECT COUNT(*) FROM 图书目录 WHERE 阅览证 IS NOT NULL OR 出借时间 IS NOT NULL"))
                 .toInt(),
             0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 0);
}

void DeskTest::failedReturnWritesNothing() {
    DatabaseFixture f;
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
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    const qint64 first = f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    const qint64 second = f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    Desk desk(f.db());
    QCOMPARE(desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001")).copy.id, first);
    QCOMPARE(desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001")).copy.id, second);
    QCOMPARE(desk.scanBarcode(QStringLiteral("B-1"), QStringLiteral("00001")).outcome,
             Desk::Outcome::Returned);
    QCOMPARE(f.scalar(QStringLiteral("SELECT 书藉ID FROM 借阅记录 WHERE 入库时间 IS NULL")).toLongLong(),
             second);
    QCOMPARE(f.scalar(QStringLiteral("SELECT 阅览证 FROM 图书目录 WHERE ID = ?"), {first}).toString(),
             QString());
}

void DeskTest::returnOfARebarcodedCopyClosesItsLoan() {
    // Lent, then given a new barcode with 修改, then scanned by the new barcode.
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    const qint64 copy = f.addBook(QStringLiteral("OLD-001"), QStringLiteral("《围城》"));
    Desk desk(f.db());
    QCOMPARE(desk.scanBarcode(QStringLiteral("OLD-001"), QStringLiteral("00001")).outcome,
             Desk::Outcome::Lent);
    Catalogue catalogue(f.db());
    QVERIFY(catalogue
                .change(*catalogue.findBarcode(QStringLiteral("OLD-001")),
                        {QStringLiteral("NEW-001"), QStringLiteral("围城"), QStringLiteral("10"),
                         QStringLiteral("图书室")})
                .done());
    QCOMPARE(openLoansListed(f, QStringLiteral("00001")), 1);

    const Desk::Result result = desk.scanBarcode(QStringLiteral("NEW-001"), QStringLiteral("00001"));
    QCOMPARE(result.outcome, Desk::Outcome::Returned);
    QCOMPARE(result.copy.id, copy);
    QCOMPARE(f.rows(QStringLiteral("SELECT 条形码, 入库时间 FROM 借阅记录")),
             (QList<QVariantList>{{QStringLiteral("OLD-001"), Dates::toStored(Dates::today())}}));
    QCOMPARE(openLoansListed(f, QStringLiteral("00001")), 0);
    QCOMPARE(violations(f.db()), QStringList());
    // In again: the next scan lends it anew.
    QCOMPARE(desk.scanBarcode(QStringLiteral("NEW-001"), QStringLiteral("00001")).outcome,
             Desk::Outcome::Lent);
    QCOMPARE(violations(f.db()), QStringList());
}

void DeskTest::returnClosesALoanWrittenWithoutTheKey() {
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    f.exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = '00001', 出借时间 = '2026-05-01'"));
    f.exec(QStringLiteral(
        "INSERT INTO 借阅记录 (阅览证, 条形码, 出借时间) VALUES ('00001', 'B-1', '2026-04-30')"));
    f.exec(QStringLiteral(
        "INSERT INTO 借阅记录 (阅览证, 条形码, 出借时间) VALUES ('00001', 'B-1', '2026-05-01')"));
    Desk desk(f.db());
    QCOMPARE(desk.ReturnBook(QStringLiteral("B-1"), QStringLiteral("00001")).outcome,
             Desk::Outcome::Returned);
    // The loan of the copy's lend day is closed, the other one is not touched.
    QCOMPARE(f.rows(QStringLiteral("SELECT 出借时间, 入库时间 FROM 借阅记录 ORDER BY ID")),
             (QList<QVariantList>{{QStringLiteral("2026-04-30"), QVariant()},
                                  {QStringLiteral("2026-05-01"), Dates::toStored(Dates::today())}}));
    QCOMPARE(f.rows(QStringLiteral("SELECT 阅览证, 出借时间 FROM 图书目录")),
             (QList<QVariantList>{{QStringLiteral(""), QVariant()}}));
}

void DeskTest::returnWithoutItsLoanLeavesOtherLoansOpen() {
    // Two copies of one barcode lent to one reader on one day; the first
    // copy's loan is gone. Its return takes the copy back and leaves the
    // second copy's loan open, as the second copy is still out.
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    const qint64 first = f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    const qint64 second = f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    Desk desk(f.db());
    QCOMPARE(desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001")).copy.id, first);
    QCOMPARE(desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001")).copy.id, second);
    f.exec(QStringLiteral("DELETE FROM 借阅记录 WHERE 书藉ID = ?"), {first});

    const Desk::Result result = desk.ReturnBook(QStringLiteral("B-1"), QStringLiteral("00001"));
    QCOMPARE(result.outcome, Desk::Outcome::Returned);
    QCOMPARE(result.copy.id, first);
    QCOMPARE(f.rows(QStringLiteral("SELECT 书藉ID, 入库时间 FROM 借阅记录")),
             (QList<QVariantList>{{second, QVariant()}}));
    QVERIFY(f.scalar(QStringLiteral("SELECT 出借时间 FROM 图书目录 WHERE ID = ?"), {first}).isNull());
    QCOMPARE(violations(f.db()), QStringList());
}

void DeskTest::codesMatchWhateverTheLetterCase() {
    DatabaseFixture f;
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
    QCOMPARE(
        f.rows(Desk::loansStatement(Dialect::of(f.db())), Desk::loansValues(QStringLiteral("ab123"))).size(),
        1);
}

void DeskTest::busyDatabaseFailsWholeWithAClearMessage() {
    DatabaseFixture f;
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
                (void)desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001"));
                QFAIL("lent while another desk held the catalogue");
            } catch (const DatabaseError& error) {
                QVERIFY2(error.problem() == DatabaseProblem::Kind::Locked &&
                             error.message().contains(QStringLiteral("占用")),
                         qPrintable(error.message()));
            }
        }
        other.close();
    }
    Connection(QStringLiteral("other-desk")).release();
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 0);
    // Once the other desk is done, the same lend goes through.
    QCOMPARE(desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001")).outcome, Desk::Outcome::Lent);
}

void DeskTest::copyWithAnEmptyBinaryCardIsLent() {
    // Another program wrote the card as an empty binary value: the copy reads
    // as free, and the lend claims it at once instead of trying for ever.
    if (ScratchDatabase::onServer())
        QSKIP("the server's text column holds no binary value");
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    const qint64 copy = f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    f.exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = x''"));
    Desk desk(f.db());
    const Desk::Result lent = desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001"));
    QCOMPARE(lent.outcome, Desk::Outcome::Lent);
    QCOMPARE(lent.copy.id, copy);
    QCOMPARE(f.scalar(QStringLiteral("SELECT 阅览证 FROM 图书目录")).toString(), QStringLiteral("00001"));
    QCOMPARE(violations(f.db()), QStringList());
}

void DeskTest::claimThatNeverHoldsEndsWithAMessage_data() {
    QTest::addColumn<bool>("returning");
    QTest::newRow("lend") << false;
    QTest::newRow("return") << true;
}

void DeskTest::claimThatNeverHoldsEndsWithAMessage() {
    // A copy that reads as free (or as out to the reader) but whose claim
    // never takes, as if other desks claimed it each time: the action gives
    // up with a message and writes nothing, instead of spinning inside its
    // write transaction while every other desk waits.
    QFETCH(bool, returning);
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    const qint64 copy = f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    Desk desk(f.db());
    if (returning)
        QCOMPARE(desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001")).outcome, Desk::Outcome::Lent);
    const int loans = f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt();
    if (ScratchDatabase::onServer()) {
        f.exec(QStringLiteral("CREATE FUNCTION skip_row() RETURNS trigger AS $$ BEGIN RETURN NULL; END $$ "
                              "LANGUAGE plpgsql"));
        f.exec(QStringLiteral("CREATE TRIGGER claims_never_hold BEFORE UPDATE ON 图书目录 FOR EACH ROW "
                              "EXECUTE FUNCTION skip_row()"));
    } else {
        f.exec(QStringLiteral("CREATE TRIGGER claims_never_hold BEFORE UPDATE ON 图书目录 "
                              "BEGIN SELECT RAISE(IGNORE); END"));
    }
    try {
        if (returning)
            (void)desk.ReturnBook(QStringLiteral("B-1"), QStringLiteral("00001"));
        else
            (void)desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001"));
        QFAIL("the action went through although its claim never held");
    } catch (const DatabaseError& error) {
        QCOMPARE(error.message(), Messages::copyKeptChanging(copy));
    }
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), loans);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录 WHERE 入库时间 IS NOT NULL")).toInt(), 0);
}

void DeskTest::readerWhoNoLongerHoldsTheCardGetsNothing_data() {
    // What another desk did after this desk scanned reader 44444 (张三).
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("returning"); // the reader has B-1 out and scans it back
    QTest::newRow("card changed") << "UPDATE 用户数据 SET 阅览证 = '55555' WHERE 阅览证 = '44444'" << false;
    QTest::newRow("reader deleted") << "DELETE FROM 用户数据 WHERE 阅览证 = '44444'" << false;
    QTest::newRow("card passed on to another reader")
        << "UPDATE 用户数据 SET 阅览证 = '55555' WHERE 阅览证 = '44444'; "
           "INSERT INTO 用户数据 (序号, 阅览证, 姓名) VALUES (3, '44444', '李四')"
        << false;
    QTest::newRow("return, card changed by hand")
        << "UPDATE 用户数据 SET 阅览证 = '55555' WHERE 阅览证 = '44444'" << true;
}

void DeskTest::readerWhoNoLongerHoldsTheCardGetsNothing() {
    QFETCH(QString, meanwhile);
    QFETCH(bool, returning);
    DatabaseFixture f;
    f.addReader(QStringLiteral("44444"), QStringLiteral("张三"));
    f.addReader(QStringLiteral("00002"), QStringLiteral("王五"));
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    Desk desk(f.db());
    const std::optional<Desk::Reader> reader = desk.findReader(QStringLiteral("44444"));
    QVERIFY(reader);
    if (returning)
        QCOMPARE(desk.scanBarcode(QStringLiteral("B-1"), *reader).outcome, Desk::Outcome::Lent);
    for (const QString& statement : meanwhile.split(QStringLiteral("; ")))
        f.exec(statement);
    const auto stored = [&] {
        return f.rows(QStringLiteral("SELECT * FROM 图书目录 ORDER BY ID")) +
               f.rows(QStringLiteral("SELECT * FROM 借阅记录 ORDER BY ID"));
    };
    const QList<QVariantList> before = stored();

    const Desk::Result result = returning ? desk.ReturnBook(QStringLiteral("B-1"), *reader)
                                          : desk.LendBook(QStringLiteral("B-1"), *reader);
    QCOMPARE(result.outcome, Desk::Outcome::ReaderGone);
    QCOMPARE(result.message, Messages::currentReaderGone(QStringLiteral("44444"), QStringLiteral("张三")));
    QCOMPARE(result.message, QStringLiteral("阅览证号为 44444（张三）的读者已被另一台服务台修改或删除，"
                                            "此次借还没有进行，请重新扫描阅览证！"));
    QCOMPARE(stored(), before);
}

void DeskTest::cardChangeAndLendDoNotCross_data() {
    QTest::addColumn<bool>("cardChangeFirst");
    QTest::newRow("card change under way, then the lend") << true;
    QTest::newRow("lend under way, then the card change") << false;
}

void DeskTest::cardChangeAndLendDoNotCross() {
    // Reader 44444 at this desk; another desk, on a connection of its own,
    // is in the middle of its transaction when this desk acts. Whichever
    // comes second waits for the first and then sees what it wrote: no
    // copy is ever left out to a card no reader holds.
    QFETCH(bool, cardChangeFirst);
    DatabaseFixture f;
    f.addReader(QStringLiteral("44444"), QStringLiteral("张三"));
    const qint64 copy = f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    const qint64 readerId = f.scalar(QStringLiteral("SELECT ID FROM 用户数据")).toLongLong();
    Desk desk(f.db());
    const std::optional<Desk::Reader> reader = desk.findReader(QStringLiteral("44444"));
    QVERIFY(reader);

    if (cardChangeFirst) {
        // The card change as it writes: the reader row, locked by the update.
        OtherDesk other(f.scratch(), [&](const QSqlDatabase& db) {
            Sql::run(db, QStringLiteral("UPDATE 用户数据 SET 阅览证 = '55555' WHERE ID = ?"), {readerId});
        });
        QCOMPARE(desk.LendBook(QStringLiteral("B-1"), *reader).outcome, Desk::Outcome::ReaderGone);
        QCOMPARE(other.finish(), QString());
    } else {
        // The lend as it writes: the reader's row share-locked, the copy claimed, the loan.
        const QString today = Dates::toStored(Dates::today());
        OtherDesk other(f.scratch(), [&](const QSqlDatabase& db) {
            Sql::run(db, QStringLiteral("SELECT 阅览证 FROM 用户数据 WHERE 阅览证 = '44444'") +
                             Dialect::of(db).holdRowsRead());
            Sql::run(db, QStringLiteral("UPDATE 图书目录 SET 阅览证 = '44444', 出借时间 = ? WHERE ID = ?"),
                     {today, copy});
            Sql::run(
                db,
                QStringLiteral("INSERT INTO 借阅记录 (阅览证, 条形码, 出借时间, 书藉ID) VALUES ('44444', "
                               "'B-1', ?, ?)"),
                {today, copy});
        });
        Readers readers(f.db());
        const Readers::Result changed = readers.change(
            {readerId, {QStringLiteral("44444"), QStringLiteral("张三"), QStringLiteral("男"), {}, {}}},
            {QStringLiteral("55555"), QStringLiteral("张三"), QStringLiteral("男"), {}, {}});
        QCOMPARE(changed.outcome, Readers::Outcome::BooksOut);
        QCOMPARE(other.finish(), QString());
    }
    QCOMPARE(violations(f.db()), QStringList());
}

void DeskTest::scanWritesTheCopyAsItIsThen_data() {
    // What another desk does between this desk's read of the barcode's
    // copies (which chose the action) and its write.
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("otherDesk");
    QTest::addColumn<Desk::Outcome>("outcome");
    QTest::addColumn<QString>("copyWritten"); // the copy lent or taken back, by its title
    QTest::newRow("lends the copy picked: the next is lent")
        << "TWO"
        << "UPDATE 图书目录 SET 阅览证 = '00002', 出借时间 = '2026-01-02' WHERE 书名 = '《甲一》'"
        << Desk::Outcome::Lent << "《甲二》";
    QTest::newRow("lends the only copy: all out")
        << "ONE"
        << "UPDATE 图书目录 SET 阅览证 = '00002', 出借时间 = '2026-01-02' WHERE 条形码 = 'ONE'"
        << Desk::Outcome::AllOut << QString();
    QTest::newRow("gives the copy picked another barcode: the next is lent")
        << "TWO"
        << "UPDATE 图书目录 SET 条形码 = 'OTHER' WHERE 书名 = '《甲一》'" << Desk::Outcome::Lent
        << "《甲二》";
    QTest::newRow("retitles the copy picked: lent under its title now")
        << "ONE"
        << "UPDATE 图书目录 SET 书名 = '《乙新》' WHERE 条形码 = 'ONE'" << Desk::Outcome::Lent << "《乙新》";
    QTest::newRow("takes back the reader's copy: nothing to return")
        << "HELD"
        << "UPDATE 图书目录 SET 阅览证 = '', 出借时间 = NULL WHERE 条形码 = 'HELD'"
        << Desk::Outcome::UnknownBook << QString();
    QTest::newRow("gives the reader's copy another barcode: nothing to return")
        << "HELD"
        << "UPDATE 图书目录 SET 条形码 = 'OTHER' WHERE 条形码 = 'HELD'" << Desk::Outcome::UnknownBook
        << QString();
}

void DeskTest::scanWritesTheCopyAsItIsThen() {
    QFETCH(QString, barcode);
    QFETCH(QString, otherDesk);
    QFETCH(Desk::Outcome, outcome);
    QFETCH(QString, copyWritten);
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    f.addReader(QStringLiteral("00002"), QStringLiteral("李四"));
    f.addBook(QStringLiteral("TWO"), QStringLiteral("《甲一》"));
    f.addBook(QStringLiteral("TWO"), QStringLiteral("《甲二》"));
    f.addBook(QStringLiteral("ONE"), QStringLiteral("《乙》"));
    f.addBook(QStringLiteral("HELD"), QStringLiteral("《丙》"));
    f.exec(QStringLiteral(
        "UPDATE 图书目录 SET 阅览证 = '00001', 出借时间 = '2026-01-02' WHERE 条形码 = 'HELD'"));
    Desk desk(f.db());
    const Desk::Scan scan = desk.scanBarcode(barcode, QStringLiteral("00001"), [&](Desk::Action) {
        QSqlDatabase other = f.scratch().open(QStringLiteral("other-desk"));
        Sql::run(other, otherDesk);
        other.close();
    });
    Connection(QStringLiteral("other-desk")).release();
    QCOMPARE(scan.outcome, outcome);
    // Whatever was written is the copy as it is after the other desk's change.
    QCOMPARE(scan.copy.title, copyWritten);
    const QList<QVariantList> loans =
        f.rows(QStringLiteral("SELECT 条形码, 书藉ID, 入库时间 IS NULL FROM 借阅记录 ORDER BY ID"));
    if (outcome == Desk::Outcome::Lent) {
        QCOMPARE(loans.size(), 1);
        QCOMPARE(loans[0].value(0).toString(), barcode);
        QCOMPARE(f.scalar(QStringLiteral("SELECT 书名 FROM 图书目录 WHERE ID = ?"), {loans[0].value(1)})
                     .toString(),
                 copyWritten);
        QCOMPARE(f.scalar(QStringLiteral("SELECT 阅览证 FROM 图书目录 WHERE ID = ?"), {loans[0].value(1)})
                     .toString(),
                 QStringLiteral("00001"));
    } else {
        QCOMPARE(loans.size(), 0);
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 操作日志")).toInt(), 0);
    }
}

QTEST_MAIN(DeskTest)
void DeskTest::scanTellsItsActionBeforeWriting_data() {
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<Desk::Action>("action");
    QTest::addColumn<Desk::Outcome>("outcome");
    QTest::addColumn<QString>("message");
    QTest::newRow("free copy") << "FREE" << Desk::Action::Lend << Desk::Outcome::Lent << QString();
    QTest::newRow("held by the reader")
        << "HELD" << Desk::Action::Return << Desk::Outcome::Returned << QString();
    QTest::newRow("out with another reader")
        << "OUT" << Desk::Action::Lend << Desk::Outcome::AllOut
        << Messages::allCopiesOut(QStringLiteral("《乙》"), QStringLiteral("00002(李四) "));
    QTest::newRow("unknown") << "NONE" << Desk::Action::UnknownBook << Desk::Outcome::UnknownBook
                             << Messages::noSuchBook();
}

void DeskTest::scanTellsItsActionBeforeWriting() {
    QFETCH(QString, barcode);
    QFETCH(Desk::Action, action);
    QFETCH(Desk::Outcome, outcome);
    QFETCH(QString, message);
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    f.addReader(QStringLiteral("00002"), QStringLiteral("李四"));
    f.addBook(QStringLiteral("FREE"), QStringLiteral("《甲》"));
    f.addBook(QStringLiteral("OUT"), QStringLiteral("《乙》"));
    f.addBook(QStringLiteral("HELD"), QStringLiteral("《丙》"));
    f.exec(
        QStringLiteral("UPDATE 图书目录 SET 阅览证 = '00002', 出借时间 = '2026-01-02' WHERE 条形码 = 'OUT'"));
    f.exec(QStringLiteral(
        "UPDATE 图书目录 SET 阅览证 = '00001', 出借时间 = '2026-01-02' WHERE 条形码 = 'HELD'"));
    const auto stored = [&] { return f.rows(QStringLiteral("SELECT * FROM 图书目录 ORDER BY ID")); };
    const QList<QVariantList> before = stored();

    Desk desk(f.db());
    QList<Desk::Action> told;
    const Desk::Scan scan = desk.scanBarcode(barcode, QStringLiteral("00001"), [&](Desk::Action chosen) {
        told << chosen;
        QCOMPARE(stored(), before); // told before anything is written
    });
    QCOMPARE(scan.action, action);
    QCOMPARE(scan.outcome, outcome);
    QCOMPARE(scan.done(), message.isEmpty());
    QCOMPARE(scan.message, message);
    // An unknown barcode is refused before the desk chooses anything.
    QCOMPARE(told, action == Desk::Action::UnknownBook ? QList<Desk::Action>{} : QList<Desk::Action>{action});
}

#include "tst_desk.moc"
