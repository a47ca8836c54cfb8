// The changes of the lending rules: the boxes of a category read with their
// limits, categories added, changed, removed and made the default, closed
// days added (moving the loans due on them) and removed, each refused with
// its words when another desk changed what was shown.
#include "DatabaseFixture.h"
#include "common/Dates.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "rules/LendingRules.h"
#include "rules/RuleChanges.h"

#include <QTest>

namespace {

// Wraps an ASCII date literal as a QString, so a stored return day goes into the database as text.
QString day(const char* text) {
    return QString::fromLatin1(text);
}

// Builds a category with the given name and loan days, and a copy limit only when one is passed,
// so the default std::nullopt means no limit. Renewals are fixed at 1, of 7 days each; fields not
// set here keep their defaults.
ReaderCategory category(const QString& name, int loanDays, std::optional<int> mostCopies = std::nullopt) {
    ReaderCategory c;
    c.name = name;
    c.loanDays = loanDays;
    c.mostCopies = mostCopies;
    c.mostRenewals = 1;
    c.renewalDays = 7;
    return c;
}

// Reads the categories back through LendingRules and returns the first whose name matches exactly.
// If none matches, it returns a default-constructed category, so a missing row shows up as failed
// comparisons rather than a crash.
ReaderCategory stored(const DatabaseFixture& data, const QString& name) {
    for (const ReaderCategory& c : LendingRules::categories(data.db()))
        if (c.name == name)
            return c;
    return {};
}

// The rules version counter: tests compare it before and after an action to prove that a write
// happened, or that a refused action wrote nothing.
qint64 version(const DatabaseFixture& data) {
    return LendingRules::version(data.db());
}

} // namespace

// Every test builds its own DatabaseFixture, so the class needs no init or cleanup slots.
class RuleChangesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boxesReadWithTheirLimits_data();
    void boxesReadWithTheirLimits();
    void categoriesAddedChangedAndRemoved();
    void heldAndDefaultCategoriesStay();
    void anotherDeskBetweenReadAndWrite_data();
    void anotherDeskBetweenReadAndWrite();
    void closedDaysMoveOpenLoans_data();
    void closedDaysMoveOpenLoans();
    void closedDayRefusals_data();
    void closedDayRefusals();
    void removingAClosedDayMovesNothingBack();
    void libraryName();
};

void RuleChangesTest::boxesReadWithTheirLimits_data() {
    QTest::addColumn<QStringList>("boxes"); // name, 借期, 最多册数, 最多续借, 续借天数
    QTest::addColumn<QString>("message");   // empty: read
    // Adds one data row; an empty message means the boxes must read successfully.
    const auto row = [](const char* name, QStringList boxes, const char* message) {
        QTest::newRow(name) << boxes << QString::fromUtf8(message);
    };
    // The limits, as the messages show: loan days 1–3650, most copies 1–999 or blank, most
    // renewals 0–99, renewal days 1–3650.
    row("the smallest of each", {"教师", "1", "1", "0", "1"}, "");
    row("the largest of each", {"教师", "3650", "999", "99", "3650"}, "");
    // Names and numbers are trimmed, full-width digits are accepted, and a blank limit box means
    // no limit.
    row("no limit, blanks and full-width digits", {" 学生 ", " １４ ", "  ", "2", "7"}, "");
    row("no name", {"  ", "14", "", "2", "7"}, "请填写读者类别的名称。");
    row("a period of 0", {"学生", "0", "", "2", "7"}, "借期“0”无效：请填写 1 到 3650 之间的整数。");
    // Out-of-range text is refused, not clamped, and the message quotes the text exactly as typed.
    row("a period of 3651, not cut to 365", {"学生", "3651", "", "2", "7"},
        "借期“3651”无效：请填写 1 到 3650 之间的整数。");
    // A number too large for an int gets the same range message as any other bad value.
    row("a barcode as a period", {"学生", "9787111213826", "", "2", "7"},
        "借期“9787111213826”无效：请填写 1 到 3650 之间的整数。");
    row("letters as a period", {"学生", "两周", "", "2", "7"},
        "借期“两周”无效：请填写 1 到 3650 之间的整数。");
    row("an empty period", {"学生", "", "", "2", "7"}, "借期“”无效：请填写 1 到 3650 之间的整数。");
    row("a limit of 0", {"学生", "14", "0", "2", "7"},
        "最多册数“0”无效：请填写 1 到 999 之间的整数；不限册数请留空。");
    row("a limit of 1000", {"学生", "14", "1000", "2", "7"},
        "最多册数“1000”无效：请填写 1 到 999 之间的整数；不限册数请留空。");
    row("a negative number of renewals", {"学生", "14", "5", "-1", "7"},
        "最多续借“-1”无效：请填写 0 到 99 之间的整数。");
    row("100 renewals", {"学生", "14", "5", "100", "7"}, "最多续借“100”无效：请填写 0 到 99 之间的整数。");
    row("a renewal of 0 days", {"学生", "14", "5", "1", "0"},
        "续借天数“0”无效：请填写 1 到 3650 之间的整数。");
    row("a renewal of 2.5 days", {"学生", "14", "5", "1", "2.5"},
        "续借天数“2.5”无效：请填写 1 到 3650 之间的整数。");
}

