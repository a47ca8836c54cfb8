// The reader panel driven through the real window: grid, boxes, 新增, 修改, 清空.
#include "FormFixture.h"
#include "WindowClicks.h"
#include "circulation/Desk.h"
#include "db/Connection.h"
#include "readers/ReaderPanel.h"
#include "rules/Invariants.h"
#include "rules/LendingRules.h"
#include "rules/RuleChanges.h"
#include "ui/DataGrid.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {
// Expected messages, built the same way the panel builds them.
const QString badCard = QStringLiteral("阅览证号只允许为5位数！");
// The name sits between one blank before and two after. With an empty name the blanks run
// together.
QString duplicate(const QString& name) {
    return QStringLiteral("输入的阅览证号与数据库中 ") + name +
           QStringLiteral("  的阅览证号重名，新输入的阅览证号需重新输入！");
}
const QString clearQuestion =
    QStringLiteral("警告：此按钮的作用为清空用户数据，请确认是否真的需要清空用户数据？");
} // namespace

// Drives the reader panel through the real main window, looking widgets up by object name and
// reading stored rows straight from the database.
class ReaderPanelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init and cleanup around every test function and every data row, so each starts
    // with a fresh fixture, window and register.
    void init() { m_f = std::make_unique<FormFixture>(); }
    void cleanup() { m_f.reset(); }

    void openingListsReadersNewestFirst();
    void addsReadersAsTyped();
    void addRefusals_data();
    void addRefusals();
    void gridClickFillsBoxesAndMovesHighlight();
    void change_data();
    void change();
    void changePhoneWhileABookIsOut();
    void changeWithoutRowSaysWhatToDo();
    void changeKeepsEarlierLoansUnderTheOldCard();
    void anotherDeskBetweenClickAndChange_data();
    void anotherDeskBetweenClickAndChange();
    void clear_data();
    void clear();
    void boxesSelectAllAndTabInOrder();
    void categoryChosenBesideTheBoxes();
    void categoryRemovedByAnotherDesk();

private:
    // The boxes keep the form's own object names: Text5 holds the name, Text4 the card, Text6 the
    // sex, Text7 the phone and Text8 the address, which is multi-line.
    QLineEdit* box(const char* name) { return m_f->find<QLineEdit>(QString::fromLatin1(name)); }
    QPlainTextEdit* addressBox() { return m_f->find<QPlainTextEdit>(QStringLiteral("Text8")); }
    DataGrid* grid() { return m_f->find<DataGrid>(QStringLiteral("MSHFlexGrid3")); }
    // The panel opens through the menu action named jieyuerenyuanluru, as a click on the menu
    // would.
    void open() { m_f->trigger(QStringLiteral("jieyuerenyuanluru")); }
    // All five boxes are set, blanks included, so nothing left from an earlier step carries over.
    void type(const QString& name, const QString& card, const QString& sex = QString(),
              const QString& phone = QString(), const QString& address = QString()) {
        box("Text5")->setText(name);
        box("Text4")->setText(card);
        box("Text6")->setText(sex);
        box("Text7")->setText(phone);
        addressBox()->setPlainText(address);
    }
    // The order is name, card, sex, phone, address, the same as type's arguments.
    QStringList boxes() {
        return {box("Text5")->text(), box("Text4")->text(), box("Text6")->text(), box("Text7")->text(),
                addressBox()->toPlainText()};
    }
    // Grid rows are counted from 1 as in the panel, while model rows start at 0. The click lands
    // on the card column's centre through the window system, not through a direct signal.
    void clickRow(int row) {
        const QRect cell = grid()->visualRect(grid()->model()->index(row - 1, 1));
        clickOnWindow(grid()->viewport(), cell.center());
    }
    // ID order is insertion order, so a reader keeps its place in this list even when the grid
    // shows the newest first.
    QList<QVariantList> register_() {
        return m_f->rows(
            QStringLiteral("SELECT 序号, 阅览证, 姓名, 性别, 联系电话, 地址 FROM 用户数据 ORDER BY ID"));
    }
    // Three readers, the middle one holding a book.
    void addThreeReaders() {
        FormFixture& f = *m_f;
        f.exec(QStringLiteral(
            "INSERT INTO 用户数据 (序号, 阅览证, 姓名, 性别, 联系电话, 地址) VALUES "
            "(1, '10001', '张三', '男', '111', '东路'), (2, '10002', '李四', '女', '222', '西路'), "
            "(3, '10003', '王五', '男', '333', '南路')"));
        f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
        f.exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = '10002', 出借时间 = '2026-03-01'"));
    }

    QComboBox* categoryBox() { return m_f->find<QComboBox>(QStringLiteral("categoryBox")); }
    // A person's choice in the category list: a click on it, then one on the entry in the list that opens.
    void chooseCategory(const QString& name) {
        QComboBox* combo = categoryBox();
        m_f->clickAt(combo);
        QAbstractItemView* list = combo->view();
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        const int index = combo->findText(name);
        QVERIFY2(index >= 0, qPrintable(name));
        clickOnWindow(list->viewport(), list->visualRect(list->model()->index(index, 0)).center());
        QTRY_VERIFY(!list->window()->isVisible());
    }
    // The result is not checked here, unlike the import test's helper. A refused add would show up
    // in the test's later comparisons.
    qint64 addCategory(const QString& name) {
        ReaderCategory category;
        category.name = name;
        return RuleChanges(m_f->db()).addCategory(category).id;
    }

    std::unique_ptr<FormFixture> m_f;
};

