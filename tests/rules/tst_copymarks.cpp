// The marks of copies on the shelf: set, changed and removed by the copy's
// key as the librarian saw it, refused with nothing written when the copy is
// out, gone or marked otherwise meanwhile; a lost copy found again; and the
// one condition that keeps a marked copy from being lent.
#include "DatabaseFixture.h"
#include "common/Dates.h"
#include "db/Sql.h"
#include "rules/CopyMarks.h"
#include "rules/CopyState.h"

#include <QTest>

using Mark = CopyMarks::Mark;
// Lets Mark serve as a column type for QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(CopyMarks::Mark)

class CopyMarksTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Today is fixed so that the day written by a mark or a find can be compared as text.
    void initTestCase() { Dates::setFixedToday(QDate(2026, 3, 5)); }
    void storedMarks();
    void markOnTheShelf_data();
    void markOnTheShelf();
    void foundAgain_data();
    void foundAgain();
    void markedCopiesAreNotLent();
};

namespace {

// A copy of 《围城》 (B-1) on the shelf with the mark given, marked on 1 March.
qint64 copyMarked(DatabaseFixture& f, const QVariant& mark) {
    // Each call adds another copy with barcode B-1. markedCopiesAreNotLent relies on this to make
    // five copies.
    const qint64 id = f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    // An empty card puts the copy on the shelf. A marking day is stored only when there is a mark.
    f.exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = '', 标记 = ?, 标记日期 = ? WHERE ID = ?"),
           {mark, mark.isNull() ? QVariant() : QVariant(QStringLiteral("2026-03-01")), id});
    return id;
}

} // namespace

// markOf reads a stored mark. Null and empty text read as None, and any text other than the lost
// mark reads as Damaged.
void CopyMarksTest::storedMarks() {
    QCOMPARE(CopyMarks::markOf(QVariant()), Mark::None);
    QCOMPARE(CopyMarks::markOf(QStringLiteral("")), Mark::None);
    QCOMPARE(CopyMarks::markOf(QStringLiteral("遗失")), Mark::Lost);
    QCOMPARE(CopyMarks::markOf(QStringLiteral("损坏")), Mark::Damaged);
    // A mark another program wrote is a mark: the copy is not lent, and can be unmarked.
    QCOMPARE(CopyMarks::markOf(QStringLiteral("待修")), Mark::Damaged);
    // stored() and markOf() round-trip every mark, with None stored as null rather than empty
    // text.
    for (const Mark mark : {Mark::None, Mark::Lost, Mark::Damaged})
        QCOMPARE(CopyMarks::markOf(CopyMarks::stored(mark)), mark);
    QVERIFY(CopyMarks::stored(Mark::None).isNull());
}

void CopyMarksTest::markOnTheShelf_data() {
    QTest::addColumn<QVariant>("stored");   // the copy's mark before
    QTest::addColumn<QString>("meanwhile"); // another desk's change after the librarian looked
    QTest::addColumn<Mark>("seen");
    QTest::addColumn<Mark>("to");
    QTest::addColumn<QString>("message"); // empty: done
    QTest::addColumn<QVariant>("after");  // the mark afterwards
    QTest::addColumn<QString>("day");     // 标记日期 afterwards

    const QVariant none;
    const QVariant lost = QStringLiteral("遗失");
    const QVariant damaged = QStringLiteral("损坏");
    const QString today = QStringLiteral("2026-03-05");
    const QString before = QStringLiteral("2026-03-01");
    // A fresh mark records today as its day.
    QTest::newRow("lost") << none << QString() << Mark::None << Mark::Lost << QString() << lost << today;
    QTest::newRow("damaged") << none << QString() << Mark::None << Mark::Damaged << QString() << damaged
                             << today;
    QTest::newRow("damaged, then lost")
        << damaged << QString() << Mark::Damaged << Mark::Lost << QString() << lost << today;
    // The day the mark was removed stays: the copy was found, or mended, then.
    QTest::newRow("mark removed") << damaged << QString() << Mark::Damaged << Mark::None << QString() << none
                                  << today;
    QTest::newRow("lost copy found in the catalogue")
        << lost << QString() << Mark::Lost << Mark::None << QString() << none << today;
    QTest::newRow("a mark another program wrote, removed")
        << QVariant(QStringLiteral("待修")) << QString() << Mark::Damaged << Mark::None << QString() << none
        << today;
    // Asking for the mark the copy already has writes nothing, so the earlier day stays.
    QTest::newRow("the mark it has already: nothing written")
        << damaged << QString() << Mark::Damaged << Mark::Damaged << QString() << damaged << before;

    // One message covers both marked and unmarked meanwhile. Either way, seen no longer matches
    // what is stored.
    const QString changed = QStringLiteral(
        "《围城》（条形码 B-1）的标记已在另一台电脑上改过，没有做任何改动，列表已刷新，请重新选择。");
    QTest::newRow("marked by another desk meanwhile")
        << none << "UPDATE 图书目录 SET 标记 = '损坏', 标记日期 = '2026-03-01'" << Mark::None << Mark::Lost
        << changed << damaged << before;
    QTest::newRow("unmarked by another desk meanwhile")
        << lost << "UPDATE 图书目录 SET 标记 = NULL" << Mark::Lost << Mark::Damaged << changed << none
        << before;
    // A copy that is out cannot be marked here. The message finds the holder's name (张三) through
    // the card.
    QTest::newRow("lent by another desk meanwhile")
        << none << "UPDATE 图书目录 SET 阅览证 = '00001', 出借时间 = '2026-03-05'" << Mark::None << Mark::Lost
        << QStringLiteral(
               "《围城》（条形码 B-1）已被阅览证号为 00001（张三）的读者借走，不在架上：借出的书请在图书出借/"
               "归还窗口标记！")
        << none << QString();
    // The copy is gone, so no row is left to check. The message cannot name the book.
    QTest::newRow("deleted by another desk meanwhile")
        << none << "DELETE FROM 图书目录" << Mark::None << Mark::Damaged
        << QStringLiteral("这本书已不在图书目录中（可能已在另一台电脑上删除），没有做任何改动！")
        << QVariant() << QString();
}

