// The lending desk driven through the real window: scan box, labels, loans grid.
#include "FormFixture.h"
#include "MessageBoxes.h"
#include "WindowClicks.h"
#include "circulation/Desk.h"
#include "circulation/DeskPanel.h"
#include "common/Dates.h"
#include "common/Messages.h"
#include "db/Connection.h"
#include "db/DatabaseProblem.h"
#include "db/Sql.h"
#include "log/OperationLog.h"
#include "readers/Readers.h"
#include "ui/DataGrid.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

namespace {
// Today's date in the form labels and grid show it, without leading zeros: a stored '2026-03-05'
// appears as "2026-3-5" in the first test; comparing against this keeps the tests independent of
// the run date.
const QString today() {
    return Dates::toDisplay(Dates::today());
}
// Today's date as the tables store it, zero-padded, for comparing with 出借时间 and 入库时间 read straight
// from the database.
const QString todayStored() {
    return Dates::toStored(Dates::today());
}
} // namespace

class DeskPanelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each test gets a fresh fixture, so readers, books and loans added by one test never reach
    // the next; cleanup destroys it again.
    void init() { m_f = std::make_unique<FormFixture>(); }
    void cleanup() { m_f.reset(); }

    void readerScanShowsReaderAndLoans();
    void refusedCodes_data();
    void refusedCodes();
    void unknownCardClearsTheReader();
    void bookScannedUnderTheUnknownCardsBoxIsLentToNobody();
    void lendsAFreeCopy();
    void lendsTheFreeCopyAmongCopiesOut();
    void refusesWhenEveryCopyIsOut();
    void returnsAndLendsAgain();
    void returnsCopiesLentOnDifferentDays();
    void returnsACopyWithoutLoanRecord();
    void valuesWithApostrophesAreLookedUp();
    void keepsLargeCopyKeysAndManyHolders();
    void realMessageBoxHasNoIcon();
    void failedScanLeavesTheDeskReady_data();
    void failedScanLeavesTheDeskReady();
    void readerChangedAtAnotherDeskIsClearedNotLentTo_data();
    void readerChangedAtAnotherDeskIsClearedNotLentTo();
    void lendingRulesThroughTheWindow();
    void doubleReadIsNotActedOnTwice();
    void returnOnlyTakesBackAPileWhoeverHoldsIt();
    void undoTakesBackTheDesksLastActions();
    void librarianOnDutyNamesTheDesksWrites();

private:
    // Widgets are found by object name through the fixture, so these helpers hold only if the
    // window keeps those names.
    QLineEdit* scanBox() { return m_f->find<QLineEdit>(QStringLiteral("Text3")); }
    DataGrid* grid() { return m_f->find<DataGrid>(QStringLiteral("MSHFlexGrid2")); }
    QString label(const char* name) { return m_f->find<QLabel>(QString::fromLatin1(name))->text(); }
    bool visible(const char* name) { return m_f->find<QLabel>(QString::fromLatin1(name))->isVisible(); }
    // scan types into the scan box and presses Enter on it directly; scanned, below, hands the
    // code to the whole window through scanOnWindow, so the code lands wherever focus is at that
    // moment.
    void scan(const QString& code) { m_f->typeAndEnter(scanBox(), code); }
    void openDesk() { m_f->trigger(QStringLiteral("tushuchujie")); }
    void scanned(const QString& code) { scanOnWindow(&m_f->form(), code); }
    // A click on the first cell of a row of the loans grid, where the window shows it.
    void clickLoan(int row) {
        DataGrid* g = grid();
        // Rows here count from 1, as in DataGrid::text(row, column), so the model index is one
        // less; the click goes to the centre of the cell's visible rectangle, as a librarian's
        // would.
        clickOnWindow(g->viewport(), g->visualRect(g->gridModel()->index(row - 1, 0)).center());
    }
    // The sentence beside the scan box, when one is shown.
    QString notice() {
        // findChild may return null when no notice label exists; a null label and a hidden one
        // both give an empty string, so comparing with QString() means nothing is shown.
        auto* shown = m_f->form().findChild<QLabel*>(QStringLiteral("scanNotice"));
        return shown && shown->isVisible() ? shown->text() : QString();
    }
    QString heldBy(const QString& barcode) {
        // Reads the card stored on the catalogue row of this barcode; after a return it is an
        // empty string, as returnsAndLendsAgain checks.
        return m_f->scalar(QStringLiteral("SELECT 阅览证 FROM 图书目录 WHERE 条形码 = ?"), {barcode})
            .toString();
    }
    QString loanCell(int row, Desk::LoanColumn column) {
        // The column is looked up through Desk::loanColumns, so these checks keep working if the
        // grid's column order changes.
        return grid()->text(row, Desk::loanColumns().at(column));
    }

    // Owned by the test object; cleanup resets it, and
    // bookScannedUnderTheUnknownCardsBoxIsLentToNobody swaps it for one with real message boxes.
    std::unique_ptr<FormFixture> m_f;
};

void DeskPanelTest::readerScanShowsReaderAndLoans() {
    FormFixture& f = *m_f;
    f.addReader(QStringLiteral("10001"), QStringLiteral("李四"), QStringLiteral("女"));
    const qint64 a = f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"), QStringLiteral("25.5"));
    const qint64 b = f.addBook(QStringLiteral("B-1"), QStringLiteral("《水浒传》"));
    const qint64 gone = f.addBook(QStringLiteral("C-1"), QStringLiteral("《已删除》"));
    // One statement for four loans of card 10001, bound per row: the copy key, barcode, lending
    // date and return date, where an empty QVariant leaves the loan open.
    const QString insert = QStringLiteral(
        "INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间, 入库时间) VALUES ('10001', ?, ?, ?, ?)");
    f.exec(insert, {a, QStringLiteral("A-1"), QStringLiteral("2026-03-01"), QStringLiteral("2026-03-05")});
    f.exec(insert, {b, QStringLiteral("B-1"), QStringLiteral("2026-02-01"), QVariant()});
    f.exec(insert, {a, QStringLiteral("A-1"), QStringLiteral("2026-04-02"), QVariant()});
    // The loan of C-1 stays in 借阅记录 while its catalogue row is deleted next, so the grid must
    // leave out loans whose copy no longer exists.
    f.exec(insert, {gone, QStringLiteral("C-1"), QStringLiteral("2026-04-03"), QVariant()});
    f.exec(QStringLiteral("DELETE FROM 图书目录 WHERE ID = ?"), {gone});

    openDesk();
    // Opening the desk puts focus in the scan box, so the first scan needs no click.
    QVERIFY(scanBox()->hasFocus());
    scan(QStringLiteral("10001"));
    // A known card raises no message; the fixture records every message in messages.shown instead
    // of showing it.
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(f.form().deskPanel()->currentReaderCard(), QStringLiteral("10001"));
    QCOMPARE(label("Label28"), QStringLiteral("10001"));
    QCOMPARE(label("Label5"), QStringLiteral("李四"));
    QCOMPARE(label("Label7"), QStringLiteral("女"));
    // After each scan the box is emptied and keeps focus, ready for the next code.
    QCOMPARE(scanBox()->text(), QString());
    QVERIFY(scanBox()->hasFocus());

    DataGrid* g = grid();
    QCOMPARE(g->headings(),
             (QStringList{"条形码", "书名", "金额", "出借时间", "入库时间", "应还日期", "续借次数"}));
    // Widths are given as these numbers divided by 15: 1800 gives 120 pixels, 600 gives 40.
    const int widths[] = {1800, 2300, 600, 1300, 1300, 1300, 900};
    for (int column = 0; column < 7; ++column)
        QCOMPARE(g->columnWidth(column), widths[column] / 15);
    // Open loans first, newest lending first; the loan of the deleted copy is not listed.
    QCOMPARE(g->rowCountAll(), 3);
    // Row 1 is A-1 lent 2026-04-02, row 2 is B-1 lent 2026-02-01 and still out with an empty 入库时间,
    // row 3 is the earlier A-1 loan returned 2026-03-05.
    QCOMPARE(g->text(1, 3), QStringLiteral("2026-4-2"));
    QCOMPARE(g->text(2, 0), QStringLiteral("B-1"));
    QCOMPARE(g->text(2, 4), QString());
    QCOMPARE(g->text(3, 1), QStringLiteral("《红楼梦》"));
    QCOMPARE(g->text(3, 2), QStringLiteral("25.5"));
    QCOMPARE(g->text(3, 4), QStringLiteral("2026-3-5"));
}

