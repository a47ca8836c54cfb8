// The catalogue's rules without a window: numbering, title marks, and writes
// that are all or nothing.
#include "DatabaseFixture.h"
#include "catalogue/Catalogue.h"
#include "common/Dates.h"
#include "common/Messages.h"
#include "db/DatabaseError.h"

#include <QTest>

namespace {
// Builds a Catalogue::Entry in the order barcode, title, price, owner. The defaults fill every
// box, so entry("C-1") alone gives an entry that add accepts, as deleteRenumbersAbove shows.
Catalogue::Entry entry(const QString& barcode, const QString& title = QStringLiteral("红楼梦"),
                       const QString& price = QStringLiteral("25.5"),
                       const QString& owner = QStringLiteral("图书室")) {
    return {barcode, title, price, owner};
}

// The record numbered `number` as a grid row shows it now.
Catalogue::Record shown(const DatabaseFixture& f, int number) {
    // Reads the row by its 序号 straight from the table, so each remove or change call is handed the
    // values as they are stored now. The field order matches the order Catalogue::Record is
    // brace-initialised with. If zero rows or several rows carry that number, qFatal ends the
    // whole test process, because a later check would otherwise act on the wrong copy.
    const QList<QVariantList> rows = f.rows(
        QStringLiteral("SELECT ID, 序号, 条形码, 书名, 金额, 所有者 FROM 图书目录 WHERE 序号 = ?"), {number});
    if (rows.size() != 1)
        qFatal("no single record numbered %d", number);
    const QVariantList& row = rows.first();
    return {row[0].toLongLong(), row[1].toInt(),    row[2].toString(),
            row[3].toString(),   row[4].toString(), row[5].toString()};
}
} // namespace

// Each private slot runs as one test case, and a slot ending in _data supplies the rows for the
// slot of the same name; initTestCase runs once, before all of them.
class CatalogueTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Fixes the day that Dates reports as today, so the entry dates written by add and kept by
    // change can be compared with literals.
    void initTestCase() { Dates::setFixedToday(QDate(2026, 3, 5)); }
    void titleMarks_data();
    void titleMarks();
    void addRefusals_data();
    void addRefusals();
    void addNumbersAndStoresAsTyped();
    void deleteRenumbersAbove();
    void numbersNeverRepeatOverGapsAndRepeats();
    void recordChangedMeanwhileIsNotTouched_data();
    void recordChangedMeanwhileIsNotTouched();
    void copyOutIsNotDeleted();
    void failedDeleteWritesNothing();
    void changeKeepsNumberLendingAndLoans();
    void clearTakesTheLoansWithIt();
    void failedClearWritesNothing();
};

// In every row, withoutTitleMarks drops each 《 and 》 wherever it stands, whether doubled or
// nested. ASCII < > and & stay as they are, and a title made only of marks becomes empty.
void CatalogueTest::titleMarks_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "《三国演义》"
                           << "三国演义";
    QTest::newRow("doubled") << "《《三国演义》》"
                             << "三国演义";
    QTest::newRow("inside") << "《论《红楼梦》的版本》"
                            << "论红楼梦的版本";
    QTest::newRow("none") << "三国演义"
                          << "三国演义";
    QTest::newRow("only marks") << "《》"
                                << "";
    QTest::newRow("ASCII angle brackets stay") << "《<a> & b》"
                                               << "<a> & b";
}

void CatalogueTest::titleMarks() {
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(Catalogue::withoutTitleMarks(stored), shown);
}

