// The catalogue panel driven through the real window: grid, boxes, buttons, messages.
#include "FormFixture.h"
#include "WindowClicks.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CataloguePanel.h"
#include "circulation/Desk.h"
#include "common/Dates.h"
#include "common/Messages.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "rules/Invariants.h"
#include "ui/DataGrid.h"
#include "ui/Layout.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

// Drives the catalogue panel of the main form through its real widgets and checks both the stored
// rows and what the window shows. Each test gets a fresh FormFixture from init, which cleanup
// destroys, and today's date is pinned once for the whole run. A test seeds rows through the
// fixture and opens the panel by triggering its action. It then types into the four boxes, clicks
// grid rows and presses buttons found by object name, and compares the database, the grid's rows,
// current row, highlight and focus, and the messages the fixture recorded. The helpers convert
// 1-based grid rows to 0-based model indexes and can let a second desk act on a connection of its
// own between a click and a button press. The grid lists newest first, so with n records grid row
// r shows 序号 n - r + 1.
class CataloguePanelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Records added through the panel carry this pinned date, stored as 2026-03-05; books seeded
    // through the fixture carry 2026-01-05 instead, which is how the tests tell the two apart.
    void initTestCase() { Dates::setFixedToday(QDate(2026, 3, 5)); }
    // QtTest calls init before every test function and before every data row, so no rows, messages
    // or scripted answers carry over from one case to the next.
    void init() { m_f = std::make_unique<FormFixture>(); }
    void cleanup() { m_f.reset(); }

    void openingShowsNewestFirst();
    void openingAnEmptyCatalogue();
    void tabOrder();
    void addsACopy();
    void addRefusals_data();
    void addRefusals();
    void firstRecordOfAnEmptyCatalogueEndsTheProgram();
    void barcodeLookup();
    void lookupAndDeleteFarDownALargeCatalogue();
    void enterInOtherBoxesIsLeftToThem();
    void gridClickFillsTheBoxes();
    void changesTheRecordOfTheCurrentRow();
    void changeRefusesAReaderCard();
    void deleteRenumbers_data();
    void deleteRenumbers();
    void deleteOfACopyOutIsRefused();
    void enterAfterADeleteDeletesNothingMore();
    void anotherDeskBetweenClickAndButton_data();
    void anotherDeskBetweenClickAndButton();
    void deletingTheOnlyRecordLeavesAnEmptyGrid();
    void changeAndDeleteWithoutADataRowDoNothing();
    void clear_data();
    void clear();
    void marksTheCopyOfTheCurrentRow_data();
    void marksTheCopyOfTheCurrentRow();
    void aScanMarksNothingWhileTheMenuIsOpen();

private:
    FormFixture& f() { return *m_f; }
    // Boxes 0 to 3 hold barcode, title, price and owner, the order fill and boxes use.
    QLineEdit* box(int index) { return m_f->find<QLineEdit>(QStringLiteral("Text1(%1)").arg(index)); }
    DataGrid* grid() { return m_f->find<DataGrid>(QStringLiteral("MSHFlexGrid1")); }
    CataloguePanel* panel() { return m_f->form().cataloguePanel(); }
    // Calling this again on an open panel re-reads the catalogue; openingShowsNewestFirst checks
    // what that keeps and what it resets.
    void open() { m_f->trigger(QStringLiteral("tushuluru")); }
    // Book i gets barcode B-i, title 《书i》 and price i, and since they are added in order it also
    // gets 序号 i. The owner comes out as 图书室, as the grid checks show.
    void books(int count) {
        for (int i = 1; i <= count; ++i)
            m_f->addBook(QStringLiteral("B-%1").arg(i), QStringLiteral("《书%1》").arg(i),
                         QString::number(i));
    }
    void fill(const QString& barcode, const QString& title, const QString& price, const QString& owner) {
        const QString texts[] = {barcode, title, price, owner};
        // setText sends no key events, so filling never starts a barcode lookup the way
        // typeAndEnter does.
        for (int i = 0; i < 4; ++i)
            box(i)->setText(texts[i]);
    }
    QStringList boxes() { return {box(0)->text(), box(1)->text(), box(2)->text(), box(3)->text()}; }
    void clickRow(int row) {
        // Column 1 is the barcode cell; row is 1-based, the model index 0-based.
        const QModelIndex index = grid()->model()->index(row - 1, 1);
        // Scrolling comes first because visualRect of a row outside the viewport lies outside it,
        // and the click would land on another row or on nothing.
        grid()->scrollTo(index);
        clickOnWindow(grid()->viewport(), grid()->visualRect(index).center());
    }
    // rowAt(0) is the model row under the viewport's top pixel. It is -1 on an empty grid, so
    // topRow is then 0.
    int topRow() { return grid()->rowAt(0) + 1; }
    // The row is the top visible one, or as near the top as the last rows let it be.
    bool scrolledToTop(int row) {
        const QScrollBar* bar = grid()->verticalScrollBar();
        // The last rows of a long list cannot be scrolled to the top. In that case the row is
        // accepted when the top row lies above it and the scroll bar is at its end.
        return topRow() == row || (topRow() < row && bar->value() == bar->maximum());
    }
    bool highlighted(int row) {
        const QColor colour = Layout::fromWindowsColor(12615680);
        // Only the first six columns are compared; the mark column's background is left out of the
        // test.
        for (int column = 0; column < 6; ++column)
            if (grid()->model()->index(row - 1, column).data(Qt::BackgroundRole).value<QColor>() != colour)
                return false;
        return true;
    }
    QList<QVariantList> numbering() {
        // Pairs of (序号, barcode) in 序号 order, used to show that adds and deletes keep the
        // numbering gapless.
        return m_f->rows(QStringLiteral("SELECT 序号, 条形码 FROM 图书目录 ORDER BY 序号"));
    }
    int count(const char* table) {
        // The table name is spliced into the SQL text, so this is fed only the fixed table names
        // the tests spell out.
        return m_f->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(table))).toInt();
    }
    // Another desk: the catalogue's and the desk's rules on a connection of their own.
    void otherDesk(const std::function<void(const QSqlDatabase&)>& work) {
        const QString name = QStringLiteral("other-desk");
        {
            // A second connection opened by name on the same scratch database, so the panel's own
            // connection sees the other desk's work only through the database.
            QSqlDatabase other = m_f->scratch().open(name);
            // The handle goes out of scope with this block, before the name is released below, so
            // no copy of it remains when the connection is released.
            work(other);
            other.close();
        }
        Connection(name).release();
    }
    // The record numbered `number` as the other desk's grid shows it.
    Catalogue::Record record(int number) {
        // Read through the fixture's connection, so this is the record as stored at the moment the
        // other desk acts.
        const QVariantList row = m_f->rows(QStringLiteral("SELECT ID, 序号, 条形码, 书名, 金额, 所有者 FROM "
                                                          "图书目录 WHERE 序号 = ?"),
                                           {number})
                                     .value(0);
        // On no match value(0) yields an empty list, and every field falls to its default: ID 0
        // and empty strings.
        return {row.value(0).toLongLong(), row.value(1).toInt(),    row.value(2).toString(),
                row.value(3).toString(),   row.value(4).toString(), row.value(5).toString()};
    }

    // 标记 clicked where the window shows it, then the mark where its menu shows it.
    void chooseMark(const QString& name, const QString& checkedBefore) {
        f().click(QStringLiteral("catalogueMark"));
        QMenu* menu = panel()->markMenu();
        // The menu is shown through the event loop, so the test waits for it instead of checking
        // at once.
        QVERIFY(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QStringList checked;
        for (QAction* action : menu->actions())
            if (action->isChecked())
                checked << action->objectName();
        // Exactly one mark must be checked, and it must be the one the clicked row had, which
        // proves the menu opens on the current row's mark.
        QCOMPARE(checked, QStringList{checkedBefore});
        QAction* action = menu->findChild<QAction*>(name);
        QVERIFY(action);
        // The action is clicked where the menu draws it, so the menu's own mouse handling picks
        // it.
        clickOnWindow(menu, menu->actionGeometry(action).center());
        QVERIFY(QTest::qWaitFor([menu] { return !menu->isVisible(); }));
    }

    std::unique_ptr<FormFixture> m_f;
};

