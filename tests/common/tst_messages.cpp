// The texts that name values keep each value as given: a "%4" in a reader's
// name, a barcode or a file name is text, never a place for the next value.
#include "common/Messages.h"

#include <QTest>

class MessagesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void valuesKeptAsGiven_data();
    void valuesKeptAsGiven();
};

// Each row puts a "%3" or "%4" inside a value. Filling placeholders one value at a time would
// replace it with a later value, so each expected text keeps it literally.
void MessagesTest::valuesKeptAsGiven_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The name 王%4五 is the third of four values and the ID 3 follows it, yet the expected text
    // still reads 王%4五.
    QTest::newRow("a reader's name left out of the old database")
        << Messages::mdbReaderLeftOut("7", "30009", "王%4五", 3)
        << QStringLiteral("未导入的读者：ID 7 阅览证 30009 姓名 王%4五（该阅览证已导入为 ID 3 的读者）");
    QTest::newRow("an old database's file name")
        << Messages::mdbValueUnreadable("备份%3.mdb", "用户数据", 12, "姓名", "??")
        << QStringLiteral("旧数据库 备份%3.mdb 的数据表 用户数据 第 12 行的字段 姓名 无法读取：??");
    // An empty detail adds nothing: the text ends at the exit code.
    QTest::newRow("a program's failure without detail")
        << Messages::mdbToolFailed("mdb-export", "旧%4.mdb", 1, QString())
        << QStringLiteral("mdb-export 无法读取 旧%4.mdb（退出码 1）。");
    QTest::newRow("a barcode of a copy with two open loans")
        << Messages::lentCopyOpenLoans("5", "B%4", "30009", 2)
        << QStringLiteral("书藉ID 5（条形码 B%4）借给 30009，但有 2 条未还的借阅记录。");
    QTest::newRow("the PDF of the cards") << Messages::cardsWritten(10, "/tmp/证%3.pdf", 1)
                                          << QStringLiteral("已把 10 张借阅证写入 /tmp/证%3.pdf，共 1 页。");
    // As with the empty detail above, an empty last value leaves only the sentence about the two
    // versions.
    QTest::newRow("a database upgraded")
        << Messages::schemaUpgraded("/d/a%3.db", 1, 2, QString())
        << QStringLiteral("数据库 /d/a%3.db 的结构已从版本 1 升级到版本 2。");
}

void MessagesTest::valuesKeptAsGiven() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

QTEST_GUILESS_MAIN(MessagesTest)
#include "tst_messages.moc"