// Each row gives the four boxes and the message add must return, or an empty message when the copy
// is stored. A barcode of exactly five characters gets the reader-card message even when the other
// boxes are empty too. This holds whether the characters are digits, letters, CJK characters or
// include blanks. Four or six characters pass. A box counts as empty only when it holds no
// characters, so a title of one blank is accepted.
void CatalogueTest::addRefusals_data() {
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("refusal"); // "" when added
    const QString card = Messages::barcodeLikeReaderCard();
    const QString incomplete = Messages::incompleteEntry();
    QTest::newRow("five digits") << "12345"
                                 << "书"
                                 << "1"
                                 << "室" << card;
    QTest::newRow("five letters") << "ABCDE"
                                  << "书"
                                  << "1"
                                  << "室" << card;
    QTest::newRow("five with blanks") << " 12 3"
                                      << "书"
                                      << "1"
                                      << "室" << card;
    QTest::newRow("five, other boxes empty too") << "12345"
                                                 << ""
                                                 << ""
                                                 << "" << card;
    QTest::newRow("four") << "1234"
                          << "书"
                          << "1"
                          << "室"
                          << "";
    QTest::newRow("six") << "123456"
                         << "书"
                         << "1"
                         << "室"
                         << "";
    QTest::newRow("five CJK characters") << "一二三四五"
                                         << "书"
                                         << "1"
                                         << "室" << card;
    QTest::newRow("no barcode") << ""
                                << "书"
                                << "1"
                                << "室" << incomplete;
    QTest::newRow("no title") << "978-70"
                              << ""
                              << "1"
                              << "室" << incomplete;
    QTest::newRow("no price") << "978-70"
                              << "书"
                              << ""
                              << "室" << incomplete;
    QTest::newRow("no owner") << "978-70"
                              << "书"
                              << "1"
                              << "" << incomplete;
    QTest::newRow("a blank is not empty") << "978-70"
                                          << " "
                                          << "1"
                                          << "室"
                                          << "";
}

void CatalogueTest::addRefusals() {
    QFETCH(QString, barcode);
    QFETCH(QString, title);
    QFETCH(QString, price);
    QFETCH(QString, owner);
    QFETCH(QString, refusal);
    // Each case starts on a fresh fixture. The count is therefore 1 exactly when the message is
    // empty and 0 after any refusal, so a refused add writes no row.
    DatabaseFixture f;
    Catalogue catalogue(f.db());
    const Catalogue::AddResult result = catalogue.add({barcode, title, price, owner});
    QCOMPARE(result.message, refusal);
    QCOMPARE(catalogue.count(), refusal.isEmpty() ? 1 : 0);
}

void CatalogueTest::addNumbersAndStoresAsTyped() {
    DatabaseFixture f;
    Catalogue catalogue(f.db());
    // A title holding a quote, a semicolon and statement text must reach the table as plain text.
    // Add wraps this unmarked title in 《》.
    const Catalogue::AddResult first =
        catalogue.add(entry(QStringLiteral("A-1"), QStringLiteral("O'Brien; DROP TABLE 图书目录")));
    QCOMPARE(first.number, 1);
    // The first add into an empty catalogue reports needsRestart. The second add, with one copy
    // already there, does not.
    QVERIFY(first.needsRestart());
    // The second entry repeats the barcode A-1, which add accepts without refusal. It also gives a
    // title already in marks and a price that is not a number.
    const Catalogue::AddResult second =
        catalogue.add(entry(QStringLiteral("A-1"), QStringLiteral("《三国演义》"), QStringLiteral("abc")));
    QCOMPARE(second.number, 2);
    QCOMPARE(second.count, 2);
    QVERIFY(!second.needsRestart());
    const QList<QVariantList> rows =
        f.rows(QStringLiteral("SELECT 序号, 条形码, 书名, 金额, 所有者, 录入日期, 阅览证, 出借时间 "
                              "FROM 图书目录 ORDER BY ID"));
    QCOMPARE(rows.size(), 2);
    // The first row holds number 1, the barcode and owner as typed, the title in marks, today's
    // fixed date, and null 阅览证 and 出借时间 for a copy never lent.
    QCOMPARE(rows[0], (QVariantList{1, "A-1", "《O'Brien; DROP TABLE 图书目录》", "25.5", "图书室",
                                    "2026-03-05", QVariant(), QVariant()}));
    // Marks typed by the user stay: doubled. The price is stored as typed.
    QCOMPARE(rows[1][2].toString(), QStringLiteral("《《三国演义》》"));
    QCOMPARE(rows[1][3].toString(), QStringLiteral("abc"));
    // The lookup finds the oldest copy of a barcode.
    const std::optional<Catalogue::Record> found = catalogue.findBarcode(QStringLiteral("A-1"));
    QVERIFY(found);
    QCOMPARE(found->number, 1);
    // A prefix of a stored barcode finds nothing, so the lookup compares whole barcodes.
    QVERIFY(!catalogue.findBarcode(QStringLiteral("A-")));
    // Letter case aside, as the original database compared; the stored barcode keeps its case.
    const std::optional<Catalogue::Record> other = catalogue.findBarcode(QStringLiteral("a-1"));
    QVERIFY(other);
    QCOMPARE(other->barcode, QStringLiteral("A-1"));
}