void CopyMarksTest::markOnTheShelf() {
    QFETCH(QVariant, stored);
    QFETCH(QString, meanwhile);
    QFETCH(Mark, seen);
    QFETCH(Mark, to);
    QFETCH(QString, message);
    QFETCH(QVariant, after);
    QFETCH(QString, day);
    DatabaseFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    // Each meanwhile statement gets " WHERE ID = ?" appended, so it touches only this copy.
    const qint64 id = copyMarked(f, stored);
    f.addBook(QStringLiteral("B-2"), QStringLiteral("《家》")); // a neighbour, never touched
    if (!meanwhile.isEmpty())
        f.exec(meanwhile + QStringLiteral(" WHERE ID = ?"), {id});

    const Verdict verdict = CopyMarks(f.db()).mark(id, seen, to);
    QCOMPARE(verdict.message, message);
    // The verdict is done exactly when no message is expected.
    QCOMPARE(verdict.done(), message.isEmpty());
    const QList<QVariantList> rows =
        f.rows(QStringLiteral("SELECT 标记, 标记日期 FROM 图书目录 WHERE ID = ?"), {id});
    // A deleted copy has no row left to check.
    if (!rows.isEmpty()) {
        // Both text and nullness are compared, because a null and an empty mark give the same
        // toString().
        QCOMPARE(rows[0][0].toString(), after.toString());
        QCOMPARE(rows[0][0].isNull(), after.isNull());
        QCOMPARE(rows[0][1].toString(), day);
    }
    // The neighbour's mark and day stay null in every case, so the update is limited to one copy.
    QCOMPARE(f.rows(QStringLiteral("SELECT 标记, 标记日期 FROM 图书目录 WHERE 条形码 = 'B-2'")),
             (QList<QVariantList>{{QVariant(), QVariant()}}));
}

// found() accepts only a copy marked lost. A damaged copy gets the same refusal as one already
// found elsewhere.
void CopyMarksTest::foundAgain_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("message");
    QTest::newRow("lost: back on the shelf") << QVariant(QStringLiteral("遗失")) << QString() << QString();
    const QString noLonger =
        QStringLiteral("《围城》（条形码 B-1）已不是遗失的书（可能已在另一台电脑上找回），没有做任何改动！");
    QTest::newRow("found at another desk meanwhile")
        << QVariant(QStringLiteral("遗失")) << "UPDATE 图书目录 SET 标记 = NULL" << noLonger;
    QTest::newRow("damaged, not lost") << QVariant(QStringLiteral("损坏")) << QString() << noLonger;
    QTest::newRow("deleted meanwhile")
        << QVariant(QStringLiteral("遗失")) << "DELETE FROM 图书目录"
        << QStringLiteral("这本书已不在图书目录中（可能已在另一台电脑上删除），没有做任何改动！");
}

void CopyMarksTest::foundAgain() {
    QFETCH(QVariant, stored);
    QFETCH(QString, meanwhile);
    QFETCH(QString, message);
    DatabaseFixture f;
    const qint64 id = copyMarked(f, stored);
    if (!meanwhile.isEmpty())
        f.exec(meanwhile + QStringLiteral(" WHERE ID = ?"), {id});
    const QList<QVariantList> before = f.rows(QStringLiteral("SELECT 标记, 标记日期 FROM 图书目录"));

    const Verdict verdict = CopyMarks(f.db()).found(id);
    QCOMPARE(verdict.message, message);
    const QList<QVariantList> now = f.rows(QStringLiteral("SELECT 标记, 标记日期 FROM 图书目录"));
    // A successful find clears the mark and stamps today. Every refusal leaves both columns as
    // they were.
    if (message.isEmpty())
        QCOMPARE(now, (QList<QVariantList>{{QVariant(), QStringLiteral("2026-03-05")}}));
    else
        QCOMPARE(now, before);
}

// CopyState::isLendable() gives an SQL condition. Only the two copies that are on the shelf and
// unmarked meet it.
void CopyMarksTest::markedCopiesAreNotLent() {
    DatabaseFixture f;
    // B-1: in, unmarked (twice: Null and empty text), damaged, lost, and out.
    const qint64 unmarked = copyMarked(f, QVariant());
    const qint64 emptyMark = copyMarked(f, QStringLiteral(""));
    copyMarked(f, QStringLiteral("损坏"));
    copyMarked(f, QStringLiteral("遗失"));
    // This copy is unmarked, but it is out, so it fails the condition too.
    const qint64 out = copyMarked(f, QVariant());
    f.exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = '00001', 出借时间 = '2026-03-02' WHERE ID = ?"),
           {out});
    QList<QVariantList> lendable;
    for (const QVariantList& row :
         f.rows(QStringLiteral("SELECT ID FROM 图书目录 WHERE %1 ORDER BY ID").arg(CopyState::isLendable())))
        lendable << QVariantList{row[0].toLongLong()};
    QCOMPARE(lendable, (QList<QVariantList>{{unmarked}, {emptyMark}}));
}

QTEST_GUILESS_MAIN(CopyMarksTest)
#include "tst_copymarks.moc"
