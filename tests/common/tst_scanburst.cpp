// How a scanner's typing is told from a person's by the keys' times alone:
// a scan is two characters or more, each key within 30 ms of the one before,
// ended by Enter within 30 ms.
#include "common/ScanBurst.h"

#include <QTest>

namespace {
// One key of a sequence: a character, "\n" for Enter, "\t" for any other key.
struct Key {
    QString text;
    qint64 ms;
};
} // namespace

Q_DECLARE_METATYPE(QList<Key>)

class ScanBurstTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scansAndTyping_data();
    void scansAndTyping();
};

namespace {
// The keys of `text` from `start` on, `gap` ms apart; "\n" is Enter.
QList<Key> keys(const QString& text, qint64 start, qint64 gap) {
    QList<Key> all;
    for (int i = 0; i < text.size(); ++i)
        all << Key{text.mid(i, 1), start + i * gap};
    return all;
}
} // namespace

void ScanBurstTest::scansAndTyping_data() {
    QTest::addColumn<QList<Key>>("typed");
    QTest::addColumn<QStringList>("scans"); // what each Enter ended, "" for a person's Enter
    QTest::newRow("a scanner's card") << keys("30009\n", 1000, 4) << QStringList{"30009"};
    QTest::newRow("keys 30 ms apart") << keys("9787111\n", 1000, 30) << QStringList{"9787111"};
    QTest::newRow("keys 31 ms apart") << keys("9787111\n", 1000, 31) << QStringList{""};
    QTest::newRow("a person's typing") << keys("30009\n", 1000, 150) << QStringList{""};
    QTest::newRow("Enter late") << keys("30009", 1000, 4) + keys("\n", 1100, 0) << QStringList{""};
    QTest::newRow("one character is no scan") << keys("7\n", 1000, 4) << QStringList{""};
    QTest::newRow("two characters are") << keys("B1\n", 1000, 4) << QStringList{"B1"};
    // What a person typed before the scanner began is no part of its code.
    QTest::newRow("typed, then scanned")
        << keys("12", 1000, 150) + keys("30009\n", 2000, 4) << QStringList{"30009"};
    QTest::newRow("a pause in the middle")
        << keys("123", 1000, 4) + keys("45\n", 1100, 4) << QStringList{"45"};
    QTest::newRow("another key breaks it") << keys("123\t\n", 1000, 4) << QStringList{""};
    QTest::newRow("another key, then a scan") << keys("1\t3000\n", 1000, 4) << QStringList{"3000"};
    QTest::newRow("two scans, one after the other")
        << keys("30001\n", 1000, 4) + keys("9787111\n", 1200, 3) << QStringList{"30001", "9787111"};
    QTest::newRow("a time that goes back")
        << keys("123", 1000, 4) + keys("45\n", 900, 4) << QStringList{"45"};
    QTest::newRow("a blank in the code") << keys("1234 \n", 1000, 4) << QStringList{"1234 "};
}

void ScanBurstTest::scansAndTyping() {
    QFETCH(QList<Key>, typed);
    QFETCH(QStringList, scans);
    ScanBurst burst;
    QStringList ended;
    for (const Key& key : typed) {
        if (key.text == QLatin1String("\n"))
            ended << burst.enter(key.ms).value_or(QString());
        else if (key.text == QLatin1String("\t"))
            burst.breakOff();
        else
            burst.character(key.text, key.ms);
    }
    QCOMPARE(ended, scans);
}

QTEST_GUILESS_MAIN(ScanBurstTest)
#include "tst_scanburst.moc"