void CatalogueTest::deleteRenumbersAbove() {
    DatabaseFixture f;
    QList<qint64> ids;
    // Adds five copies numbered 1 to 5 and keeps their keys in ids. Later checks can then tell a
    // renumbered row from a removed one.
    for (int i = 1; i <= 5; ++i)
        ids << f.addBook(QStringLiteral("B-%1").arg(i), QStringLiteral("《书%1》").arg(i));
    Catalogue catalogue(f.db());
    Catalogue::DeleteResult result = catalogue.remove(shown(f, 3));
    QVERIFY(result.done());
    // Removing number 3 of five reports the removed number and 4 remaining.
    QCOMPARE(result.number, 3);
    QCOMPARE(result.remaining, 4);
    // Lists each row's ID with its 序号 in key order. This shows that keys never change while the
    // numbers above a removed copy drop by one.
    auto numbering = [&] {
        QList<QVariantList> pairs;
        for (const QVariantList& row : f.rows(QStringLiteral("SELECT ID, 序号 FROM 图书目录 ORDER BY ID")))
            pairs << QVariantList{row[0].toLongLong(), row[1].toInt()};
        return pairs;
    };
    // The keys stay; the former 4 and 5 become 3 and 4.
    QCOMPARE(numbering(), (QList<QVariantList>{{ids[0], 1}, {ids[1], 2}, {ids[3], 3}, {ids[4], 4}}));
    // Removing the last number, 4, shifts nothing and leaves 3 rows. Removing number 1 then moves
    // the former 2 and 3 down to 1 and 2.
    QCOMPARE(catalogue.remove(shown(f, 4)).remaining, 3);
    QCOMPARE(catalogue.remove(shown(f, 1)).remaining, 2);
    QCOMPARE(numbering(), (QList<QVariantList>{{ids[1], 1}, {ids[3], 2}}));
    // Further additions continue the numbering without gaps.
    QCOMPARE(catalogue.add(entry(QStringLiteral("C-1"))).number, 3);
}

void CatalogueTest::numbersNeverRepeatOverGapsAndRepeats() {
    // An old database brought over: numbers 1, 2, 2, 5. The next is above the highest.
    DatabaseFixture f;
    // The fifth argument of addBook sets 序号 directly, which gives the duplicate 2 and the gap
    // before 5.
    for (int number : {1, 2, 2, 5})
        f.addBook(QStringLiteral("B-%1").arg(number), QStringLiteral("《书》"), QStringLiteral("1"), number);
    Catalogue catalogue(f.db());
    // With 5 the highest number, the new copy gets 6. It gets neither the count plus one (5) nor
    // the free gap 3. The count reports all five rows, both 2s included.
    const Catalogue::AddResult added = catalogue.add(entry(QStringLiteral("NEW-01")));
    QCOMPARE(added.number, 6);
    QCOMPARE(added.count, 5);
    // Exactly one row carries 6, so the new number collides with no old row.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 图书目录 WHERE 序号 = 6")).toInt(), 1);
}

void CatalogueTest::recordChangedMeanwhileIsNotTouched_data() {
    // What another desk did to copy 2 after this desk's grid showed it.
    QTest::addColumn<QString>("meanwhile");
    // Each statement removes copy 2 or alters one field of the record that shown read. The owner
    // case sets the column to NULL instead of to another text.
    QTest::newRow("deleted") << "DELETE FROM 图书目录 WHERE 序号 = 2";
    QTest::newRow("barcode changed") << "UPDATE 图书目录 SET 条形码 = 'B-X' WHERE 序号 = 2";
    QTest::newRow("title changed") << "UPDATE 图书目录 SET 书名 = '《新》' WHERE 序号 = 2";
    QTest::newRow("price changed") << "UPDATE 图书目录 SET 金额 = '99' WHERE 序号 = 2";
    QTest::newRow("owner emptied") << "UPDATE 图书目录 SET 所有者 = NULL WHERE 序号 = 2";
}