void CataloguePanelTest::openingShowsNewestFirst() {
    books(3);
    open();
    QVERIFY(f().find<QWidget>(QStringLiteral("Frame2"))->isVisible());
    DataGrid* g = grid();
    // The form's six columns as they were, then the copy's mark.
    QCOMPARE(g->headings(), (QStringList{"序号", "条形码", "书名", "金额", "所有者", "录入日期", "标记"}));
    // Each width is checked as the listed value divided by 15 in integer division, for example 800
    // / 15 = 53 and 2500 / 15 = 166. The -1 marks the owner column, which keeps the header's
    // default section size.
    const int widths[] = {800, 2500, 3280, 800, -1, 2600, 700};
    for (int column = 0; column < 7; ++column)
        QCOMPARE(g->columnWidth(column),
                 widths[column] < 0 ? g->horizontalHeader()->defaultSectionSize() : widths[column] / 15);
    QCOMPARE(g->rowCountAll(), 3);
    // Newest first: row 1 holds 序号 3 and row 3 holds B-1.
    QCOMPARE(g->text(1, 0), QStringLiteral("3"));
    QCOMPARE(g->text(3, 1), QStringLiteral("B-1"));
    QCOMPARE(g->text(1, 2), QStringLiteral("《书3》"));
    QCOMPARE(g->text(1, 4), QStringLiteral("图书室"));
    // The grid shows dates without leading zeros, while the stored text keeps them.
    QCOMPARE(g->text(1, 5), QStringLiteral("2026-1-5"));
    QCOMPARE(g->currentRow(), 1);
    QVERIFY(highlighted(1));
    QVERIFY(!highlighted(2));

    // Opening again re-reads the catalogue and leaves the boxes and the focus alone.
    f().addBook(QStringLiteral("B-4"), QStringLiteral("《书4》"));
    box(2)->setFocus();
    // The typed 12 is overwritten by the click below, which loads row 3's record into the boxes.
    QTest::keyClicks(box(2), QStringLiteral("12"));
    clickRow(3);
    box(2)->setFocus();
    // The price box holds the focus while the panel is opened again; the checks below show that
    // the grid is re-read and the current row and highlight return to row 1.
    open();
    QCOMPARE(g->text(1, 1), QStringLiteral("B-4"));
    QCOMPARE(g->currentRow(), 1);
    QVERIFY(highlighted(1));
    QVERIFY(!highlighted(3));
    QVERIFY(box(2)->hasFocus());
    QCOMPARE(box(2)->text(), QStringLiteral("2")); // the click re-queried: row 3 is now 序号 2
    QVERIFY(f().messages.shown.isEmpty());
}

void CataloguePanelTest::openingAnEmptyCatalogue() {
    open();
    QCOMPARE(grid()->headings().size(), 7);
    QCOMPARE(grid()->rowCountAll(), 0);
    QCOMPARE(grid()->currentRow(), 0);
    // Even with nothing to load, the owner box starts with 图书室.
    QCOMPARE(boxes(), (QStringList{"", "", "", "图书室"}));
    QVERIFY(f().messages.shown.isEmpty());
}

void CataloguePanelTest::tabOrder() {
    open();
    box(0)->setFocus();
    QStringList order;
    // Each Tab is sent to whatever holds the focus, so the list records the real chain of nine
    // steps from the barcode box onwards.
    for (int i = 0; i < 9; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, (QStringList{"Text1(1)", "Text1(2)", "Text1(3)", "Command1", "Command2", "Command5",
                                 "Command7", "Command12", "Command14"}));
}

