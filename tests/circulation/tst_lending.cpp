// The desk's lending rules without a window: due days, limits, renewals,
// lost and damaged copies, each checked against what the database holds.
#include "DatabaseFixture.h"
#include "circulation/Desk.h"
#include "common/Dates.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "db/Sql.h"
#include "log/OperationLog.h"
#include "rules/CopyMarks.h"
#include "rules/Invariants.h"
#include "rules/LendingRules.h"

#include <QDateTime>
#include <QSet>
#include <QTest>

namespace {

// Monday 2026-03-02.
const QDate monday(2026, 3, 2);

// A category of its own for the reader `card`: its key.
qint64 giveCategory(DatabaseFixture& f, const QString& card, int loanDays, const QVariant& mostCopies,
                    int mostRenewals, int renewalDays, bool overdueBars = false) {
    const qint64 id = Sql::insert(
        f.db(),
        QStringLiteral("INSERT INTO 读者类别 (名称, 借期, 最多册数, 最多续借, 续借天数, 超期停借) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {QString(QStringLiteral("类别") + card), loanDays, mostCopies, mostRenewals, renewalDays,
         overdueBars ? 1 : 0});
    // Moves the reader with this card into the new category. Without this, the reader keeps the
    // default category, which gives 30 days in lendFallsDueByTheReadersCategory.
    f.exec(QStringLiteral("UPDATE 用户数据 SET 类别ID = ? WHERE 阅览证 = ?"), {id, card});
    return id;
}

// Inserts one closed-day row. Weekday follows QDate::dayOfWeek, where 1 is Monday and 7 is Sunday.
// A weekday of 0 is bound as a typed NULL, and invalid dates as NULL strings. So closeOn(f, 7)
// closes every Sunday, and closeOn(f, 0, from, to) closes a date range.
void closeOn(DatabaseFixture& f, int weekday, const QDate& from = {}, const QDate& to = {}) {
    f.exec(QStringLiteral("INSERT INTO 闭馆日 (星期, 开始日, 结束日) VALUES (?, ?, ?)"),
           {weekday == 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(weekday),
            from.isValid() ? QVariant(Dates::toStored(from)) : QVariant(QMetaType::fromType<QString>()),
            to.isValid() ? QVariant(Dates::toStored(to)) : QVariant(QMetaType::fromType<QString>())});
    // After the insert, the rules version is raised in a transaction of its own and committed. The
    // lend test expects an already constructed Desk to honour the new closed day at its next lend.
    Transaction transaction(f.db());
    LendingRules::raiseVersion(f.db());
    transaction.commit();
}

// The open loan of the reader as the loans grid lists it.
Desk::SeenLoan shownLoan(DatabaseFixture& f, const QString& card, int row = 0) {
    // Runs the same statement and values the loans grid uses, in the fixture's dialect. This gives
    // the renew and lost-mark calls the snapshot a user would have clicked on.
    const QList<QVariantList> rows =
        f.rows(Desk::loansStatement(Dialect::of(f.db())), Desk::loansValues(card));
    // QList::value gives an empty list when the row is out of range. That happens when the reader
    // has no open loan, and then seenLoan receives no columns.
    return Desk::seenLoan(rows.value(row));
}

Desk::Reader readerOf(Desk& desk, const QString& card) {
    // Assumes the card exists: value() is taken without checking that a reader was found.
    return desk.findReader(card).value();
}

} // namespace

class LendingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every test starts on Monday 2026-03-02, so all expected due days below are fixed dates.
    // cleanup clears this with an invalid QDate.
    void init() { Dates::setFixedToday(monday); }
    void cleanup() { Dates::setFixedToday({}); }
    void dueDaysSkipClosedDays_data();
    void dueDaysSkipClosedDays();
    void lendFallsDueByTheReadersCategory();
    void limitAndOverdueBarRefuseWritingNothing();
    void renewalMovesTheDueDayUntilUsedUp();
    void renewalOfALoanChangedMeanwhileIsRefused_data();
    void renewalOfALoanChangedMeanwhileIsRefused();
    void lostCopyClosesItsLoanAndIsNotLentUntilFound();
    void damagedCopyIsNotLent();
    void undoTakesBackEachActionAsItWas();
    void undoRefusesWhatChangedMeanwhile_data();
    void undoRefusesWhatChangedMeanwhile();
    void everyDeskWriteIsLoggedWithIt();
    void aWriteWhoseLogRowFailsIsNotKept();
};