void CatalogueTest::recordChangedMeanwhileIsNotTouched() {
    QFETCH(QString, meanwhile);
    DatabaseFixture f;
    for (int i = 1; i <= 3; ++i)
        f.addBook(QStringLiteral("B-%1").arg(i), QStringLiteral("《书%1》").arg(i));
    Catalogue catalogue(f.db());
    // seen is the record as the grid held it. The meanwhile statement runs after it is read, so
    // change and remove both get a stale record.
    const Catalogue::Record seen = shown(f, 2);
    f.exec(meanwhile);
    const QList<QVariantList> before = f.rows(QStringLiteral("SELECT * FROM 图书目录 ORDER BY ID"));
    // The expected message names the title and barcode taken from seen, because in the deleted
    // case the row no longer exists.
    const QString message = Messages::copyChangedMeanwhile(QStringLiteral("《书2》"), QStringLiteral("B-2"));

    // Both calls must refuse and set changedMeanwhile. The table snapshot taken after the
    // meanwhile statement must still match at the end, so neither call wrote to any row.
    const Catalogue::ChangeResult changed = catalogue.change(seen, entry(QStringLiteral("C-1")));
    QVERIFY(!changed.done());
    QVERIFY(changed.changedMeanwhile);
    QCOMPARE(changed.message, message);
    const Catalogue::DeleteResult deleted = catalogue.remove(seen);
    QVERIFY(!deleted.done());
    QVERIFY(deleted.changedMeanwhile);
    QCOMPARE(deleted.message, message);
    QCOMPARE(f.rows(QStringLiteral("SELECT * FROM 图书目录 ORDER BY ID")), before);
}

void CatalogueTest::copyOutIsNotDeleted() {
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    for (int i = 1; i <= 3; ++i)
        f.addBook(QStringLiteral("B-%1").arg(i), QStringLiteral("《书%1》").arg(i));
    // Copy 2 is lent to the card of the one reader the fixture added, so the message can carry
    // that reader's name.
    f.exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = '00001', 出借时间 = '2026-03-01' WHERE 序号 = 2"));
    // Out to a card no reader holds (an old database can hold one): refused all the same.
    f.exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = '00009', 出借时间 = '2026-03-01' WHERE 序号 = 3"));
    const QList<QVariantList> before = f.rows(QStringLiteral("SELECT * FROM 图书目录 ORDER BY ID"));
    Catalogue catalogue(f.db());

    // The refusal comes because the copy is out, not because it changed, so changedMeanwhile stays
    // false.
    Catalogue::DeleteResult result = catalogue.remove(shown(f, 2));
    QVERIFY(!result.done());
    QVERIFY(!result.changedMeanwhile);
    QCOMPARE(result.message, Messages::copyOutNotDeleted(QStringLiteral("《书2》"), QStringLiteral("B-2"),
                                                         QStringLiteral("00001"), QStringLiteral("张三")));
    // The literal pins the exact wording copyOutNotDeleted gives, including the full-width
    // brackets around the barcode and the name.
    QCOMPARE(result.message,
             QStringLiteral("《书2》（条形码 B-2）已被阅览证号为 00001（张三）的读者借走，请先归还再删除！"));
    result = catalogue.remove(shown(f, 3));
    // No reader holds card 00009, so the name and its brackets are left out entirely.
    QCOMPARE(result.message,
             QStringLiteral("《书3》（条形码 B-3）已被阅览证号为 00009 的读者借走，请先归还再删除！"));
    QCOMPARE(f.rows(QStringLiteral("SELECT * FROM 图书目录 ORDER BY ID")), before);

    // Taken back (阅览证 ""), it is deleted.
    f.exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = '', 出借时间 = NULL WHERE 序号 = 2"));
    QVERIFY(catalogue.remove(shown(f, 2)).done());
    // Three copies less the one removed leave 2.
    QCOMPARE(catalogue.count(), 2);
}

