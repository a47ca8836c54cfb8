// The operations log as the writes outside the desk fill it: each write
// appends exactly one row of its kind, with the keys, barcode or card it
// touched and what it changed, in its own transaction; a refused or failed
// write leaves none, the clears leave the log as it is, a restore keeps the
// log of the file restored and adds its own row, and a new database starts
// with an empty log.
#include "DatabaseFixture.h"
#include "TestData.h"

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueImport.h"
#include "cli/CommandLine.h"
#include "common/Dates.h"
#include "common/Messages.h"
#include "db/Backups.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Schema.h"
#include "db/Sql.h"
#include "queries/LoanQueries.h"
#include "readers/ReaderImport.h"
#include "readers/Readers.h"
#include "rules/CopyMarks.h"
#include "rules/LendingRules.h"
#include "rules/RuleChanges.h"
#include "stocktake/Stocktake.h"

#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace {

// A row of the log as a write should leave it; `failure` says why the
// write itself did not go through.
struct Logged {
    // Compared with 操作; the other text fields are compared with their columns as strings, so an
    // empty string here stands for NULL or empty.
    QString kind;
    QString barcode;
    QString card;
    // An invalid QVariant means the key is expected to be absent. key() never returns one, since
    // it always wraps a number.
    QVariant bookId;
    QVariant readerId;
    QString detail;
    // Non-empty only when the write under test did not go through. eachWriteLogsOneRow then fails
    // with this text before looking at the log.
    QString failure;
};

// Builds an expectation with an empty failure, so the row is checked.
Logged logged(const QString& kind, const QString& barcode, const QString& card, const QVariant& bookId,
              const QVariant& readerId, const QString& detail) {
    return {kind, barcode, card, bookId, readerId, detail, QString()};
}

// An empty message becomes "refused", so a failed write can never look like an expectation to
// check.
Logged failed(const QString& why) {
    Logged none;
    none.failure = why.isEmpty() ? QStringLiteral("refused") : why;
    return none;
}

using Write = std::function<Logged(const DatabaseFixture&)>;
// A write that is refused (or does nothing) after its setting up; true when it was.
using Refused = std::function<bool(const DatabaseFixture&)>;

// The row count of the whole log. The refused and rollback tests expect 0 from it.
qint64 logRows(const DatabaseFixture& data) {
    return data.scalar(QStringLiteral("SELECT COUNT(*) FROM 操作日志")).toLongLong();
}

// The scalar goes through toLongLong, so a missing row reads as 0 rather than as an invalid key.
QVariant key(const DatabaseFixture& data, const QString& statement, const QVariantList& values = {}) {
    return data.scalar(statement, values).toLongLong();
}

// A copy out to the card, with its open loan.
void lend(const DatabaseFixture& data, qint64 copy, const QString& barcode, const QString& card) {
    data.exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = ?, 出借时间 = '2024-03-01' WHERE ID = ?"),
              {card, copy});
    data.exec(QStringLiteral(
                  "INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间) VALUES (?, ?, ?, '2024-03-01')"),
              {card, copy, barcode});
}

// A loan already returned; the copy itself is left as it was.
void returnedLoan(const DatabaseFixture& data, qint64 copy, const QString& barcode, const QString& card) {
    data.exec(QStringLiteral("INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间, 入库时间) VALUES "
                             "(?, ?, ?, '2024-02-01', '2024-02-10')"),
              {card, copy, barcode});
}

// Looks the category up by name, returning a default-constructed one when none matches.
ReaderCategory category(const DatabaseFixture& data, const QString& name) {
    for (const ReaderCategory& each : LendingRules::categories(data.db()))
        if (each.name == name)
            return each;
    return {};
}

// These values reappear in the logged texts "借期：14；最多册数：3；最多续借：1；续借天数：7".
ReaderCategory student() {
    ReaderCategory made;
    made.name = QStringLiteral("学生");
    made.loanDays = 14;
    made.mostCopies = 3;
    made.mostRenewals = 1;
    made.renewalDays = 7;
    return made;
}

// The category 学生 added, as set up for a case: its row of the log taken
// out again. Nothing when it could not be added.
std::optional<ReaderCategory> studentAdded(const DatabaseFixture& data) {
    // Adding the category logs a row of its own. Deleting every log row afterwards leaves the
    // case's later write as the only row, and refusedWritesLeaveNoRow with no row at all.
    if (!RuleChanges(data.db()).addCategory(student()).done())
        return std::nullopt;
    data.exec(QStringLiteral("DELETE FROM 操作日志"));
    return category(data, QStringLiteral("学生"));
}

} // namespace

Q_DECLARE_METATYPE(Write)
Q_DECLARE_METATYPE(Refused)

class OperationLogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fixed once for the whole test case, so every logged 录入日期 and stocktake date is known in
    // advance.
    void initTestCase() { Dates::setFixedToday(QDate(2024, 3, 5)); }
    void eachWriteLogsOneRow_data();
    void eachWriteLogsOneRow();
    void stocktakeMarksEachMissingCopyLost();
    void refusedWritesLeaveNoRow_data();
    void refusedWritesLeaveNoRow();
    void writeAndRowAreKeptOrLostTogether();
    void clearsLeaveTheLog();
    void restoreKeepsTheFilesLogAndLogsItself();
    void newDatabaseHasAnEmptyLog();
};