void ReaderPanelTest::openingListsReadersNewestFirst() {
    FormFixture& f = *m_f;
    f.addReader(QStringLiteral("10001"), QStringLiteral("张三"));
    f.addReader(QStringLiteral("10002"), QStringLiteral("李四"), QStringLiteral("女"));
    // Text typed before opening shows that opening the panel does not clear the boxes.
    type(QStringLiteral("留着"), QStringLiteral("12"));
    open();
    QVERIFY(f.form().readerPanel()->isVisible());
    QVERIFY(box("Text5")->hasFocus());
    QCOMPARE(boxes(), (QStringList{"留着", "12", "", "", ""})); // the boxes are left as they were
    DataGrid* g = grid();
    QCOMPARE(g->headings(), (QStringList{"序号", "阅览证", "姓名", "性别", "联系电话", "地址"}));
    // The widths are in twips and the grid converts them at 15 per pixel, so 600 becomes 40 pixels
    // and 3200 becomes 213.
    const int widths[] = {600, 1000, 1000, 600, 1400, 3200};
    for (int column = 0; column < 6; ++column)
        QCOMPARE(g->columnWidth(column), widths[column] / 15);
    QCOMPARE(g->rowCountAll(), 2);
    // Newest first: row 1 is the later reader, number 2 李四, and row 2 is 10001.
    QCOMPARE(g->text(1, 0), QStringLiteral("2"));
    QCOMPARE(g->text(1, 2), QStringLiteral("李四"));
    QCOMPARE(g->text(2, 1), QStringLiteral("10001"));
    QVERIFY(f.messages.shown.isEmpty());

    // Opening again shows readers stored meanwhile.
    f.addReader(QStringLiteral("10003"), QStringLiteral("王五"));
    // Switching to another action and opening again must re-query, so the reader stored meanwhile
    // appears at the top.
    f.trigger(QStringLiteral("tushuchujie"));
    open();
    QCOMPARE(g->rowCountAll(), 3);
    QCOMPARE(g->text(1, 2), QStringLiteral("王五"));
}