void RuleChangesTest::boxesReadWithTheirLimits() {
    QFETCH(QStringList, boxes);
    QFETCH(QString, message);
    const RuleChanges::Read read =
        RuleChanges::read({boxes[0], boxes[1], boxes[2], boxes[3], boxes[4], true});
    QCOMPARE(read.message, message);
    QCOMPARE(read.done(), message.isEmpty());
    if (!read.done())
        return;
    QCOMPARE(read.category.name, boxes[0].trimmed());
    // The one full-width row is mapped to 14 by hand. Every other accepted row has plain digits
    // that toInt parses directly.
    QCOMPARE(read.category.loanDays, boxes[1].trimmed() == QStringLiteral("１４") ? 14 : boxes[1].toInt());
    // A limit box that is empty after trimming must give no limit at all.
    QCOMPARE(read.category.mostCopies.has_value(), !boxes[2].trimmed().isEmpty());
    QVERIFY(read.category.overdueBars);
    // Whatever read() accepts must also pass check(), so the two keep the same ranges.
    QVERIFY(RuleChanges::check(read.category).done());
}

void RuleChangesTest::categoriesAddedChangedAndRemoved() {
    DatabaseFixture data;
    RuleChanges changes(data.db());
    // Each successful write must raise the version above this value. Each refused write must leave
    // it unchanged.
    qint64 before = version(data);

    const RuleChanges::CategoryAdded teachers = changes.addCategory(category(QStringLiteral("教师"), 60));
    QVERIFY(teachers.done());
    QVERIFY(version(data) > before);
    QCOMPARE(stored(data, QStringLiteral("教师")).id, teachers.id);
    QVERIFY(changes.addCategory(category(QStringLiteral("学生"), 14, 5)).done());

    // A name another category has is refused, and nothing is written.
    before = version(data);
    // A duplicate name is refused on add, and the message names the name.
    QCOMPARE(changes.addCategory(category(QStringLiteral("学生"), 30)).message,
             QStringLiteral("读者类别“学生”已经有了，请换一个名称。"));
    const ReaderCategory students = stored(data, QStringLiteral("学生"));
    ReaderCategory renamed = students;
    renamed.name = QStringLiteral("教师");
    // Renaming onto another category's name is refused too. changeCategory takes the category as
    // read and the one wanted.
    QCOMPARE(changes.changeCategory(students, renamed).message,
             QStringLiteral("读者类别“教师”已经有了，请换一个名称。"));
    QCOMPARE(version(data), before);
    // Three categories remain: the fixture's default 普通读者 and the two added.
    QCOMPARE(LendingRules::categories(data.db()).size(), 3);

    // A change keeps the key, the name may stay, the limit may go.
    ReaderCategory changed = students;
    changed.loanDays = 21;
    changed.mostCopies = std::nullopt;
    changed.overdueBars = true;
    // Removing the limit and switching on overdue bars must keep the same id and leave the
    // category non-default.
    QVERIFY(changes.changeCategory(students, changed).done());
    QVERIFY(version(data) > before);
    const ReaderCategory after = stored(data, QStringLiteral("学生"));
    QCOMPARE(after.id, students.id);
    QCOMPARE(after.loanDays, 21);
    QVERIFY(!after.mostCopies);
    QVERIFY(after.overdueBars);
    QVERIFY(!after.isDefault);

    // 设为默认: one default, and the readers without a category follow it.
    data.addReader(QStringLiteral("10001"), QStringLiteral("张三"));
    QCOMPARE(changes.readersWithoutCategory(), 1);
    // After this, exactly one row is flagged default. categoryOfReader and readersByCategory both
    // place the category-less reader under the new default.
    QVERIFY(changes.makeDefault(after).done());
    QCOMPARE(LendingRules::defaultCategory(data.db()).name, QStringLiteral("学生"));
    QCOMPARE(data.scalar(QStringLiteral("SELECT COUNT(*) FROM 读者类别 WHERE 默认 = 1")).toInt(), 1);
    QCOMPARE(LendingRules::categoryOfReader(data.db(), QStringLiteral("10001"))->name,
             QStringLiteral("学生"));
    QCOMPARE(changes.readersByCategory().value(after.id), 1);
    // The category is read afresh, because makeDefault changed the stored row that `after` was
    // read from; the second call is then refused as already default.
    QCOMPARE(changes.makeDefault(stored(data, QStringLiteral("学生"))).message,
             QStringLiteral("读者类别“学生”已经是默认类别。"));

    // The old default, now held by nobody, can go.
    QVERIFY(changes.removeCategory(stored(data, QStringLiteral("普通读者"))).done());
    QCOMPARE(LendingRules::categories(data.db()).size(), 2);
}