void OperationLogTest::eachWriteLogsOneRow_data() {
    QTest::addColumn<Write>("write");
    const QString today = QStringLiteral("2024-03-05");

    // The catalogue is empty at the start, so the new copy gets 序号 1 and the only ID in 图书目录.
    QTest::newRow("新增图书") << Write([today](const DatabaseFixture& data) {
        const Catalogue::AddResult added = Catalogue(data.db()).add(
            {QStringLiteral("B-1"), QStringLiteral("围城"), QStringLiteral("12"), QStringLiteral("图书室")});
        if (!added.done())
            return failed(added.message);
        return logged(
            QStringLiteral("新增图书"), QStringLiteral("B-1"), {},
            key(data, QStringLiteral("SELECT ID FROM 图书目录")), {},
            QStringLiteral("序号：1；条形码：B-1；书名：《围城》；金额：12；所有者：图书室；录入日期：") +
                today);
    });
    QTest::newRow("修改图书") << Write([today](const DatabaseFixture& data) {
        // B-0 goes in first, so B-2 has 序号 2, which is what the shown record must say.
        data.addBook(QStringLiteral("B-0"), QStringLiteral("《别的书》"));
        const qint64 id =
            data.addBook(QStringLiteral("B-2"), QStringLiteral("《旧书》"), QStringLiteral("10"));
        // The shown record has to match the stored row. "a copy changed meanwhile" in
        // refusedWritesLeaveNoRow_data is refused because its title does not.
        const Catalogue::Record shown{id,
                                      2,
                                      QStringLiteral("B-2"),
                                      QStringLiteral("《旧书》"),
                                      QStringLiteral("10"),
                                      QStringLiteral("图书室")};
        const Catalogue::ChangeResult changed =
            Catalogue(data.db()).change(shown, {QStringLiteral("B-2"), QStringLiteral("新书"),
                                                QStringLiteral("15"), QStringLiteral("图书室")});
        if (!changed.done())
            return failed(changed.message);
        // Only the changed fields appear, each as "old → new". 录入日期 moves from the stored
        // 2026-01-05 to today's date.
        return logged(QStringLiteral("修改图书"), QStringLiteral("B-2"), {}, id, {},
                      QStringLiteral("书名：《旧书》 → 《新书》；金额：10 → 15；录入日期：2026-01-05 → ") +
                          today);
    });
    QTest::newRow("删除图书") << Write([](const DatabaseFixture& data) {
        const qint64 id = data.addBook(QStringLiteral("B-3"), QStringLiteral("《家》"), QStringLiteral("8"));
        // B-4 after B-3 means the delete has copies after it to renumber, the step that
        // writeAndRowAreKeptOrLostTogether makes fail.
        data.addBook(QStringLiteral("B-4"), QStringLiteral("《春》"));
        const Catalogue::DeleteResult deleted =
            Catalogue(data.db()).remove({id, 1, QStringLiteral("B-3"), QStringLiteral("《家》"),
                                         QStringLiteral("8"), QStringLiteral("图书室")});
        if (!deleted.done())
            return failed(deleted.message);
        // A deletion logs every field of the copy that was removed.
        return logged(
            QStringLiteral("删除图书"), QStringLiteral("B-3"), {}, id, {},
            QStringLiteral(
                "序号：1；条形码：B-3；书名：《家》；金额：8；所有者：图书室；录入日期：2026-01-05"));
    });
    // No category is given, so the logged text names the default one.
    QTest::newRow("新增读者") << Write([](const DatabaseFixture& data) {
        const Readers::Result added =
            Readers(data.db()).add({QStringLiteral("30001"), QStringLiteral("张三"), QStringLiteral("男"),
                                    QStringLiteral("123"), QStringLiteral("东街 1 号"), std::nullopt});
        if (!added.done())
            return failed(added.message);
        return logged(
            QStringLiteral("新增读者"), {}, QStringLiteral("30001"), {},
            key(data, QStringLiteral("SELECT ID FROM 用户数据")),
            QStringLiteral("序号：1；阅览证：30001；姓名：张三；性别：男；联系电话：123；地址：东街 1 号；"
                           "类别：（默认类别）"));
    });
    // The card, phone and category all change in one write. The row's 阅览证 holds the new card, and
    // the category is logged by name.
    QTest::newRow("修改读者: fields and category") << Write([](const DatabaseFixture& data) {
        const std::optional<ReaderCategory> made = studentAdded(data);
        if (!made)
            return failed(QStringLiteral("no category"));
        data.addReader(QStringLiteral("30002"), QStringLiteral("李四"));
        const qint64 id = key(data, QStringLiteral("SELECT ID FROM 用户数据")).toLongLong();
        const Readers::Reader before{
            QStringLiteral("30002"), QStringLiteral("李四"), QStringLiteral("男"), {}, {}, std::nullopt};
        Readers::Reader after = before;
        after.card = QStringLiteral("30003");
        after.phone = QStringLiteral("555");
        after.category = made->id;
        const Readers::Result changed = Readers(data.db()).change({id, before}, after);
        if (!changed.done())
            return failed(changed.message);
        return logged(QStringLiteral("修改读者"), {}, QStringLiteral("30003"), {}, id,
                      QStringLiteral("阅览证：30002 → 30003；联系电话： → 555；类别：（默认类别） → 学生"));
    });
    // The workbook is copied into the data folder under the name that CatalogueImport reads. The
    // expected text takes its row count from the import, but fixes the number of new copies at 8.
    QTest::newRow("导入图书") << Write([](const DatabaseFixture& data) {
        if (!data.place(TestData::exchange(QStringLiteral("catalogue.xlsx")),
                        QStringLiteral("书籍批量录入.xlsx")))
            return failed(QStringLiteral("no workbook"));
        CatalogueImport import(data.dataDir());
        if (const Verdict read = import.read(); !read.done())
            return failed(read.message);
        import.append(data.db());
        // append's own result is not checked here; the single logged row is what the case checks.
        return logged(
            QStringLiteral("导入图书"), {}, {}, {}, {},
            QStringLiteral("从 书籍批量录入.xlsx 导入 %1 行，新增图书 8 册").arg(import.rows().size()));
    });
    QTest::newRow("导入读者") << Write([](const DatabaseFixture& data) {
        if (!data.place(TestData::exchange(QStringLiteral("readers.xls")),
                        QStringLiteral("借阅人员批量录入.xls")))
            return failed(QStringLiteral("no workbook"));
        ReaderImport import(data.dataDir());
        if (const Verdict read = import.read(); !read.done())
            return failed(read.message);
        if (const Verdict appended = import.append(data.db()); !appended.done())
            return failed(appended.message);
        return logged(QStringLiteral("导入读者"), {}, {}, {}, {},
                      QStringLiteral("从 借阅人员批量录入.xls 导入，新增读者 3 位"));
    });
    // One copy with an open loan and one returned loan, and a second copy, so the count reads 2
    // catalogue rows and 2 loan rows.
    QTest::newRow("清空图书") << Write([](const DatabaseFixture& data) {
        const qint64 copy = data.addBook(QStringLiteral("B-5"), QStringLiteral("《雷雨》"));
        data.addBook(QStringLiteral("B-6"), QStringLiteral("《日出》"));
        lend(data, copy, QStringLiteral("B-5"), QStringLiteral("30001"));
        returnedLoan(data, copy, QStringLiteral("B-5"), QStringLiteral("30002"));
        const ClearResult cleared = Catalogue(data.db()).clear();
        if (!cleared.cleared)
            return failed(cleared.message);
        return logged(QStringLiteral("清空图书"), {}, {}, {}, {},
                      QStringLiteral("删除图书目录 2 行，借阅记录 2 条"));
    });
    // Clearing the readers also removes the returned loan, and the logged text counts it.
    QTest::newRow("清空读者") << Write([](const DatabaseFixture& data) {
        data.addReader(QStringLiteral("30001"), QStringLiteral("张三"));
        const qint64 copy = data.addBook(QStringLiteral("B-7"), QStringLiteral("《子夜》"));
        returnedLoan(data, copy, QStringLiteral("B-7"), QStringLiteral("30001"));
        const ClearResult cleared = Readers(data.db()).clear();
        if (!cleared.cleared)
            return failed(cleared.message);
        return logged(QStringLiteral("清空读者"), {}, {}, {}, {},
                      QStringLiteral("删除用户数据 1 行，借阅记录 1 条"));
    });
    // Two returned loans and one open loan: only the two returned are deleted and counted.
    QTest::newRow("删除借阅历史") << Write([](const DatabaseFixture& data) {
        const qint64 copy = data.addBook(QStringLiteral("B-8"), QStringLiteral("《边城》"));
        returnedLoan(data, copy, QStringLiteral("B-8"), QStringLiteral("30001"));
        returnedLoan(data, copy, QStringLiteral("B-8"), QStringLiteral("30002"));
        lend(data, copy, QStringLiteral("B-8"), QStringLiteral("30003"));
        if (!LoanQueries::deleteReturnedLoans(data.db()))
            return failed(QStringLiteral("nothing deleted"));
        return logged(QStringLiteral("删除借阅历史"), {}, {}, {}, {},
                      QStringLiteral("删除已归还的借阅记录 2 条"));
    });
    // The logged text is built from the session that start() returns, so its id and start time
    // need no fixing here.
    QTest::newRow("盘点开始") << Write([](const DatabaseFixture& data) {
        const Stocktake::Started started = Stocktake(data.db()).start();
        if (!started.done())
            return failed(started.message);
        return logged(
            QStringLiteral("盘点开始"), {}, {}, {}, {},
            QStringLiteral("盘点号 %1，开始于 %2").arg(started.session.id).arg(started.session.started));
    });
    // Two copies share B-9 and X-1 matches none, giving 3 scans with 1 unrecognised.
    QTest::newRow("盘点结束: its counts") << Write([](const DatabaseFixture& data) {
        data.addBook(QStringLiteral("B-9"), QStringLiteral("《茶馆》"));
        data.addBook(QStringLiteral("B-9"), QStringLiteral("《茶馆》"));
        Stocktake stocktake(data.db());
        const Stocktake::Started started = stocktake.start();
        if (!started.done())
            return failed(started.message);
        for (const char* code : {"B-9", "B-9", "X-1"})
            if (const Stocktake::Scanned scanned =
                    stocktake.scan(started.session.id, QString::fromLatin1(code));
                !scanned.done())
                return failed(scanned.message);
        // Emptying the log just before end() leaves only the row written by end.
        data.exec(QStringLiteral("DELETE FROM 操作日志"));
        if (const Verdict ended = stocktake.end(started.session.id); !ended.done())
            return failed(ended.message);
        return logged(
            QStringLiteral("盘点结束"), {}, {}, {}, {},
            QStringLiteral("盘点号 %1：扫描 3 次，其中未识别的条形码 1 次").arg(started.session.id));
    });
    QTest::newRow("修改规则: category added") << Write([](const DatabaseFixture& data) {
        const RuleChanges::CategoryAdded made = RuleChanges(data.db()).addCategory(student());
        if (!made.done())
            return failed(made.message);
        return logged(
            QStringLiteral("修改规则"), {}, {}, {}, {},
            QStringLiteral(
                "新增读者类别“学生”：借期：14；最多册数：3；最多续借：1；续借天数：7；超期停借：否"));
    });
    // The seeded default category is renamed. An unset copy limit is logged as 不限, and false as 否.
    QTest::newRow("修改规则: category changed") << Write([](const DatabaseFixture& data) {
        const ReaderCategory shown = category(data, Schema::Seed::defaultCategoryName());
        ReaderCategory changed = shown;
        changed.name = QStringLiteral("成人");
        changed.mostCopies = 5;
        changed.overdueBars = true;
        if (const RowVerdict done = RuleChanges(data.db()).changeCategory(shown, changed); !done.done())
            return failed(done.message);
        return logged(
            QStringLiteral("修改规则"), {}, {}, {}, {},
            QStringLiteral(
                "修改读者类别“普通读者”：名称：普通读者 → 成人；最多册数：不限 → 5；超期停借：否 → 是"));
    });
    QTest::newRow("修改规则: category removed") << Write([](const DatabaseFixture& data) {
        const std::optional<ReaderCategory> made = studentAdded(data);
        if (!made)
            return failed(QStringLiteral("no category"));
        if (const RowVerdict done = RuleChanges(data.db()).removeCategory(*made); !done.done())
            return failed(done.message);
        return logged(
            QStringLiteral("修改规则"), {}, {}, {}, {},
            QStringLiteral(
                "删除读者类别“学生”：借期：14；最多册数：3；最多续借：1；续借天数：7；超期停借：否"));
    });
    QTest::newRow("修改规则: default category") << Write([](const DatabaseFixture& data) {
        const std::optional<ReaderCategory> made = studentAdded(data);
        if (!made)
            return failed(QStringLiteral("no category"));
        if (const RowVerdict done = RuleChanges(data.db()).makeDefault(*made); !done.done())
            return failed(done.message);
        return logged(QStringLiteral("修改规则"), {}, {}, {}, {},
                      QStringLiteral("默认读者类别：普通读者 → 学生"));
    });
    // With no loans in the database, the shift count in the text is 0.
    QTest::newRow("修改规则: closed day added") << Write([](const DatabaseFixture& data) {
        const RuleChanges::Added added = RuleChanges(data.db()).addClosedDay(RuleChanges::weekday(1));
        if (!added.done())
            return failed(added.message);
        return logged(QStringLiteral("修改规则"), {}, {}, {}, {},
                      QStringLiteral("新增闭馆日：每周一（0 条借阅的应还日期顺延）"));
    });
    // Weekday 7 is logged as 每周日. The log is emptied after the add so that only the removal's row
    // remains.
    QTest::newRow("修改规则: closed day removed") << Write([](const DatabaseFixture& data) {
        RuleChanges rules(data.db());
        if (const RuleChanges::Added added = rules.addClosedDay(RuleChanges::weekday(7)); !added.done())
            return failed(added.message);
        data.exec(QStringLiteral("DELETE FROM 操作日志"));
        const QList<ClosedDays::Day> days = LendingRules::closedDays(data.db()).days();
        // Exactly one closed day must exist after the add; removing anything else would test the
        // wrong row.
        if (days.size() != 1)
            return failed(QStringLiteral("no closed day"));
        if (const RowVerdict done = rules.removeClosedDay(days.first()); !done.done())
            return failed(done.message);
        return logged(QStringLiteral("修改规则"), {}, {}, {}, {}, QStringLiteral("删除闭馆日：每周日"));
    });
    // setLibraryName returns nothing to check, so the old name is read first and must appear
    // before the arrow.
    QTest::newRow("修改规则: library's name") << Write([](const DatabaseFixture& data) {
        const QString before = LendingRules::libraryName(data.db());
        LendingRules::setLibraryName(data.db(), QStringLiteral("东城图书室"));
        return logged(QStringLiteral("修改规则"), {}, {}, {}, {},
                      QStringLiteral("馆名：%1 → 东城图书室").arg(before));
    });
    // The mark goes from none to damaged. 标记 is both the kind and the field named in the text.
    QTest::newRow("标记: set in the catalogue") << Write([](const DatabaseFixture& data) {
        const qint64 id = data.addBook(QStringLiteral("B-10"), QStringLiteral("《骆驼祥子》"));
        const Verdict marked = CopyMarks(data.db()).mark(id, CopyMarks::Mark::None, CopyMarks::Mark::Damaged);
        if (!marked.done())
            return failed(marked.message);
        return logged(QStringLiteral("标记"), QStringLiteral("B-10"), {}, id, {},
                      QStringLiteral("标记：无 → 损坏"));
    });
    QTest::newRow("标记: taken off in the catalogue") << Write([](const DatabaseFixture& data) {
        const qint64 id = data.addBook(QStringLiteral("B-11"), QStringLiteral("《四世同堂》"));
        // The mark is set by SQL, which writes no log row, so only the removal is logged.
        data.exec(QStringLiteral("UPDATE 图书目录 SET 标记 = '遗失' WHERE ID = ?"), {id});
        const Verdict marked = CopyMarks(data.db()).mark(id, CopyMarks::Mark::Lost, CopyMarks::Mark::None);
        if (!marked.done())
            return failed(marked.message);
        return logged(QStringLiteral("标记"), QStringLiteral("B-11"), {}, id, {},
                      QStringLiteral("标记：遗失 → 无"));
    });
    // A mark made at the desk is logged under its own kind, with no 内容.
    QTest::newRow("损坏 at the desk") << Write([](const DatabaseFixture& data) {
        const qint64 id = data.addBook(QStringLiteral("B-12"), QStringLiteral("《呐喊》"));
        if (const Verdict marked = CopyMarks(data.db()).damagedAtDesk(id); !marked.done())
            return failed(marked.message);
        return logged(QStringLiteral("损坏"), QStringLiteral("B-12"), {}, id, {}, {});
    });
    // found() needs a copy already marked 遗失 ("a copy not lost found" is refused).
    QTest::newRow("找回 at the desk") << Write([](const DatabaseFixture& data) {
        const qint64 id = data.addBook(QStringLiteral("B-13"), QStringLiteral("《彷徨》"));
        data.exec(QStringLiteral("UPDATE 图书目录 SET 标记 = '遗失' WHERE ID = ?"), {id});
        if (const Verdict found = CopyMarks(data.db()).found(id); !found.done())
            return failed(found.message);
        return logged(QStringLiteral("找回"), QStringLiteral("B-13"), {}, id, {}, {});
    });
}