// The closed days are built directly as ClosedDays::Day values, without the database. The first
// member only numbers the entries. The second is the weekday (0 for none), and the last two bound
// an inclusive date range.
void LendingTest::dueDaysSkipClosedDays_data() {
    QTest::addColumn<QList<ClosedDays::Day>>("closed");
    QTest::addColumn<int>("days");
    QTest::addColumn<QDate>("due");
    using Day = ClosedDays::Day;
    // Lent on Monday 2026-03-02.
    QTest::newRow("none") << QList<Day>{} << 30 << QDate(2026, 4, 1);
    // Monday plus 6 is Sunday 8 March, which is closed, so the due day moves forward to Monday 9
    // March.
    QTest::newRow("Sunday closed, due on a Sunday") << QList<Day>{{1, 7, {}, {}}} << 6 << QDate(2026, 3, 9);
    // Monday plus 5 is Saturday 7 March. Saturday and Sunday are both skipped, giving Monday 9
    // March.
    QTest::newRow("Saturday and Sunday")
        << QList<Day>{{1, 6, {}, {}}, {2, 7, {}, {}}} << 5 << QDate(2026, 3, 9);
    // Monday plus 10 is 12 March, inside the range from 10 to 21 March. The next day after the
    // range, 22 March, is a closed Sunday, so the loan falls due on Monday 23 March.
    QTest::newRow("a holiday range, then a Sunday")
        << QList<Day>{{1, 0, QDate(2026, 3, 10), QDate(2026, 3, 21)}, {2, 7, {}, {}}} << 10
        << QDate(2026, 3, 23);
    // A one-day range, from 5 to 5 March, closes only that day. Monday plus 3 lands on it and
    // moves to 6 March.
    QTest::newRow("one day") << QList<Day>{{1, 0, QDate(2026, 3, 5), QDate(2026, 3, 5)}} << 3
                             << QDate(2026, 3, 6);
    // When every weekday is closed, there is no open day to move to. The plain sum, Monday plus 3
    // (5 March), is kept instead of searching without end.
    QTest::newRow("every weekday closed: no open day, the day itself")
        << QList<Day>{{1, 1, {}, {}}, {2, 2, {}, {}}, {3, 3, {}, {}}, {4, 4, {}, {}},
                      {5, 5, {}, {}}, {6, 6, {}, {}}, {7, 7, {}, {}}}
        << 3 << QDate(2026, 3, 5);
}

void LendingTest::dueDaysSkipClosedDays() {
    QFETCH(QList<ClosedDays::Day>, closed);
    QFETCH(int, days);
    QFETCH(QDate, due);
    // Compares the result of the pure rule for the lend day, loan days and closed days.
    QCOMPARE(LendingRules::dueDay(monday, days, ClosedDays(closed)), due);
}