void DeskPanelTest::refusedCodes_data() {
    QTest::addColumn<QString>("reader"); // scanned first, "" for none
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    const QString noReader = QStringLiteral("目前借阅人员的编号还未输入，不能进行书籍的借阅归还操作！");
    const QString noBook = QStringLiteral("在数据库中无此书藉！");
    // Codes are told apart by length: exactly five characters, blanks counted, are looked up as a
    // card ("BK-01", even though a book has that barcode, or "1234 "); others as a barcode ("12345
    // " is six). An empty code gets the no-reader refusal before any reader and the no-book
    // refusal after one.
    QTest::newRow("barcode before any reader") << ""
                                               << "A-1" << noReader;
    QTest::newRow("empty code before any reader") << ""
                                                  << "" << noReader;
    QTest::newRow("unknown card") << ""
                                  << "99999" << QStringLiteral("    无此阅览证号！");
    QTest::newRow("five-character barcode is a card") << ""
                                                      << "BK-01" << QStringLiteral("    无此阅览证号！");
    QTest::newRow("four digits and a blank is a card") << ""
                                                       << "1234 " << QStringLiteral("    无此阅览证号！");
    QTest::newRow("unknown barcode") << "10001"
                                     << "X-4040" << noBook;
    QTest::newRow("empty code") << "10001"
                                << "" << noBook;
    QTest::newRow("five digits and a blank is a barcode") << "10001"
                                                          << "12345 " << noBook;
}

void DeskPanelTest::refusedCodes() {
    QFETCH(QString, reader);
    QFETCH(QString, code);
    QFETCH(QString, message);
    FormFixture& f = *m_f;
    f.addReader(QStringLiteral("10001"), QStringLiteral("李四"));
    f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    // A book with the five-character barcode BK-01 exists, so the refusal of that row proves the
    // code went to the card lookup.
    f.addBook(QStringLiteral("BK-01"), QStringLiteral("《五位》"));
    openDesk();
    if (!reader.isEmpty())
        scan(reader);
    scan(code);
    // Exactly one message each time; the checks below add that the box is cleared, no loan is
    // written and no operation is shown in Label18.
    QCOMPARE(f.messages.shown, QStringList{message});
    QCOMPARE(scanBox()->text(), QString());
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 0);
    QCOMPARE(label("Label18"), QString());
}

// Unlike the old desk, a card that no reader holds leaves nobody current:
// the next book is lent to nobody, not to the reader shown before, who may
// have left the desk.
void DeskPanelTest::unknownCardClearsTheReader() {
    FormFixture& f = *m_f;
    f.addReader(QStringLiteral("10001"), QStringLiteral("李四"), QStringLiteral("女"));
    f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《水浒传》"));
    openDesk();
    scan(QStringLiteral("10001"));
    scan(QStringLiteral("A-1"));
    // After the lend of A-1 the reader-state label is empty; it only speaks when something is
    // wrong with the reader.
    QCOMPARE(label("deskReaderState"), QString());
    // Five digits, so looked up as a card, and no reader holds it.
    scan(QStringLiteral("20002"));
    QCOMPARE(f.messages.shown, QStringList{QStringLiteral("    无此阅览证号！")});
    QCOMPARE(f.form().deskPanel()->currentReaderCard(), QString());
    for (const char* reader : {"Label28", "Label5", "Label7"})
        QVERIFY2(label(reader).isEmpty(), reader);
    QCOMPARE(label("deskReaderState"),
             QStringLiteral("阅览证“20002”无此读者，目前没有借阅人员，请扫描阅览证。"));
    QVERIFY(visible("deskReaderState"));
    QCOMPARE(grid()->rowCountAll(), 0);
    QCOMPARE(label("Label11"), QStringLiteral("A-1")); // book details stay
    QCOMPARE(label("Label18"), QStringLiteral("出借"));
    f.messages.clear();
    // With nobody current, B-1 gets the no-reader refusal instead of going to card 10001.
    scan(QStringLiteral("B-1"));
    QCOMPARE(f.messages.shown,
             QStringList{QStringLiteral("目前借阅人员的编号还未输入，不能进行书籍的借阅归还操作！")});
    // Only the lend made before the unknown card is in the table.
    QCOMPARE(f.rows(QStringLiteral("SELECT 阅览证, 条形码 FROM 借阅记录")),
             (QList<QVariantList>{{QStringLiteral("10001"), QStringLiteral("A-1")}}));
    // The reader's card scanned again makes the reader current, with the loans.
    f.messages.clear();
    scan(QStringLiteral("10001"));
    QCOMPARE(label("Label5"), QStringLiteral("李四"));
    QCOMPARE(label("deskReaderState"), QString());
    QCOMPARE(grid()->rowCountAll(), 1);
    // A-1 scanned while its holder is current is a return, shown as 入库 in Label18.
    scan(QStringLiteral("A-1"));
    QCOMPARE(label("Label18"), QStringLiteral("入库"));
    // Another visit to the desk keeps reader and loans.
    f.trigger(QStringLiteral("tushuluru"));
    // Coming back to the desk reads no new card and shows no message.
    openDesk();
    QCOMPARE(f.form().deskPanel()->currentReaderCard(), QStringLiteral("10001"));
    QCOMPARE(grid()->rowCountAll(), 1);
    QVERIFY(f.messages.shown.isEmpty());
}