// Each case runs on a fresh fixture, so every log row present was written by that case's write.
void OperationLogTest::eachWriteLogsOneRow() {
    QFETCH(Write, write);
    DatabaseFixture data;
    const Logged expected = write(data);
    QVERIFY2(expected.failure.isEmpty(), qPrintable(expected.failure));
    const QList<QVariantList> rows =
        data.rows(QStringLiteral("SELECT 操作, 条形码, 阅览证, 图书ID, 读者ID, 借阅ID, 内容 FROM 操作日志"));
    QCOMPARE(rows.size(), 1);
    const QVariantList& row = rows.first();
    QCOMPARE(row.at(0).toString(), expected.kind);
    QCOMPARE(row.at(1).toString(), expected.barcode);
    QCOMPARE(row.at(2).toString(), expected.card);
    // Comparing validity as well as value tells an absent key apart from 0.
    QCOMPARE(row.at(3).isValid(), expected.bookId.isValid());
    QCOMPARE(row.at(3).toLongLong(), expected.bookId.toLongLong());
    QCOMPARE(row.at(4).isValid(), expected.readerId.isValid());
    QCOMPARE(row.at(4).toLongLong(), expected.readerId.toLongLong());
    // None of these writes is tied to a loan, so 借阅ID must be absent on every row.
    QVERIFY(!row.at(5).isValid());
    QCOMPARE(row.at(6).toString(), expected.detail);
}