void LendingTest::lendFallsDueByTheReadersCategory() {
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    f.addReader(QStringLiteral("00002"), QStringLiteral("李老师"));
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    f.addBook(QStringLiteral("B-2"), QStringLiteral("《家》"));
    // The teacher gets 60 loan days, no copy limit (NULL), 2 renewals of 30 days, and no overdue
    // bar.
    giveCategory(f, QStringLiteral("00002"), 60, QVariant(), 2, 30);
    Desk desk(f.db());
    // The default category: 30 days, the due day on the loan and on the copy.
    const Desk::Result pupil = desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001"));
    QVERIFY2(pupil.done(), qPrintable(pupil.message));
    QCOMPARE(pupil.copy.dueOn, monday.addDays(30));
    // The teacher's category: 60 days, moved past a Sunday closed since the
    // last lend (another desk's change, seen at this lend).
    closeOn(f, 7);
    // Loan days are raised to 62 so the plain due day is a Sunday, 3 May. 60 days would land on
    // Friday 1 May and skip nothing.
    QCOMPARE(monday.addDays(62).dayOfWeek(), 7);
    f.exec(QStringLiteral("UPDATE 读者类别 SET 借期 = 62 WHERE 名称 = '类别00002'"));
    const Desk::Result teacher = desk.LendBook(QStringLiteral("B-2"), QStringLiteral("00002"));
    QVERIFY2(teacher.done(), qPrintable(teacher.message));
    QCOMPARE(teacher.copy.dueOn, monday.addDays(63));
    // The due day is written to both the loan and the copy as yyyy-MM-dd text, and the renewal
    // count starts at 0.
    QCOMPARE(
        f.rows(QStringLiteral("SELECT 借阅记录.应还日期, 图书目录.应还日期, 借阅记录.续借次数 FROM 借阅记录 "
                              "JOIN 图书目录 ON 图书目录.ID = 借阅记录.书藉ID ORDER BY 借阅记录.ID")),
        (QList<QVariantList>{{QStringLiteral("2026-04-01"), QStringLiteral("2026-04-01"), 0},
                             {QStringLiteral("2026-05-04"), QStringLiteral("2026-05-04"), 0}}));
    // A change of the category later changes no loan made.
    f.exec(QStringLiteral("UPDATE 读者类别 SET 借期 = 7"));
    // Every category drops to 7 days, yet no stored due day falls before 1 April. Due days are
    // fixed at lending and not recomputed from the category.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录 WHERE 应还日期 < '2026-04-01'")).toInt(),
             0);
    // The return clears the copy's due day and keeps the loan's.
    QVERIFY(desk.ReturnBook(QStringLiteral("B-1"), QStringLiteral("00001")).done());
    // After a return, the copy has no due day (NULL), while the loan keeps its own due day as
    // history.
    QVERIFY(f.scalar(QStringLiteral("SELECT 应还日期 FROM 图书目录 WHERE 条形码 = 'B-1'")).isNull());
    QCOMPARE(f.scalar(QStringLiteral("SELECT 应还日期 FROM 借阅记录 WHERE 条形码 = 'B-1'")).toString(),
             QStringLiteral("2026-04-01"));
    // An empty list from Invariants::check is the pass condition.
    QVERIFY(Invariants::check(f.db()).isEmpty());
}

void LendingTest::limitAndOverdueBarRefuseWritingNothing() {
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    for (const char* barcode : {"B-1", "B-2", "B-3"})
        f.addBook(QString::fromLatin1(barcode), QStringLiteral("《围城》"));
    // Sets a limit of 2 copies, 2 renewals of 30 days, and a 30-day loan.
    giveCategory(f, QStringLiteral("00001"), 30, 2, 2, 30);
    Desk desk(f.db());
    QVERIFY(desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001")).done());
    QVERIFY(desk.LendBook(QStringLiteral("B-2"), QStringLiteral("00001")).done());
    const Desk::Reader reader = readerOf(desk, QStringLiteral("00001"));
    QCOMPARE(reader.held, 2);
    QCOMPARE(reader.mostCopies, std::optional<int>(2));
    const Desk::Result third = desk.LendBook(QStringLiteral("B-3"), reader);
    QVERIFY(!third.done());
    QCOMPARE(third.outcome, Desk::Outcome::OverLimit);
    QVERIFY2(third.message.contains(QStringLiteral("张三")) && third.message.contains(QStringLiteral("2 册")),
             qPrintable(third.message));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 2);
    // A return makes room.
    QVERIFY(desk.ReturnBook(QStringLiteral("B-1"), reader).done());
    // The same snapshot still says held 2, yet the lend succeeds after the return. The Reader
    // value's count is not what decides the limit.
    QVERIFY(desk.LendBook(QStringLiteral("B-3"), reader).done());

    // No limit, but overdue books bar: B-2 falls overdue.
    f.exec(QStringLiteral("UPDATE 读者类别 SET 最多册数 = NULL, 超期停借 = 1 WHERE 名称 = '类别00001'"));
    QVERIFY(desk.LendBook(QStringLiteral("B-1"), reader).done());
    f.exec(QStringLiteral("UPDATE 图书目录 SET 应还日期 = '2026-03-01' WHERE 条形码 = 'B-2'"));
    QVERIFY(desk.ReturnBook(QStringLiteral("B-1"), reader).done());
    const Desk::Result barred = desk.LendBook(QStringLiteral("B-1"), reader);
    QCOMPARE(barred.outcome, Desk::Outcome::OverdueBarred);
    // The refused lend leaves B-1's copy with an empty card, so nothing was written for it.
    QVERIFY(
        f.scalar(QStringLiteral("SELECT 阅览证 FROM 图书目录 WHERE 条形码 = 'B-1'")).toString().isEmpty());
}

