// The register's rules without a window: numbering, the unique card number,
// and writes that are all or nothing.
#include "DatabaseFixture.h"
#include "circulation/Desk.h"
#include "common/Messages.h"
#include "db/DatabaseError.h"
#include "readers/Readers.h"
#include "rules/Invariants.h"

#include <QTest>

// Checks the reader register through Readers against a scratch database, with Desk making real
// loans so that the refusals can be tested.
class ReadersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numbersFollowTheReadersStored();
    void cardNumbersAreUniqueInTheDatabase();
    void failedAddWritesNothing();
    void failedClearDeletesNothing();
    void changeOfAReaderChangedMeanwhileWritesNothing_data();
    void changeOfAReaderChangedMeanwhileWritesNothing();
    void changeWhileABookIsOut_data();
    void changeWhileABookIsOut();
    void clearIsRefusedWhileCopiesAreOut();
};

namespace {
// Builds a reader with the given card and name. Every other field is fixed, so two readers made
// here differ only in card and name.
Readers::Reader reader(const QString& card, const QString& name) {
    return {card, name, QStringLiteral("男"), QStringLiteral("555"), QStringLiteral("路")};
}
} // namespace

// Numbers are derived from the rows in 用户数据, not from a counter that survives a clear.
void ReadersTest::numbersFollowTheReadersStored() {
    DatabaseFixture f;
    Readers readers(f.db());
    QVERIFY(readers.add(reader(QStringLiteral("00001"), QStringLiteral("甲"))).done());
    QVERIFY(readers.add(reader(QStringLiteral("00002"), QStringLiteral("乙"))).done());
    // cleared is true only when rows were actually removed.
    QVERIFY(readers.clear().cleared);
    // Clearing an empty register still counts as done, so done() and cleared are separate answers.
    const ClearResult again = readers.clear(); // empty now: nothing to do
    QVERIFY(again.done() && !again.cleared);
    QVERIFY(readers.add(reader(QStringLiteral("00003"), QStringLiteral("丙"))).done());
    QVERIFY(readers.add(reader(QStringLiteral("00004"), QStringLiteral("丁"))).done());
    // After the clear, numbering restarts at 1 because no rows are left to count from.
    QCOMPARE(f.rows(QStringLiteral("SELECT 序号, 阅览证 FROM 用户数据 ORDER BY ID")),
             (QList<QVariantList>{{1, QStringLiteral("00003")}, {2, QStringLiteral("00004")}}));

    // A register brought over with a repeat and a gap (1, 2, 2, 5): the next
    // number is above the highest, never one already given.
    f.exec(QStringLiteral("INSERT INTO 用户数据 (序号, 阅览证) VALUES (2, '00005'), (5, '00006')"));
    // Traced: the stored 序号 values are 1, 2, 2 and 5, so the new reader gets 6 rather than 3, and
    // no number is handed out twice.
    QVERIFY(readers.add(reader(QStringLiteral("00007"), QStringLiteral("戊"))).done());
    QCOMPARE(f.scalar(QStringLiteral("SELECT 序号 FROM 用户数据 WHERE 阅览证 = '00007'")).toInt(), 6);
}

// The uniqueness is enforced by the schema itself, since adding straight through the fixture
// throws DatabaseError without Readers being involved.
void ReadersTest::cardNumbersAreUniqueInTheDatabase() {
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("甲"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, f.addReader(QStringLiteral("00001"), QStringLiteral("乙")));
    f.addReader(QStringLiteral("0000a"), QStringLiteral("丙"));
    // Letter case makes no other card: the schema refuses it too.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, f.addReader(QStringLiteral("0000A"), QStringLiteral("丁")));
    Readers readers(f.db());
    // The lookup ignores letter case as well: asking for "0000A" finds the holder of "0000a".
    QCOMPARE(readers.holderOfCard(QStringLiteral("0000A")), std::optional<QString>(QStringLiteral("丙")));
    // An unknown card gives std::nullopt, not an empty name.
    QCOMPARE(readers.holderOfCard(QStringLiteral("0000B")), std::nullopt);
}

void ReadersTest::failedAddWritesNothing() {
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("甲"));
    // The failure is planted on INSERTs into 用户数据 under the name no_readers. The same name lifts
    // it again below.
    ScratchDatabase::plantFailure(f.db(), QStringLiteral("no_readers"), QStringLiteral("INSERT"),
                                  QStringLiteral("用户数据"), QStringLiteral("disk full"));
    Readers readers(f.db());
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             readers.add(reader(QStringLiteral("00002"), QStringLiteral("乙"))));
    // Only the reader added before the failure remains, so the failed add left no partial row.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 用户数据")).toInt(), 1);
    // The connection is usable afterwards: no transaction was left open.
    ScratchDatabase::removeFailure(f.db(), QStringLiteral("no_readers"), QStringLiteral("用户数据"));
    QVERIFY(readers.add(reader(QStringLiteral("00002"), QStringLiteral("乙"))).done());
    // 序号 2 shows that the failed attempt used up no number.
    QCOMPARE(f.scalar(QStringLiteral("SELECT 序号 FROM 用户数据 WHERE 阅览证 = '00002'")).toInt(), 2);
}