void RuleChangesTest::heldAndDefaultCategoriesStay() {
    DatabaseFixture data;
    RuleChanges changes(data.db());
    QVERIFY(changes.addCategory(category(QStringLiteral("教师"), 60)).done());
    const ReaderCategory teachers = stored(data, QStringLiteral("教师"));
    // Two readers are inserted directly under 教师. The loop number serves as both 序号 and the card
    // suffix, giving cards 10001 and 10002.
    for (const int number : {1, 2})
        data.exec(QStringLiteral("INSERT INTO 用户数据 (序号, 阅览证, 姓名, 类别ID) VALUES (?, ?, '甲', ?)"),
                  {number, QStringLiteral("1000%1").arg(number), teachers.id});
    // A third reader with no category is counted under the default category by readersByCategory.
    data.addReader(QStringLiteral("10003"), QStringLiteral("乙"));
    const qint64 before = version(data);
    QCOMPARE(changes.removeCategory(teachers).message,
             QStringLiteral("读者类别“教师”还有 2 位读者，不能删除：请先把这些读者改到别的类别。"));
    QCOMPARE(changes.removeCategory(stored(data, QStringLiteral("普通读者"))).message,
             QStringLiteral("读者类别“普通读者”是默认类别，不能删除：请先把另一个类别设为默认。"));
    // Both refusals leave the fixture's default and 教师 in place.
    QCOMPARE(LendingRules::categories(data.db()).size(), 2);
    QCOMPARE(version(data), before);
    // The grid's count: the default one holds the reader without a category.
    const QHash<qint64, qint64> readers = changes.readersByCategory();
    QCOMPARE(readers.value(teachers.id), 2);
    QCOMPARE(readers.value(stored(data, QStringLiteral("普通读者")).id), 1);
}

