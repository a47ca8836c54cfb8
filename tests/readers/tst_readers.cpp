// The register's rules without a window: numbering, the unique card number,
// and writes that are all or nothing.
#include "DatabaseFixture.h"
#include "data/DatabaseError.h"
#include "readers/Readers.h"

#include <QTest>

class ReadersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numbersFollowTheReadersStored();
    void cardNumbersAreUniqueInTheDatabase();
    void failedAddWritesNothing();
    void failedClearDeletesNothing();
    void changeOfAnUnknownRowWritesNothing();
};

namespace {
Readers::Reader reader(const QString& card, const QString& name) {
    return {card, name, QStringLiteral("男"), QStringLiteral("555"), QStringLiteral("路")};
}
} // namespace

void ReadersTest::numbersFollowTheReadersStored() {
    DatabaseFixture f;
    Readers readers(f.db());
    QVERIFY(readers.add(reader(QStringLiteral("00001"), QStringLiteral("甲"))).done());
    QVERIFY(readers.add(reader(QStringLiteral("00002"), QStringLiteral("乙"))).done());
    QVERIFY(readers.clear());
    QVERIFY(!readers.clear()); // empty now: nothing to do
    QVERIFY(readers.add(reader(QStringLiteral("00003"), QStringLiteral("丙"))).done());
    QVERIFY(readers.add(reader(QStringLiteral("00004"), QStringLiteral("丁"))).done());
    QCOMPARE(f.rows(QStringLiteral("SELECT 序号, 阅览证 FROM 用户数据 ORDER BY ID")),
             (QList<QVariantList>{{1, QStringLiteral("00003")}, {2, QStringLiteral("00004")}}));
}

void ReadersTest::cardNumbersAreUniqueInTheDatabase() {
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("甲"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, f.addReader(QStringLiteral("00001"), QStringLiteral("乙")));
    f.addReader(QStringLiteral("0000a"), QStringLiteral("丙"));
    // Letter case makes no other card: the schema refuses it too.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, f.addReader(QStringLiteral("0000A"), QStringLiteral("丁")));
    Readers readers(f.db());
    QCOMPARE(readers.CheckReaderDuplicate(QStringLiteral("0000A")),
             std::optional<QString>(QStringLiteral("丙")));
    QCOMPARE(readers.CheckReaderDuplicate(QStringLiteral("0000B")), std::nullopt);
}

void ReadersTest::failedAddWritesNothing() {
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("甲"));
    ScratchDatabase::plantFailure(f.db(), QStringLiteral("no_readers"), QStringLiteral("INSERT"),
                                  QStringLiteral("用户数据"), QStringLiteral("disk full"));
    Readers readers(f.db());
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             readers.add(reader(QStringLiteral("00002"), QStringLiteral("乙"))));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 用户数据")).toInt(), 1);
    // The connection is usable afterwards: no transaction was left open.
    ScratchDatabase::removeFailure(f.db(), QStringLiteral("no_readers"), QStringLiteral("用户数据"));
    QVERIFY(readers.add(reader(QStringLiteral("00002"), QStringLiteral("乙"))).done());
    QCOMPARE(f.scalar(QStringLiteral("SELECT 序号 FROM 用户数据 WHERE 阅览证 = '00002'")).toInt(), 2);
}

void ReadersTest::failedClearDeletesNothing() {
    // The register and the loan history go together or not at all.
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("甲"));
    f.exec(QStringLiteral(
        "INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间) VALUES ('00001', 1, 'B-1', '2026-01-02')"));
    ScratchDatabase::plantFailure(f.db(), QStringLiteral("keep_loans"), QStringLiteral("DELETE"),
                                  QStringLiteral("借阅记录"), QStringLiteral("locked"));
    Readers readers(f.db());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, readers.clear());
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 用户数据")).toInt(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 1);
}

void ReadersTest::changeOfAnUnknownRowWritesNothing() {
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("甲"));
    Readers readers(f.db());
    const Readers::Reader changed = reader(QStringLiteral("00009"), QStringLiteral("乙"));
    QCOMPARE(readers.change(QStringLiteral("7"), QStringLiteral("00007"), changed).outcome,
             Readers::Outcome::NoReader);
    QCOMPARE(readers.change(QString(), QString(), changed).outcome, Readers::Outcome::NoReader);
    QCOMPARE(readers.change(QStringLiteral("1 OR 1=1"), QStringLiteral("00001"), changed).outcome,
             Readers::Outcome::NoReader);
    QCOMPARE(f.rows(QStringLiteral("SELECT 阅览证, 姓名 FROM 用户数据")),
             (QList<QVariantList>{{QStringLiteral("00001"), QStringLiteral("甲")}}));
}

QTEST_MAIN(ReadersTest)
#include "tst_readers.moc"