void ReaderPanelTest::addsReadersAsTyped() {
    FormFixture& f = *m_f;
    open();
    // Quotes in every box, including the card O'B'1 (five characters), must be stored exactly as
    // typed.
    type(QStringLiteral("O'Brien"), QStringLiteral("O'B'1"), QStringLiteral("男"), QStringLiteral("'555'"),
         QStringLiteral("St. Mary's\n2nd floor"));
    f.click(QStringLiteral("Command3"));
    QVERIFY(f.messages.shown.isEmpty());
    // After a successful add all boxes are emptied and the focus goes back to the name box for the
    // next reader.
    QCOMPARE(boxes(), QStringList(5, QString()));
    QVERIFY(box("Text5")->hasFocus());
    QCOMPARE(grid()->text(1, 1), QStringLiteral("O'B'1"));

    // The card 读者卡号五 is five characters, though not digits, and is accepted. Only its length is
    // checked.
    type(QStringLiteral("李四"), QStringLiteral("读者卡号五"));
    f.click(QStringLiteral("Command3"));
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(register_(), (QList<QVariantList>{{1, QStringLiteral("O'B'1"), QStringLiteral("O'Brien"),
                                                QStringLiteral("男"), QStringLiteral("'555'"),
                                                QStringLiteral("St. Mary's\n2nd floor")},
                                               {2, QStringLiteral("读者卡号五"), QStringLiteral("李四"),
                                                QString(), QString(), QString()}}));
    QCOMPARE(grid()->rowCountAll(), 2);
    QCOMPARE(grid()->text(1, 2), QStringLiteral("李四"));
    QCOMPARE(grid()->text(2, 5), QStringLiteral("St. Mary's\n2nd floor"));
}

void ReaderPanelTest::addRefusals_data() {
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("message"); // empty: added
    QTest::newRow("empty") << "" << badCard;
    QTest::newRow("four characters") << "1000" << badCard;
    QTest::newRow("six characters") << "100011" << badCard;
    // "1000 " is four characters plus a blank, five in all, so it is stored without trimming.
    QTest::newRow("four and a blank") << "1000 "
                                      << "";
    QTest::newRow("held by a reader") << "10001" << duplicate(QStringLiteral("O'Neil"));
    QTest::newRow("held by a reader without name") << "ABCDE" << duplicate(QString());
    // abcde matches the stored ABCDE regardless of letter case. That holder has no name, so the
    // message's name part is empty.
    QTest::newRow("other letter case") << "abcde" << duplicate(QString());
}

void ReaderPanelTest::addRefusals() {
    QFETCH(QString, card);
    QFETCH(QString, message);
    FormFixture& f = *m_f;
    f.addReader(QStringLiteral("10001"), QStringLiteral("O'Neil"));
    f.addReader(QStringLiteral("ABCDE"), QVariant());
    open();
    type(QStringLiteral("新人"), card, QStringLiteral("女"), QStringLiteral("123"), QStringLiteral("北路"));
    f.click(QStringLiteral("Command3"));
    if (message.isEmpty()) {
        QVERIFY(f.messages.shown.isEmpty());
        // Two readers are stored first, so the new reader gets 序号 3.
        QCOMPARE(f.scalar(QStringLiteral("SELECT 序号 FROM 用户数据 WHERE 阅览证 = ?"), {card}).toInt(), 3);
        return;
    }
    // A refusal shows exactly one message, writes nothing, and leaves the boxes as typed so the
    // card can be corrected.
    QCOMPARE(f.messages.shown, QStringList{message});
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 用户数据")).toInt(), 2);
    QCOMPARE(boxes(), (QStringList{QStringLiteral("新人"), card, QStringLiteral("女"), QStringLiteral("123"),
                                   QStringLiteral("北路")}));
}

// Row 2 of three readers shown newest first is 李四. The highlight is checked on model row 1, which
// is grid row 2.
void ReaderPanelTest::gridClickFillsBoxesAndMovesHighlight() {
    FormFixture& f = *m_f;
    addThreeReaders();
    open();
    clickRow(2);
    QCOMPARE(grid()->currentRow(), 2);
    QCOMPARE(boxes(), (QStringList{"李四", "10002", "女", "222", "西路"}));
    QCOMPARE(grid()->highlightedRow(), 2);
    QCOMPARE(grid()->model()->index(1, 5).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 128, 192));
    QVERIFY(!grid()->model()->index(0, 0).data(Qt::BackgroundRole).isValid());

    // A reader added meanwhile comes in with the click's re-query; the colour moves.
    f.addReader(QStringLiteral("10004"), QStringLiteral("赵六"));
    clickRow(3);
    QCOMPARE(grid()->text(1, 2), QStringLiteral("赵六"));
    QCOMPARE(boxes(), (QStringList{"李四", "10002", "女", "222", "西路"}));
    QCOMPARE(grid()->highlightedRow(), 3);
    QVERIFY(!grid()->model()->index(1, 0).data(Qt::BackgroundRole).isValid());
    QVERIFY(f.messages.shown.isEmpty());
}