void CatalogueTest::failedDeleteWritesNothing() {
    DatabaseFixture f;
    for (int i = 1; i <= 3; ++i)
        f.addBook(QStringLiteral("B-%1").arg(i), QStringLiteral("《书》"));
    // The failure is planted on updates of 序号 in 图书目录. Removing number 1 must renumber 2 and 3, so
    // remove throws DatabaseError.
    ScratchDatabase::plantFailure(f.db(), QStringLiteral("no_renumbering"), QStringLiteral("UPDATE OF 序号"),
                                  QStringLiteral("图书目录"), QStringLiteral("disk full"));
    Catalogue catalogue(f.db());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, catalogue.remove(shown(f, 1)));
    // All three rows still stand with numbers 1 to 3, so neither the delete nor any renumbering
    // was kept.
    QCOMPARE(f.rows(QStringLiteral("SELECT 序号 FROM 图书目录 ORDER BY 序号")),
             (QList<QVariantList>{{1}, {2}, {3}}));
}

void CatalogueTest::changeKeepsNumberLendingAndLoans() {
    DatabaseFixture f;
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    const qint64 lent = f.addBook(QStringLiteral("B-2"), QStringLiteral("《边城》"));
    // The lent copy has its lending fields set on its own row and also has a separate loan record
    // holding the old barcode B-2.
    f.exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = '00001', 出借时间 = '2026-03-01' WHERE ID = ?"),
           {lent});
    f.exec(QStringLiteral("INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间) VALUES ('00001', ?, "
                          "'B-2', '2026-03-01')"),
           {lent});
    Catalogue catalogue(f.db());
    // Change refuses a five-character barcode with the same message that add gives.
    QCOMPARE(catalogue.change(shown(f, 2), entry(QStringLiteral("12345"))).message,
             Messages::barcodeLikeReaderCard());
    // Price and owner are passed as null QString values. The row checked below holds empty strings
    // for them, not NULL.
    const Catalogue::ChangeResult result = catalogue.change(
        shown(f, 2), {QStringLiteral("B-2b"), QStringLiteral("《边城》"), QString(), QString()});
    QVERIFY(result.done());
    QVERIFY(result.message.isEmpty());
    // After the change, number 2, the entry date and both lending fields stay. The title typed in
    // marks is wrapped again, just as add wraps it.
    QCOMPARE(f.rows(QStringLiteral("SELECT 序号, 条形码, 书名, 金额, 所有者, 录入日期, 阅览证, 出借时间 FROM "
                                   "图书目录 WHERE ID = ?"),
                    {lent}),
             (QList<QVariantList>{{2, "B-2b", "《《边城》》", "", "", "2026-03-05", "00001", "2026-03-01"}}));
    // The loan record keeps the barcode it was written with, and copy 1 is untouched.
    QCOMPARE(f.scalar(QStringLiteral("SELECT 条形码 FROM 借阅记录")).toString(), QStringLiteral("B-2"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT 条形码 FROM 图书目录 WHERE 序号 = 1")).toString(),
             QStringLiteral("B-1"));
}

void CatalogueTest::clearTakesTheLoansWithIt() {
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    // The loan record points at book ID 1 before any copy exists.
    f.exec(QStringLiteral(
        "INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间) VALUES ('00001', 1, 'B-1', '2026-03-01')"));
    Catalogue catalogue(f.db());
    // An empty catalogue: the loan records are left alone.
    QVERIFY(!catalogue.clear().cleared);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 1);
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    f.addBook(QStringLiteral("B-2"), QStringLiteral("《边城》"));
    // With copies present, clear empties both 图书目录 and 借阅记录, while 用户数据 keeps its one row.
    QVERIFY(catalogue.clear().cleared);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 图书目录")).toInt(), 0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 用户数据")).toInt(), 1);
}

void CatalogueTest::failedClearWritesNothing() {
    DatabaseFixture f;
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    f.exec(QStringLiteral(
        "INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间) VALUES ('00001', 1, 'B-1', '2026-03-01')"));
    // The failure is planted on deletes from 借阅记录. Clear throws, and the catalogue keeps its copy
    // as well, so the two deletions stand or fall together.
    ScratchDatabase::plantFailure(f.db(), QStringLiteral("keep_loans"), QStringLiteral("DELETE"),
                                  QStringLiteral("借阅记录"), QStringLiteral("locked"));
    Catalogue catalogue(f.db());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, catalogue.clear());
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 图书目录")).toInt(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 1);
}

QTEST_MAIN(CatalogueTest)
#include "tst_catalogue.moc"