void ReadersTest::failedClearDeletesNothing() {
    // The register and the loan history go together or not at all.
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("甲"));
    // A loan history row for the reader, so that clearing has two tables to empty.
    f.exec(QStringLiteral(
        "INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间) VALUES ('00001', 1, 'B-1', '2026-01-02')"));
    // The failure is planted only on deletes from 借阅记录. Even so, the register must survive.
    ScratchDatabase::plantFailure(f.db(), QStringLiteral("keep_loans"), QStringLiteral("DELETE"),
                                  QStringLiteral("借阅记录"), QStringLiteral("locked"));
    Readers readers(f.db());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, readers.clear());
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 用户数据")).toInt(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 1);
}

// Each row holds statements separated by "; ". The pseudo-statement LEND is carried out by the
// test through Desk, not by SQL.
void ReadersTest::changeOfAReaderChangedMeanwhileWritesNothing_data() {
    // What another desk did to reader 11111 (甲) after this desk's grid showed it.
    QTest::addColumn<QString>("meanwhile");
    // The card is changed, and the new card then takes out a loan. Changing the card again here
    // would strand that loan, so the whole change has to be refused.
    QTest::newRow("card changed, a book lent on the new card")
        << "UPDATE 用户数据 SET 阅览证 = '22222' WHERE 阅览证 = '11111'; "
           "LEND B-1 TO 22222";
    QTest::newRow("name changed") << "UPDATE 用户数据 SET 姓名 = '甲二' WHERE 阅览证 = '11111'";
    QTest::newRow("phone changed") << "UPDATE 用户数据 SET 联系电话 = '555' WHERE 阅览证 = '11111'";
    QTest::newRow("deleted") << "DELETE FROM 用户数据 WHERE 阅览证 = '11111'";
}

void ReadersTest::changeOfAReaderChangedMeanwhileWritesNothing() {
    QFETCH(QString, meanwhile);
    DatabaseFixture f;
    f.addReader(QStringLiteral("11111"), QStringLiteral("甲"));
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    // The fixture holds a single reader, so the first ID is that reader's.
    const qint64 id = f.scalar(QStringLiteral("SELECT ID FROM 用户数据")).toLongLong();
    // The row as the grid showed it. change() compares it with what is stored now.
    const Readers::Shown shown{id,
                               {QStringLiteral("11111"), QStringLiteral("甲"), QStringLiteral("男"),
                                QStringLiteral(""), QStringLiteral("")}};
    // The statements run in order, so the lend below sees the card already changed.
    for (const QString& statement : meanwhile.split(QStringLiteral("; "))) {
        if (statement == QStringLiteral("LEND B-1 TO 22222"))
            QCOMPARE(Desk(f.db()).LendBook(QStringLiteral("B-1"), QStringLiteral("22222")).outcome,
                     Desk::Outcome::Lent);
        else
            f.exec(statement);
    }
    // The whole table is captured before the change, so any write at all would show in the
    // comparison after it.
    const QList<QVariantList> before = f.rows(QStringLiteral("SELECT * FROM 用户数据 ORDER BY ID"));

    Readers readers(f.db());
    // Every data row has altered or removed the stored reader, so what was shown no longer
    // matches. The change to card 33333 is therefore refused as ChangedMeanwhile.
    const Readers::Result result =
        readers.change(shown, reader(QStringLiteral("33333"), QStringLiteral("甲")));
    QCOMPARE(result.outcome, Readers::Outcome::ChangedMeanwhile);
    QVERIFY(result.changedMeanwhile);
    QCOMPARE(result.message, Messages::readerChangedMeanwhile(QStringLiteral("11111"), QStringLiteral("甲")));
    // The literal text fixes the wording, which the comparison with Messages alone would not.
    QCOMPARE(result.message, QStringLiteral("阅览证号为 11111（甲）的读者已被另一台服务台修改或删除，"
                                            "列表已刷新，请重新选择要修改的读者。"));
    QCOMPARE(f.rows(QStringLiteral("SELECT * FROM 用户数据 ORDER BY ID")), before);
    // Every violation the invariant check finds fails the test with its own text.
    for (const Invariants::Violation& v : Invariants::check(f.db()))
        QFAIL(qPrintable(v.text));
}