void CataloguePanelTest::addsACopy() {
    books(2);
    open();
    fill(QStringLiteral("978-7-02"), QStringLiteral("O'Brien 的书"), QStringLiteral("25.5"),
         QStringLiteral("三楼"));
    // A successful add shows no message. It clears barcode, title and price but keeps the owner,
    // and it puts the focus back in the barcode box for the next entry.
    f().click(QStringLiteral("Command1"));
    QVERIFY(f().messages.shown.isEmpty());
    QCOMPARE(boxes(), (QStringList{"", "", "", "三楼"}));
    QVERIFY(box(0)->hasFocus());
    // The stored title is wrapped in 《》 and keeps its apostrophe. The price is the text as typed,
    // the entry date is the pinned today, and both loan columns are null.
    QCOMPARE(f().rows(QStringLiteral("SELECT 序号, 条形码, 书名, 金额, 所有者, 录入日期, 阅览证, 出借时间 "
                                     "FROM 图书目录 WHERE 序号 = 3")),
             (QList<QVariantList>{
                 {3, "978-7-02", "《O'Brien 的书》", "25.5", "三楼", "2026-03-05", QVariant(), QVariant()}}));
    DataGrid* g = grid();
    QCOMPARE(g->text(1, 0), QStringLiteral("3"));
    QCOMPARE(g->text(1, 2), QStringLiteral("《O'Brien 的书》"));
    QCOMPARE(g->text(1, 5), QStringLiteral("2026-3-5"));
    QCOMPARE(g->text(2, 0), QStringLiteral("2"));
    QCOMPARE(g->currentRow(), 1);
    QVERIFY(highlighted(1));
    // The new record is the newest, so it sits in row 1 and the view is at the top.
    QCOMPARE(topRow(), 1);

    // The same barcode again is one more copy; marks typed by the user stay.
    fill(QStringLiteral("978-7-02"), QStringLiteral("《三国演义》"), QStringLiteral("9"),
         QStringLiteral("三楼"));
    f().click(QStringLiteral("Command1"));
    QVERIFY(f().messages.shown.isEmpty());
    QCOMPARE(numbering(), (QList<QVariantList>{{1, "B-1"}, {2, "B-2"}, {3, "978-7-02"}, {4, "978-7-02"}}));
    QCOMPARE(g->text(1, 2), QStringLiteral("《《三国演义》》"));
    // The window stays open here because the catalogue was not empty; compare
    // firstRecordOfAnEmptyCatalogueEndsTheProgram.
    QVERIFY(f().form().isVisible());
}

void CataloguePanelTest::addRefusals_data() {
    QTest::addColumn<QStringList>("entry");
    QTest::addColumn<QString>("message");
    const QString card = Messages::barcodeLikeReaderCard();
    const QString incomplete = Messages::incompleteEntry();
    // Both AB-12 and 12345 are five characters long. The second row has an empty title yet still
    // gets the reader-card message, so that check runs before the completeness check. 978-70 has
    // six characters and passes it.
    QTest::newRow("five characters") << QStringList{"AB-12", "书", "1", "室"} << card;
    QTest::newRow("five characters, empty title") << QStringList{"12345", "", "1", "室"} << card;
    QTest::newRow("no barcode") << QStringList{"", "书", "1", "室"} << incomplete;
    QTest::newRow("no title") << QStringList{"978-70", "", "1", "室"} << incomplete;
    QTest::newRow("no price") << QStringList{"978-70", "书", "", "室"} << incomplete;
    QTest::newRow("owner emptied") << QStringList{"978-70", "书", "1", ""} << incomplete;
}

void CataloguePanelTest::addRefusals() {
    QFETCH(QStringList, entry);
    QFETCH(QString, message);
    books(2);
    open();
    // Row 2 is made current first so the test can show that a refusal leaves the selection and
    // highlight where they were.
    clickRow(2);
    fill(entry[0], entry[1], entry[2], entry[3]);
    f().click(QStringLiteral("Command1"));
    QCOMPARE(f().messages.shown, QStringList{message});
    // The boxes keep exactly what was typed, so the librarian can correct the entry.
    QCOMPARE(boxes(), entry);
    QCOMPARE(count("图书目录"), 2);
    // Nothing was stored, and the grid still holds its two rows.
    QCOMPARE(grid()->rowCountAll(), 2);
    QCOMPARE(grid()->currentRow(), 2);
    QVERIFY(highlighted(2));
}

void CataloguePanelTest::firstRecordOfAnEmptyCatalogueEndsTheProgram() {
    open();
    fill(QStringLiteral("978-7-01"), QStringLiteral("围城"), QStringLiteral("20"), QStringLiteral("图书室"));
    // Adding the first record to an empty catalogue stores it, shows restartNeeded and closes the
    // form.
    f().click(QStringLiteral("Command1"));
    QCOMPARE(f().messages.shown, QStringList{Messages::restartNeeded()});
    QVERIFY(!f().form().isVisible()); // the window is closed: the program ends
    QCOMPARE(numbering(), (QList<QVariantList>{{1, "978-7-01"}}));

    // Started again, the book is there and further additions keep the program running.
    f().restart();
    // The restart does not empty the recorded messages, so they are cleared before the next
    // checks.
    f().messages.clear();
    open();
    QCOMPARE(grid()->text(1, 1), QStringLiteral("978-7-01"));
    fill(QStringLiteral("978-7-02"), QStringLiteral("边城"), QStringLiteral("20"), QStringLiteral("图书室"));
    f().click(QStringLiteral("Command1"));
    QVERIFY(f().messages.shown.isEmpty());
    QVERIFY(f().form().isVisible());

    // After a clear the next record is the first again; the notice comes before the end.
    f().messages.answers << true;
    f().click(QStringLiteral("Command7"));
    QStringList shownAtEnd;
    // The end-of-program action is replaced by one that records the messages shown at that moment.
    // That proves the notice comes first, and the window stays usable for the checks below.
    panel()->setEndProgram([&] { shownAtEnd = f().messages.shown; });
    fill(QStringLiteral("978-7-03"), QStringLiteral("家"), QStringLiteral("20"), QStringLiteral("图书室"));
    f().click(QStringLiteral("Command1"));
    QCOMPARE(shownAtEnd, QStringList{Messages::restartNeeded()});
    // After the clear the numbering starts again at 1.
    QCOMPARE(numbering(), (QList<QVariantList>{{1, "978-7-03"}}));
    QCOMPARE(grid()->text(1, 1), QStringLiteral("978-7-03"));
}