void ReaderPanelTest::change_data() {
    // Rows are the grid order, newest first, after addThreeReaders.
    QTest::addColumn<int>("row"); // 1 王五 10003, 2 李四 10002 (book out), 3 张三 10001
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("message"); // empty: changed
    QTest::newRow("card unchanged") << 1 << "10003"
                                    << "";
    // A quote in a new card of five characters is stored as typed.
    QTest::newRow("new card") << 3 << "2000'"
                              << "";
    QTest::newRow("card of another reader") << 1 << "10001" << duplicate(QStringLiteral("张三"));
    QTest::newRow("card of a reader holding a book") << 3 << "10002" << duplicate(QStringLiteral("李四"));
    QTest::newRow("card too short") << 1 << "1003" << badCard;
    // A reader holding a book may keep their card. Changing it is refused with a message naming
    // the old card, so the outstanding loan cannot end up under a card nobody holds.
    QTest::newRow("book out, card unchanged") << 2 << "10002"
                                              << "";
    QTest::newRow("book out, new card")
        << 2 << "20002" << QStringLiteral("10002 还有所借书藉没有归还，先进行归还完毕才可以修改阅览号！");
}

void ReaderPanelTest::change() {
    QFETCH(int, row);
    QFETCH(QString, card);
    QFETCH(QString, message);
    FormFixture& f = *m_f;
    addThreeReaders();
    open();
    clickRow(row);
    const QList<QVariantList> before = register_();
    // 序号 taken from the grid indexes the ID-ordered register, since the three readers were
    // inserted as 1, 2 and 3. For row 1 (王五) the number is 3, so after[2] is replaced.
    const int number = grid()->text(row, 0).toInt();
    type(QStringLiteral("新名"), card, QStringLiteral("女"), QStringLiteral("999"), QStringLiteral("O'Hare"));
    f.click(QStringLiteral("Command4"));

    // The boxes keep the typed values whether the change is refused or stored.
    QCOMPARE(boxes(), (QStringList{QStringLiteral("新名"), card, QStringLiteral("女"), QStringLiteral("999"),
                                   QStringLiteral("O'Hare")}));
    if (!message.isEmpty()) {
        QCOMPARE(f.messages.shown, QStringList{message});
        QCOMPARE(register_(), before);
        return;
    }
    QVERIFY(f.messages.shown.isEmpty());
    QList<QVariantList> after = before;
    after[number - 1] = {number,
                         card,
                         QStringLiteral("新名"),
                         QStringLiteral("女"),
                         QStringLiteral("999"),
                         QStringLiteral("O'Hare")};
    QCOMPARE(register_(), after);
    // After a change the same grid row stays current and highlighted.
    QCOMPARE(grid()->currentRow(), row);
    QCOMPARE(grid()->text(row, 1), card);
    QCOMPARE(grid()->highlightedRow(), row);
}

void ReaderPanelTest::changePhoneWhileABookIsOut() {
    // 李四 (10002) holds 《红楼梦》: the phone number is corrected, the card stays.
    FormFixture& f = *m_f;
    addThreeReaders();
    open();
    clickRow(2);
    QCOMPARE(boxes(), (QStringList{"李四", "10002", "女", "222", "西路"}));
    // A click on the phone box selects its whole text, so the typed digits replace 222 instead of
    // being appended.
    clickOnWindow(box("Text7"));
    QTRY_COMPARE(box("Text7")->selectedText(), QStringLiteral("222"));
    typeOnWindow(&f.form(), QStringLiteral("13900001111"));
    f.click(QStringLiteral("Command4"));
    QVERIFY2(f.messages.shown.isEmpty(), qPrintable(f.messages.shown.join(QLatin1Char('\n'))));
    QCOMPARE(f.rows(QStringLiteral(
                 "SELECT 序号, 阅览证, 姓名, 性别, 联系电话, 地址 FROM 用户数据 WHERE 阅览证 = '10002'")),
             (QList<QVariantList>{{2, QStringLiteral("10002"), QStringLiteral("李四"), QStringLiteral("女"),
                                   QStringLiteral("13900001111"), QStringLiteral("西路")}}));
    QCOMPARE(grid()->text(2, 4), QStringLiteral("13900001111"));
    QCOMPARE(grid()->highlightedRow(), 2);
    // The Invariants check would report a copy lent to a card that no reader holds. Keeping the
    // card avoids that.
    for (const Invariants::Violation& v : Invariants::check(f.db())) // the copy still out to a reader
        QVERIFY2(v.rule != Invariants::Rule::CopyOutToNoReader, qPrintable(v.text));
}

