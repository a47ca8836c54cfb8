// Reader cards and book labels, read back as a scanner reads them: every
// barcode on the rendered pages decodes to a card number (or a barcode) of
// the database, and every card number decoded is one the desk takes for a
// card, since only cards of exactly five typable characters are printed.
// The text of the pages reads as printed: card numbers, barcodes, names and
// titles whole, with ideographs that have look-alike radicals (小 ⼩, 日 ⽇).
// Also the command line that writes the cards without the window.
#include "DatabaseFixture.h"
#include "PrintedCodes.h"
#include "cards/CardSheets.h"
#include "cards/ReaderCards.h"
#include "circulation/Desk.h"
#include "rules/ReaderCard.h"
#include "ui/Layout.h"

#include <QProcess>
#include <QTest>

namespace {
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// A reader's name of ideographs that Kangxi radicals look like.
QString nameOf(const QString& card) {
    return QStringLiteral("小日月人") + card.trimmed();
}
} // namespace

class CardsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Layout::installFontSubstitutions(); }
    void isbn_data();
    void isbn();
    void numberRange_data();
    void numberRange();
    void cardsDecodeToTheirReaders();
    void labelsDecodeToTheirBarcodes();
    void commandLineWritesTheCards();
};

void CardsTest::isbn_data() {
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<bool>("isbn");
    QTest::newRow("ISBN-13") << "9787020002207" << true;
    QTest::newRow("ISBN-13 with hyphens") << "978-7-02-000220-7" << true;
    QTest::newRow("ISBN-13 wrong check digit") << "9787020002208" << false;
    QTest::newRow("979 prefix") << "9791032300824" << true;
    QTest::newRow("EAN-13 of no book") << "6901234567892" << false;
    QTest::newRow("ISBN-10 ending in X") << "080442957X" << true;
    QTest::newRow("ISBN-10 wrong check digit") << "0804429571" << false;
    QTest::newRow("local code") << "B-0001" << false;
    QTest::newRow("digits of another length") << "97870200022" << false;
}

void CardsTest::isbn() {
    QFETCH(QString, barcode);
    QFETCH(bool, isbn);
    QCOMPARE(ReaderCards::isIsbn(barcode), isbn);
}

void CardsTest::numberRange_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<qint64>("from"); // 0: no range
    QTest::addColumn<qint64>("to");
    QTest::newRow("range") << "3"
                           << "20" << qint64(3) << qint64(20);
    QTest::newRow("one number, blanks around") << " 7 "
                                               << "7" << qint64(7) << qint64(7);
    QTest::newRow("backwards") << "20"
                               << "3" << qint64(0) << qint64(0);
    QTest::newRow("zero") << "0"
                          << "3" << qint64(0) << qint64(0);
    QTest::newRow("not a number") << "a"
                                  << "3" << qint64(0) << qint64(0);
    QTest::newRow("empty") << ""
                           << "3" << qint64(0) << qint64(0);
    QTest::newRow("negative") << "-2"
                              << "3" << qint64(0) << qint64(0);
}

void CardsTest::numberRange() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    for (const std::optional<ReaderCards::NumberRange>& range :
         {ReaderCards::range(first, last), ReaderCards::range(first + QLatin1Char('-') + last)}) {
        QCOMPARE(range.has_value(), from != 0);
        if (range) {
            QCOMPARE(range->first, from);
            QCOMPARE(range->last, to);
        }
    }
}