void LendingTest::renewalMovesTheDueDayUntilUsedUp() {
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    // The category gives a 14-day loan, 2 renewals of 10 days each, and no copy limit.
    giveCategory(f, QStringLiteral("00001"), 14, QVariant(), 2, 10);
    Desk desk(f.db());
    const Desk::Reader reader = readerOf(desk, QStringLiteral("00001"));
    QVERIFY(desk.LendBook(QStringLiteral("B-1"), reader).done());
    // Before the due day: from the due day. After it: from today, past a closed Sunday.
    const Desk::Result first = desk.renew(shownLoan(f, reader.card), reader);
    QVERIFY2(first.done(), qPrintable(first.message));
    QCOMPARE(first.copy.dueOn, monday.addDays(24));
    // Today becomes Saturday 11 April (Monday plus 40), past the due day. The renewal now counts
    // from today: 40 plus 10 is day 50.
    Dates::setFixedToday(monday.addDays(40));
    closeOn(f, monday.addDays(50).dayOfWeek());
    const Desk::Result second = desk.renew(shownLoan(f, reader.card), reader);
    QVERIFY2(second.done(), qPrintable(second.message));
    QCOMPARE(second.copy.dueOn, monday.addDays(51));
    // The renewal count is 2, and the loan and the copy carry the same new due day.
    QCOMPARE(
        f.rows(QStringLiteral("SELECT 借阅记录.应还日期, 借阅记录.续借次数, 图书目录.应还日期 FROM 借阅记录 "
                              "JOIN 图书目录 ON 图书目录.ID = 借阅记录.书藉ID")),
        (QList<QVariantList>{{Dates::toStored(monday.addDays(51)), 2, Dates::toStored(monday.addDays(51))}}));
    // Used up: refused, naming the book, nothing written.
    const Desk::Result third = desk.renew(shownLoan(f, reader.card), reader);
    QCOMPARE(third.outcome, Desk::Outcome::NoRenewals);
    QVERIFY2(third.message.contains(QStringLiteral("《围城》")) &&
                 third.message.contains(QStringLiteral("2 次")),
             qPrintable(third.message));
    QCOMPARE(f.scalar(QStringLiteral("SELECT 续借次数 FROM 借阅记录")).toInt(), 2);
}

void LendingTest::renewalOfALoanChangedMeanwhileIsRefused_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("said");
    // Each statement has no WHERE clause and acts on the only loan in the table. Its paired "said"
    // text must appear in the refusal message.
    QTest::newRow("renewed by another desk")
        << QStringLiteral("UPDATE 借阅记录 SET 续借次数 = 1, 应还日期 = '2026-05-01'")
        << QStringLiteral("另一台电脑");
    QTest::newRow("returned at another desk")
        << QStringLiteral("UPDATE 借阅记录 SET 入库时间 = '2026-03-02'") << QStringLiteral("已经归还");
    QTest::newRow("deleted") << QStringLiteral("DELETE FROM 借阅记录") << QStringLiteral("删除");
}

void LendingTest::renewalOfALoanChangedMeanwhileIsRefused() {
    QFETCH(QString, meanwhile);
    QFETCH(QString, said);
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    Desk desk(f.db());
    const Desk::Reader reader = readerOf(desk, QStringLiteral("00001"));
    QVERIFY(desk.LendBook(QStringLiteral("B-1"), reader).done());
    // The snapshot is taken before the other connection writes, so it is stale when used.
    const Desk::SeenLoan seen = shownLoan(f, reader.card);
    // Another desk writes between this desk's reading and its click.
    {
        QSqlDatabase other = f.scratch().open(QStringLiteral("other desk"));
        Sql::run(other, meanwhile);
        other.close();
    }
    Connection(QStringLiteral("other desk")).release();
    const QList<QVariantList> before = f.rows(QStringLiteral("SELECT * FROM 借阅记录"));
    // Both renew and markLost are given the stale snapshot. Each must refuse with LoanChanged and
    // the expected wording.
    for (const Desk::Result& refused : {desk.renew(seen, reader), desk.markLost(seen, reader)}) {
        QCOMPARE(refused.outcome, Desk::Outcome::LoanChanged);
        QVERIFY2(refused.message.contains(said), qPrintable(refused.message));
    }
    // The loan rows still match the state right after the other desk's write, so the refusals
    // wrote nothing.
    QCOMPARE(f.rows(QStringLiteral("SELECT * FROM 借阅记录")), before);
    // The copy's 标记 is still NULL, so markLost did not leave a lost mark.
    QVERIFY(f.scalar(QStringLiteral("SELECT 标记 FROM 图书目录")).isNull());
}

