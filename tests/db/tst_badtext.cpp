// Bad text stays text: long values, characters beyond the Basic Multilingual
// Plane, NUL and control characters, apostrophes, '%', '_' and backslashes
// are stored and read back exactly (or, where the engine can't hold a
// character, refused whole with a message), through the rules and through the boxes
// of the window, in every box that writes.
#include "FormFixture.h"
#include "WindowClicks.h"
#include "catalogue/Catalogue.h"
#include "circulation/Desk.h"
#include "db/DatabaseError.h"
#include "queries/LoanQueries.h"
#include "readers/Readers.h"
#include "rules/Invariants.h"
#include "ui/DataGrid.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

class BadTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void throughTheRules_data() { cases(); }
    void throughTheRules();
    void throughTheBoxes_data() { cases(); }
    void throughTheBoxes();

private:
    void cases();
};

namespace {

QString withNul(const char* before, const char* after) {
    return QString::fromUtf8(before) + QChar(0) + QString::fromUtf8(after);
}

// PostgreSQL's text holds no NUL character: there such a value is refused
// whole, with a message, and nothing is written.
bool refusedByServer(const QString& value) {
    return ScratchDatabase::onServer() && value.contains(QChar(0));
}

QStringList violations(const QSqlDatabase& db) {
    QStringList texts;
    for (const Invariants::Violation& violation : Invariants::check(db))
        texts << violation.text;
    return texts;
}

// Puts the text into the box as a person pastes it: every character, NUL and
// control characters included, which no key types.
void paste(QWidget* box, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    box->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        line->selectAll();
        line->paste();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) {
        plain->selectAll();
        plain->paste();
    }
}

} // namespace

void BadTextTest::cases() {
    // value: what every text box gets; card: a reader card made of the same
    // kind of characters (five UTF-16 code units, as every card has).
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("card");
    QTest::newRow("10,000 characters")
        << QString(u'长').repeated(4000) + QStringLiteral("a'%_\\-").repeated(1000)
        << QStringLiteral("长长长长长");
    QTest::newRow("emoji, beyond the BMP")
        << QStringLiteral("📚 𠀀𝄞 👨‍👩‍👧 读书😀") << QStringLiteral("😀😀a");
    QTest::newRow("NUL and control characters") << withNul("a", "b\x01\x1f\t\x7f c")
                                                << withNul("a", "b\x01"
                                                                "c");
    QTest::newRow("apostrophes") << QStringLiteral("O'Brien's ''Wake''") << QStringLiteral("O'B'r");
    QTest::newRow("percent, underscore") << QStringLiteral("100%_off %% __") << QStringLiteral("%_%_1");
    QTest::newRow("backslashes") << QStringLiteral("C:\\书\\'\\\\n\\%") << QStringLiteral("\\'\\%\\");
    QTest::newRow("SQL") << QStringLiteral("x'); DROP TABLE 图书目录; --") << QStringLiteral("';--x");
    QTest::newRow("blanks around") << QStringLiteral("  前后空格  ") << QStringLiteral(" 1 2 ");
}

void BadTextTest::throughTheRules() {
    QFETCH(QString, value);
    QFETCH(QString, card);
    DatabaseFixture f; // the rules alone, without a window
    const QString barcode = value + QStringLiteral("-条码");
    Catalogue catalogue(f.db());
    f.addBook(QStringLiteral("FIRST-1"), QStringLiteral("《第一本》")); // no restart for the first record
    if (refusedByServer(value)) {
        QVERIFY_THROWS_EXCEPTION(DatabaseError, catalogue.add({barcode, value, value, value}));
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 图书目录")).toInt(), 1);
        return;
    }
    QVERIFY(catalogue.add({barcode, value, value, value}).done());
    const std::optional<Catalogue::Record> book = catalogue.findBarcode(barcode);
    QVERIFY(book);
    QCOMPARE(book->barcode, barcode);
    QCOMPARE(book->title, QStringLiteral("《") + value + QStringLiteral("》"));
    QCOMPARE(Catalogue::withoutTitleMarks(book->title), value);
    QCOMPARE(book->price, value);
    QCOMPARE(book->owner, value);

    Readers readers(f.db());
    const Readers::Result added = readers.add({card, value, value, value, value});
    QVERIFY2(added.done(), qPrintable(QString::number(int(added.outcome)) + added.message));
    QCOMPARE(readers.holderOfCard(card), std::optional<QString>(value));
    QCOMPARE(readers.add({card, QStringLiteral("别人"), {}, {}, {}}).outcome,
             Readers::Outcome::DuplicateCard);

    Desk desk(f.db());
    const std::optional<Desk::Reader> reader = desk.findReader(card);
    QVERIFY(reader);
    QCOMPARE(reader->name, value);
    QCOMPARE(reader->sex, value);
    const Desk::Result lent = desk.scanBarcode(barcode, card);
    QCOMPARE(lent.outcome, Desk::Outcome::Lent);
    QCOMPARE(lent.copy.barcode, barcode);
    QCOMPARE(lent.copy.title, book->title);
    const QList<QVariantList> loans =
        f.rows(Desk::loansStatement(Dialect::of(f.db())), Desk::loansValues(card));
    QCOMPARE(loans.size(), 1);
    QCOMPARE(loans.first().at(0).toString(), barcode);
    QCOMPARE(loans.first().at(1).toString(), book->title);

    // The searches find the record by its own text.
    LoanQueries::Inputs inputs;
    inputs.title = value;
    // A person is looked up by card when the text starts with an ASCII character, by name otherwise.
    inputs.person = LoanQueries::isCardNumber(card) ? card : value;
    for (const LoanQueries::Kind kind : {LoanQueries::Kind::ByTitle, LoanQueries::Kind::Person}) {
        const std::optional<LoanQueries::Query> query = LoanQueries::build(Dialect::of(f.db()), kind, inputs);
        QVERIFY2(query, qPrintable(LoanQueries::caption(kind)));
        const LoanQueries::Statement statement = LoanQueries::statement(*query, LoanQueries::Columns::Grid);
        bool found = false;
        for (const QVariantList& row : f.rows(statement.text, statement.values))
            found = found || row.contains(QVariant(barcode));
        QVERIFY2(found, qPrintable(LoanQueries::caption(kind)));
    }

    QCOMPARE(desk.scanBarcode(barcode, card).outcome, Desk::Outcome::Returned);
    QCOMPARE(violations(f.db()), QStringList());
}