void CardsTest::cardsDecodeToTheirReaders() {
    DatabaseFixture f;
    QStringList printable;
    for (int i = 1; i <= 9; ++i)
        printable << QStringLiteral("1000%1").arg(i);
    // Letters, signs and a blank at the end are card numbers too.
    printable << QStringLiteral("ab-Z9") << QStringLiteral("1234 ") << QStringLiteral("Q~!@#")
              << QStringLiteral("T0001");
    for (const QString& card : printable)
        f.addReader(card, nameOf(card));
    // Left out: six characters (an old database's), and characters no scanner types.
    f.addReader(QStringLiteral("123456"), QStringLiteral("旧卡"));
    f.addReader(QStringLiteral("中文卡号甲"), QStringLiteral("中文"));

    const QList<ReaderCards::Card> cards = ReaderCards::allReaders(f.db());
    QCOMPARE(cards.size(), 15);
    const QString pdf = f.path(QStringLiteral("cards.pdf"));
    const CardSheets::Printed printed = CardSheets::cardsToPdf(pdf, cards, QStringLiteral("城东社区图书室"));
    QVERIFY2(printed.done(), qPrintable(printed.message));
    QCOMPARE(printed.printed, 13);
    QCOMPARE(printed.pages, 2);
    QCOMPARE(printed.leftOut, (QStringList{"123456", "中文卡号甲"}));

    const PrintedCodes::Read read = PrintedCodes::read(pdf);
    QCOMPARE(read.pages, 2);
    QCOMPARE(read.codes[0].size(), 10); // ten cards a page
    QCOMPARE(sorted(read.all()), sorted(printable));
    // Scanned at the desk, each selects its reader: five characters are a card.
    Desk desk(f.db());
    for (const QString& code : read.all()) {
        QVERIFY2(ReaderCard::isCard(code), qPrintable(code));
        const std::optional<Desk::Reader> reader = desk.findReader(code);
        QVERIFY(reader);
        QCOMPARE(reader->name, nameOf(code));
    }
    const QString text = PrintedCodes::text(pdf);
    QVERIFY(text.contains(QStringLiteral("城东社区图书室")));
    for (const QString& card : printable) {
        QVERIFY2(text.contains(card.trimmed()), qPrintable(card));
        QVERIFY2(text.contains(QStringLiteral("姓名：") + nameOf(card)), qPrintable(card));
    }

    // Nothing printable: refused, no file.
    const QString none = f.path(QStringLiteral("none.pdf"));
    const CardSheets::Printed refused =
        CardSheets::cardsToPdf(none, {{QStringLiteral("123456"), QString()}}, QStringLiteral("图书室"));
    QVERIFY(!refused.done());
    QCOMPARE(refused.message, QStringLiteral("没有可以打印的内容！"));
    QVERIFY(!QFile::exists(none));
}

void CardsTest::labelsDecodeToTheirBarcodes() {
    DatabaseFixture f;
    QStringList labelled;
    f.addBook(QStringLiteral("9787020002207"), QStringLiteral("《红楼梦》"));     // 1: ISBN, no label
    f.addBook(QStringLiteral("978-7-02-000220-7"), QStringLiteral("《红楼梦》")); // 2: ISBN, no label
    f.addBook(QStringLiteral("B-0038"), QStringLiteral("《小王子》"));            // 3, 4: a label each
    f.addBook(QStringLiteral("B-0038"), QStringLiteral("《小王子》"));
    f.addBook(QStringLiteral("ABCDE"), QStringLiteral("《五位》"));        // 5: would read as a card
    f.addBook(QStringLiteral("书-001"), QStringLiteral("《汉字条形码》")); // 6: no scanner types it
    const QString longCode = QStringLiteral("LOCAL-2026-000000012345");
    f.addBook(longCode, QStringLiteral("《一本书名很长很长很长很长很长很长很长很长很长很长很长的书》")); // 7
    labelled << QStringLiteral("B-0038") << QStringLiteral("B-0038") << longCode;
    QStringList titles{QStringLiteral("《小王子》")};
    for (int i = 1; i <= 23; ++i) { // 8..30
        titles << QStringLiteral("《日月人 V%1》").arg(i);
        f.addBook(QStringLiteral("AB-%1").arg(12340 + i), titles.last());
        labelled << QStringLiteral("AB-%1").arg(12340 + i);
    }
    f.addBook(QStringLiteral("L-9999"), QStringLiteral("《范围外》")); // 31: outside the range

    const QList<ReaderCards::Label> labels = ReaderCards::labelsInRange(f.db(), {1, 30});
    QCOMPARE(labels.size(), 28);
    const QString pdf = f.path(QStringLiteral("labels.pdf"));
    const CardSheets::Printed printed = CardSheets::labelsToPdf(pdf, labels);
    QVERIFY2(printed.done(), qPrintable(printed.message));
    QCOMPARE(printed.leftOut, (QStringList{"ABCDE", "书-001"}));
    QCOMPARE(printed.pages, 2); // 24 labels a page

    const PrintedCodes::Read read = PrintedCodes::read(pdf);
    QCOMPARE(read.pages, 2);
    // The decoder reports a code found twice on a page once: the two labels
    // of B-0001 are counted in the text.
    labelled.removeDuplicates();
    QCOMPARE(sorted(read.all()), sorted(labelled));
    QCOMPARE(read.codes[0].size(), 23);
    QCOMPARE(printed.printed, 26);
    for (const QString& code : read.all())
        QVERIFY2(!ReaderCard::isCard(code), qPrintable(code));
    const QString text = PrintedCodes::text(pdf);
    QCOMPARE(text.count(QStringLiteral("B-0038")), 2);
    for (const QString& code : labelled)
        QVERIFY2(text.contains(code), qPrintable(code));
    for (const QString& title : titles) // under its barcode; the long one cut short
        QVERIFY2(text.contains(title), qPrintable(title));
}