void LendingTest::lostCopyClosesItsLoanAndIsNotLentUntilFound() {
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    f.addReader(QStringLiteral("00002"), QStringLiteral("李四"));
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"), QStringLiteral("25.5"));
    Desk desk(f.db());
    const Desk::Reader reader = readerOf(desk, QStringLiteral("00001"));
    QVERIFY(desk.LendBook(QStringLiteral("B-1"), reader).done());
    // Another reader's desk cannot mark it.
    const Desk::Reader other = readerOf(desk, QStringLiteral("00002"));
    // The loan belongs to 00001, so a lost mark attempted with reader 00002 is refused as
    // LoanChanged.
    QCOMPARE(desk.markLost(shownLoan(f, reader.card), other).outcome, Desk::Outcome::LoanChanged);
    // Today becomes 5 March, which is the date expected as both the loan's close time and the
    // copy's mark date.
    Dates::setFixedToday(monday.addDays(3));
    const Desk::Result lost = desk.markLost(shownLoan(f, reader.card), reader);
    QVERIFY2(lost.done(), qPrintable(lost.message));
    // A lost mark closes the loan, with the result 遗失 and 入库时间 set to today.
    QCOMPARE(f.rows(QStringLiteral("SELECT 入库时间, 结果 FROM 借阅记录")),
             (QList<QVariantList>{{QStringLiteral("2026-03-05"), QStringLiteral("遗失")}}));
    // The copy is cleared back to an empty card, with NULL lend time and due day. It also carries
    // the lost mark and its date.
    QCOMPARE(f.rows(QStringLiteral("SELECT 阅览证, 出借时间, 应还日期, 标记, 标记日期 FROM 图书目录")),
             (QList<QVariantList>{
                 {QString(), QVariant(), QVariant(), QStringLiteral("遗失"), QStringLiteral("2026-03-05")}}));
    // The fresh Reader shows that the lost copy no longer counts as held.
    QCOMPARE(readerOf(desk, reader.card).held, 0);
    QVERIFY(Invariants::check(f.db()).isEmpty());

    // Scanned again: not lent, the lost copy named for the question.
    const Desk::Scan scan = desk.scanBarcode(QStringLiteral("B-1"), other);
    QCOMPARE(scan.outcome, Desk::Outcome::Unavailable);
    QVERIFY(scan.lostCopy != 0);
    QVERIFY2(scan.message.contains(QStringLiteral("《围城》")), qPrintable(scan.message));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 1);
    // Found: back on the shelf, and lent at the next scan.
    QVERIFY(CopyMarks(f.db()).found(scan.lostCopy).done());
    QVERIFY(!CopyMarks(f.db()).found(scan.lostCopy).done());
    // Once found, the copy is lent normally at the next scan.
    QVERIFY(desk.scanBarcode(QStringLiteral("B-1"), other).done());
}