// The desk as a scanner drives it, with the window's own message boxes: a
// pupil's card is not registered, and his book, scanned while the box says
// so, neither closes the box nor goes to the pupil before; scanned again
// once the box is closed, it is lent to nobody.
void DeskPanelTest::bookScannedUnderTheUnknownCardsBoxIsLentToNobody() {
    // Replaces the fixture made by init with one that lets the window show its real QMessageBox,
    // so scans can reach the box as a scanner's keystrokes would.
    m_f = std::make_unique<FormFixture>(FormFixture::Boxes::Real);
    FormFixture& f = *m_f;
    f.addReader(QStringLiteral("30001"), QStringLiteral("王五"));
    f.addBook(QStringLiteral("9787111000001"), QStringLiteral("《第一本》"));
    f.addBook(QStringLiteral("9787111000002"), QStringLiteral("《第二本》"));
    openDesk();
    QWidget* window = &f.form();
    scanOnWindow(window, QStringLiteral("30001"));
    scanOnWindow(window, QStringLiteral("9787111000001"));
    QCOMPARE(label("Label18"), QStringLiteral("出借"));

    QStringList seen;
    bool nobodyWhileUp = false;
    whenMessageBoxUp([&](QMessageBox* box) {
        seen << box->text();
        // Records whether the reader was already cleared while the box is still showing, not just
        // after it closes.
        nobodyWhileUp = label("Label28").isEmpty() && f.form().deskPanel()->currentReaderCard().isEmpty();
        scanOnWindow(box, QStringLiteral("9787111000002")); // the pupil's book
        // The scan into the box neither closes it nor is acted on: the box stays visible and its
        // text gains a sentence naming the code that was not taken.
        seen << (box->isVisible() ? box->text() : QString());
        clickOnWindow(box->button(QMessageBox::Ok)); // the librarian closes it
    });
    scanOnWindow(window, QStringLiteral("30009"));
    QCOMPARE(seen,
             (QStringList{QStringLiteral("    无此阅览证号！"),
                          QStringLiteral("    无此阅览证号！\n\n本提示未关闭时扫描的“9787111000002”没有收"
                                         "下，关闭本提示后请重新扫描。")}));
    QVERIFY(nobodyWhileUp);
    auto* notice = f.form().findChild<QLabel*>(QStringLiteral("scanNotice"));
    // The notice beside the scan box appears once the box has closed and events have run, so
    // QTRY_VERIFY waits for it.
    QTRY_VERIFY(notice && notice->isVisible());
    QCOMPARE(notice->text(), QStringLiteral("提示框未关闭时扫描的“9787111000002”没有收下，请重新扫描。"));

    // The librarian scans the book again: nobody is current, so nobody gets it.
    QString refusal;
    whenMessageBoxUp([&](QMessageBox* box) {
        refusal = box->text();
        // Enter by hand closes the refusal box, as a librarian pressing Enter would.
        enterByHand(box);
    });
    scanOnWindow(window, QStringLiteral("9787111000002"));
    QCOMPARE(refusal, QStringLiteral("目前借阅人员的编号还未输入，不能进行书籍的借阅归还操作！"));
    // Only the first book's loan exists, and only one copy is marked out, so the book scanned
    // under the box went to nobody.
    QCOMPARE(f.rows(QStringLiteral("SELECT 阅览证, 条形码 FROM 借阅记录")),
             (QList<QVariantList>{{QStringLiteral("30001"), QStringLiteral("9787111000001")}}));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 图书目录 WHERE 出借时间 IS NOT NULL")).toInt(), 1);
    QCOMPARE(scanBox()->text(), QString());
    // Focus is back in the empty scan box after both boxes.
    QCOMPARE(f.form().focusWidget(), scanBox());
}

void DeskPanelTest::lendsAFreeCopy() {
    FormFixture& f = *m_f;
    // Name and sex are NULL; the labels show empty text for them instead of failing.
    f.addReader(QStringLiteral("10001"), QVariant(), QVariant()); // Null name and sex
    const qint64 id = f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"), QStringLiteral("25.5"));
    openDesk();
    scan(QStringLiteral("10001"));
    QCOMPARE(label("Label5"), QString());
    scan(QStringLiteral("A-1"));
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(label("Label18"), QStringLiteral("出借"));
    // Label25 is shown for a lend and Label26 for a return; returnsAndLendsAgain checks the
    // opposite pair.
    QVERIFY(visible("Label25"));
    QVERIFY(!visible("Label26"));
    QCOMPARE(label("Label11"), QStringLiteral("A-1"));
    QCOMPARE(label("Label9"), QStringLiteral("《红楼梦》"));
    QCOMPARE(label("Label13"), QStringLiteral("25.5"));
    QCOMPARE(label("Label15"), today());
    // Label17 holds the return date, empty for a lend.
    QCOMPARE(label("Label17"), QString());
    // The lend is written twice: the catalogue row gets the card and lending date, and a loan
    // record is opened with the copy's key and a NULL 入库时间.
    QCOMPARE(f.rows(QStringLiteral("SELECT 阅览证, 出借时间 FROM 图书目录")),
             (QList<QVariantList>{{QStringLiteral("10001"), todayStored()}}));
    QCOMPARE(f.rows(QStringLiteral("SELECT 阅览证, 书藉ID, 条形码, 出借时间, 入库时间 FROM 借阅记录")),
             (QList<QVariantList>{
                 {QStringLiteral("10001"), id, QStringLiteral("A-1"), todayStored(), QVariant()}}));
    QCOMPARE(grid()->text(1, 0), QStringLiteral("A-1"));
    QCOMPARE(grid()->text(1, 3), today());
    QCOMPARE(scanBox()->text(), QString());
    QVERIFY(scanBox()->hasFocus());
}