void CataloguePanelTest::barcodeLookup() {
    books(60);
    f().addBook(QStringLiteral("O'B-1"), QStringLiteral("《《双》》"), QStringLiteral("7"));
    // There are 62 records in all: B-1 to B-60, then O'B-1 as 序号 61, then a second B-30.
    f().addBook(QStringLiteral("B-30"), QStringLiteral("《书30》"),
                QStringLiteral("99")); // a second copy, 序号 62
    open();
    QSignalSpy entered(box(0), &QLineEdit::returnPressed);

    // Enter in the barcode box looks the barcode up and loads the first copy, 序号 30 with price 30
    // rather than 99. The title box gets the title with its 《 and 》 removed.
    f().typeAndEnter(box(0), QStringLiteral("B-30"));
    QCOMPARE(f().messages.shown, QStringList{Messages::barcodeFound()});
    QCOMPARE(boxes(), (QStringList{"B-30", "书30", "30", "图书室"})); // the first copy
    QCOMPARE(grid()->currentRow(), 33);                               // 62 - 30 + 1
    QCOMPARE(grid()->text(33, 0), QStringLiteral("30"));
    // The found row is scrolled to the top of the view and becomes the only highlighted row.
    QCOMPARE(topRow(), 33);
    QVERIFY(highlighted(33));
    QVERIFY(!highlighted(1));
    QCOMPARE(entered.count(), 0); // Enter never reaches the box

    f().messages.clear();
    box(0)->clear();
    // A barcode with an apostrophe is found too. O'B-1 is 序号 61, so it sits in row 62 - 61 + 1 =
    // 2, and the nested marks of 《《双》》 are all removed.
    f().typeAndEnter(box(0), QStringLiteral("O'B-1"));
    QCOMPARE(f().messages.shown, QStringList{Messages::barcodeFound()});
    QCOMPARE(boxes(), (QStringList{"O'B-1", "双", "7", "图书室"}));
    QCOMPARE(grid()->currentRow(), 2);

    // An unknown barcode: nothing visible happens.
    f().messages.clear();
    fill(QStringLiteral("B-"), QStringLiteral("标题"), QStringLiteral("1"), QStringLiteral("室"));
    // Enter is pressed on B-, which is a prefix of every seeded barcode. No message and no change
    // follow, so the lookup matches whole barcodes only.
    f().typeAndEnter(box(0), QString());
    QVERIFY(f().messages.shown.isEmpty());
    QCOMPARE(boxes(), (QStringList{"B-", "标题", "1", "室"}));
    QCOMPARE(grid()->currentRow(), 2);
    QVERIFY(highlighted(2));
}

void CataloguePanelTest::lookupAndDeleteFarDownALargeCatalogue() {
    // Several pages of the grid: the row found is read where it lies.
    const int copies = PagedRows::pageRows * 3 + 10;
    // One statement inserts 序号 1 to copies with barcodes B-i through a recursive counter, so the
    // grid has more than three pages of rows.
    f().exec(QStringLiteral("INSERT INTO 图书目录 (序号, 条形码, 书名, 金额, 所有者, 录入日期) "
                            "SELECT i, 'B-' || i, '《书' || i || '》', i, '图书室', '2026-01-05' FROM "
                            "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                            "SELECT i FROM n) AS numbers"),
             {copies});
    open();
    f().typeAndEnter(box(0), QStringLiteral("B-3"));
    QCOMPARE(f().messages.shown, QStringList{Messages::barcodeFound()});
    // B-3 is 序号 3, so its row is copies - 3 + 1, past the first pages.
    const int row = copies - 3 + 1;
    QCOMPARE(grid()->currentRow(), row);
    QCOMPARE(grid()->text(row, 1), QStringLiteral("B-3"));
    QVERIFY(scrolledToTop(row));
    QVERIFY(highlighted(row));

    f().messages.clear();
    // Command5 deletes the current row's record with no confirmation and no message.
    f().click(QStringLiteral("Command5"));
    QVERIFY(f().messages.shown.isEmpty());
    QCOMPARE(grid()->rowCountAll(), copies - 1);
    // After the delete there are copies - 1 rows. B-4 is renumbered to 序号 3 and sits at (copies -
    // 1) - 3 + 1 = row - 1, and it becomes current and is loaded into the boxes.
    QCOMPARE(grid()->currentRow(), row - 1); // the next newer copy, now 序号 3
    QCOMPARE(grid()->text(row - 1, 0), QStringLiteral("3"));
    QCOMPARE(grid()->text(row - 1, 1), QStringLiteral("B-4"));
    QCOMPARE(grid()->text(copies - 1, 1), QStringLiteral("B-1"));
    QCOMPARE(boxes(), (QStringList{"B-4", "书4", "4", "图书室"}));
}

void CataloguePanelTest::enterInOtherBoxesIsLeftToThem() {
    books(2);
    open();
    for (int index = 1; index < 4; ++index) {
        box(0)->setText(QStringLiteral("B-1"));
        QSignalSpy entered(box(index), &QLineEdit::returnPressed);
        // Each box gets its own Enter: returnPressed fires once for it, and the loop checks the
        // boxes one after another.
        QTest::keyClick(box(index), Qt::Key_Return);
        QCOMPARE(entered.count(), 1);
    }
    QVERIFY(f().messages.shown.isEmpty());
    // A lookup of B-1 would have filled the title and price, so they stay empty and no message
    // appears.
    QCOMPARE(boxes(), (QStringList{"B-1", "", "", "图书室"}));
}

void CataloguePanelTest::gridClickFillsTheBoxes() {
    books(40);
    // 序号 5 is given nested title marks and another owner, to show that a click loads every box
    // from the stored record.
    f().exec(QStringLiteral("UPDATE 图书目录 SET 书名 = '《《三国》演义》', 所有者 = '二楼' WHERE 序号 = 5"));
    open();
    // Model row 20 is put at the top; how many rows fit below it depends on the window, so the top
    // row is read back rather than assumed.
    grid()->scrollTo(grid()->model()->index(20, 0), QAbstractItemView::PositionAtTop);
    const int top = topRow();
    clickRow(top + 3);
    QCOMPARE(grid()->currentRow(), top + 3);
    // Clicking a row that is already visible does not scroll the view.
    QCOMPARE(topRow(), top); // the view does not jump
    QVERIFY(highlighted(top + 3));
    QVERIFY(!highlighted(1));
    // The clicked row holds 序号 40 - row + 1.
    const int number = 40 - (top + 3) + 1;
    QCOMPARE(boxes(), (QStringList{QStringLiteral("B-%1").arg(number), QStringLiteral("书%1").arg(number),
                                   QString::number(number), "图书室"}));

    clickRow(36); // 序号 5
    // All the nested 《 and 》 are removed from the title, and the owner comes from the record too.
    QCOMPARE(boxes(), (QStringList{"B-5", "三国演义", "5", "二楼"}));
    QVERIFY(highlighted(36));
    QVERIFY(f().messages.shown.isEmpty());
}