void OperationLogTest::stocktakeMarksEachMissingCopyLost() {
    DatabaseFixture data;
    // Two copies share M-1 and M-3 is the only one scanned, so M-1, M-1 and M-2 are the missing
    // ones.
    const qint64 first = data.addBook(QStringLiteral("M-1"), QStringLiteral("《围城》"));
    const qint64 second = data.addBook(QStringLiteral("M-1"), QStringLiteral("《围城》"));
    const qint64 other = data.addBook(QStringLiteral("M-2"), QStringLiteral("《家》"));
    data.addBook(QStringLiteral("M-3"), QStringLiteral("《春》"));
    Stocktake stocktake(data.db());
    const Stocktake::Started started = stocktake.start();
    QVERIFY(started.done());
    const qint64 id = started.session.id;
    QVERIFY(stocktake.scan(id, QStringLiteral("M-3")).done());
    QVERIFY(stocktake.end(id).done());
    // Taken after end(), so the rows selected below are only those from marking.
    const qint64 before = logRows(data);

    const CopyMarks::MarkedLost marked = stocktake.markMissingLost(id, stocktake.missing(id));
    QVERIFY2(marked.done(), qPrintable(marked.message));
    // Three copies, each logged in its own row under its own 图书ID. Duplicate barcodes are not
    // merged.
    QCOMPARE(marked.copies, 3);
    const QList<QVariantList> rows = data.rows(
        QStringLiteral("SELECT 操作, 条形码, 图书ID, 内容 FROM 操作日志 WHERE 序号 > ? ORDER BY 图书ID"),
        {before});
    const QString why = Messages::logLostAtStocktake(id);
    QCOMPARE(rows, (QList<QVariantList>{{QStringLiteral("遗失"), QStringLiteral("M-1"), first, why},
                                        {QStringLiteral("遗失"), QStringLiteral("M-1"), second, why},
                                        {QStringLiteral("遗失"), QStringLiteral("M-2"), other, why}}));
}