void RuleChangesTest::anotherDeskBetweenReadAndWrite_data() {
    QTest::addColumn<QString>("action");    // what this desk does with the category it read
    QTest::addColumn<QString>("meanwhile"); // what the other desk did after the read
    // Three actions crossed with two meanwhile-changes give six rows, named like "remove after a
    // change".
    for (const char* action : {"change", "remove", "make default"}) {
        QTest::addRow("%s after a change", action) << action << "change";
        QTest::addRow("%s after a removal", action) << action << "remove";
    }
}

void RuleChangesTest::anotherDeskBetweenReadAndWrite() {
    QFETCH(QString, action);
    QFETCH(QString, meanwhile);
    DatabaseFixture data;
    RuleChanges changes(data.db());
    QVERIFY(changes.addCategory(category(QStringLiteral("学生"), 14, 5)).done());
    const ReaderCategory shown = stored(data, QStringLiteral("学生")); // this desk's panel read it
    {
        // A second connection to the same scratch database plays the other desk. Its handle lives
        // only in this block, which closes and drops it before the connection is released.
        QSqlDatabase other = data.scratch().open(QStringLiteral("other-desk"));
        RuleChanges otherDesk(other);
        if (meanwhile == QStringLiteral("change")) {
            ReaderCategory longer = shown;
            longer.loanDays = 28;
            QVERIFY(otherDesk.changeCategory(shown, longer).done());
        } else {
            QVERIFY(otherDesk.removeCategory(shown).done());
        }
        other.close();
    }
    Connection(QStringLiteral("other-desk")).release();
    // This snapshot is taken after the other desk wrote. The comparison below therefore checks
    // only that this desk's refused action changed nothing.
    const QList<ReaderCategory> before = LendingRules::categories(data.db());
    const qint64 versionBefore = version(data);

    RowVerdict verdict;
    if (action == QStringLiteral("change")) {
        ReaderCategory changed = shown;
        // A rename, so a change wrongly written would show in the names compared below.
        changed.name = QStringLiteral("小学生");
        verdict = changes.changeCategory(shown, changed);
    } else if (action == QStringLiteral("remove")) {
        verdict = changes.removeCategory(shown);
    } else {
        verdict = changes.makeDefault(shown);
    }
    // Every action gets the same message, which names the category as this desk showed it, even
    // after the category was removed.
    QCOMPARE(verdict.message,
             QStringLiteral("读者类别“学生”已被另一台服务台修改或删除，列表已刷新，请重新选择。"));
    QVERIFY(verdict.changedMeanwhile);
    const QList<ReaderCategory> after = LendingRules::categories(data.db());
    // Rows are compared by position, which relies on categories() listing unchanged data in the
    // same order.
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        QCOMPARE(after[i].name, before[i].name);
        QCOMPARE(after[i].loanDays, before[i].loanDays);
        QCOMPARE(after[i].isDefault, before[i].isDefault);
    }
    QCOMPARE(version(data), versionBefore);
}