void CataloguePanelTest::changesTheRecordOfTheCurrentRow() {
    books(3);
    const qint64 lent = f().scalar(QStringLiteral("SELECT ID FROM 图书目录 WHERE 序号 = 2")).toLongLong();
    // 序号 2 is made a copy out on loan, to show that a change keeps the loan columns.
    f().exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = '00001', 出借时间 = '2026-03-01' WHERE ID = ?"),
             {lent});
    open();
    clickRow(1); // loaded into the boxes ...
    clickRow(2); // ... but this row is the one changed
    fill(QStringLiteral("B-2b"), QStringLiteral("《边城》"), QStringLiteral("12"), QStringLiteral("三楼"));
    // The change applies to the current row's record. It keeps ID, 序号 and the loan, wraps the
    // title in 《》, and sets the entry date to today.
    f().click(QStringLiteral("Command2"));
    QVERIFY(f().messages.shown.isEmpty());
    QCOMPARE(f().rows(QStringLiteral("SELECT ID, 序号, 条形码, 书名, 金额, 所有者, 录入日期, 阅览证, "
                                     "出借时间 FROM 图书目录 WHERE 序号 = 2")),
             (QList<QVariantList>{
                 {lent, 2, "B-2b", "《《边城》》", "12", "三楼", "2026-03-05", "00001", "2026-03-01"}}));
    QCOMPARE(numbering(), (QList<QVariantList>{{1, "B-1"}, {2, "B-2b"}, {3, "B-3"}}));
    // The boxes keep the text as typed, without the added 《》.
    QCOMPARE(boxes(), (QStringList{"B-2b", "《边城》", "12", "三楼"}));
    QCOMPARE(grid()->currentRow(), 2);
    QCOMPARE(grid()->text(2, 2), QStringLiteral("《《边城》》"));
    QVERIFY(highlighted(2));

    // No test for empty boxes here: they are stored empty.
    fill(QStringLiteral("B-2c"), QString(), QString(), QString());
    f().click(QStringLiteral("Command2"));
    QVERIFY(f().messages.shown.isEmpty());
    QCOMPARE(f().rows(QStringLiteral("SELECT 条形码, 书名, 金额, 所有者 FROM 图书目录 WHERE 序号 = 2")),
             (QList<QVariantList>{{"B-2c", "《》", "", ""}}));
}

void CataloguePanelTest::changeRefusesAReaderCard() {
    books(2);
    open();
    clickRow(1);
    // Row 1 is 序号 2, B-2; a five-character barcode is refused for a change as it is for an add.
    fill(QStringLiteral("12345"), QStringLiteral("新"), QStringLiteral("1"), QStringLiteral("室"));
    f().click(QStringLiteral("Command2"));
    QCOMPARE(f().messages.shown, QStringList{Messages::barcodeLikeReaderCard()});
    // The record is untouched, including its entry date.
    QCOMPARE(f().rows(QStringLiteral("SELECT 条形码, 书名, 录入日期 FROM 图书目录 WHERE 序号 = 2")),
             (QList<QVariantList>{{"B-2", "《书2》", "2026-01-05"}}));
    QCOMPARE(boxes(), (QStringList{"12345", "新", "1", "室"}));
}

void CataloguePanelTest::deleteRenumbers_data() {
    QTest::addColumn<int>("deleted");   // 序号 of the deleted record
    QTest::addColumn<int>("selected");  // grid row selected afterwards
    QTest::addColumn<QString>("shown"); // barcode of the record in that row
    // With five books, 序号 d sits in row 5 - d + 1. After the delete the next newer copy becomes
    // current, one row up. Deleting the newest leaves row 1 current, now showing B-4. Deleting the
    // oldest (row 5) selects row 4, which shows B-2.
    QTest::newRow("middle") << 3 << 2 << "B-4";
    QTest::newRow("newest") << 5 << 1 << "B-4";
    QTest::newRow("oldest") << 1 << 4 << "B-2";
}

void CataloguePanelTest::deleteRenumbers() {
    QFETCH(int, deleted);
    QFETCH(int, selected);
    QFETCH(QString, shown);
    books(5);
    open();
    clickRow(5 - deleted + 1);
    f().click(QStringLiteral("Command5"));
    QVERIFY(f().messages.shown.isEmpty());
    QList<QVariantList> expected;
    // The expected numbering lists the remaining B-i in order, renumbered 1 to 4 with no gap.
    for (int i = 1, number = 1; i <= 5; ++i)
        if (i != deleted)
            expected << QVariantList{number++, QStringLiteral("B-%1").arg(i)};
    QCOMPARE(numbering(), expected);
    DataGrid* g = grid();
    QCOMPARE(g->rowCountAll(), 4);
    QCOMPARE(g->currentRow(), selected);
    QCOMPARE(g->text(selected, 1), shown);
    QVERIFY(scrolledToTop(selected));
    QVERIFY(highlighted(selected));
    // Dropping the leading B- leaves the book's number, which is also its price.
    const QString number = shown.mid(2);
    QCOMPARE(boxes(), (QStringList{shown, QStringLiteral("书") + number, number, "图书室"}));
}

void CataloguePanelTest::deleteOfACopyOutIsRefused() {
    books(2);
    f().addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    const qint64 lent = f().scalar(QStringLiteral("SELECT ID FROM 图书目录 WHERE 序号 = 2")).toLongLong();
    f().exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = '00001', 出借时间 = '2026-03-01' WHERE ID = ?"),
             {lent});
    // The loan record has no return time, so the copy counts as out.
    f().exec(QStringLiteral("INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间) VALUES ('00001', ?, "
                            "'B-2', '2026-03-01')"),
             {lent});
    open();
    // Only the barcode box is set, to show that the refusal leaves the boxes as they were.
    box(0)->setText(QStringLiteral("X-1"));
    f().click(QStringLiteral("Command5")); // row 1 is current after opening
    // The refusal names the title, the barcode, the reader's card and the reader's name.
    QCOMPARE(f().messages.shown,
             QStringList{QStringLiteral(
                 "《书2》（条形码 B-2）已被阅览证号为 00001（张三）的读者借走，请先归还再删除！")});
    QCOMPARE(numbering(), (QList<QVariantList>{{1, "B-1"}, {2, "B-2"}}));
    // The loan record is neither removed nor returned.
    QCOMPARE(f().rows(QStringLiteral("SELECT 书藉ID, 入库时间 FROM 借阅记录")),
             (QList<QVariantList>{{lent, QVariant()}}));
    QCOMPARE(grid()->currentRow(), 1);
    QCOMPARE(boxes(), (QStringList{"X-1", "", "", "图书室"}));
    // The focus leaves the delete button even when the delete is refused.
    QVERIFY(!f().find<QPushButton>(QStringLiteral("Command5"))->hasFocus());
}