// Each case returns true when its write was refused or did nothing; refusedWritesLeaveNoRow then
// expects an empty log.
void OperationLogTest::refusedWritesLeaveNoRow_data() {
    QTest::addColumn<Refused>("refused");
    QTest::newRow("a copy on loan deleted") << Refused([](const DatabaseFixture& data) {
        const qint64 id = data.addBook(QStringLiteral("R-1"), QStringLiteral("《家》"));
        lend(data, id, QStringLiteral("R-1"), QStringLiteral("30001"));
        return !Catalogue(data.db())
                    .remove({id, 1, QStringLiteral("R-1"), QStringLiteral("《家》"), QStringLiteral("10"),
                             QStringLiteral("图书室")})
                    .done();
    });
    QTest::newRow("a copy changed meanwhile") << Refused([](const DatabaseFixture& data) {
        const qint64 id = data.addBook(QStringLiteral("R-2"), QStringLiteral("《家》"));
        return !Catalogue(data.db())
                    .change({id, 1, QStringLiteral("R-2"), QStringLiteral("《春》"), QStringLiteral("10"),
                             QStringLiteral("图书室")},
                            {QStringLiteral("R-2"), QStringLiteral("秋"), QStringLiteral("10"),
                             QStringLiteral("图书室")})
                    .done();
    });
    QTest::newRow("a reader's card held") << Refused([](const DatabaseFixture& data) {
        data.addReader(QStringLiteral("30001"), QStringLiteral("张三"));
        return !Readers(data.db())
                    .add({QStringLiteral("30001"), QStringLiteral("李四"), {}, {}, {}, std::nullopt})
                    .done();
    });
    // True only when the workbook reads and the append is then refused, so a failure to read does
    // not pass as the refusal under test.
    QTest::newRow("a reader import with a card twice") << Refused([](const DatabaseFixture& data) {
        if (!data.place(TestData::exchange(QStringLiteral("readers-twice.xlsx")),
                        QStringLiteral("借阅人员批量录入.xlsx")))
            return false;
        ReaderImport import(data.dataDir());
        return import.read().done() && !import.append(data.db()).done();
    });
    QTest::newRow("the readers cleared with a copy out") << Refused([](const DatabaseFixture& data) {
        data.addReader(QStringLiteral("30001"), QStringLiteral("张三"));
        lend(data, data.addBook(QStringLiteral("R-3"), QStringLiteral("《家》")), QStringLiteral("R-3"),
             QStringLiteral("30001"));
        return !Readers(data.db()).clear().done();
    });
    // The catalogue is empty, so clear() refuses.
    QTest::newRow("an empty catalogue cleared")
        << Refused([](const DatabaseFixture& data) { return !Catalogue(data.db()).clear().cleared; });
    QTest::newRow("no loan history to delete")
        << Refused([](const DatabaseFixture& data) { return !LoanQueries::deleteReturnedLoans(data.db()); });
    // An open stocktake inserted by SQL makes start() refuse a second one.
    QTest::newRow("a second stocktake started") << Refused([](const DatabaseFixture& data) {
        data.exec(QStringLiteral("INSERT INTO 盘点 (开始时间, 进行中) VALUES ('2024-03-01 09:00:00', 1)"));
        return !Stocktake(data.db()).start().done();
    });
    QTest::newRow("a copy out marked") << Refused([](const DatabaseFixture& data) {
        const qint64 id = data.addBook(QStringLiteral("R-4"), QStringLiteral("《家》"));
        lend(data, id, QStringLiteral("R-4"), QStringLiteral("30001"));
        return !CopyMarks(data.db()).mark(id, CopyMarks::Mark::None, CopyMarks::Mark::Damaged).done();
    });
    // Setting a mark to what it already is counts as done, yet must write no row.
    QTest::newRow("a mark set as it is") << Refused([](const DatabaseFixture& data) {
        const qint64 id = data.addBook(QStringLiteral("R-5"), QStringLiteral("《家》"));
        return CopyMarks(data.db()).mark(id, CopyMarks::Mark::None, CopyMarks::Mark::None).done();
    });
    QTest::newRow("a copy not lost found") << Refused([](const DatabaseFixture& data) {
        return !CopyMarks(data.db())
                    .found(data.addBook(QStringLiteral("R-6"), QStringLiteral("《家》")))
                    .done();
    });
    QTest::newRow("a category with readers removed") << Refused([](const DatabaseFixture& data) {
        const std::optional<ReaderCategory> made = studentAdded(data);
        if (!made)
            return false;
        data.addReader(QStringLiteral("30001"), QStringLiteral("张三"));
        // Moving the reader into the category by SQL logs nothing, so the later refusal has to
        // leave the log at zero.
        data.exec(QStringLiteral("UPDATE 用户数据 SET 类别ID = ?"), {made->id});
        return !RuleChanges(data.db()).removeCategory(*made).done();
    });
    // Always true; the check is only that writing the same name logs nothing.
    QTest::newRow("the library's name as it is") << Refused([](const DatabaseFixture& data) {
        LendingRules::setLibraryName(data.db(), LendingRules::libraryName(data.db()));
        return true;
    });
}