void BadTextTest::throughTheBoxes() {
    QFETCH(QString, value);
    QFETCH(QString, card);
    FormFixture f;
    const QString barcode = value + QStringLiteral("-条码");
    f.addBook(QStringLiteral("FIRST-1"), QStringLiteral("《第一本》"));

    // Catalogue: 新增 stores what the boxes hold; a click on the row brings it back.
    f.trigger(QStringLiteral("tushuluru"));
    const QStringList bookValues{barcode, value, value, value};
    for (int index = 0; index < 4; ++index)
        paste(f.find<QLineEdit>(QStringLiteral("Text1(%1)").arg(index)), bookValues.at(index));
    clickOnWindow(f.find<QPushButton>(QStringLiteral("Command1")));
    if (refusedByServer(value)) {
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 图书目录")).toInt(), 1);
        return;
    }
    QCOMPARE(f.messages.shown.join(QString()), QString());
    QCOMPARE(f.rows(QStringLiteral("SELECT 条形码, 书名, 金额, 所有者 FROM 图书目录 WHERE 序号 = 2")),
             (QList<QVariantList>{
                 {barcode, QString(QStringLiteral("《") + value + QStringLiteral("》")), value, value}}));
    auto* catalogueGrid = f.find<DataGrid>(QStringLiteral("MSHFlexGrid1"));
    clickOnWindow(catalogueGrid->viewport(),
                  catalogueGrid->visualRect(catalogueGrid->model()->index(0, 0)).center());
    for (int index = 0; index < 4; ++index)
        QCOMPARE(f.find<QLineEdit>(QStringLiteral("Text1(%1)").arg(index))->text(), bookValues.at(index));

    // Readers: 新增 from the five boxes.
    f.trigger(QStringLiteral("jieyuerenyuanluru"));
    paste(f.find<QLineEdit>(QStringLiteral("Text4")), card);
    for (const char* box : {"Text5", "Text6", "Text7", "Text8"})
        paste(f.find<QWidget>(QString::fromLatin1(box)), value);
    clickOnWindow(f.find<QPushButton>(QStringLiteral("Command3")));
    QCOMPARE(f.messages.shown.join(QString()), QString());
    QCOMPARE(f.rows(QStringLiteral("SELECT 阅览证, 姓名, 性别, 联系电话, 地址 FROM 用户数据")),
             (QList<QVariantList>{{card, value, value, value, value}}));

    // The scan box: the card, then the barcode, lends; the desk shows them as stored.
    f.trigger(QStringLiteral("tushuchujie"));
    auto* scanBox = f.find<QLineEdit>(QStringLiteral("Text3"));
    paste(scanBox, card);
    QTest::keyClick(scanBox, Qt::Key_Return);
    paste(scanBox, barcode);
    QTest::keyClick(scanBox, Qt::Key_Return);
    QCOMPARE(f.messages.shown.join(QString()), QString());
    QCOMPARE(f.find<QLabel>(QStringLiteral("Label5"))->text(), value);
    QCOMPARE(f.find<QLabel>(QStringLiteral("Label11"))->text(), barcode);
    QCOMPARE(f.rows(QStringLiteral("SELECT 阅览证, 条形码 FROM 借阅记录")),
             (QList<QVariantList>{{card, barcode}}));

    // The search boxes of the queries find it by its own text: the title box
    // lists the book, the person box (card or name) the loan.
    f.trigger(QStringLiteral("jieyueqingkuang"));
    auto* queryGrid = f.find<DataGrid>(QStringLiteral("MSHFlexGrid4"));
    const QList<std::tuple<const char*, QString, int>> searches{
        {"Text9", value, 0}, {"Text10", LoanQueries::isCardNumber(card) ? card : value, 3}};
    for (const auto& [boxName, text, barcodeColumn] : searches) {
        auto* box = f.find<QLineEdit>(QString::fromLatin1(boxName));
        paste(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(f.messages.shown.join(QString()), QString());
        QVERIFY2(queryGrid->rowCountAll() >= 1, boxName);
        QCOMPARE(queryGrid->text(1, barcodeColumn), barcode);
    }
}

QTEST_MAIN(BadTextTest)
#include "tst_badtext.moc"