void CataloguePanelTest::enterAfterADeleteDeletesNothingMore() {
    books(5);
    open();
    clickRow(2);
    QPushButton* remove = f().find<QPushButton>(QStringLiteral("Command5"));
    f().click(QStringLiteral("Command5"));
    QCOMPARE(count("图书目录"), 4);
    // After a delete the focus is moved off the button, so the Enter presses below land elsewhere.
    QVERIFY(!remove->hasFocus());
    // A reflexive Enter, and another, where the focus now is.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    QCOMPARE(count("图书目录"), 4);
    QVERIFY(f().messages.shown.isEmpty());
    // The button still deletes when the librarian means it: tabbed to and Enter.
    remove->setFocus();
    QTest::keyClick(remove, Qt::Key_Return);
    QCOMPARE(count("图书目录"), 3);
}

void CataloguePanelTest::anotherDeskBetweenClickAndButton_data() {
    // Copies B-A .. B-D numbered 1 .. 4; this desk clicks B-C (序号 3, row 2),
    // the other desk acts, then this desk presses the button.
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");      // empty: done
    QTest::addColumn<QStringList>("barcodes"); // stored afterwards, by 序号
    const QString changed = QStringLiteral(
        "《书C》（条形码 B-C）已被另一台服务台修改或删除，列表已刷新，请重新选择要操作的书籍。");
    // Deleting the older B-A renumbers B-C to 序号 2. Both change and delete still reach the clicked
    // copy, so the buttons go by the record's key rather than by its number.
    QTest::newRow("older copy deleted, 修改") << "delete B-A"
                                              << "Command2" << QString() << QStringList{"B-B", "B-C2", "B-D"};
    QTest::newRow("older copy deleted, 删除") << "delete B-A"
                                              << "Command5" << QString() << QStringList{"B-B", "B-D"};
    // Any change to the clicked copy counts, even one that only sets its price to 11; both buttons
    // then refuse with the same message.
    QTest::newRow("clicked copy changed, 修改")
        << "change B-C"
        << "Command2" << changed << QStringList{"B-A", "B-B", "B-C", "B-D"};
    QTest::newRow("clicked copy changed, 删除")
        << "change B-C"
        << "Command5" << changed << QStringList{"B-A", "B-B", "B-C", "B-D"};
    QTest::newRow("clicked copy deleted, 修改") << "delete B-C"
                                                << "Command2" << changed << QStringList{"B-A", "B-B", "B-D"};
    QTest::newRow("clicked copy deleted, 删除") << "delete B-C"
                                                << "Command5" << changed << QStringList{"B-A", "B-B", "B-D"};
    // Lent after the click, the copy cannot be deleted, and the lent message is shown rather than
    // the changed one.
    QTest::newRow("clicked copy lent, 删除")
        << "lend B-C"
        << "Command5"
        << QStringLiteral("《书C》（条形码 B-C）已被阅览证号为 00001（张三）的读者借走，请先归还再删除！")
        << QStringList{"B-A", "B-B", "B-C", "B-D"};
}

void CataloguePanelTest::anotherDeskBetweenClickAndButton() {
    QFETCH(QString, meanwhile);
    QFETCH(QString, button);
    QFETCH(QString, message);
    QFETCH(QStringList, barcodes);
    f().addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    for (const char* letter : {"A", "B", "C", "D"})
        f().addBook(QStringLiteral("B-") + QLatin1String(letter),
                    QStringLiteral("《书%1》").arg(QLatin1String(letter)), QStringLiteral("10"));
    // The clicked copy's ID is kept so the change can be checked by key after any renumbering.
    const qint64 clicked =
        f().scalar(QStringLiteral("SELECT ID FROM 图书目录 WHERE 条形码 = 'B-C'")).toLongLong();
    open();
    // Row 2 of four holds 序号 3, B-C.
    clickRow(2);
    QCOMPARE(boxes(), (QStringList{"B-C", "书C", "10", "图书室"}));
    fill(QStringLiteral("B-C2"), QStringLiteral("新书"), QStringLiteral("12"), QStringLiteral("二楼"));

    otherDesk([&](const QSqlDatabase& db) {
        // The first word of meanwhile picks the action and the second names the barcode it acts
        // on.
        const QStringList what = meanwhile.split(QLatin1Char(' '));
        const int number =
            f().scalar(QStringLiteral("SELECT 序号 FROM 图书目录 WHERE 条形码 = ?"), {what[1]}).toInt();
        if (what[0] == QStringLiteral("delete"))
            QVERIFY(Catalogue(db).remove(record(number)).done());
        else if (what[0] == QStringLiteral("change"))
            QVERIFY(Catalogue(db)
                        .change(record(number), {what[1], QStringLiteral("书C"), QStringLiteral("11"),
                                                 QStringLiteral("图书室")})
                        .done());
        else
            QCOMPARE(Desk(db).LendBook(what[1], QStringLiteral("00001")).outcome, Desk::Outcome::Lent);
    });
    // A full snapshot taken before the button press, so a refusal can be shown to change nothing.
    const QList<QVariantList> before = f().rows(QStringLiteral("SELECT * FROM 图书目录 ORDER BY ID"));
    f().click(button);

    QStringList stored;
    for (const QVariantList& row : numbering())
        stored << row[1].toString();
    QCOMPARE(stored, barcodes);
    QVERIFY(!f().find<QPushButton>(QStringLiteral("Command5"))->hasFocus());
    // Every rule violation fails the test with its own text.
    for (const Invariants::Violation& v : Invariants::check(f().db()))
        QFAIL(qPrintable(v.text));
    if (message.isEmpty()) {
        QVERIFY(f().messages.shown.isEmpty());
        if (button == QStringLiteral("Command2")) // the copy clicked, by its key, whatever its number now
            QCOMPARE(f().rows(QStringLiteral("SELECT 条形码, 书名, 金额, 所有者 FROM 图书目录 WHERE ID = ?"),
                              {clicked}),
                     (QList<QVariantList>{{"B-C2", "《新书》", "12", "二楼"}}));
        return;
    }
    QCOMPARE(f().messages.shown, QStringList{message});
    // A refusal leaves every stored row as it was.
    QCOMPARE(f().rows(QStringLiteral("SELECT * FROM 图书目录 ORDER BY ID")), before);
    QCOMPARE(boxes(), (QStringList{"B-C2", "新书", "12", "二楼"}));
    if (meanwhile.startsWith(QStringLiteral("lend"))) {
        // After a lend refusal the grid and the current row stay as they were.
        QCOMPARE(grid()->currentRow(), 2); // the copy is still the one shown: to be returned first
        return;
    }
    // What is stored is shown; no row is current until one is clicked again,
    // so pressing the button again does nothing.
    QCOMPARE(grid()->rowCountAll(), barcodes.size());
    // The grid is re-read newest first, so row r shows the stored barcode at index size - r.
    for (int row = 1; row <= barcodes.size(); ++row)
        QCOMPARE(grid()->text(row, 1), barcodes[barcodes.size() - row]);
    if (meanwhile.startsWith(QStringLiteral("change")))
        QCOMPARE(grid()->text(2, 3), QStringLiteral("11"));
    QCOMPARE(grid()->currentRow(), 0);
    f().messages.clear();
    // With no current row, the second press changes nothing and shows nothing.
    f().click(button);
    QVERIFY(f().messages.shown.isEmpty());
    QCOMPARE(f().rows(QStringLiteral("SELECT * FROM 图书目录 ORDER BY ID")), before);
}