void OperationLogTest::refusedWritesLeaveNoRow() {
    QFETCH(Refused, refused);
    DatabaseFixture data;
    QVERIFY(refused(data));
    // The setup helpers write by SQL and studentAdded empties the log, so any row here came from
    // the refused write.
    QCOMPARE(logRows(data), 0);
}

void OperationLogTest::writeAndRowAreKeptOrLostTogether() {
    DatabaseFixture data;
    // True only when the write throws DatabaseError; any other exception escapes and fails the
    // test.
    const auto fails = [](const std::function<void()>& write) {
        try {
            write();
        } catch (const DatabaseError&) {
            return true;
        }
        return false;
    };
    // The row can't be written: the book is not added either.
    ScratchDatabase::plantFailure(data.db(), QStringLiteral("nolog"), QStringLiteral("INSERT"),
                                  QStringLiteral("操作日志"), QStringLiteral("disk full"));
    QVERIFY(fails([&] {
        (void)Catalogue(data.db()).add(
            {QStringLiteral("F-1"), QStringLiteral("围城"), QStringLiteral("12"), QStringLiteral("图书室")});
    }));
    // No copy either: the copy's insert was undone together with the failed log row.
    QCOMPARE(data.scalar(QStringLiteral("SELECT COUNT(*) FROM 图书目录")).toLongLong(), 0);
    // Removed so that the addBook calls below, and the rest of the test, can write again.
    ScratchDatabase::removeFailure(data.db(), QStringLiteral("nolog"), QStringLiteral("操作日志"));

    // The delete fails as it renumbers the copies after it: no row either.
    const qint64 id = data.addBook(QStringLiteral("F-2"), QStringLiteral("《家》"));
    data.addBook(QStringLiteral("F-3"), QStringLiteral("《春》"));
    // Failing updates to 图书目录 hit the renumbering of F-3 that follows the delete of F-2.
    ScratchDatabase::plantFailure(data.db(), QStringLiteral("norenumber"), QStringLiteral("UPDATE"),
                                  QStringLiteral("图书目录"), QStringLiteral("disk full"));
    QVERIFY(fails([&] {
        (void)Catalogue(data.db()).remove({id, 1, QStringLiteral("F-2"), QStringLiteral("《家》"),
                                           QStringLiteral("10"), QStringLiteral("图书室")});
    }));
    // Both copies remain and, per the next check, no row was logged: the delete and its log row
    // are rolled back together.
    QCOMPARE(data.scalar(QStringLiteral("SELECT COUNT(*) FROM 图书目录")).toLongLong(), 2);
    QCOMPARE(logRows(data), 0);
}

