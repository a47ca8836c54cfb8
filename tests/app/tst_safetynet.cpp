// The copy before the deleting actions, as the librarian meets it: the
// buttons clicked where the window shows them, the question answered Yes.
#include "FormFixture.h"
#include "WindowClicks.h"
#include "db/Backups.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

// Each row opens its panel, clicks the deleting button where the window shows it and answers Yes
// to the single question asked.
class SafetyNetTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deletingActionsCopyFirst_data();
    void deletingActionsCopyFirst();
};

// Each row names the command that opens the panel, the button that deletes, the tag the copy's
// file name must end with, a count of the rows the deletion removes, and whether a copy can be
// made; rows with no copy leave the tag empty, as no file is expected.
void SafetyNetTest::deletingActionsCopyFirst_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<bool>("copyPossible");
    QTest::newRow("book 清空") << "tushuluru"
                               << "Command7"
                               << "clear-catalogue"
                               << "SELECT COUNT(*) FROM 图书目录" << true;
    QTest::newRow("reader 清空") << "jieyuerenyuanluru"
                                 << "Command6"
                                 << "clear-readers"
                                 << "SELECT COUNT(*) FROM 用户数据" << true;
    QTest::newRow("returned loans") << "jieyueqingkuang"
                                    << "Command18"
                                    << "delete-returned-loans"
                                    << "SELECT COUNT(*) FROM 借阅记录 WHERE 入库时间 IS NOT NULL" << true;
    QTest::newRow("book 清空, no copy possible") << "tushuluru"
                                                 << "Command7"
                                                 << ""
                                                 << "SELECT COUNT(*) FROM 图书目录" << false;
    QTest::newRow("returned loans, no copy possible")
        << "jieyueqingkuang"
        << "Command18"
        << ""
        << "SELECT COUNT(*) FROM 借阅记录 WHERE 入库时间 IS NOT NULL" << false;
}

void SafetyNetTest::deletingActionsCopyFirst() {
    QFETCH(QString, menu);
    QFETCH(QString, button);
    QFETCH(QString, tag);
    QFETCH(QString, remaining);
    QFETCH(bool, copyPossible);
    FormFixture f;
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    const qint64 book = f.addBook(QStringLiteral("B-1"), QStringLiteral("《甲》"));
    // One reader, one book and one returned loan, returned because 入库时间 is set, make each count
    // query start at exactly 1.
    f.exec(QStringLiteral(
               "INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间, 入库时间) VALUES ('00001', ?, 'B-1', "
               "'2026-01-05', '2026-01-06')"),
           {book});
    const qint64 before = f.scalar(remaining).toLongLong();
    QCOMPARE(before, 1);
    if (!copyPossible) {
        // A plain file taking the name backups in the data folder stops the copy from being made;
        // the deletion must then not happen.
        QFile blocker(QDir(f.dataDir()).filePath(QStringLiteral("backups")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }

    f.trigger(menu);
    auto* target = f.find<QPushButton>(button);
    QTRY_VERIFY(target->isVisible());
    // The single queued answer is Yes, and exactly one question may be asked before the deletion.
    f.messages.answers = {true};
    clickOnWindow(target);
    QCOMPARE(f.messages.asked.size(), 1);

    const QStringList copies = Backups::list(f.dataDir());
    // With a copy the rows are gone and one backup exists, its name ending as in
    // -clear-catalogue.db; without one the count is unchanged, no backup is listed and the first
    // message says 没有删除任何数据.
    if (copyPossible) {
        QCOMPARE(f.scalar(remaining).toLongLong(), 0);
        QCOMPARE(copies.size(), 1);
        QVERIFY2(copies.first().endsWith(QLatin1Char('-') + tag + QStringLiteral(".db")),
                 qPrintable(copies.first()));
    } else {
        QCOMPARE(f.scalar(remaining).toLongLong(), before);
        QVERIFY(copies.isEmpty());
        QVERIFY2(!f.messages.shown.isEmpty() &&
                     f.messages.shown.first().contains(QStringLiteral("没有删除任何数据")),
                 qPrintable(f.messages.shown.join(QLatin1Char('\n'))));
    }
}

QTEST_MAIN(SafetyNetTest)
#include "tst_safetynet.moc"