void CataloguePanelTest::deletingTheOnlyRecordLeavesAnEmptyGrid() {
    books(1);
    open();
    clickRow(1);
    f().click(QStringLiteral("Command5"));
    QVERIFY(f().messages.shown.isEmpty());
    QCOMPARE(count("图书目录"), 0);
    QCOMPARE(grid()->rowCountAll(), 0);
    QCOMPARE(grid()->currentRow(), 0);
    // With no record left to load, the boxes keep the deleted record's text.
    QCOMPARE(boxes(), (QStringList{"B-1", "书1", "1", "图书室"}));
    // Nothing is left to delete or change.
    f().click(QStringLiteral("Command5"));
    f().click(QStringLiteral("Command2"));
    QVERIFY(f().messages.shown.isEmpty());
    QCOMPARE(count("图书目录"), 0);
}

void CataloguePanelTest::changeAndDeleteWithoutADataRowDoNothing() {
    open();
    // A five-character barcode that an add would refuse gets no message here. Without a data row,
    // change and delete stop before checking the boxes.
    fill(QStringLiteral("12345"), QStringLiteral("书"), QStringLiteral("1"), QStringLiteral("室"));
    f().click(QStringLiteral("Command2"));
    f().click(QStringLiteral("Command5"));
    QVERIFY(f().messages.shown.isEmpty());
    QCOMPARE(count("图书目录"), 0);
    QCOMPARE(boxes(), (QStringList{"12345", "书", "1", "室"}));
}

void CataloguePanelTest::clear_data() {
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("copiesAfter");
    QTest::addColumn<int>("loansAfter");
    QTest::addColumn<bool>("requeried");
    // Answering no removes nothing but still re-reads the grid. Answering yes removes every copy
    // and loan. On an empty catalogue the question is still asked, but the loan stays and the grid
    // is not re-read.
    QTest::newRow("no") << 3 << false << 3 << 1 << true;
    QTest::newRow("yes") << 3 << true << 0 << 0 << true;
    QTest::newRow("yes on an empty catalogue") << 0 << true << 0 << 1 << false;
}

void CataloguePanelTest::clear() {
    QFETCH(int, copies);
    QFETCH(bool, answer);
    QFETCH(int, copiesAfter);
    QFETCH(int, loansAfter);
    QFETCH(bool, requeried);
    books(copies);
    f().addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    // The loan is inserted whatever the number of copies, so the empty-catalogue case shows that a
    // yes there leaves loans alone.
    f().exec(QStringLiteral(
        "INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间) VALUES ('00001', 1, 'B-1', '2026-03-01')"));
    open();
    fill(QStringLiteral("X-1"), QStringLiteral("书"), QStringLiteral("1"), QStringLiteral("室"));
    // Written behind the grid's back: only a re-query shows it.
    f().exec(QStringLiteral("INSERT INTO 用户数据 (序号, 阅览证) VALUES (2, '00002')"));
    const int rowsBefore = grid()->rowCountAll();
    // B-late is stored after opening; rowsBefore does not count it, so only a re-read grid shows
    // it.
    if (copies > 0)
        f().addBook(QStringLiteral("B-late"), QStringLiteral("《迟》"));

    f().messages.answers << answer;
    f().click(QStringLiteral("Command7"));
    QCOMPARE(f().messages.asked, QStringList{Messages::clearCatalogueQuestion()});
    QCOMPARE(f().messages.defaults, QList{MessageService::Answer::No}); // Enter deletes nothing
    QVERIFY(f().messages.unscripted.isEmpty());
    QVERIFY(f().messages.shown.isEmpty());
    // When copies remain they include B-late, hence the extra one; a yes removes B-late as well.
    QCOMPARE(count("图书目录"), copiesAfter + (copiesAfter ? 1 : 0));
    QCOMPARE(count("借阅记录"), loansAfter);
    // The clear leaves 用户数据 alone, including the row written behind the grid's back.
    QCOMPARE(count("用户数据"), 2);
    QCOMPARE(grid()->rowCountAll(), requeried ? count("图书目录") : rowsBefore);
    QCOMPARE(grid()->headings().size(), 7);
    // The clear does not touch the boxes.
    QCOMPARE(boxes(), (QStringList{"X-1", "书", "1", "室"}));
}