void OperationLogTest::clearsLeaveTheLog() {
    DatabaseFixture data;
    QVERIFY(Readers(data.db())
                .add({QStringLiteral("30001"), QStringLiteral("张三"), {}, {}, {}, std::nullopt})
                .done());
    const Catalogue::AddResult added = Catalogue(data.db()).add(
        {QStringLiteral("C-1"), QStringLiteral("围城"), QStringLiteral("12"), QStringLiteral("图书室")});
    QVERIFY(added.done());
    returnedLoan(data, key(data, QStringLiteral("SELECT ID FROM 图书目录")).toLongLong(),
                 QStringLiteral("C-1"), QStringLiteral("30001"));
    // Two rows, from adding the reader and the book. The returned loan is inserted by SQL and logs
    // nothing.
    const QList<QVariantList> before = data.rows(QStringLiteral("SELECT * FROM 操作日志 ORDER BY ID"));
    QCOMPARE(before.size(), 2);

    QVERIFY(LoanQueries::deleteReturnedLoans(data.db()));
    QVERIFY(Readers(data.db()).clear().cleared);
    // The first two rows are unchanged after deleting the history and clearing the readers; the
    // clears only append.
    QCOMPARE(data.rows(QStringLiteral("SELECT * FROM 操作日志 ORDER BY ID LIMIT 2")), before);
    QCOMPARE(data.rows(QStringLiteral("SELECT 操作 FROM 操作日志 ORDER BY ID")),
             (QList<QVariantList>{{QStringLiteral("新增读者")},
                                  {QStringLiteral("新增图书")},
                                  {QStringLiteral("删除借阅历史")},
                                  {QStringLiteral("清空读者")}}));
}