// currentRow 0 means no row is chosen. Opening the panel leaves no row current even when the
// register has readers.
void ReaderPanelTest::changeWithoutRowSaysWhatToDo() {
    FormFixture& f = *m_f;
    const QStringList chooseFirst{QStringLiteral("请先在右边的读者表中点选要修改的读者！")};
    open();
    type(QStringLiteral("新名"), QStringLiteral("10001"));
    f.click(QStringLiteral("Command4")); // empty register
    QCOMPARE(f.messages.shown, chooseFirst);
    QCOMPARE(grid()->currentRow(), 0);
    f.messages.clear();
    f.addReader(QStringLiteral("10001"), QStringLiteral("张三"));
    open();
    f.click(QStringLiteral("Command4")); // a reader, but no row chosen
    QCOMPARE(f.messages.shown, chooseFirst);
    QCOMPARE(f.scalar(QStringLiteral("SELECT 姓名 FROM 用户数据")).toString(), QStringLiteral("张三"));
    QCOMPARE(boxes(), (QStringList{"新名", "10001", "", "", ""}));
}

void ReaderPanelTest::changeKeepsEarlierLoansUnderTheOldCard() {
    FormFixture& f = *m_f;
    addThreeReaders();
    // A closed loan under 10001 must keep that card after the reader changes theirs.
    f.exec(QStringLiteral("INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间, 入库时间) "
                          "VALUES ('10001', 1, 'A-1', '2026-01-02', '2026-01-09')"));
    open();
    clickRow(3);
    box("Text4")->setText(QStringLiteral("30001"));
    f.click(QStringLiteral("Command4"));
    QVERIFY(f.messages.shown.isEmpty());
    // 张三, number 1, now holds 30001.
    QCOMPARE(f.scalar(QStringLiteral("SELECT 序号 FROM 用户数据 WHERE 阅览证 = '30001'")).toInt(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT 阅览证 FROM 借阅记录")).toString(), QStringLiteral("10001"));
    // The reader's old card is free again.
    clickRow(1);
    box("Text4")->setText(QStringLiteral("10001"));
    f.click(QStringLiteral("Command4"));
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(f.scalar(QStringLiteral("SELECT 姓名 FROM 用户数据 WHERE 阅览证 = '10001'")).toString(),
             QStringLiteral("王五"));
}

void ReaderPanelTest::anotherDeskBetweenClickAndChange_data() {
    // This desk clicks 张三 (10001); the other desk acts; this desk types a new card and presses 修改.
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("card changed and a book lent on it") << "card";
    QTest::newRow("phone changed") << "phone";
}

// The other desk's change uses a Shown snapshot of the reader as this desk saw them. This desk's
// later 修改 still carries its own stale snapshot of 10001.
void ReaderPanelTest::anotherDeskBetweenClickAndChange() {
    QFETCH(QString, meanwhile);
    FormFixture& f = *m_f;
    addThreeReaders();
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《围城》"));
    open();
    clickRow(3);
    QCOMPARE(boxes(), (QStringList{"张三", "10001", "男", "111", "东路"}));
    {
        QSqlDatabase other = f.scratch().open(QStringLiteral("other-desk"));
        Readers readers(other);
        const qint64 id =
            f.scalar(QStringLiteral("SELECT ID FROM 用户数据 WHERE 阅览证 = '10001'")).toLongLong();
        const Readers::Shown shown{id,
                                   {QStringLiteral("10001"), QStringLiteral("张三"), QStringLiteral("男"),
                                    QStringLiteral("111"), QStringLiteral("东路")}};
        Readers::Reader changed = shown.reader;
        if (meanwhile == QStringLiteral("card"))
            changed.card = QStringLiteral("22222");
        else
            changed.phone = QStringLiteral("112");
        QVERIFY(readers.change(shown, changed).done());
        // In the card case the book is then lent on 22222. Storing 33333 over that reader would
        // leave the loan under a card nobody holds.
        if (meanwhile == QStringLiteral("card"))
            QCOMPARE(Desk(other).LendBook(QStringLiteral("B-1"), QStringLiteral("22222")).outcome,
                     Desk::Outcome::Lent);
        other.close();
    }
    Connection(QStringLiteral("other-desk")).release();
    const QList<QVariantList> before = register_();

    box("Text4")->setText(QStringLiteral("33333"));
    f.click(QStringLiteral("Command4"));
    // Either change by the other desk makes this desk's snapshot stale, so its change is refused
    // whole and the register is unchanged.
    QCOMPARE(f.messages.shown,
             QStringList{QStringLiteral("阅览证号为 10001（张三）的读者已被另一台服务台修改或删除，"
                                        "列表已刷新，请重新选择要修改的读者。")});
    QCOMPARE(register_(), before);
    for (const Invariants::Violation& v : Invariants::check(f.db())) // no copy left to a card nobody holds
        QVERIFY2(v.rule != Invariants::Rule::CopyOutToNoReader &&
                     v.rule != Invariants::Rule::OpenLoanOfNoReader,
                 qPrintable(v.text));
    // The list as stored, no row current until one is clicked again; the boxes keep what was typed.
    QCOMPARE(grid()->text(3, 1),
             meanwhile == QStringLiteral("card") ? QStringLiteral("22222") : QStringLiteral("10001"));
    QCOMPARE(grid()->text(3, 4),
             meanwhile == QStringLiteral("card") ? QStringLiteral("111") : QStringLiteral("112"));
    // The grid is re-queried to what is stored, no row is current, and the boxes keep 33333 as
    // typed. A second 修改 therefore asks for a row to be chosen instead of writing.
    QCOMPARE(grid()->currentRow(), 0);
    QCOMPARE(boxes(), (QStringList{"张三", "33333", "男", "111", "东路"}));
    f.messages.clear();
    f.click(QStringLiteral("Command4"));
    QCOMPARE(f.messages.shown, QStringList{QStringLiteral("请先在右边的读者表中点选要修改的读者！")});
    QCOMPARE(register_(), before);
}

void ReaderPanelTest::clear_data() {
    // "readers" false stores only the book, no readers. "answer" is the reply queued for the
    // question.
    QTest::addColumn<bool>("readers");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("copyOut"); // 李四 still holds 《红楼梦》
    QTest::newRow("No") << true << false << false;
    QTest::newRow("Yes") << true << true << false;
    QTest::newRow("Yes on an empty register") << false << true << false;
    QTest::newRow("a copy out") << true << true << true;
}

void ReaderPanelTest::clear() {
    QFETCH(bool, readers);
    QFETCH(bool, answer);
    QFETCH(bool, copyOut);
    FormFixture& f = *m_f;
    if (readers)
        addThreeReaders();
    else
        f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    // 阅览证 is set to '' and not NULL. The later IS NOT NULL count therefore still finds the book
    // when readers exist.
    if (readers && !copyOut) // taken back
        f.exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = '', 出借时间 = NULL"));
    // A loan record is inserted in every row, even with no readers, so a confirmed clear has to
    // remove loan records as well as readers.
    f.exec(QStringLiteral(
        "INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间) VALUES ('10002', 1, 'A-1', '2026-03-01')"));
    open();
    type(QStringLiteral("留着"), QStringLiteral("10009"));
    // Rows stored after the grid was loaded show whenever the grid is re-queried.
    f.addReader(QStringLiteral("10005"), QStringLiteral("钱七"));
    const int stored = f.scalar(QStringLiteral("SELECT COUNT(*) FROM 用户数据")).toInt();
    const int shown = grid()->rowCountAll();
    // The queued answer is what the question dialog returns.
    f.messages.answers = {answer};
    f.click(QStringLiteral("Command6"));

    QCOMPARE(boxes(), (QStringList{"留着", "10009", "", "", ""}));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 图书目录 WHERE 阅览证 IS NOT NULL")).toInt(),
             readers ? 1 : 0); // the catalogue is not touched
    if (copyOut) {
        // Refused before the question: the copy's loan would name a card no reader holds.
        QCOMPARE(f.messages.shown, QStringList{QStringLiteral(
                                       "还有 1 本书藉借出没有归还，先进行归还完毕才可以清空用户数据！")});
        QVERIFY(f.messages.asked.isEmpty());
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 用户数据")).toInt(), stored);
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 1);
        QCOMPARE(grid()->rowCountAll(), shown);
        return;
    }
    QCOMPARE(f.messages.asked, QStringList{clearQuestion});
    // The question's default is No, so pressing Enter deletes nothing.
    QCOMPARE(f.messages.defaults, QList{MessageService::Answer::No}); // Enter deletes nothing
    QVERIFY(f.messages.shown.isEmpty());
    if (answer) {
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 用户数据")).toInt(), 0);
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 0);
        QCOMPARE(grid()->rowCountAll(), 0);
        // An empty grid still keeps its six headings.
        QCOMPARE(grid()->headings().size(), 6);
    } else {
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 用户数据")).toInt(), stored);
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 1);
        // After No the grid is re-queried, so it shows all 4 stored rows, 钱七 included.
        QCOMPARE(grid()->rowCountAll(), stored); // re-queried
    }
}

