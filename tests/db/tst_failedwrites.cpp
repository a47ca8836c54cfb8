// A write that the database refuses (here: another desk holds the write lock
// past the wait), driven through the real window: the message names the
// action and its cause, nothing is stored, the grid still shows what is
// stored and the boxes keep what was typed, so the user can try again.
#include "FormFixture.h"
#include "db/Connection.h"
#include "db/DatabaseProblem.h"
#include "db/Sql.h"
#include "ui/DataGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using Boxes = QList<QPair<QString, QString>>;

class FailedWritesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failedWriteKeepsWhatWasTyped_data();
    void failedWriteKeepsWhatWasTyped();
};

void FailedWritesTest::failedWriteKeepsWhatWasTyped_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<Boxes>("boxes");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("action");
    QTest::newRow("catalogue 新增") << QStringLiteral("tushuluru")
                                    << Boxes{{QStringLiteral("Text1(0)"), QStringLiteral("B-1000")},
                                             {QStringLiteral("Text1(1)"), QStringLiteral("围城")},
                                             {QStringLiteral("Text1(2)"), QStringLiteral("10")}}
                                    << QStringLiteral("Command1") << QStringLiteral("MSHFlexGrid1")
                                    << QStringLiteral("图书目录") << QStringLiteral("新增图书");
    QTest::newRow("readers 新增") << QStringLiteral("jieyuerenyuanluru")
                                  << Boxes{{QStringLiteral("Text4"), QStringLiteral("00002")},
                                           {QStringLiteral("Text5"), QStringLiteral("李四")}}
                                  << QStringLiteral("Command3") << QStringLiteral("MSHFlexGrid3")
                                  << QStringLiteral("用户数据") << QStringLiteral("新增借阅人员");
}

void FailedWritesTest::failedWriteKeepsWhatWasTyped() {
    QFETCH(QString, menu);
    QFETCH(Boxes, boxes);
    QFETCH(QString, button);
    QFETCH(QString, grid);
    QFETCH(QString, table);
    QFETCH(QString, action);
    FormFixture f;
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《边城》"));
    f.addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    f.trigger(menu);
    for (const auto& [box, text] : boxes)
        FormFixture::type(f.find<QLineEdit>(box), text);
    const QString count = QStringLiteral("SELECT COUNT(*) FROM %1").arg(table);

    ScratchDatabase::shortenWaits(f.db()); // the program's own wait, shortened
    const QString otherDesk = QStringLiteral("other-desk");
    {
        QSqlDatabase other = f.scratch().open(otherDesk);
        {
            Transaction holding(other); // another desk writing
            holding.holdTables({table});
            f.click(button); // at the point of the window where it is shown
        }
        other.close();
    }
    Connection(otherDesk).release();

    QCOMPARE(f.messages.shown.size(), 1);
    const QString shown = f.messages.shown.first();
    QVERIFY2(shown.startsWith(action + QStringLiteral("没有完成：")), qPrintable(shown));
    QVERIFY2(shown.contains(DatabaseProblem::fileOf(f.db())), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("占用")), qPrintable(shown));
    QCOMPARE(f.scalar(count).toInt(), 1);
    QCOMPARE(f.find<DataGrid>(grid)->rowCountAll(), 1);
    for (const auto& [box, text] : boxes)
        QCOMPARE(f.find<QLineEdit>(box)->text(), text);

    // Once the other desk lets go, the same click stores it.
    f.messages.clear();
    f.click(button); // at the point of the window where it is shown
    QCOMPARE(f.messages.shown, QStringList());
    QCOMPARE(f.scalar(count).toInt(), 2);
    QCOMPARE(f.find<DataGrid>(grid)->rowCountAll(), 2);
}

QTEST_MAIN(FailedWritesTest)
#include "tst_failedwrites.moc"