void LendingTest::damagedCopyIsNotLent() {
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    // Both copies share barcode B-1. The lend must pick a usable one.
    const qint64 damaged = f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    const qint64 sound = f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    Desk desk(f.db());
    // mark takes the expected current mark and the new one, here None to Damaged.
    QVERIFY(CopyMarks(f.db()).mark(damaged, CopyMarks::Mark::None, CopyMarks::Mark::Damaged).done());
    const Desk::Result lent = desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001"));
    // With one copy damaged, the lend picks the other copy.
    QCOMPARE(lent.copy.id, sound);
    QVERIFY(desk.ReturnBook(QStringLiteral("B-1"), QStringLiteral("00001")).done());
    QVERIFY(CopyMarks(f.db()).mark(sound, CopyMarks::Mark::None, CopyMarks::Mark::Damaged).done());
    const Desk::Result none = desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001"));
    // With every copy damaged, the lend is Unavailable and lostCopy is 0. This is what
    // distinguishes a damaged copy from a lost one.
    QCOMPARE(none.outcome, Desk::Outcome::Unavailable);
    QCOMPARE(none.lostCopy, 0);
    // A lent copy cannot be marked from the shelf.
    QVERIFY(CopyMarks(f.db()).mark(damaged, CopyMarks::Mark::Damaged, CopyMarks::Mark::None).done());
    QVERIFY(desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001")).done());
    QVERIFY(!CopyMarks(f.db()).mark(damaged, CopyMarks::Mark::None, CopyMarks::Mark::Damaged).done());
}

namespace {

// Every column of the copies and the loans, to compare before and after.
QList<QVariantList> everything(DatabaseFixture& f) {
    // Appends the copy rows and then the loan rows, each ordered by ID. A single QCompare can then
    // detect any change, including a changed or reused ID.
    return f.rows(QStringLiteral(
               "SELECT ID, 阅览证, 出借时间, 应还日期, 标记, 标记日期 FROM 图书目录 ORDER BY ID")) +
           f.rows(QStringLiteral(
               "SELECT ID, 阅览证, 书藉ID, 出借时间, 入库时间, 应还日期, 续借次数, 结果 FROM 借阅记录 "
               "ORDER BY ID"));
}

} // namespace

void LendingTest::undoTakesBackEachActionAsItWas() {
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    Desk desk(f.db());
    const Desk::Reader reader = readerOf(desk, QStringLiteral("00001"));
    // A lend undone: the copy never lent again (Null), no loan at all.
    const QList<QVariantList> neverLent = everything(f);
    const Desk::Result lent = desk.LendBook(QStringLiteral("B-1"), reader);
    QVERIFY(lent.done());
    QVERIFY(desk.undo(lent).done());
    QCOMPARE(everything(f), neverLent);
    // A return undone: the same loan open again, the copy out as before.
    QVERIFY(desk.LendBook(QStringLiteral("B-1"), reader).done());
    // The state while lent is captured once. The undone return, renewal and lost mark must each
    // restore exactly this state, including the same loan ID.
    const QList<QVariantList> out = everything(f);
    // The return happens on a later day, so the undo must also clear the return date it wrote.
    Dates::setFixedToday(monday.addDays(5));
    const Desk::Result returned = desk.ReturnBook(QStringLiteral("B-1"), reader);
    QVERIFY(returned.done());
    QVERIFY(desk.undo(returned).done());
    QCOMPARE(everything(f), out);
    // A renewal and a lost mark undone, each back to what was.
    const Desk::Result renewed = desk.renew(shownLoan(f, reader.card), reader);
    QVERIFY(renewed.done());
    QVERIFY(desk.undo(renewed).done());
    QCOMPARE(everything(f), out);
    const Desk::Result lost = desk.markLost(shownLoan(f, reader.card), reader);
    QVERIFY(lost.done());
    QVERIFY(desk.undo(lost).done());
    QCOMPARE(everything(f), out);
    QVERIFY(Invariants::check(f.db()).isEmpty());
}

void LendingTest::undoRefusesWhatChangedMeanwhile_data() {
    // Each meanwhile statement has no WHERE clause and acts on the only copy or the only loan.
    QTest::addColumn<int>("action"); // 0 lend, 1 return, 2 renewal, 3 lost mark
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("lend, then returned at another desk")
        << 0 << QStringLiteral("UPDATE 图书目录 SET 阅览证 = '', 出借时间 = NULL, 应还日期 = NULL");
    QTest::newRow("lend, then renewed at another desk")
        << 0 << QStringLiteral("UPDATE 借阅记录 SET 续借次数 = 1, 应还日期 = '2026-05-01'");
    QTest::newRow("return, then lent again at another desk")
        << 1 << QStringLiteral("UPDATE 图书目录 SET 阅览证 = '00002', 出借时间 = '2026-03-02'");
    QTest::newRow("return, then marked damaged") << 1 << QStringLiteral("UPDATE 图书目录 SET 标记 = '损坏'");
    QTest::newRow("renewal, then renewed again")
        << 2 << QStringLiteral("UPDATE 借阅记录 SET 续借次数 = 2, 应还日期 = '2026-06-01'");
    QTest::newRow("lost mark, then found") << 3 << QStringLiteral("UPDATE 图书目录 SET 标记 = NULL");
}

void LendingTest::undoRefusesWhatChangedMeanwhile() {
    QFETCH(int, action);
    QFETCH(QString, meanwhile);
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    f.addReader(QStringLiteral("00002"), QStringLiteral("李四"));
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    Desk desk(f.db());
    const Desk::Reader reader = readerOf(desk, QStringLiteral("00001"));
    // Every case lends first. For actions 1 to 3 the later action replaces done, so the undo
    // targets that action.
    Desk::Result done = desk.LendBook(QStringLiteral("B-1"), reader);
    if (action == 1)
        done = desk.ReturnBook(QStringLiteral("B-1"), reader);
    else if (action == 2)
        done = desk.renew(shownLoan(f, reader.card), reader);
    else if (action == 3)
        done = desk.markLost(shownLoan(f, reader.card), reader);
    QVERIFY2(done.done(), qPrintable(done.message));
    // Another desk changes the copy or its loan between the action and the undo.
    {
        QSqlDatabase other = f.scratch().open(QStringLiteral("other desk"));
        Sql::run(other, meanwhile);
        other.close();
    }
    Connection(QStringLiteral("other desk")).release();
    // The state is captured after the other desk's write. The refused undo must leave it
    // unchanged.
    const QList<QVariantList> before = everything(f);
    const Desk::Result undone = desk.undo(done);
    QCOMPARE(undone.outcome, Desk::Outcome::LoanChanged);
    QVERIFY2(undone.message.contains(QStringLiteral("《围城》")), qPrintable(undone.message));
    QCOMPARE(everything(f), before);
}

namespace {

// The log's rows, oldest first: kind, barcode, card, copy, loan, detail.
QList<QVariantList> logged(DatabaseFixture& f) {
    return f.rows(
        QStringLiteral("SELECT 操作, 条形码, 阅览证, 图书ID, 借阅ID, 内容 FROM 操作日志 ORDER BY 序号"));
}

} // namespace

void LendingTest::everyDeskWriteIsLoggedWithIt() {
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    // The category gives a limit of 2 copies and a single renewal. One lend plus the preset loan
    // reaches the limit, and a second renewal is refused.
    giveCategory(f, QStringLiteral("00001"), 14, 2, 1, 7);
    const qint64 book = f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    const qint64 other = f.addBook(QStringLiteral("B-2"), QStringLiteral("《家》"));
    const qint64 third = f.addBook(QStringLiteral("B-3"), QStringLiteral("《春》"));
    // A loan written before loans carried the copy's key.
    f.exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = '00001', 出借时间 = '2026-02-20' WHERE ID = ?"),
           {other});
    const qint64 keyless =
        Sql::insert(f.db(), QStringLiteral("INSERT INTO 借阅记录 (阅览证, 条形码, 出借时间) "
                                           "VALUES ('00001', 'B-2', '2026-02-20')"));
    Desk desk(f.db());
    const Desk::Reader reader = readerOf(desk, QStringLiteral("00001"));
    const QString card = QStringLiteral("00001");

    const Desk::Result lent = desk.LendBook(QStringLiteral("B-1"), reader);
    QVERIFY(lent.done());
    // Refusals write nothing, in the log neither: the limit of two is reached.
    QCOMPARE(desk.LendBook(QStringLiteral("B-3"), reader).outcome, Desk::Outcome::OverLimit);
    const Desk::Result renewed = desk.renew(shownLoan(f, card), reader);
    QVERIFY(renewed.done());
    QCOMPARE(desk.renew(shownLoan(f, card), reader).outcome, Desk::Outcome::NoRenewals);
    const Desk::Result returned = desk.ReturnBook(QStringLiteral("B-1"), reader);
    QVERIFY(returned.done());
    QVERIFY(desk.undo(returned).done());
    const Desk::Result returnedKeyless = desk.ReturnBook(QStringLiteral("B-2"), reader);
    QVERIFY(returnedKeyless.done());
    const Desk::Result lost = desk.markLost(shownLoan(f, card), reader);
    QVERIFY(lost.done());
    // The lend cannot be undone because its loan has since been renewed and closed as lost.
    QCOMPARE(desk.undo(lent).outcome, Desk::Outcome::LoanChanged); // renewed and lost since

    const qint64 loan = lent.loanId;
    const QList<QVariantList> rows = logged(f);
    QCOMPARE(rows.size(), 6);
    // Builds the first five expected columns: kind, barcode, card, copy key and loan key. The
    // sixth, the detail, is checked separately.
    const auto row = [&](const char* kind, const QString& barcode, qint64 copy, const QVariant& loanKey) {
        return QVariantList{QString::fromUtf8(kind), barcode, card, copy, loanKey};
    };
    QCOMPARE(rows.at(0).mid(0, 5), row("出借", QStringLiteral("B-1"), book, loan));
    QCOMPARE(rows.at(1).mid(0, 5), row("续借", QStringLiteral("B-1"), book, loan));
    // The renewal's detail records the count change from 0 to 1.
    QVERIFY2(rows.at(1).at(5).toString().contains(QStringLiteral("续借次数：0 → 1")),
             qPrintable(rows.at(1).at(5).toString()));
    QCOMPARE(rows.at(2).mid(0, 5), row("归还", QStringLiteral("B-1"), book, loan));
    QCOMPARE(rows.at(3).mid(0, 5), row("撤销", QStringLiteral("B-1"), book, loan));
    // An undo row's detail names the kind of action it took back.
    QCOMPARE(rows.at(3).at(5).toString(), QStringLiteral("归还"));
    QCOMPARE(rows.at(4).mid(0, 5), row("归还", QStringLiteral("B-2"), other, keyless));
    QCOMPARE(rows.at(5).mid(0, 5), row("遗失", QStringLiteral("B-1"), book, loan));
    // B-3 is only the target of the refused lend, so its key is never compared.
    Q_UNUSED(third);

    // Each row names this desk, numbered 1, 2, 3 … with an id of its own,
    // at the database's time to the second.
    const OperationLog::Identity& by = OperationLog::identityOf(f.db());
    const QList<QVariantList> stamps =
        f.rows(QStringLiteral("SELECT 服务台, 序号, 台名, 操作人, 时间, 日志号 FROM 操作日志 ORDER BY 序号"));
    QSet<QString> ids;
    for (int i = 0; i < stamps.size(); ++i) {
        // Every row carries this desk's identity and the librarian. Sequence numbers are
        // consecutive from 1.
        QCOMPARE(stamps.at(i).mid(0, 4), (QVariantList{by.deskId, i + 1, by.deskName, by.librarian}));
        // The time must parse as yyyy-MM-dd HH:mm:ss, which is a timestamp to the second.
        QVERIFY(QDateTime::fromString(stamps.at(i).at(4).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                    .isValid());
        ids.insert(stamps.at(i).at(5).toString());
    }
    // No two rows share a 日志号, because the set has as many entries as there are rows.
    QCOMPARE(ids.size(), stamps.size());
}

void LendingTest::aWriteWhoseLogRowFailsIsNotKept() {
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    Desk desk(f.db());
    const Desk::Reader reader = readerOf(desk, QStringLiteral("00001"));
    QVERIFY(desk.LendBook(QStringLiteral("B-1"), reader).done());
    const QList<QVariantList> before = everything(f);
    // The log can't be written to.
    f.exec(QStringLiteral("ALTER TABLE 操作日志 RENAME TO 别的表"));
    bool failed = false;
    // ReturnBook is expected to throw DatabaseError rather than return a refused Result.
    try {
        (void)desk.ReturnBook(QStringLiteral("B-1"), reader);
    } catch (const DatabaseError&) {
        failed = true;
    }
    QVERIFY(failed);
    // The copies and loans are unchanged, so the return's own writes were rolled back together
    // with the failed log row.
    QCOMPARE(everything(f), before);
}

// Runs the tests without a GUI application object. The .moc include is needed because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_GUILESS_MAIN(LendingTest)
#include "tst_lending.moc"