void ReaderPanelTest::boxesSelectAllAndTabInOrder() {
    FormFixture& f = *m_f;
    open();
    type(QStringLiteral("张三"), QStringLiteral("10001"), QStringLiteral("男"), QStringLiteral("555"),
         QStringLiteral("东路\n3号"));
    QVERIFY(box("Text5")->hasFocus());
    // Tab runs from the card box through sex, phone and address to the three buttons in form
    // order.
    const QStringList order{"Text4", "Text6", "Text7", "Text8", "Command3", "Command4", "Command6"};
    for (const QString& name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), name);
    }
    // Every box selects its whole text on getting the focus, however it gets it.
    for (const char* name : {"Text4", "Text5", "Text6", "Text7"}) {
        QLineEdit* edit = box(name);
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(2, edit->height() / 2));
        QTRY_COMPARE(edit->selectedText(), edit->text());
        QVERIFY(!edit->text().isEmpty());
    }
    QTest::mouseClick(addressBox()->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    // QTextCursor::selectedText reports line breaks as U+2029, so the two address lines are
    // matched that way.
    QTRY_COMPARE(addressBox()->textCursor().selectedText(), QStringLiteral("东路\u2029"
                                                                           "3号"));
    // Typing replaces the selected address instead of adding to it.
    QTest::keyClicks(addressBox(), QStringLiteral("West Rd"));
    QCOMPARE(addressBox()->toPlainText(), QStringLiteral("West Rd"));
    QVERIFY(f.messages.shown.isEmpty());
}