void CardsTest::commandLineWritesTheCards() {
    DatabaseFixture f;
    const QStringList cards{"20001", "20002", "20003", "20004", "T0001"};
    for (const QString& card : cards)
        f.addReader(card, nameOf(card));
    const auto run = [&](const QStringList& args, QString* out, QString* err) {
        QProcess program;
        program.start(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../src/folivant")),
            QStringList{QStringLiteral("--data-dir"), f.dataDir()} + args);
        program.waitForFinished(60000);
        *out = QString::fromUtf8(program.readAllStandardOutput());
        *err = QString::fromUtf8(program.readAllStandardError());
        return program.exitCode();
    };
    QString out, err;
    const QString all = f.path(QStringLiteral("all.pdf"));
    QCOMPARE(run({QStringLiteral("--print-cards"), all}, &out, &err), 0);
    QVERIFY2(out.contains(QStringLiteral("已把 5 张借阅证写入")), qPrintable(out + err));
    QCOMPARE(sorted(PrintedCodes::read(all).all()), cards);
    const QString text = PrintedCodes::text(all);
    for (const QString& card : cards)
        QVERIFY2(text.contains(card) && text.contains(nameOf(card)), qPrintable(card));

    const QString some = f.path(QStringLiteral("some.pdf"));
    QCOMPARE(run({QStringLiteral("--print-cards"), some, QStringLiteral("--cards"), QStringLiteral("2-3")},
                 &out, &err),
             0);
    QCOMPARE(sorted(PrintedCodes::read(some).all()), (QStringList{"20002", "20003"}));

    const QString bad = f.path(QStringLiteral("bad.pdf"));
    QCOMPARE(run({QStringLiteral("--print-cards"), bad, QStringLiteral("--cards"), QStringLiteral("3-")},
                 &out, &err),
             1);
    QVERIFY2(err.contains(QStringLiteral("--cards")), qPrintable(err));
    QCOMPARE(run({QStringLiteral("--print-cards"), bad, QStringLiteral("--cards=50-60")}, &out, &err), 1);
    QVERIFY2(err.contains(QStringLiteral("没有可以打印的内容！")), qPrintable(err));
    QVERIFY(!QFile::exists(bad));
    QCOMPARE(
        run({QStringLiteral("--print-cards"), f.path(QStringLiteral("no-such-folder/x.pdf"))}, &out, &err),
        1);
    QVERIFY2(err.contains(QStringLiteral("无法保存")), qPrintable(err));
}

QTEST_MAIN(CardsTest)
#include "tst_cards.moc"