void OperationLogTest::restoreKeepsTheFilesLogAndLogsItself() {
    // Only the embedded engine's file is put back by --restore, so the test cannot run against a
    // server.
    if (ScratchDatabase::onServer())
        QSKIP("--restore puts back the embedded engine's file only");
    QTemporaryDir folder;
    const QString dataDir = folder.filePath(QStringLiteral("data"));
    const QString backup = folder.filePath(QStringLiteral("backup.db"));
    QVERIFY(QDir().mkpath(dataDir));
    QVERIFY(Database::create(dataDir, Settings()).done());
    // Each read opens its own named connection. A database that fails to open reads as an empty
    // list, which then fails the size checks.
    const auto logOf = [&](const QString& name) {
        const Connection connection(name);
        QList<QVariantList> rows;
        const Database::Opened opened = Database::open(dataDir, Settings(), connection.name());
        if (!opened.done())
            return rows;
        QSqlQuery q = Sql::run(
            opened.db, QStringLiteral("SELECT 操作, 内容, 日志号, 服务台, 序号 FROM 操作日志 ORDER BY ID"));
        while (q.next())
            rows << QVariantList{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)};
        return rows;
    };
    {
        const Connection connection(QStringLiteral("before"));
        const Database::Opened opened = Database::open(dataDir, Settings(), connection.name());
        QVERIFY2(opened.done(), qPrintable(opened.message));
        QVERIFY(Catalogue(opened.db)
                    .add({QStringLiteral("S-1"), QStringLiteral("围城"), QStringLiteral("12"),
                          QStringLiteral("图书室")})
                    .done());
        // The backup holds the S-1 row only; S-2's row is written after it.
        Backups::copyTo(opened.db, backup);
        // Written after the backup: gone with the restore.
        QVERIFY(Catalogue(opened.db)
                    .add({QStringLiteral("S-2"), QStringLiteral("家"), QStringLiteral("8"),
                          QStringLiteral("图书室")})
                    .done());
    }
    const QList<QVariantList> before = logOf(QStringLiteral("read-before"));
    QCOMPARE(before.size(), 2);

    // Supplies "y" on the input stream that restore reads.
    QString input = QStringLiteral("y\n");
    QString output;
    QTextStream in(&input);
    QTextStream out(&output);
    QCOMPARE(CommandLine::restore(dataDir, backup, in, out, out), 0);

    const QList<QVariantList> after = logOf(QStringLiteral("read-after"));
    // The file's one row plus the restore's own row. S-2's row went with the restore.
    QCOMPARE(after.size(), 2);
    QCOMPARE(after.first(), before.first());
    QCOMPARE(after.last().at(0).toString(), QStringLiteral("恢复"));
    QCOMPARE(after.last().at(1).toString(), Messages::logRestored(QFileInfo(backup).absoluteFilePath()));
    // The restore row carries the same 服务台 as the file's row, and 序号 2, continuing that row's
    // numbering.
    QCOMPARE(after.last().at(3), before.first().at(3));
    QCOMPARE(after.last().at(4).toLongLong(), 2);
}

void OperationLogTest::newDatabaseHasAnEmptyLog() {
    // The fixture's database is made as --init makes it, on the engine under test.
    DatabaseFixture data;
    // The fixture's database is checked first, on whichever engine is under test.
    QCOMPARE(logRows(data), 0);
    // The remaining steps create an embedded database in a folder, so they are skipped on a
    // server.
    if (ScratchDatabase::onServer())
        return;
    QTemporaryDir folder;
    QString output;
    QTextStream out(&output);
    // --init creates a new database in an empty temporary folder, and its log is then read through
    // a connection of its own.
    QCOMPARE(CommandLine::init(folder.path(), out, out), 0);
    const Connection connection(QStringLiteral("initialised"));
    const Database::Opened opened = Database::open(folder.path(), Settings(), connection.name());
    QVERIFY2(opened.done(), qPrintable(opened.message));
    QCOMPARE(Sql::scalar(opened.db, QStringLiteral("SELECT COUNT(*) FROM 操作日志")).toLongLong(), 0);
}

QTEST_GUILESS_MAIN(OperationLogTest)
#include "tst_operationlog.moc"