// The category list stands beside the Parts' boxes: 默认 (no category of
// the reader's own) and every category by name.
void ReaderPanelTest::categoryChosenBesideTheBoxes() {
    FormFixture& f = *m_f;
    const qint64 teachers = addCategory(QStringLiteral("教师"));
    open();
    QStringList entries;
    for (int i = 0; i < categoryBox()->count(); ++i)
        entries << categoryBox()->itemText(i);
    // 默认 means no category of the reader's own. 普通读者 appears by name next to categories added,
    // such as 教师.
    QCOMPARE(entries, (QStringList{"默认", "普通读者", "教师"}));
    QCOMPARE(categoryBox()->currentText(), QStringLiteral("默认"));

    type(QStringLiteral("张三"), QStringLiteral("10001"));
    chooseCategory(QStringLiteral("教师"));
    f.click(QStringLiteral("Command3"));
    type(QStringLiteral("李四"), QStringLiteral("10002"));
    // After an add the category list resets to 默认, as every box is cleared.
    QCOMPARE(categoryBox()->currentText(), QStringLiteral("默认")); // after an add, as every box
    f.click(QStringLiteral("Command3"));
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(f.scalar(QStringLiteral("SELECT 类别ID FROM 用户数据 WHERE 阅览证 = '10001'")).toLongLong(),
             teachers);
    // A reader added under 默认 stores a null 类别ID.
    QVERIFY(f.scalar(QStringLiteral("SELECT 类别ID FROM 用户数据 WHERE 阅览证 = '10002'")).isNull());

    // A click on a reader shows the category; 修改 stores the one chosen, 默认 as none.
    clickRow(2);
    QCOMPARE(categoryBox()->currentText(), QStringLiteral("教师"));
    clickRow(1);
    QCOMPARE(categoryBox()->currentText(), QStringLiteral("默认"));
    // Choosing 普通读者 by name stores that category's id even though it is the default, while 默认
    // stores null. The two checks below tell them apart.
    chooseCategory(QStringLiteral("普通读者"));
    f.click(QStringLiteral("Command4"));
    clickRow(2);
    chooseCategory(QStringLiteral("默认"));
    f.click(QStringLiteral("Command4"));
    QVERIFY(f.messages.shown.isEmpty());
    QVERIFY(f.scalar(QStringLiteral("SELECT 类别ID FROM 用户数据 WHERE 阅览证 = '10001'")).isNull());
    QCOMPARE(f.scalar(QStringLiteral("SELECT 类别ID FROM 用户数据 WHERE 阅览证 = '10002'")).toLongLong(),
             LendingRules::defaultCategory(f.db()).id);
    QCOMPARE(register_().size(), 2);
}