void RuleChangesTest::closedDaysMoveOpenLoans_data() {
    // 2027-01-04 is a Monday.
    QTest::addColumn<QList<ClosedDays::Day>>("closed"); // closed before
    QTest::addColumn<ClosedDays::Day>("added");
    QTest::addColumn<QStringList>("due");      // the due day of each loan; "r" after it: returned
    QTest::addColumn<QStringList>("expected"); // the due day of each loan afterwards
    QTest::addColumn<int>("moved");
    const auto d = [](int month, int dayOfMonth) { return QDate(2027, month, dayOfMonth); };
    // Wednesdays are closed. The two open loans due Tuesday 01-05 skip closed Wednesday 01-06 and
    // land on 01-07. The returned loan and the one due 01-08 stay, so 2 move.
    QTest::newRow("a snow day on Tuesday, Wednesdays closed")
        << QList{RuleChanges::weekday(3)} << RuleChanges::days(d(1, 5), d(1, 5))
        << QStringList{"2027-01-05", "2027-01-05", "2027-01-05r", "2027-01-08"}
        << QStringList{"2027-01-07", "2027-01-07", "2027-01-05", "2027-01-08"} << 2;
    // Sunday 01-03 moves to Monday 01-04. Sunday 01-10 passes the closed 01-11 and 01-12 and lands
    // on Wednesday 01-13. Saturday 01-09 and the returned loan stay.
    QTest::newRow("Sundays, past a range closed after one")
        << QList{RuleChanges::days(d(1, 11), d(1, 12))} << RuleChanges::weekday(7)
        << QStringList{"2027-01-03", "2027-01-10", "2027-01-09", "2027-01-17r"}
        << QStringList{"2027-01-04", "2027-01-13", "2027-01-09", "2027-01-17"} << 2;
    // Loans due 01-20, 02-01 and 02-26 fall in the range. The next day, 02-27, is a Saturday and
    // 02-28 a Sunday, so all three go to Monday 03-01. 01-19 is untouched.
    QTest::newRow("the winter holidays, Saturdays and Sundays closed")
        << QList{RuleChanges::weekday(6), RuleChanges::weekday(7)} << RuleChanges::days(d(1, 20), d(2, 26))
        << QStringList{"2027-01-19", "2027-01-20", "2027-02-01", "2027-02-26", "2027-03-01"}
        << QStringList{"2027-01-19", "2027-03-01", "2027-03-01", "2027-03-01", "2027-03-01"} << 3;
    QTest::newRow("no loan due then")
        << QList<ClosedDays::Day>{} << RuleChanges::days(d(1, 5), d(1, 6))
        << QStringList{"2027-01-04", "2027-01-07"} << QStringList{"2027-01-04", "2027-01-07"} << 0;
}

// One reader and one copy per loan, all lent 2026-12-20. Open loans also mark their copy as out
// with the same due day, so the move must reach both tables.
void RuleChangesTest::closedDaysMoveOpenLoans() {
    QFETCH(QList<ClosedDays::Day>, closed);
    QFETCH(ClosedDays::Day, added);
    QFETCH(QStringList, due);
    QFETCH(QStringList, expected);
    QFETCH(int, moved);
    DatabaseFixture data;
    RuleChanges changes(data.db());
    for (const ClosedDays::Day& day : closed)
        QVERIFY(changes.addClosedDay(day).done());
    data.addReader(QStringLiteral("10001"), QStringLiteral("张三"));
    QList<qint64> copies;
    for (int i = 0; i < due.size(); ++i) {
        const bool returned = due[i].endsWith(QLatin1Char('r'));
        // The first ten characters are the date; left(10) strips the "r" marker.
        const QString dueDay = due[i].left(10);
        const qint64 copy = data.addBook(QStringLiteral("B-%1").arg(i), QStringLiteral("《书%1》").arg(i));
        copies << copy;
        data.exec(
            QStringLiteral("INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间, 入库时间, 应还日期) "
                           "VALUES ('10001', ?, ?, '2026-12-20', ?, ?)"),
            {copy, QStringLiteral("B-%1").arg(i),
             returned ? QVariant(day("2026-12-30")) : QVariant(QMetaType(QMetaType::QString)), dueDay});
        if (!returned)
            data.exec(
                QStringLiteral("UPDATE 图书目录 SET 阅览证 = '10001', 出借时间 = '2026-12-20', 应还日期 = ? "
                               "WHERE ID = ?"),
                {dueDay, copy});
    }
    const qint64 before = version(data);

    // loansToMove previews the count without writing, and it must match the count addClosedDay
    // reports.
    QCOMPARE(changes.loansToMove(added), moved);
    const RuleChanges::Added result = changes.addClosedDay(added);
    QVERIFY2(result.done(), qPrintable(result.message));
    QCOMPARE(result.movedLoans, moved);
    QVERIFY(version(data) > before);
    for (int i = 0; i < due.size(); ++i) {
        QCOMPARE(data.scalar(QStringLiteral("SELECT 应还日期 FROM 借阅记录 WHERE 书藉ID = ?"), {copies[i]})
                     .toString(),
                 expected[i]);
        const QVariant copyDue =
            data.scalar(QStringLiteral("SELECT 应还日期 FROM 图书目录 WHERE ID = ?"), {copies[i]});
        if (due[i].endsWith(QLatin1Char('r')))
            QVERIFY(copyDue.isNull()); // a copy in has no due day to move
        else
            QCOMPARE(copyDue.toString(), expected[i]);
    }
    // Every due day of an open loan is an open day now.
    const ClosedDays now = LendingRules::closedDays(data.db());
    // The rules are read back from the database, so this sweep checks the stored result, not the
    // change's own reckoning.
    for (const QVariantList& row :
         data.rows(QStringLiteral("SELECT 应还日期 FROM 借阅记录 WHERE 入库时间 IS NULL")))
        QVERIFY2(!now.isClosed(Dates::fromStored(row[0])), qPrintable(row[0].toString()));
}