void CataloguePanelTest::marksTheCopyOfTheCurrentRow_data() {
    QTest::addColumn<QString>("before");    // B-2's state before: its mark, or out
    QTest::addColumn<QString>("meanwhile"); // another desk's change after the row was clicked
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("after"); // B-2's mark afterwards, as the grid shows it
    // before is empty for no mark, a mark's text, or out for a lent copy; after is empty when the
    // copy ends up with no mark.
    QTest::newRow("lost") << ""
                          << ""
                          << "markLost"
                          << ""
                          << "遗失";
    QTest::newRow("damaged") << ""
                             << ""
                             << "markDamaged"
                             << ""
                             << "损坏";
    QTest::newRow("mark removed") << "损坏"
                                  << ""
                                  << "markNone"
                                  << ""
                                  << "";
    QTest::newRow("lost copy found on the shelf") << "遗失"
                                                  << ""
                                                  << "markNone"
                                                  << ""
                                                  << "";
    // A copy out is refused at this window, and its mark stays empty.
    QTest::newRow("a copy out is marked at the desk")
        << "out"
        << ""
        << "markLost"
        << "《书2》（条形码 B-2）已被阅览证号为 "
           "00001（张三）的读者借走，不在架上：借出的书请在图书出借/归还窗口标记！"
        << "";
    // The other desk sets 损坏 after the click. Choosing 遗失 is refused, nothing is changed, and the
    // grid is refreshed to show 损坏.
    QTest::newRow("marked at another desk meanwhile")
        << ""
        << "损坏"
        << "markLost"
        << "《书2》（条形码 B-2）的标记已在另一台电脑上改过，没有做任何改动，列表已刷新，请重新选择。"
        << "损坏";
}

void CataloguePanelTest::marksTheCopyOfTheCurrentRow() {
    QFETCH(QString, before);
    QFETCH(QString, meanwhile);
    QFETCH(QString, choice);
    QFETCH(QString, message);
    QFETCH(QString, after);
    f().addReader(QStringLiteral("00001"), QStringLiteral("张三"));
    books(3);
    // A copy out is lent through the desk's own rules; a mark is written directly, with an earlier
    // mark date.
    if (before == QStringLiteral("out"))
        QCOMPARE(Desk(f().db()).LendBook(QStringLiteral("B-2"), QStringLiteral("00001")).outcome,
                 Desk::Outcome::Lent);
    else if (!before.isEmpty())
        f().exec(QStringLiteral("UPDATE 图书目录 SET 标记 = ?, 标记日期 = '2026-03-01' WHERE 条形码 = 'B-2'"),
                 {before});
    open();
    DataGrid* g = grid();
    // The mark is the seventh column, 标记, at index 6.
    const int mark = 6;
    // A lent copy shows no mark.
    QCOMPARE(g->text(2, mark), before == QStringLiteral("out") ? QString() : before);
    // Nothing chosen without a row clicked: the menu opens on a row, not on nothing.
    g->setCurrentIndex(QModelIndex());
    f().click(QStringLiteral("catalogueMark"));
    QVERIFY(!panel()->markMenu()->isVisible());

    clickRow(2);
    if (!meanwhile.isEmpty())
        otherDesk([&](const QSqlDatabase& db) {
            Sql::run(db, QStringLiteral("UPDATE 图书目录 SET 标记 = ? WHERE 条形码 = 'B-2'"), {meanwhile});
        });
    // The menu is expected to check the mark the row had when clicked. The other desk's later
    // change does not show there, and a copy out shows markNone.
    const QString shownMark = before == QStringLiteral("遗失")   ? QStringLiteral("markLost")
                              : before == QStringLiteral("损坏") ? QStringLiteral("markDamaged")
                                                                 : QStringLiteral("markNone");
    chooseMark(choice, shownMark);
    QCOMPARE(f().messages.shown, message.isEmpty() ? QStringList() : QStringList{message});
    const QVariant stored = f().scalar(QStringLiteral("SELECT 标记 FROM 图书目录 WHERE 条形码 = 'B-2'"));
    // textOf turns the stored value into text, so a copy without a mark compares as empty.
    QCOMPARE(Sql::textOf(stored), after);
    if (message.isEmpty())
        QCOMPARE(f().scalar(QStringLiteral("SELECT 标记日期 FROM 图书目录 WHERE 条形码 = 'B-2'")).toString(),
                 QStringLiteral("2026-03-05"));
    // The grid shows it at once, the row still current and highlighted; a
    // marked copy's row is red (light red while highlighted). Its neighbours
    // are untouched.
    QCOMPARE(g->text(2, mark), after);
    QCOMPARE(g->currentRow(), 2);
    QVERIFY(highlighted(2));
    const auto foreground = [g](int row) { return g->model()->index(row - 1, 1).data(Qt::ForegroundRole); };
    // Row 2 gets the highlight red exactly when it ends up marked.
    QCOMPARE(foreground(2).value<QColor>() == Layout::fromWindowsColor(Layout::redTextOnHighlight),
             !after.isEmpty());
    // The unmarked neighbour has no foreground colour set at all.
    QVERIFY(!foreground(1).isValid());
    clickRow(1);
    // Once row 1 is clicked, row 2 is no longer highlighted, and a marked copy turns plain red.
    QCOMPARE(foreground(2).value<QColor>() == Layout::fromWindowsColor(Layout::redText), !after.isEmpty());
    // At most B-2 is marked; no other copy picks up a mark.
    QCOMPARE(f().scalar(QStringLiteral("SELECT COUNT(*) FROM 图书目录 WHERE 标记 IS NOT NULL")).toInt(),
             after.isEmpty() ? 0 : 1);
    QVERIFY(Invariants::check(f().db()).isEmpty());
}

void CataloguePanelTest::aScanMarksNothingWhileTheMenuIsOpen() {
    books(2);
    open();
    clickRow(1);
    f().click(QStringLiteral("catalogueMark"));
    QMenu* menu = panel()->markMenu();
    QVERIFY(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    // The pointer rests on 遗失 when a scanner's burst and its Enter arrive.
    menu->setActiveAction(menu->findChild<QAction*>(QStringLiteral("markLost")));
    // A fast burst of characters and an Enter goes to the open menu while its active action is 遗失.
    scanOnWindow(menu, QStringLiteral("9787020002207"));
    // The short wait lets the queued key events run before the checks.
    QTest::qWait(60);
    QCOMPARE(f().scalar(QStringLiteral("SELECT COUNT(*) FROM 图书目录 WHERE 标记 IS NOT NULL")).toInt(), 0);
    QVERIFY(menu->isVisible());
    // A person's Enter chooses it.
    enterByHand(menu, 500);
    QVERIFY(QTest::qWaitFor([menu] { return !menu->isVisible(); }));
    QCOMPARE(f().rows(QStringLiteral("SELECT 条形码 FROM 图书目录 WHERE 标记 = '遗失'")),
             (QList<QVariantList>{{"B-2"}}));
}

// QTEST_MAIN creates the application object and runs every private slot. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(CataloguePanelTest)
#include "tst_cataloguepanel.moc"