// Another desk removes the category chosen before 新增 or 修改: refused,
// nothing written, the list read anew.
void ReaderPanelTest::categoryRemovedByAnotherDesk() {
    FormFixture& f = *m_f;
    addCategory(QStringLiteral("学生"));
    f.addReader(QStringLiteral("10001"), QStringLiteral("张三"));
    open();
    // Opens a second connection as another desk, removes 学生 there, then closes it and releases the
    // name before this desk continues.
    const auto removeElsewhere = [&] {
        QSqlDatabase other = f.scratch().open(QStringLiteral("other-desk"));
        for (const ReaderCategory& category : LendingRules::categories(other))
            if (category.name == QStringLiteral("学生"))
                QVERIFY(RuleChanges(other).removeCategory(category).done());
        other.close();
        Connection(QStringLiteral("other-desk")).release();
    };
    type(QStringLiteral("李四"), QStringLiteral("10002"));
    chooseCategory(QStringLiteral("学生"));
    removeElsewhere();
    f.click(QStringLiteral("Command3"));
    const QString gone = QStringLiteral("所选的读者类别已被另一台服务台删除，类别列表已刷新，请重新选择。");
    // The add is refused with one message and nothing is written. The category list is read again
    // without 学生 and set back to 默认.
    QCOMPARE(f.messages.shown, QStringList{gone});
    QCOMPARE(register_().size(), 1);
    QCOMPARE(categoryBox()->findText(QStringLiteral("学生")), -1);
    QCOMPARE(categoryBox()->currentText(), QStringLiteral("默认"));
    // Only the name and card were typed, so sex, phone and address stay empty.
    QCOMPARE(boxes(), (QStringList{"李四", "10002", "", "", ""})); // the boxes keep what was typed

    // The same for a change of the reader shown.
    f.messages.clear();
    // A new 学生 is added and the panel opened again, so the list offers it before the second
    // removal.
    addCategory(QStringLiteral("学生"));
    open();
    clickRow(1);
    chooseCategory(QStringLiteral("学生"));
    removeElsewhere();
    f.click(QStringLiteral("Command4"));
    QCOMPARE(f.messages.shown, QStringList{gone});
    // 张三 was stored under 默认, and the refused change leaves that null 类别ID in place.
    QVERIFY(f.scalar(QStringLiteral("SELECT 类别ID FROM 用户数据")).isNull());
}

// The panel needs widgets, so a full application is created instead of the GUI-less one.
QTEST_MAIN(ReaderPanelTest)
#include "tst_readerpanel.moc"