// The changed column says whether the change goes through while the loan is out.
void ReadersTest::changeWhileABookIsOut_data() {
    // Reader ab123 (甲, phone 111) holds 《围城》; the change as typed.
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<bool>("changed");
    QTest::newRow("the phone only") << "ab123"
                                    << "甲"
                                    << "13900001111" << true;
    QTest::newRow("name and phone") << "ab123"
                                    << "甲二"
                                    << "222" << true;
    QTest::newRow("a new card") << "cd456"
                                << "甲"
                                << "111" << false;
    // The schema treats "AB123" as the same card, yet the change is refused. A card counts as
    // unchanged only when its text is exactly the same.
    QTest::newRow("the card in other letter case") << "AB123"
                                                   << "甲"
                                                   << "111" << false;
}

void ReadersTest::changeWhileABookIsOut() {
    QFETCH(QString, card);
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(bool, changed);
    DatabaseFixture f;
    f.addReader(QStringLiteral("ab123"), QStringLiteral("甲"));
    // The phone is set so the stored row matches the shown one, which stops the change from being
    // taken as ChangedMeanwhile.
    f.exec(QStringLiteral("UPDATE 用户数据 SET 联系电话 = '111'"));
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    // The loan on ab123 is what makes a card change refusable.
    QCOMPARE(Desk(f.db()).LendBook(QStringLiteral("B-1"), QStringLiteral("ab123")).outcome,
             Desk::Outcome::Lent);
    const qint64 id = f.scalar(QStringLiteral("SELECT ID FROM 用户数据")).toLongLong();
    const Readers::Shown shown{
        id, {QStringLiteral("ab123"), QStringLiteral("甲"), QStringLiteral("男"), QStringLiteral("111"), {}}};
    // Only the three columns the change can touch are captured.
    const QList<QVariantList> before = f.rows(QStringLiteral("SELECT 阅览证, 姓名, 联系电话 FROM 用户数据"));

    const Readers::Result result =
        Readers(f.db()).change(shown, {card, name, QStringLiteral("男"), phone, QString()});
    // Name and phone may change while a book is out. Only the card may not.
    if (changed) {
        QVERIFY2(result.done(), qPrintable(result.message));
        QCOMPARE(f.rows(QStringLiteral("SELECT 阅览证, 姓名, 联系电话 FROM 用户数据")),
                 (QList<QVariantList>{{card, name, phone}}));
    } else {
        // The message names the card as it was shown (ab123), not the card typed.
        QCOMPARE(result.outcome, Readers::Outcome::BooksOut);
        QCOMPARE(result.message,
                 QStringLiteral("ab123 还有所借书藉没有归还，先进行归还完毕才可以修改阅览号！"));
        QCOMPARE(f.rows(QStringLiteral("SELECT 阅览证, 姓名, 联系电话 FROM 用户数据")), before);
    }
    for (const Invariants::Violation& v : Invariants::check(f.db()))
        QFAIL(qPrintable(v.text));
}

// A clear must wait until no copy is out, and it then takes the loan history with it.
void ReadersTest::clearIsRefusedWhileCopiesAreOut() {
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("甲"));
    f.addReader(QStringLiteral("00002"), QStringLiteral("乙"));
    for (int i = 1; i <= 3; ++i)
        f.addBook(QStringLiteral("B-%1").arg(i), QStringLiteral("《书》"));
    Desk desk(f.db());
    QCOMPARE(desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001")).outcome, Desk::Outcome::Lent);
    QCOMPARE(desk.LendBook(QStringLiteral("B-2"), QStringLiteral("00002")).outcome, Desk::Outcome::Lent);
    // B-2 comes back, so its loan stays in the history but no longer counts as out.
    QCOMPARE(desk.ReturnBook(QStringLiteral("B-2"), QStringLiteral("00002")).outcome,
             Desk::Outcome::Returned);
    QCOMPARE(desk.LendBook(QStringLiteral("B-3"), QStringLiteral("00002")).outcome, Desk::Outcome::Lent);

    Readers readers(f.db());
    // Two copies are out (B-1 and B-3), while the history holds 3 rows.
    QCOMPARE(readers.copiesOut(), 2);
    const ClearResult refused = readers.clear();
    // A refusal is neither done nor cleared, unlike clearing an empty register, which is done but
    // not cleared.
    QVERIFY(!refused.done());
    QVERIFY(!refused.cleared);
    // The count in the message is the copiesOut() figure.
    QCOMPARE(refused.message,
             QStringLiteral("还有 2 本书藉借出没有归还，先进行归还完毕才可以清空用户数据！"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 用户数据")).toInt(), 2);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 3);

    // Every copy back: the register and the history go, as before.
    QCOMPARE(desk.ReturnBook(QStringLiteral("B-1"), QStringLiteral("00001")).outcome,
             Desk::Outcome::Returned);
    QCOMPARE(desk.ReturnBook(QStringLiteral("B-3"), QStringLiteral("00002")).outcome,
             Desk::Outcome::Returned);
    // With nothing out, the same Readers object may now clear.
    QCOMPARE(readers.copiesOut(), 0);
    QVERIFY(readers.clear().cleared);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 用户数据")).toInt(), 0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 0);
}

QTEST_MAIN(ReadersTest)
#include "tst_readers.moc"