void DeskPanelTest::lendsTheFreeCopyAmongCopiesOut() {
    FormFixture& f = *m_f;
    f.addReader(QStringLiteral("10001"), QStringLiteral("甲"));
    f.addReader(QStringLiteral("20002"), QStringLiteral("乙"));
    f.addReader(QStringLiteral("30003"), QStringLiteral("丙"));
    f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    // Three catalogue rows share barcode A-1; the last one's key is kept to see who holds it.
    const qint64 third = f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    openDesk();
    // Three readers each scan A-1 in turn; each scan must find a copy nobody holds, and no message
    // is shown.
    scan(QStringLiteral("20002"));
    scan(QStringLiteral("A-1"));
    scan(QStringLiteral("30003"));
    scan(QStringLiteral("A-1"));
    scan(QStringLiteral("10001"));
    scan(QStringLiteral("A-1"));
    QVERIFY(f.messages.shown.isEmpty());
    // The assert expects the last free copy, the one with the highest key, to go to the last
    // reader.
    QCOMPARE(f.scalar(QStringLiteral("SELECT 阅览证 FROM 图书目录 WHERE ID = ?"), {third}).toString(),
             QStringLiteral("10001"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录 WHERE 入库时间 IS NULL")).toInt(), 3);
}

void DeskPanelTest::refusesWhenEveryCopyIsOut() {
    FormFixture& f = *m_f;
    f.addReader(QStringLiteral("10001"), QStringLiteral("甲"));
    f.addReader(QStringLiteral("20002"), QStringLiteral("乙"));
    f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    // One copy out with a card that has no reader record (no name).
    f.exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = '20002', 出借时间 = '2026-01-02' WHERE ID = 1"));
    f.exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = '90009', 出借时间 = '2026-01-03' WHERE ID = 2"));
    openDesk();
    scan(QStringLiteral("10001"));
    scan(QStringLiteral("A-1"));
    // Every holder is named with the reader's name in brackets, empty for a card with no reader;
    // 90009, on key 2 and lent on 2026-01-03, comes before 20002.
    QCOMPARE(f.messages.shown,
             QStringList{QStringLiteral("《红楼梦》 已被阅览证号为 90009() 20002(乙) "
                                        "的读者借走，此次操作为误操作,或为非登记在数据库中的外来书籍！")});
    // With no copy free nothing is lent: Label18 shows 未识别, neither indicator label is shown and
    // no loan record exists.
    QCOMPARE(label("Label18"), QStringLiteral("未识别"));
    QVERIFY(!visible("Label25"));
    QVERIFY(!visible("Label26"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 0);
    QCOMPARE(scanBox()->text(), QString());
}

void DeskPanelTest::returnsAndLendsAgain() {
    FormFixture& f = *m_f;
    f.addReader(QStringLiteral("10001"), QStringLiteral("甲"));
    const qint64 id = f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    openDesk();
    scan(QStringLiteral("10001"));
    scan(QStringLiteral("A-1"));
    // The second scan of A-1 by its holder is a return, and Label15 and Label17 then both show
    // today.
    scan(QStringLiteral("A-1"));
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(label("Label18"), QStringLiteral("入库"));
    QVERIFY(!visible("Label25"));
    QVERIFY(visible("Label26"));
    QCOMPARE(label("Label15"), today());
    QCOMPARE(label("Label17"), today());
    // A return sets the catalogue card to an empty string, not NULL, and the lending date to NULL.
    QCOMPARE(f.rows(QStringLiteral("SELECT 阅览证, 出借时间 FROM 图书目录")),
             (QList<QVariantList>{{QStringLiteral(""), QVariant()}}));
    // The return closes the same loan record instead of adding one.
    QCOMPARE(f.rows(QStringLiteral("SELECT 书藉ID, 出借时间, 入库时间 FROM 借阅记录")),
             (QList<QVariantList>{{id, todayStored(), todayStored()}}));
    QCOMPARE(grid()->text(1, 4), today());

    scan(QStringLiteral("A-1")); // the reader no longer holds it: lent again
    QCOMPARE(label("Label18"), QStringLiteral("出借"));
    // Lending again opens a second record, which sorts above the closed one in the grid.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 2);
    QCOMPARE(grid()->text(1, 4), QString()); // the open loan on top
    QCOMPARE(grid()->text(2, 4), today());
}

void DeskPanelTest::returnsCopiesLentOnDifferentDays() {
    FormFixture& f = *m_f;
    f.addReader(QStringLiteral("10001"), QStringLiteral("甲"));
    const qint64 first = f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    const qint64 second = f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    // Two copies of A-1 are put out to 10001 on different days, each with its own open loan
    // record.
    const QString lend = QStringLiteral("UPDATE 图书目录 SET 阅览证 = '10001', 出借时间 = ? WHERE ID = ?");
    const QString loan = QStringLiteral(
        "INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间) VALUES ('10001', ?, 'A-1', ?)");
    f.exec(lend, {QStringLiteral("2026-05-01"), first});
    f.exec(loan, {first, QStringLiteral("2026-05-01")});
    f.exec(lend, {QStringLiteral("2026-06-01"), second});
    f.exec(loan, {second, QStringLiteral("2026-06-01")});
    openDesk();
    scan(QStringLiteral("10001"));
    scan(QStringLiteral("A-1"));
    // The first return takes the copy lent earlier, 2026-05-01, shown as "2026-5-1"; only the
    // 2026-06-01 loan stays open.
    QCOMPARE(label("Label15"), QStringLiteral("2026-5-1"));
    QCOMPARE(f.rows(QStringLiteral("SELECT 出借时间 FROM 借阅记录 WHERE 入库时间 IS NULL")),
             (QList<QVariantList>{{QStringLiteral("2026-06-01")}}));
    // The next scan of A-1 returns the remaining copy, leaving no open loan and no copy marked
    // out.
    scan(QStringLiteral("A-1"));
    QCOMPARE(label("Label15"), QStringLiteral("2026-6-1"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录 WHERE 入库时间 IS NULL")).toInt(), 0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 图书目录 WHERE 出借时间 IS NOT NULL")).toInt(), 0);
}

void DeskPanelTest::returnsACopyWithoutLoanRecord() {
    FormFixture& f = *m_f;
    f.addReader(QStringLiteral("10001"), QStringLiteral("甲"));
    f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    // No WHERE clause: the only copy is marked out to 10001 without any loan record.
    f.exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = '10001', 出借时间 = '2026-05-01'"));
    openDesk();
    scan(QStringLiteral("10001"));
    // The return works from the catalogue row alone and raises no message.
    scan(QStringLiteral("A-1"));
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(label("Label18"), QStringLiteral("入库"));
    QCOMPARE(label("Label17"), today());
    QCOMPARE(f.rows(QStringLiteral("SELECT 阅览证, 出借时间 FROM 图书目录")),
             (QList<QVariantList>{{QStringLiteral(""), QVariant()}}));
}

void DeskPanelTest::valuesWithApostrophesAreLookedUp() {
    FormFixture& f = *m_f;
    // "O'Br1" has five characters, so it is scanned as a card; "it's-1" has six, so it is a
    // barcode.
    f.addReader(QStringLiteral("O'Br1"), QStringLiteral("O'Brien"));
    f.addBook(QStringLiteral("it's-1"), QStringLiteral("《Finnegan's Wake》"));
    openDesk();
    scan(QStringLiteral("O'Br1"));
    scan(QStringLiteral("it's-1"));
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(label("Label5"), QStringLiteral("O'Brien"));
    // The loan record holds both values with their apostrophes whole.
    QCOMPARE(
        f.scalar(QStringLiteral("SELECT 阅览证 FROM 借阅记录 WHERE 条形码 = ?"), {QStringLiteral("it's-1")})
            .toString(),
        QStringLiteral("O'Br1"));
    // Scanned again by the same reader it is returned, so the lookup by holder also finds the
    // value.
    scan(QStringLiteral("it's-1"));
    QCOMPARE(label("Label18"), QStringLiteral("入库"));
}

void DeskPanelTest::keepsLargeCopyKeysAndManyHolders() {
    FormFixture& f = *m_f;
    f.addReader(QStringLiteral("10001"), QStringLiteral("甲"));
    // A key beyond 16 bits is kept whole in the loan record.
    f.exec(QStringLiteral(
        "INSERT INTO 图书目录 (ID, 序号, 条形码, 书名) VALUES (70000, 1, 'BIG-01', '《大》')"));
    // Sixty copies of one barcode, all out: every holder is named.
    for (int i = 0; i < 60; ++i) {
        // Pads to four digits: i = 7 gives "C0007", so all sixty cards have the same length.
        const QString card = QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0'));
        // 序号 runs from 2 upwards, past the 1 given to BIG-01; every copy is out on 2026-01-01.
        f.exec(QStringLiteral("INSERT INTO 图书目录 (序号, 条形码, 书名, 阅览证, 出借时间) VALUES (?, "
                              "'MANY', '《多》', ?, '2026-01-01')"),
               {i + 2, card});
    }
    openDesk();
    scan(QStringLiteral("10001"));
    scan(QStringLiteral("BIG-01"));
    // The loan record's copy key reads back as 70000, not cut down to a smaller width.
    QCOMPARE(f.scalar(QStringLiteral("SELECT 书藉ID FROM 借阅记录")).toLongLong(), 70000);
    QCOMPARE(grid()->text(1, 0), QStringLiteral("BIG-01"));
    scan(QStringLiteral("MANY"));
    // All sixty holders go into a single message.
    QCOMPARE(f.messages.shown.size(), 1);
    const QString message = f.messages.shown.first();
    // Holders run from C0059 down to C0000; none has a reader record, so each has empty brackets.
    QVERIFY(message.startsWith(QStringLiteral("《多》 已被阅览证号为 C0059() C0058() ")));
    QVERIFY(message.contains(QStringLiteral(" C0000() 的读者借走")));
    // Sixty pairs of empty brackets show no holder was dropped from the message.
    QCOMPARE(message.count(QStringLiteral("()")), 60);
}

void DeskPanelTest::realMessageBoxHasNoIcon() {
    // The window's own message boxes: caption, text, no icon, an OK button.
    FormFixture& f = *m_f;
    // A MainWindow built here with no pause and no repeat guard, so the window's real QMessageBox
    // appears instead of the fixture's recorded messages.
    PanelContext context;
    context.db = f.db();
    context.dataDir = f.dataDir();
    context.settings.pauseMilliseconds = 0;
    context.settings.repeatGuardMilliseconds = 0;
    MainWindow form(context);
    form.show();
    form.openDesk();
    QString text;
    QString caption;
    // Starts as Warning so that, if no box ever appears, the NoIcon check fails.
    QMessageBox::Icon icon = QMessageBox::Warning;
    QList<QAbstractButton*> buttons;
    // A zero timer fires inside the event loop the modal box runs, after the Return below opens
    // it; it reads the box and clicks OK so keyClick can return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A failing QVERIFY here only leaves the lambda; the later comparisons then fail on the
        // empty text.
        QVERIFY(box);
        text = box->text();
        caption = box->windowTitle();
        icon = box->icon();
        buttons = box->buttons();
        QCOMPARE(box->standardButtons(), QMessageBox::Ok);
        box->button(QMessageBox::Ok)->click();
    });
    auto* box = form.findChild<QLineEdit*>(QStringLiteral("Text3"));
    // B-1 with no reader current brings up the no-reader refusal.
    QTest::keyClicks(box, QStringLiteral("B-1"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(text, QStringLiteral("目前借阅人员的编号还未输入，不能进行书籍的借阅归还操作！"));
    QCOMPARE(caption, QStringLiteral("FolivantV1.6"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    // One button in all, and it is the OK button.
    QCOMPARE(buttons.size(), 1);
}

void DeskPanelTest::failedScanLeavesTheDeskReady_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("indicator"); // once the lock is gone
    QTest::newRow("lending") << QStringLiteral("A-2") << QStringLiteral("出借") << QStringLiteral("出借");
    QTest::newRow("return") << QStringLiteral("A-1") << QStringLiteral("归还") << QStringLiteral("入库");
}

void DeskPanelTest::failedScanLeavesTheDeskReady() {
    // Another desk holds the database for writing past the wait.
    QFETCH(QString, code);
    QFETCH(QString, action);
    QFETCH(QString, indicator);
    FormFixture& f = *m_f;
    f.addReader(QStringLiteral("10001"), QStringLiteral("甲"));
    f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    f.addBook(QStringLiteral("A-2"), QStringLiteral("《水浒传》"));
    openDesk();
    scan(QStringLiteral("10001"));
    scan(QStringLiteral("A-1"));
    QCOMPARE(label("Label18"), QStringLiteral("出借"));
    // The loan records before the blocked scan, to prove nothing changes.
    const QList<QVariantList> stored = f.rows(QStringLiteral("SELECT * FROM 借阅记录"));

    // The program's wait for a locked database is shortened so the scan gives up quickly instead
    // of waiting out its normal time.
    ScratchDatabase::shortenWaits(f.db()); // the program's own wait, shortened
    QStringList whileShown;                // the indicator and the scan box while the message is shown
    {
        // A second connection to the same scratch database, under its own name, plays another
        // desk.
        QSqlDatabase other = f.scratch().open(QStringLiteral("other-desk"));
        {
            Transaction holding(other); // another desk writing
            holding.holdTables({QStringLiteral("图书目录"), QStringLiteral("借阅记录")});
            // Runs while the message is shown, to catch any indicator or box text the desk sets
            // before the message.
            f.messages.onMessage = [&](const QString&) {
                whileShown << label("Label18") << scanBox()->text();
            };
            scan(code);
            // Cleared before the transaction ends, so later messages are not captured.
            f.messages.onMessage = nullptr;
        }
        // The transaction ends with its scope, then the handle is closed and goes out of scope,
        // before the named connection is released.
        other.close();
    }
    Connection(QStringLiteral("other-desk")).release();

    QCOMPARE(f.messages.shown.size(), 1);
    const QString shown = f.messages.shown.first();
    // The message starts with the action that failed and names the database file and that it is
    // occupied (占用).
    QVERIFY2(shown.startsWith(action + QStringLiteral("没有完成：")), qPrintable(shown));
    QVERIFY2(shown.contains(DatabaseProblem::fileOf(f.db())), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("占用")), qPrintable(shown));
    // Ready for the next scan; nothing claims the operation that didn't happen,
    // not even while the message is shown.
    QCOMPARE(whileShown, (QStringList{QString(), QString()}));
    QCOMPARE(scanBox()->text(), QString());
    QVERIFY(scanBox()->hasFocus());
    // No operation and no book details are left shown after the failure.
    QCOMPARE(label("Label18"), QString());
    QVERIFY(!visible("Label25"));
    QVERIFY(!visible("Label26"));
    for (const char* detail : {"Label11", "Label9", "Label13", "Label15", "Label17"})
        QCOMPARE(label(detail), QString());
    // The loan records are the same as before the blocked scan.
    QCOMPARE(f.rows(QStringLiteral("SELECT * FROM 借阅记录")), stored);
    // The grid still has the one A-1 loan, still open.
    QCOMPARE(grid()->rowCountAll(), 1);
    QCOMPARE(grid()->text(1, 4), QString());

    f.messages.clear();
    // With the lock gone the same code now lends A-2 or returns A-1 without a message.
    scan(code);
    QCOMPARE(f.messages.shown, QStringList());
    QCOMPARE(label("Label18"), indicator);
    QCOMPARE(label("Label11"), code);
}

void DeskPanelTest::readerChangedAtAnotherDeskIsClearedNotLentTo_data() {
    // What another desk did after this desk scanned 44444 (张三).
    QTest::addColumn<bool>("cardPassedOn"); // and gave 44444 to a new reader
    // Each row runs the same change; the second also gives 44444 to a new reader.
    QTest::newRow("card changed") << false;
    QTest::newRow("card changed and given to another reader") << true;
}

void DeskPanelTest::readerChangedAtAnotherDeskIsClearedNotLentTo() {
    QFETCH(bool, cardPassedOn);
    FormFixture& f = *m_f;
    f.addReader(QStringLiteral("44444"), QStringLiteral("张三"), QStringLiteral("男"));
    const qint64 copy = f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    // A closed loan, so the reader shows one row in the grid.
    f.exec(QStringLiteral("INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间, 入库时间) "
                          "VALUES ('44444', ?, 'A-1', '2026-03-01', '2026-03-02')"),
           {copy});
    openDesk();
    scan(QStringLiteral("44444"));
    QCOMPARE(grid()->rowCountAll(), 1);
    {
        QSqlDatabase other = f.scratch().open(QStringLiteral("other-desk"));
        // Readers works on the other connection, as another desk would.
        Readers readers(other);
        const qint64 id = f.scalar(QStringLiteral("SELECT ID FROM 用户数据")).toLongLong();
        // change takes the stored record, with its key, and the new one: the card becomes 55555,
        // name and sex unchanged.
        QVERIFY(
            readers
                .change({id, {QStringLiteral("44444"), QStringLiteral("张三"), QStringLiteral("男"), {}, {}}},
                        {QStringLiteral("55555"), QStringLiteral("张三"), QStringLiteral("男"), {}, {}})
                .done());
        // Card 44444 then belongs to a different reader, so a lookup by card alone would find
        // someone else.
        if (cardPassedOn)
            QVERIFY(
                readers.add({QStringLiteral("44444"), QStringLiteral("李四"), QStringLiteral("女"), {}, {}})
                    .done());
        other.close();
    }
    Connection(QStringLiteral("other-desk")).release();
    // Every row of both tables, to show the refused scan writes nothing.
    const QList<QVariantList> before =
        f.rows(QStringLiteral("SELECT * FROM 图书目录")) + f.rows(QStringLiteral("SELECT * FROM 借阅记录"));

    // The reader shown is checked again before writing; in both rows the reader scanned under
    // 44444 is no longer there, so the desk refuses with that card and name.
    scan(QStringLiteral("A-1"));
    QCOMPARE(f.messages.shown,
             QStringList{Messages::currentReaderGone(QStringLiteral("44444"), QStringLiteral("张三"))});
    QCOMPARE(f.rows(QStringLiteral("SELECT * FROM 图书目录")) +
                 f.rows(QStringLiteral("SELECT * FROM 借阅记录")),
             before);
    // No reader shown: no name, no card, no loans, no operation; ready for the next card.
    for (const char* shown : {"Label28", "Label5", "Label7", "Label18", "Label11", "Label9"})
        QCOMPARE(label(shown), QString());
    QVERIFY(!visible("Label25"));
    QCOMPARE(f.form().deskPanel()->currentReaderCard(), QString());
    QCOMPARE(grid()->rowCountAll(), 0);
    QCOMPARE(scanBox()->text(), QString());
    QVERIFY(scanBox()->hasFocus());

    f.messages.clear();
    // With nobody current, A-1 gets the no-reader refusal.
    scan(QStringLiteral("A-1"));
    QCOMPARE(f.messages.shown, QStringList{Messages::noCurrentReader()});
    // The new card makes the same reader current again.
    scan(QStringLiteral("55555"));
    QCOMPARE(label("Label5"), QStringLiteral("张三"));
    scan(QStringLiteral("A-1"));
    QCOMPARE(f.messages.shown, QStringList{Messages::noCurrentReader()});
    QCOMPARE(label("Label18"), QStringLiteral("出借"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT 阅览证 FROM 图书目录")).toString(), QStringLiteral("55555"));
}

// A reader whose category lends 2 copies for 14 days, with one renewal of
// 10 days: the limit, a renewal chosen in the grid and by F6, a renewal
// after another desk renewed, a lost mark, the found question and a
// damaged return, each as the desk shows it.
void DeskPanelTest::lendingRulesThroughTheWindow() {
    FormFixture& f = *m_f;
    // A fixed today makes the due dates below fixed: 2026-03-02.
    Dates::setFixedToday(QDate(2026, 3, 2));
    f.addReader(QStringLiteral("10001"), QStringLiteral("李四"));
    // The category lends 2 copies for 14 days and allows 1 renewal of 10 days.
    f.exec(QStringLiteral("INSERT INTO 读者类别 (名称, 借期, 最多册数, 最多续借, 续借天数, 超期停借) "
                          "VALUES ('学生', 14, 2, 1, 10, 0)"));
    // Every reader, here only 10001, is put in that category.
    f.exec(QStringLiteral("UPDATE 用户数据 SET 类别ID = (SELECT ID FROM 读者类别 WHERE 名称 = '学生')"));
    f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"), QStringLiteral("25.5"));
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《水浒传》"));
    f.addBook(QStringLiteral("C-1"), QStringLiteral("《三国》"));
    openDesk();
    scanned(QStringLiteral("10001"));
    QCOMPARE(label("deskReaderCategory"), QStringLiteral("学生：在借 0 册，最多 2 册"));
    scanned(QStringLiteral("A-1"));
    // Due date is lending day plus 借期: 2026-03-02 plus 14 days is 2026-03-16.
    QCOMPARE(label("deskDueOn"), QStringLiteral("2026-3-16"));
    scanned(QStringLiteral("B-1"));
    QCOMPARE(label("deskReaderCategory"), QStringLiteral("学生：在借 2 册，最多 2 册"));
    // A third book is refused at the limit of 2, and no third loan is written.
    scanned(QStringLiteral("C-1"));
    QCOMPARE(f.messages.shown,
             QStringList{Messages::readerAtLimit(QStringLiteral("10001"), QStringLiteral("李四"), 2, 2)});
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 2);
    f.messages.clear();

    // 续借 on the row chosen: the older loan, A-1, in row 2.
    QCOMPARE(loanCell(2, Desk::LoanColumn::Barcode), QStringLiteral("A-1"));
    // B-1, lent after A-1 on the same day, is row 1, so A-1 is row 2.
    clickLoan(2);
    f.click(QStringLiteral("deskRenew"));
    QVERIFY2(f.messages.shown.isEmpty(), qPrintable(f.messages.shown.join(QLatin1Char('\n'))));
    QCOMPARE(label("Label18"), QStringLiteral("续借"));
    // Renewal adds 续借天数 to the due date: 2026-03-16 plus 10 is 2026-03-26, and the renewal count
    // becomes 1.
    QCOMPARE(label("deskDueOn"), QStringLiteral("2026-3-26"));
    QCOMPARE(loanCell(2, Desk::LoanColumn::DueOn), QStringLiteral("2026-3-26"));
    QCOMPARE(loanCell(2, Desk::LoanColumn::Renewals), QStringLiteral("1"));
    // F6 with no row chosen: the book shown last, A-1, whose one renewal is used.
    pressOnWindow(&f.form(), Qt::Key_F6);
    // A-1 has used its one renewal, so F6 only gives a message.
    QCOMPARE(f.messages.shown,
             QStringList{Messages::renewalsUsedUp(QStringLiteral("《红楼梦》"), QStringLiteral("A-1"), 1)});
    f.messages.clear();

    // Another desk renews B-1 between the choice and the click: nothing is written here.
    clickLoan(1);
    QCOMPARE(loanCell(1, Desk::LoanColumn::Barcode), QStringLiteral("B-1"));
    // Another desk renews B-1 after the click on its row; the desk sees the loan differs from what
    // it read and writes nothing.
    f.exec(QStringLiteral("UPDATE 借阅记录 SET 续借次数 = 1, 应还日期 = '2026-03-30' WHERE 条形码 = 'B-1'"));
    f.click(QStringLiteral("deskRenew"));
    QCOMPARE(f.messages.shown, QStringList{Messages::loanChangedMeanwhile(QStringLiteral("《水浒传》"),
                                                                          QStringLiteral("B-1"))});
    QCOMPARE(loanCell(1, Desk::LoanColumn::DueOn), QStringLiteral("2026-3-30")); // read anew
    f.messages.clear();

    // 遗失 on A-1, after the question with its price: the loan ends today.
    clickLoan(2);
    // Queues a yes for the next question the desk asks.
    f.messages.answers = {true};
    f.click(QStringLiteral("deskLost"));
    QCOMPARE(f.messages.asked, QStringList{Messages::askLost(QStringLiteral("《红楼梦》"),
                                                             QStringLiteral("A-1"), QStringLiteral("25.5"))});
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(label("Label18"), QStringLiteral("遗失"));
    // A lost copy no longer counts as held: 1 of 2.
    QCOMPARE(label("deskReaderCategory"), QStringLiteral("学生：在借 1 册，最多 2 册"));
    // The lost loan ends on the fixed today, shown as "2026-3-2".
    QCOMPARE(loanCell(2, Desk::LoanColumn::ReturnedOn), QStringLiteral("2026-3-2"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT 标记 FROM 图书目录 WHERE 条形码 = 'A-1'")).toString(),
             QStringLiteral("遗失"));
    f.messages.clear();

    // Scanned again, A-1 is not lent: found, it goes back on the shelf.
    f.messages.answers = {true};
    // The lost A-1 cannot be lent, so the desk says so and then asks whether it was found; the
    // queued yes clears its 遗失 mark.
    scanned(QStringLiteral("A-1"));
    QCOMPARE(f.messages.asked,
             QStringList{Messages::askFound(QStringLiteral("《红楼梦》"), QStringLiteral("A-1"))});
    QCOMPARE(f.messages.shown,
             (QStringList{Messages::noCopyLendable(QStringLiteral("《红楼梦》"), QStringLiteral("A-1")),
                          Messages::copyFound(QStringLiteral("《红楼梦》"), QStringLiteral("A-1"))}));
    QVERIFY(f.scalar(QStringLiteral("SELECT 标记 FROM 图书目录 WHERE 条形码 = 'A-1'")).isNull());
    // Only B-1's loan is still open.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录 WHERE 入库时间 IS NULL")).toInt(), 1);
    f.messages.clear();

    // B-1 comes back damaged: 损坏, on the book just returned.
    QVERIFY(!f.find<QPushButton>(QStringLiteral("deskDamaged"))->isEnabled());
    scanned(QStringLiteral("B-1"));
    // B-1 scanned by its holder is returned, which enables 损坏 for it.
    QCOMPARE(label("Label18"), QStringLiteral("入库"));
    f.click(QStringLiteral("deskDamaged"));
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(label("Label18"), QStringLiteral("损坏"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT 标记 FROM 图书目录 WHERE 条形码 = 'B-1'")).toString(),
             QStringLiteral("损坏"));
    // Once used, 损坏 is disabled again.
    QVERIFY(!f.find<QPushButton>(QStringLiteral("deskDamaged"))->isEnabled());
    // Clears the fixed date so later tests use the real one.
    Dates::setFixedToday({});
}

// A scanner that reads twice, 30 to 300 ms apart: the second read of a
// barcode that lent or returned a book does nothing, whatever was read
// between, and says so beside the scan box; after the guard's time the
// barcode acts again. A read that wrote nothing is not guarded.
void DeskPanelTest::doubleReadIsNotActedOnTwice() {
    FormFixture& f = *m_f;
    f.addReader(QStringLiteral("10001"), QStringLiteral("李四"));
    f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《水浒传》"));
    // A 600 ms guard; restart makes the window take up the changed setting.
    f.settings().repeatGuardMilliseconds = 600;
    f.restart();
    openDesk();
    scanned(QStringLiteral("10001"));
    scanned(QStringLiteral("A-1"));
    QCOMPARE(heldBy(QStringLiteral("A-1")), QStringLiteral("10001"));
    // Waits of 10, 40 and 100 ms between reads, 150 ms in all, all within the 600 ms guard.
    for (const int gap : {30, 120, 300}) {
        QTest::qWait(gap / 3);
        scanned(QStringLiteral("a-1")); // the same code, in either case
        QCOMPARE(heldBy(QStringLiteral("A-1")), QStringLiteral("10001"));
        // The ignored read is named beside the scan box as typed, lower case.
        QCOMPARE(notice(), Messages::repeatedReadIgnored(QStringLiteral("a-1")));
        // The indicator still shows the lend; the repeat did not return the book.
        QCOMPARE(label("Label18"), QStringLiteral("出借"));
    }
    // Another book between the two reads changes nothing.
    scanned(QStringLiteral("B-1"));
    scanned(QStringLiteral("A-1"));
    QCOMPARE(heldBy(QStringLiteral("A-1")), QStringLiteral("10001"));
    QVERIFY(f.messages.shown.isEmpty());
    // Two loans, A-1 and B-1: the repeat of A-1 after B-1 wrote nothing.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 2);
    // A card read twice stays current; an unknown barcode is refused each time.
    scanned(QStringLiteral("10001"));
    // A card read twice raises no message and the reader stays current.
    scanned(QStringLiteral("10001"));
    QCOMPARE(label("Label28"), QStringLiteral("10001"));
    scanned(QStringLiteral("X-4040"));
    scanned(QStringLiteral("X-4040"));
    // One refusal per read: a read that wrote nothing is not guarded.
    QCOMPARE(f.messages.shown, QStringList(2, Messages::noSuchBook()));
    // After the guard's time the barcode acts as before: A-1 comes back.
    QTest::qWait(650);
    scanned(QStringLiteral("A-1"));
    QCOMPARE(heldBy(QStringLiteral("A-1")), QString());
    QCOMPARE(label("Label18"), QStringLiteral("入库"));
}

// 只还书 with a reader current: a pile of 50 books held by several readers
// (the current one among them) all come back to the shelf, nothing is lent,
// a book on the shelf and a card are named beside the scan box, and the
// reader stays current. Off again, the desk lends as before.
void DeskPanelTest::returnOnlyTakesBackAPileWhoeverHoldsIt() {
    FormFixture& f = *m_f;
    const QStringList cards = {QStringLiteral("10001"), QStringLiteral("10002"), QStringLiteral("10003")};
    for (const QString& card : cards)
        f.addReader(card, QString(QStringLiteral("读者") + card.right(1)));
    // n % 3 spreads the pile: 17 books to 10001, 17 to 10002 and 16 to 10003.
    for (int n = 0; n < 50; ++n) {
        const QString barcode = QStringLiteral("P-%1").arg(n);
        const qint64 id = f.addBook(barcode, QStringLiteral("《书%1》").arg(n));
        const QString card = cards[n % 3];
        f.exec(
            QStringLiteral("UPDATE 图书目录 SET 阅览证 = ?, 出借时间 = '2026-03-01', 应还日期 = '2026-03-31' "
                           "WHERE ID = ?"),
            {card, id});
        // Each copy gets a matching open loan record with the same lending and due dates.
        f.exec(QStringLiteral("INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间, 应还日期) "
                              "VALUES (?, ?, ?, '2026-03-01', '2026-03-31')"),
               {card, id, barcode});
    }
    f.addBook(QStringLiteral("S-1"), QStringLiteral("《在架》"));
    openDesk();
    scanned(QStringLiteral("10001"));
    QVERIFY(!f.find<QLabel>(QStringLiteral("deskReturnOnlyShown"))->isVisible());
    // The toggle shows its label and leaves focus in the scan box.
    f.click(QStringLiteral("deskReturnOnly"));
    QVERIFY(f.find<QLabel>(QStringLiteral("deskReturnOnlyShown"))->isVisible());
    QVERIFY(scanBox()->hasFocus());

    // Every book comes back, whichever of the three readers holds it.
    for (int n = 0; n < 50; ++n) {
        scanned(QStringLiteral("P-%1").arg(n));
        QCOMPARE(label("Label18"), QStringLiteral("入库"));
    }
    // '> ''' counts copies with a non-empty card, so 0 means every copy is back on the shelf.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 图书目录 WHERE 阅览证 > ''")).toInt(), 0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录 WHERE 入库时间 IS NULL")).toInt(), 0);
    // Still 50 records: nothing was lent while the toggle was on.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 50);
    // A book on the shelf is named beside the scan box instead of being lent.
    scanned(QStringLiteral("S-1"));
    QCOMPARE(notice(), Messages::returnOnlyBookOnShelf(QStringLiteral("《在架》"), QStringLiteral("S-1")));
    // Another card is named but ignored; 10001 stays current.
    scanned(QStringLiteral("10002"));
    QCOMPARE(notice(), Messages::returnOnlyCardIgnored(QStringLiteral("10002")));
    QCOMPARE(label("Label28"), QStringLiteral("10001"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 50);
    QVERIFY(f.messages.shown.isEmpty());

    // Toggled off, a shelf book is lent to the current reader again.
    f.click(QStringLiteral("deskReturnOnly"));
    QVERIFY(!f.find<QLabel>(QStringLiteral("deskReturnOnlyShown"))->isVisible());
    scanned(QStringLiteral("S-1"));
    QCOMPARE(heldBy(QStringLiteral("S-1")), QStringLiteral("10001"));
}

// 撤销 by the button and by Ctrl+Z in the scan box: the last action first,
// then the one before; an action whose copy another desk changed between
// it and the undo is not undone, and is said so.
void DeskPanelTest::undoTakesBackTheDesksLastActions() {
    FormFixture& f = *m_f;
    f.addReader(QStringLiteral("10001"), QStringLiteral("李四"));
    f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《水浒传》"));
    openDesk();
    scanned(QStringLiteral("10001"));
    scanned(QStringLiteral("A-1"));
    scanned(QStringLiteral("B-1"));
    // The desk's actions so far, last first: return of B-1, lend of B-1, lend of A-1.
    scanned(QStringLiteral("B-1")); // B-1 back
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录 WHERE 入库时间 IS NULL")).toInt(), 1);

    // Ctrl+Z in the scan box: the return of B-1 undone, B-1 out again.
    QVERIFY(scanBox()->hasFocus());
    // The key goes to the window and reaches the focused scan box.
    QTest::keyClick(f.form().windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(heldBy(QStringLiteral("B-1")), QStringLiteral("10001"));
    QCOMPARE(label("Label18"), QStringLiteral("撤销"));
    QCOMPARE(notice(), Messages::undoneReturn(QStringLiteral("《水浒传》"), QStringLiteral("B-1"),
                                              QStringLiteral("10001")));
    // The button: the lend of B-1 undone, its loan gone.
    f.click(QStringLiteral("deskUndo"));
    // Undoing the lend clears B-1's holder and deletes its loan record, leaving only A-1 in the
    // grid.
    QCOMPARE(heldBy(QStringLiteral("B-1")), QString());
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录 WHERE 条形码 = 'B-1'")).toInt(), 0);
    QCOMPARE(grid()->rowCountAll(), 1);
    // Another desk takes A-1 back before its lend is undone here: nothing is undone.
    f.exec(QStringLiteral(
        "UPDATE 图书目录 SET 阅览证 = '', 出借时间 = NULL, 应还日期 = NULL WHERE 条形码 = 'A-1'"));
    // A-1's loan is closed too, so both sides of the lend have changed since this desk made it.
    f.exec(QStringLiteral("UPDATE 借阅记录 SET 入库时间 = '2026-01-01' WHERE 条形码 = 'A-1'"));
    f.click(QStringLiteral("deskUndo"));
    QCOMPARE(f.messages.shown,
             QStringList{Messages::undoRefused(QStringLiteral("《红楼梦》"), QStringLiteral("A-1"))});
    // The refused undo leaves A-1's loan record in place.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 1);
    f.messages.clear();
    // The refused action is not kept for another try, so nothing is left to undo and only a notice
    // is shown.
    f.click(QStringLiteral("deskUndo"));
    QCOMPARE(notice(), Messages::nothingToUndo());
    QVERIFY(f.messages.shown.isEmpty());
}

void DeskPanelTest::librarianOnDutyNamesTheDesksWrites() {
    FormFixture& f = *m_f;
    f.addReader(QStringLiteral("10001"), QStringLiteral("李四"));
    f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    // 值班 on the menu bar, 更换值班馆员…, a name typed into the question and Enter.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        // Ticks before the dialog appears do nothing.
        if (!dialog)
            return;
        timer->stop();
        // deleteLater because the timer is still in its own timeout handler.
        timer->deleteLater();
        auto* name = dialog->findChild<QLineEdit*>();
        clickOnWindow(name);
        // Selecting the text makes the typed name replace whatever the field already held.
        name->selectAll();
        typeByHand(dialog, QStringLiteral("王老师"), 40);
        enterByHand(dialog, 40);
    });
    timer->start(50);
    chooseInMenu(&f.form(), QStringLiteral("zhiban"), QStringLiteral("genghuanzhiban"));
    QAction* shown = f.form().findChild<QAction*>(QStringLiteral("zhiban"));
    // The menu text changes after the dialog closes, so QTRY_COMPARE waits for it.
    QTRY_COMPARE(shown->text(), QStringLiteral("值班：王老师"));
    // Remembered in the data folder's settings, and named by every write of the desk.
    QCOMPARE(QSettings(f.dataDir() + QStringLiteral("/folivant.ini"), QSettings::IniFormat)
                 .value(QStringLiteral("desk/librarian"))
                 .toString(),
             QStringLiteral("王老师"));
    openDesk();
    scanned(QStringLiteral("10001"));
    scanned(QStringLiteral("A-1"));
    QCOMPARE(heldBy(QStringLiteral("A-1")), QStringLiteral("10001"));
    // The card scan writes no log row; the lend writes one, naming the librarian.
    QCOMPARE(f.rows(QStringLiteral("SELECT 操作, 操作人 FROM 操作日志")),
             (QList<QVariantList>{{QStringLiteral("出借"), QStringLiteral("王老师")}}));
    (void)OperationLog::setLibrarian(f.dataDir(), QString());
}

// QTEST_MAIN makes the QApplication the widgets need and runs each private slot.
QTEST_MAIN(DeskPanelTest)
#include "tst_deskpanel.moc"