void RuleChangesTest::closedDayRefusals_data() {
    QTest::addColumn<QList<ClosedDays::Day>>("closed");
    QTest::addColumn<ClosedDays::Day>("added");
    QTest::addColumn<QString>("message"); // empty: added
    const auto d = [](int month, int dayOfMonth) { return QDate(2027, month, dayOfMonth); };
    // A weekday already closed is refused, and the message names it by its words.
    QTest::newRow("Sundays again") << QList{RuleChanges::weekday(7)} << RuleChanges::weekday(7)
                                   << "“每周日”已经是闭馆日，无需新增。";
    // With six weekdays closed, the seventh is refused, so that at least one weekday stays open.
    QTest::newRow("the seventh weekday")
        << QList{RuleChanges::weekday(1), RuleChanges::weekday(2), RuleChanges::weekday(3),
                 RuleChanges::weekday(4), RuleChanges::weekday(5), RuleChanges::weekday(6)}
        << RuleChanges::weekday(7) << "每周七天不能都闭馆：至少要留一天开馆。";
    // A range wholly inside a closed range is refused. The message writes dates without zero
    // padding.
    QTest::newRow("days within the holidays")
        << QList{RuleChanges::days(d(1, 20), d(2, 25))} << RuleChanges::days(d(1, 21), d(1, 22))
        << "“2027-1-21 至 2027-1-22”已经是闭馆日，无需新增。";
    // 2027-01-03 is a Sunday, which is already closed weekly, so the single day adds nothing and
    // is refused.
    QTest::newRow("a Sunday, Sundays closed")
        << QList{RuleChanges::weekday(7)} << RuleChanges::days(d(1, 3), d(1, 3))
        << "“2027-1-3”已经是闭馆日，无需新增。";
    // A range that reaches one day past an existing one (02-26 after 02-25) is accepted.
    QTest::newRow("a range one day past the holidays")
        << QList{RuleChanges::days(d(1, 20), d(2, 25))} << RuleChanges::days(d(2, 20), d(2, 26)) << "";
    // A start day after the end day is refused, whatever the days closed before.
    QTest::newRow("the last day before the first")
        << QList<ClosedDays::Day>{} << RuleChanges::days(d(2, 1), d(1, 31))
        << "闭馆日的起始日 2027-2-1 晚于终止日 2027-1-31，请重新选择。";
    // 2027 has 365 days, so 2027-01-01 through 2028-01-02 counts 367 days inclusive. The row
    // below, ending 2028-01-01, is exactly 366 and is accepted.
    QTest::newRow("367 days") << QList<ClosedDays::Day>{} << RuleChanges::days(d(1, 1), QDate(2028, 1, 2))
                              << "一段闭馆日最长 366 天，所选的有 367 天，请重新选择。";
    QTest::newRow("366 days") << QList<ClosedDays::Day>{} << RuleChanges::days(d(1, 1), QDate(2028, 1, 1))
                              << "";
}

// A refusal leaves the stored closed days and the version as they were. An accepted day adds
// exactly one entry and raises the version.
void RuleChangesTest::closedDayRefusals() {
    QFETCH(QList<ClosedDays::Day>, closed);
    QFETCH(ClosedDays::Day, added);
    QFETCH(QString, message);
    DatabaseFixture data;
    RuleChanges changes(data.db());
    for (const ClosedDays::Day& day : closed)
        QVERIFY(changes.addClosedDay(day).done());
    const qint64 before = version(data);
    const RuleChanges::Added result = changes.addClosedDay(added);
    QCOMPARE(result.message, message);
    QCOMPARE(result.done(), message.isEmpty());
    QCOMPARE(LendingRules::closedDays(data.db()).days().size(), closed.size() + (message.isEmpty() ? 1 : 0));
    QCOMPARE(version(data) > before, message.isEmpty());
}

void RuleChangesTest::removingAClosedDayMovesNothingBack() {
    DatabaseFixture data;
    RuleChanges changes(data.db());
    data.addReader(QStringLiteral("10001"), QStringLiteral("张三"));
    const qint64 copy = data.addBook(QStringLiteral("B-1"), QStringLiteral("《书》"));
    data.exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = '10001', 出借时间 = '2026-12-20', 应还日期 = "
                             "'2027-01-05' WHERE ID = ?"),
              {copy});
    data.exec(QStringLiteral("INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间, 应还日期) VALUES "
                             "('10001', ?, 'B-1', '2026-12-20', '2027-01-05')"),
              {copy});
    // Closing Tuesday 2027-01-05 moves the loan and the copy to Wednesday 01-06. Adding Sundays
    // then moves nothing.
    QVERIFY(changes.addClosedDay(RuleChanges::days(QDate(2027, 1, 5), QDate(2027, 1, 5))).done());
    QVERIFY(changes.addClosedDay(RuleChanges::weekday(7)).done());
    // Index 0 is the single day and index 1 is Sundays, in the order added, as the message checked
    // below confirms.
    const ClosedDays shown = LendingRules::closedDays(data.db()); // this desk's panel read them

    // Another desk removes Sundays meanwhile: this desk's removal of them is refused.
    {
        QSqlDatabase other = data.scratch().open(QStringLiteral("other-desk"));
        QVERIFY(RuleChanges(other).removeClosedDay(shown.days()[1]).done());
        other.close();
    }
    Connection(QStringLiteral("other-desk")).release();
    // The stale Sundays entry is already gone, so removing it again is refused as changed
    // meanwhile.
    const RowVerdict again = changes.removeClosedDay(shown.days()[1]);
    QCOMPARE(again.message,
             QStringLiteral("闭馆日“每周日”已被另一台服务台修改或删除，列表已刷新，请重新选择。"));
    QVERIFY(again.changedMeanwhile);

    // Removing the 01-05 day leaves no closed days, yet both tables keep 01-06.
    QVERIFY(changes.removeClosedDay(shown.days()[0]).done());
    QVERIFY(LendingRules::closedDays(data.db()).isEmpty());
    QCOMPARE(data.scalar(QStringLiteral("SELECT 应还日期 FROM 借阅记录")).toString(),
             QStringLiteral("2027-01-06"));
    QCOMPARE(data.scalar(QStringLiteral("SELECT 应还日期 FROM 图书目录")).toString(),
             QStringLiteral("2027-01-06"));
}

void RuleChangesTest::libraryName() {
    DatabaseFixture data;
    LendingRules::setLibraryName(data.db(), QStringLiteral("第一小学图书室"));
    QCOMPARE(LendingRules::libraryName(data.db()), QStringLiteral("第一小学图书室"));
    // With the 馆名 row deleted, setLibraryName must insert it again. The apostrophe in the new name
    // checks that the text is stored as given.
    data.exec(QStringLiteral("DELETE FROM 馆务设置 WHERE 项 = '馆名'"));
    LendingRules::setLibraryName(data.db(), QStringLiteral("O'Hara 图书馆"));
    QCOMPARE(LendingRules::libraryName(data.db()), QStringLiteral("O'Hara 图书馆"));
}

// The tests need no GUI application, only the event loop the test main provides.
QTEST_GUILESS_MAIN(RuleChangesTest)
#include "tst_rulechanges.moc"
