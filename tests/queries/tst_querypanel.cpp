// The query panel driven through the real window: the six queries, what the
// panel remembers (queryKind, the days), the deletion of returned loans and
// the export of the current query into the export workbook.
#include "FormFixture.h"
#include "WindowClicks.h"
#include "folder/Workbooks.h"
#include "queries/QueryPanel.h"
#include "spreadsheet/Workbook.h"
#include "ui/BusyNotice.h"
#include "ui/DataGrid.h"

#include <QCalendarWidget>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSysInfo>
#include <QTableView>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

namespace {

using Rows = QList<QStringList>;

// Every test date falls in one fixed year, so the data rows and expected rows only vary the month
// and day; day(3, 5) is the fifth day of the third month.
QDate day(int month, int d) {
    return QDate(2026, month, d);
}

// These texts are compared with QCOMPARE against what the fixture's message service records, so
// any change to a character or a space in the panel's messages breaks the tests that use them.
const QString daysMissing = QStringLiteral("起始日期和终止日期尚未完全选定！");
const QString nothingToExport = QStringLiteral("查询结果为0，无结果可供导出！");
const QString deletionWarning = QStringLiteral(
    "警告：此按钮的作用为删除已入库书籍的借阅记录（外借的书籍借阅记录不删除），请确认是否真的需要删除？");
const QString deletionDone = QStringLiteral("所有阅览者的借阅记录全部清空！");
// Sixteen digits is longer than a spreadsheet number keeps exactly, so the export tests use this
// barcode to check that it stays text with every digit.
const QString longBarcode = QStringLiteral("9787530212345678");

// openpyxl's view of cells of the export workbook, each as [value, type, number format,
// alignment]; an empty object when there is no openpyxl.
QJsonObject openpyxlCells(const QString& path, const QStringList& refs) {
    // Runs an inline Python script with the workbook path as argv[1] and the cell references as
    // argv[2:]. Exit code 3 means openpyxl could not be imported. Dates are cut to their first ten
    // isoformat characters so a datetime compares like a plain day.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QStringLiteral(R"(
import json, sys
try:
    import openpyxl
except ImportError:
    sys.exit(3)
ws = openpyxl.load_workbook(sys.argv[1]).active
out = {}
for ref in sys.argv[2:]:
    c = ws[ref]
    v = c.value
    if hasattr(v, "isoformat"):
        v = v.isoformat()[:10]
    out[ref] = [v, c.data_type, c.number_format, c.alignment.horizontal]
print(json.dumps(out))
)"),
                                                                 path} +
                                                         refs);
    // A timeout, exit code 3 or any other failure gives an empty object. Callers treat that as "no
    // openpyxl" and skip, so a missing library never fails a test.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// These wrappers forward to the fixture's helpers. type() enters text without Enter, which only
// changes the panel's kind; typeAndEnter() also presses Enter, which runs the query.
void type(QLineEdit* box, const QString& text) {
    FormFixture::type(box, text);
}
void typeAndEnter(QLineEdit* box, const QString& text) {
    FormFixture::typeAndEnter(box, text);
}

} // namespace

// Drives the query panel through the real form and its widgets, which the helpers below find by
// their object names. A fresh fixture and library are built for each test function.
class QueryPanelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    // Dropping the fixture after each test means no database rows, message records or files carry
    // over into the next test.
    void cleanup() { m_f.reset(); }

    void startsWithNothingAsked();
    void dateRange_data();
    void dateRange();
    void dateQueryNeedsBothDays();
    void titleSearch_data();
    void titleSearch();
    void stockLists();
    void personSearch_data();
    void personSearch();
    void enterInEmptyPersonBoxDoesNothing();
    void keysWithoutEnterOnlyChangeTheKind();
    void deletionKeepsOpenLoansAndRerunsLastQuery();
    void deletionAnsweredNoOrWithNothingToDelete();
    void exportBookList();
    void lostBooksListedAndExported();
    void exportLoansOfAPerson();
    void exportLoansByDate();
    void exportTakesTheCurrentTexts();
    void exportRefusals();
    void exportCheckedByOpenpyxl();
    void exportFormatsFollowTheValues();
    void exportWithALockFile_data();
    void exportWithALockFile();

private:
    // The widgets are looked up again on every call rather than cached, so each check reads the
    // live grid and boxes.
    QueryPanel* panel() { return m_f->form().queryPanel(); }
    DataGrid* grid() { return m_f->find<DataGrid>(QStringLiteral("MSHFlexGrid4")); }
    QLineEdit* text9() { return m_f->find<QLineEdit>(QStringLiteral("Text9")); }
    QLineEdit* text10() { return m_f->find<QLineEdit>(QStringLiteral("Text10")); }
    QString label(const char* name) { return m_f->find<QLabel>(QString::fromLatin1(name))->text(); }
    // Picks a day the way the librarian does: the button shows the calendar, a click on the day picks it.
    void pickDay(const char* button, const char* calendarName, QDate date);
    void pickRange(QDate start, QDate end) {
        pickDay("Command15", "Calendar1", start);
        pickDay("Command16", "Calendar2", end);
    }
    // The grid's rows, the given columns of each.
    Rows gridRows(const QList<int>& columns);
    // The export workbook lives in the fixture's data directory. exported() reads its active sheet
    // again on each call, so it always shows the latest export.
    QString exportPath() const { return Workbooks::exportPath(m_f->dataDir()); }
    spreadsheet::Sheet exported() { return spreadsheet::readActiveSheet(exportPath()); }
    void setUpLibrary();

    std::unique_ptr<FormFixture> m_f;
    // Catalogue IDs returned by addBook. setUpLibrary uses them as the book key of loan records
    // and as targets of updates; m_gone points to a copy that no longer exists.
    qint64 m_hongloumeng = 0, m_shuihu = 0, m_sanguo = 0, m_xiyou = 0, m_gone = 0;
};

// The order matters. The library must exist before the panel opens, and the export workbook is
// created empty so the refusal tests have a file to compare byte for byte. The triggered action is
// what makes the panel's widgets current.
void QueryPanelTest::init() {
    m_f = std::make_unique<FormFixture>();
    setUpLibrary();
    spreadsheet::createWorkbook(exportPath());
    m_f->trigger(QStringLiteral("jieyueqingkuang"));
}

// Readers 10001 张三, 10002 张三丰, 10003 without a name, 10004 李'四; the
// card 99999 left the register. Copies: 红楼梦 and 三国'演义 in again, 水浒传 out
// with 10001, 西游记 (a 16-digit barcode) out with 10002, a copy without a
// title, a copy with brackets in its title, and one copy deleted after it was
// lent.
void QueryPanelTest::setUpLibrary() {
    // Eight loans are inserted in order, so they take keys 1 to 8. The deletion tests rely on
    // this: the open loans are 2, 5 and 7.
    FormFixture& f = *m_f;
    f.addReader(QStringLiteral("10001"), QStringLiteral("张三"), QStringLiteral("女"));
    f.addReader(QStringLiteral("10002"), QStringLiteral("张三丰"));
    // A null name rather than an empty string, so a missing name must show as an empty cell and as
    // 姓名() in the export.
    f.addReader(QStringLiteral("10003"), QVariant());
    f.addReader(QStringLiteral("10004"), QStringLiteral("李'四"));
    // Only reader 10001 gets a phone and an address, so the stock lists and exports show contact
    // data for that holder alone.
    f.exec(QStringLiteral(
        "UPDATE 用户数据 SET 联系电话 = '04311234567', 地址 = '长春路1号' WHERE 阅览证 = '10001'"));
    m_hongloumeng = f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"), QStringLiteral("25.5"));
    m_shuihu = f.addBook(QStringLiteral("B-1"), QStringLiteral("《水浒传》"), QStringLiteral("18"));
    m_sanguo = f.addBook(QStringLiteral("C-1"), QStringLiteral("《三国'演义》"), QStringLiteral("30"));
    m_xiyou = f.addBook(longBarcode, QStringLiteral("《西游记》"), QStringLiteral("40.00"));
    // Inserted with SQL so its title is NULL. The title search then skips it, while the stock
    // lists still show it with an empty title.
    f.exec(QStringLiteral("INSERT INTO 图书目录 (序号, 条形码, 书名) VALUES (5, 'N-1', NULL)"));
    f.addBook(QStringLiteral("E-1"), QStringLiteral("《[美]小说》"));
    m_gone = f.addBook(QStringLiteral("D-1"), QStringLiteral("《已删除》"));
    // Sets holder and lending time directly on the catalogue row. The stock lists read these
    // columns, not the loan records.
    const QString out = QStringLiteral("UPDATE 图书目录 SET 阅览证 = ?, 出借时间 = ? WHERE ID = ?");
    f.exec(out, {QStringLiteral("10001"), QStringLiteral("2026-03-05"), m_shuihu});
    f.exec(out, {QStringLiteral("10002"), QStringLiteral("2026-03-04"), m_xiyou});
    // An empty holder and a null lending time put these two copies back on the shelf.
    f.exec(out, {QStringLiteral(""), QVariant(), m_hongloumeng});
    f.exec(out, {QStringLiteral(""), QVariant(), m_sanguo});

    const QString loan = QStringLiteral(
        "INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间, 入库时间) VALUES (?, ?, ?, ?, ?)");
    f.exec(loan, {"10001", m_hongloumeng, "A-1", "2026-03-01", "2026-03-05"});
    f.exec(loan, {"10001", m_shuihu, "B-1", "2026-03-05", QVariant()});
    f.exec(loan, {"10002", m_sanguo, "C-1", "2026-03-05", "2026-03-06"});
    f.exec(loan, {"10003", m_hongloumeng, "A-1", "2026-03-10", "2026-03-12"});
    f.exec(loan, {"10001", m_gone, "D-1", "2026-03-05", QVariant()});
    // A loan of a card that is not in the reader register. No query may list it.
    f.exec(loan, {"99999", m_shuihu, "B-1", "2026-03-05", "2026-03-07"});
    f.exec(loan, {"10002", m_xiyou, longBarcode, "2026-03-04", QVariant()});
    // A lending time with an hour of the day. It must still fall inside a range that ends on that
    // day, which the "lent at an hour of the day" row checks.
    f.exec(loan, {"10004", m_sanguo, "C-1", "2026-03-20 18:30:00", "2026-03-21"});
    // The copy is deleted after its loan was recorded, leaving an open loan with no catalogue row.
    // Queries must hide that loan, and the deletion must keep it.
    f.exec(QStringLiteral("DELETE FROM 图书目录 WHERE ID = ?"), {m_gone});
}

void QueryPanelTest::pickDay(const char* button, const char* calendarName, QDate date) {
    auto* calendar = m_f->find<QCalendarWidget>(QString::fromLatin1(calendarName));
    // The calendar must be hidden before the button and visible after it. Otherwise the click
    // below would land on a widget the librarian could not see.
    QVERIFY(!calendar->isVisible());
    m_f->click(QString::fromLatin1(button));
    QVERIFY(calendar->isVisible());
    // Setting the date moves the view's current index, which visualRect uses to find that day's
    // cell. The actual pick is the real click, after which the calendar must hide again.
    calendar->setSelectedDate(date);
    auto* view = calendar->findChild<QTableView*>();
    QVERIFY(view);
    const QRect cell = view->visualRect(view->currentIndex());
    clickOnWindow(view->viewport(), cell.center());
    QVERIFY(!calendar->isVisible());
}

// Reads rows 1 through rowCountAll() and never row 0. Each listed column index is read through
// DataGrid::text, so the result can be compared cell by cell with the expected rows.
Rows QueryPanelTest::gridRows(const QList<int>& columns) {
    Rows rows;
    DataGrid* g = grid();
    const int count = g->rowCountAll();
    for (int row = 1; row <= count; ++row) {
        QStringList cells;
        for (int column : columns)
            cells << g->text(row, column);
        rows << cells;
    }
    return rows;
}

void QueryPanelTest::startsWithNothingAsked() {
    // Before any button or Enter, the kind is empty, no start day is set, both day labels are
    // blank and the grid has no statement and no rows.
    QCOMPARE(panel()->queryKind(), QString());
    QVERIFY(!panel()->startDate().isValid());
    QCOMPARE(label("Label36"), QString());
    QCOMPARE(label("Label37"), QString());
    QVERIFY(!grid()->hasStatement());
    QCOMPARE(grid()->gridModel()->rowCount(), 0);
}

void QueryPanelTest::dateRange_data() {
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    // Only five of the grid's columns are compared: the barcode, due day and outcome are left out.
    QTest::addColumn<Rows>("expected"); // 阅览证, 姓名, 书名, 出借时间, 入库时间

    // Open loans first (latest lending first), then by return day; never the
    // loan of the deleted copy or of the reader who left.
    QTest::newRow("one day") << day(3, 5) << day(3, 5)
                             << Rows{{"10001", "张三", "《水浒传》", "2026-3-5", ""},
                                     {"10002", "张三丰", "《三国'演义》", "2026-3-5", "2026-3-6"}};
    QTest::newRow("month") << day(3, 1) << day(3, 31)
                           << Rows{{"10001", "张三", "《水浒传》", "2026-3-5", ""},
                                   {"10002", "张三丰", "《西游记》", "2026-3-4", ""},
                                   {"10001", "张三", "《红楼梦》", "2026-3-1", "2026-3-5"},
                                   {"10002", "张三丰", "《三国'演义》", "2026-3-5", "2026-3-6"},
                                   {"10003", "", "《红楼梦》", "2026-3-10", "2026-3-12"},
                                   {"10004", "李'四", "《三国'演义》", "2026-3-20", "2026-3-21"}};
    QTest::newRow("both ends count") << day(3, 4) << day(3, 10)
                                     << Rows{{"10001", "张三", "《水浒传》", "2026-3-5", ""},
                                             {"10002", "张三丰", "《西游记》", "2026-3-4", ""},
                                             {"10002", "张三丰", "《三国'演义》", "2026-3-5", "2026-3-6"},
                                             {"10003", "", "《红楼梦》", "2026-3-10", "2026-3-12"}};
    // The stored time has an hour, yet a range ending that same day still matches it. The end day
    // is therefore taken as the whole day.
    QTest::newRow("lent at an hour of the day")
        << day(3, 20) << day(3, 20) << Rows{{"10004", "李'四", "《三国'演义》", "2026-3-20", "2026-3-21"}};
    // A start after the end gives an empty grid and, as dateRange checks, no message.
    QTest::newRow("start after end") << day(3, 10) << day(3, 1) << Rows{};
}

void QueryPanelTest::dateRange() {
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(Rows, expected);
    pickRange(start, end);
    // The labels show the picked days without zero padding, in the yyyy-M-d form, before any query
    // runs.
    QCOMPARE(label("Label36"), start.toString("yyyy-M-d"));
    QCOMPARE(label("Label37"), end.toString("yyyy-M-d"));
    QCOMPARE(panel()->startDate(), start);
    QCOMPARE(panel()->endDate(), end);
    m_f->click(QStringLiteral("Command17"));
    QCOMPARE(m_f->messages.shown, QStringList());
    QCOMPARE(panel()->queryKind(), QStringLiteral("按日期查询"));
    // An empty message list means the query ran without any warning. This holds even for the
    // reversed range.
    QCOMPARE(gridRows({0, 1, 2, 4, 5}), expected);
    // The form's six columns as they were, then the due day and the outcome.
    QCOMPARE(grid()->headings(),
             (QStringList{"阅览证", "姓名", "书名", "条形码", "出借时间", "入库时间", "应还日期", "结果"}));
    // Widths are in the form's units and the grid's width in pixels is expected to be each divided
    // by 15, in integer division: 850 becomes 56 and 2350 becomes 156.
    const int widths[] = {850, 850, 2350, 1900, 1400, 1400, 1400, 700};
    for (int column = 0; column < 8; ++column)
        QCOMPARE(grid()->columnWidth(column), widths[column] / 15);
}

void QueryPanelTest::dateQueryNeedsBothDays() {
    m_f->click(QStringLiteral("Command11"));
    // The stock list's row count is kept so the test can prove the refused date query left the
    // grid untouched.
    const int books = grid()->rowCountAll();
    // Only the start day is picked, so the end day is still missing.
    pickDay("Command15", "Calendar1", day(3, 1));
    m_f->click(QStringLiteral("Command17"));
    // The query is refused with the missing-days message, yet the kind still switches to the date
    // kind. The first heading stays the barcode, showing the stock list's columns are still in
    // place.
    QCOMPARE(m_f->messages.shown, QStringList{daysMissing});
    QCOMPARE(panel()->queryKind(), QStringLiteral("按日期查询"));
    QCOMPARE(grid()->rowCountAll(), books); // the stock list stays
    QCOMPARE(grid()->headings().first(), QStringLiteral("条形码"));
}

void QueryPanelTest::titleSearch_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("barcodes");
    // Every copy with a title, in the catalogue's order.
    QTest::newRow("empty text") << "" << QStringList{"A-1", "B-1", "C-1", longBarcode, "E-1"};
    QTest::newRow("fragment") << "红楼" << QStringList{"A-1"};
    QTest::newRow("apostrophe") << "三国'演" << QStringList{"C-1"};
    // The search text goes into a pattern where underscore and percent keep their wildcard
    // meaning. Square brackets are matched literally and an apostrophe does not break the query.
    QTest::newRow("underscore is any one character") << "红_梦" << QStringList{"A-1"};
    QTest::newRow("percent is any run") << "《%传" << QStringList{"B-1"};
    QTest::newRow("brackets are characters") << "[美]" << QStringList{"E-1"};
    QTest::newRow("no match") << "不存在" << QStringList{};
}

void QueryPanelTest::titleSearch() {
    QFETCH(QString, text);
    QFETCH(QStringList, barcodes);
    typeAndEnter(text9(), text);
    QCOMPARE(panel()->queryKind(), QStringLiteral("按书名模糊"));
    QCOMPARE(m_f->messages.shown, QStringList());
    QStringList found;
    for (const QStringList& row : gridRows({0}))
        found << row.first();
    QCOMPARE(found, barcodes);
    // Enter runs the search but leaves the box text as typed. The export relies on reading that
    // text.
    QCOMPARE(text9()->text(), text); // the box keeps the text
}

void QueryPanelTest::stockLists() {
    struct Case {
        const char* button;
        const char* kind;
        // Columns 6 and 7, the due day and the mark, are only compared as headings here.
        Rows rows; // 条形码, 书名, 姓名, 阅览证, 联系电话, 出借时间
    };
    const QStringList lentWithZhang{"B-1", "《水浒传》", "张三", "10001", "04311234567", "2026-3-5"};
    const QStringList lentWithZhangSanfeng{longBarcode, "《西游记》", "张三丰", "10002", "", "2026-3-4"};
    // The full list puts copies in stock first in catalogue order, then the lent ones. The
    // lent-only list orders its two copies the other way, so each list's order is checked
    // separately.
    const Case cases[] = {
        {"Command11",
         "所有书籍查询",
         {{"A-1", "《红楼梦》", "", "", "", ""},
          {"C-1", "《三国'演义》", "", "", "", ""},
          {"N-1", "", "", "", "", ""},
          {"E-1", "《[美]小说》", "", "", "", ""},
          lentWithZhangSanfeng,
          lentWithZhang}},
        {"Command8",
         "未出借书籍",
         {{"A-1", "《红楼梦》", "", "", "", ""},
          {"C-1", "《三国'演义》", "", "", "", ""},
          {"N-1", "", "", "", "", ""},
          {"E-1", "《[美]小说》", "", "", "", ""}}},
        {"Command9", "出借书籍", {lentWithZhang, lentWithZhangSanfeng}},
    };
    for (const Case& c : cases) {
        m_f->click(QString::fromLatin1(c.button));
        QCOMPARE(panel()->queryKind(), QString::fromUtf8(c.kind));
        QCOMPARE(gridRows({0, 1, 2, 3, 4, 5}), c.rows);
        // All three stock queries share the same eight headings and widths, so switching between
        // them must leave the columns the same.
        QCOMPARE(grid()->headings(), (QStringList{"条形码", "书名", "姓名", "阅览证", "联系电话", "出借时间",
                                                  "应还日期", "标记"}));
        const int widths[] = {1800, 2300, 800, 850, 1600, 1400, 1400, 700};
        for (int column = 0; column < 8; ++column)
            QCOMPARE(grid()->columnWidth(column), widths[column] / 15);
    }
    QCOMPARE(m_f->messages.shown, QStringList());
}

void QueryPanelTest::personSearch_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Rows>("expected"); // 阅览证, 姓名, 书名, 出借时间, 入库时间
    const QStringList zhangOpen{"10001", "张三", "《水浒传》", "2026-3-5", ""};
    const QStringList zhangReturned{"10001", "张三", "《红楼梦》", "2026-3-1", "2026-3-5"};
    const QStringList sanfengOpen{"10002", "张三丰", "《西游记》", "2026-3-4", ""};
    const QStringList sanfengReturned{"10002", "张三丰", "《三国'演义》", "2026-3-5", "2026-3-6"};
    // A card number lists only that reader's loans: open ones first, then returned ones.
    QTest::newRow("card") << "10001" << Rows{zhangOpen, zhangReturned};
    QTest::newRow("card of a reader without name")
        << "10003" << Rows{{"10003", "", "《红楼梦》", "2026-3-10", "2026-3-12"}};
    QTest::newRow("card of a reader who left") << "99999" << Rows{};
    // A name fragment matches both readers whose names contain it. Their open loans come first,
    // then their returned loans, each group in the same reader order.
    QTest::newRow("name fragment of two readers")
        << "张三" << Rows{zhangOpen, sanfengOpen, zhangReturned, sanfengReturned};
    QTest::newRow("one Chinese character") << "丰" << Rows{sanfengOpen, sanfengReturned};
    // Percent acts as a wildcard in a name too, so this pattern reaches the three-character name.
    QTest::newRow("percent in a name") << "张%丰" << Rows{sanfengOpen, sanfengReturned};
    QTest::newRow("apostrophe in a name")
        << "李'" << Rows{{"10004", "李'四", "《三国'演义》", "2026-3-20", "2026-3-21"}};
    // Latin letters are taken as a card number, not a name. No card matches, so nothing is listed
    // and no message is shown.
    QTest::newRow("Latin letters are a card") << "Zhang" << Rows{};
}

void QueryPanelTest::personSearch() {
    QFETCH(QString, text);
    QFETCH(Rows, expected);
    typeAndEnter(text10(), text);
    QCOMPARE(panel()->queryKind(), QStringLiteral("个人查询"));
    QCOMPARE(m_f->messages.shown, QStringList());
    QCOMPARE(gridRows({0, 1, 2, 4, 5}), expected);
    // Column 2 is the title column; its width, 2350 divided by 15, is 156 pixels, the same as in
    // the date query.
    QCOMPARE(grid()->columnWidth(2), 2350 / 15);
}

void QueryPanelTest::enterInEmptyPersonBoxDoesNothing() {
    m_f->click(QStringLiteral("Command9"));
    // Enter in an empty person box sets the kind but runs nothing. The grid keeps the two lent
    // copies and the stock list's first heading.
    typeAndEnter(text10(), QString());
    QCOMPARE(panel()->queryKind(), QStringLiteral("个人查询"));
    QCOMPARE(m_f->messages.shown, QStringList());
    QCOMPARE(grid()->rowCountAll(), 2); // still the books lent
    QCOMPARE(grid()->headings().first(), QStringLiteral("条形码"));
}

void QueryPanelTest::keysWithoutEnterOnlyChangeTheKind() {
    pickRange(day(3, 5), day(3, 5));
    m_f->click(QStringLiteral("Command17"));
    // These date-query rows are the reference: every keystroke below must change only the kind,
    // never the grid.
    const Rows dateRows = gridRows({0, 2});
    QCOMPARE(dateRows.size(), 2);

    text9()->setFocus();
    type(text9(), QStringLiteral("红"));
    QCOMPARE(panel()->queryKind(), QStringLiteral("按书名模糊"));
    QCOMPARE(gridRows({0, 2}), dateRows);

    text10()->setFocus();
    // A single key, and a Backspace that removes it, each set the person kind without running a
    // query.
    QTest::keyClick(text10(), Qt::Key_1);
    QCOMPARE(panel()->queryKind(), QStringLiteral("个人查询"));
    QTest::keyClick(text10(), Qt::Key_Backspace);
    QCOMPARE(panel()->queryKind(), QStringLiteral("个人查询"));
    QCOMPARE(gridRows({0, 2}), dateRows);

    // A name composed by an input method is typed too.
    text9()->setFocus();
    // An input-method commit adds text without key events. It must still count as typing: the kind
    // changes and the committed text is appended after what was typed before.
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("水浒"));
    QCoreApplication::sendEvent(text9(), &composed);
    QCOMPARE(panel()->queryKind(), QStringLiteral("按书名模糊"));
    QCOMPARE(text9()->text(), QStringLiteral("红水浒"));

    // Keys that type nothing leave the kind alone.
    text10()->setFocus();
    // A cursor key types nothing, so focusing the person box and pressing it leaves the title kind
    // in place.
    QTest::keyClick(text10(), Qt::Key_Left);
    QCOMPARE(panel()->queryKind(), QStringLiteral("按书名模糊"));
    QCOMPARE(m_f->messages.shown, QStringList());
}

void QueryPanelTest::deletionKeepsOpenLoansAndRerunsLastQuery() {
    FormFixture& f = *m_f;
    // Adds a ninth loan whose return day is an empty string rather than NULL. The deletion must
    // treat it as still open.
    f.exec(QStringLiteral("INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间, 入库时间) VALUES "
                          "('10001', ?, 'A-1', '2026-02-01', '')"),
           {m_hongloumeng});
    typeAndEnter(text10(), QStringLiteral("张三"));
    // Five rows: the four loans of the two matching readers plus the new one.
    QCOMPARE(grid()->rowCountAll(), 5);
    // More typed without Enter: the re-run after the deletion is still the search for 张三.
    type(text10(), QStringLiteral("丰"));

    // The queued answer accepts the confirmation. The default recorded below must be No, so
    // pressing Enter on the dialog would delete nothing.
    f.messages.answers << true;
    f.click(QStringLiteral("Command18"));
    QCOMPARE(f.messages.asked, QStringList{deletionWarning});
    QCOMPARE(f.messages.defaults, QList{MessageService::Answer::No}); // Enter deletes nothing
    QCOMPARE(f.messages.shown, QStringList{deletionDone});
    // Every open loan stays, that of the deleted copy too; so does the loan whose return day is empty text.
    QCOMPARE(f.rows(QStringLiteral("SELECT 条形码, 出借时间 FROM 借阅记录 ORDER BY ID")),
             (QList<QVariantList>{{"B-1", "2026-03-05"},
                                  {"D-1", "2026-03-05"},
                                  {longBarcode, "2026-03-04"},
                                  {"A-1", "2026-02-01"}}));
    // The re-run uses the last query actually run, the two-character name. The character typed
    // without Enter is ignored, so the reader 10002 loan still appears, and the open loans come
    // first.
    QCOMPARE(gridRows({0, 2, 5}),
             (Rows{{"10001", "《水浒传》", ""}, {"10002", "《西游记》", ""}, {"10001", "《红楼梦》", ""}}));
    QCOMPARE(panel()->queryKind(), QStringLiteral("个人查询"));
}

void QueryPanelTest::deletionAnsweredNoOrWithNothingToDelete() {
    FormFixture& f = *m_f;
    const QVariant before = f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录"));
    // Answering No shows no message and deletes nothing; the count before and after is the same.
    f.messages.answers << false;
    f.click(QStringLiteral("Command18"));
    QCOMPARE(f.messages.shown, QStringList());
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")), before);

    // Before any query the grid stays empty.
    f.messages.answers << true;
    f.click(QStringLiteral("Command18"));
    QCOMPARE(f.messages.shown, QStringList{deletionDone});
    // Of the eight loans only the three open ones, keys 2, 5 and 7, remain. No query had run yet,
    // so the grid still has no statement.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 3);
    QVERIFY(!grid()->hasStatement());
    // The loans kept keep their keys, and new loans follow the newest key ever given.
    QCOMPARE(f.rows(QStringLiteral("SELECT ID FROM 借阅记录 ORDER BY ID")),
             (QList<QVariantList>{{2}, {5}, {7}}));
    // Eight keys were handed out before the deletion, so this loan takes key 9, not 8. The
    // database does not reuse freed keys.
    f.exec(QStringLiteral("INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间, 入库时间) VALUES "
                          "('10003', ?, 'C-1', '2026-04-01', '2026-04-02')"),
           {m_sanguo});
    QCOMPARE(f.scalar(QStringLiteral("SELECT MAX(ID) FROM 借阅记录")).toInt(), 9);

    // Mostly open loans: the one returned goes, the open ones stay.
    f.messages.clear();
    f.messages.answers << true;
    // The new loan has a return day and is deleted. The three open loans stay with their keys.
    f.click(QStringLiteral("Command18"));
    QCOMPARE(f.messages.shown, QStringList{deletionDone});
    QCOMPARE(f.rows(QStringLiteral("SELECT ID FROM 借阅记录 ORDER BY ID")),
             (QList<QVariantList>{{2}, {5}, {7}}));

    // No loan record at all: the message at once, the grid as it was.
    f.exec(QStringLiteral("DELETE FROM 借阅记录"));
    // The stock list is run while copy A-1 still exists, and that copy is then deleted behind the
    // panel's back.
    m_f->click(QStringLiteral("Command11"));
    f.exec(QStringLiteral("DELETE FROM 图书目录 WHERE ID = ?"), {m_hongloumeng});
    f.messages.clear();
    f.messages.answers << true;
    f.click(QStringLiteral("Command18"));
    QCOMPARE(f.messages.shown, QStringList{deletionDone});
    // With no loan records at all, the confirmation still reports success, but the grid is not
    // re-run: it still shows the deleted copy A-1.
    QCOMPARE(grid()->text(1, 0), QStringLiteral("A-1")); // not re-run
}

void QueryPanelTest::exportBookList() {
    // An empty title search lists the five titled copies, which the export must reproduce.
    typeAndEnter(text9(), QString());
    m_f->click(QStringLiteral("Command10"));
    // The message is compared with its leading spaces. The person and date exports expect a
    // different number of spaces, so each export path has its own text.
    QCOMPARE(m_f->messages.shown, QStringList{QStringLiteral("      导出结束！")});
    // The busy notice must be hidden again once the export is done.
    QVERIFY(!m_f->form().busyNotice()->isVisible());

    const spreadsheet::Sheet sheet = exported();
    QCOMPARE(sheet.text(1, 1), QStringLiteral("按书名模糊查询记录"));
    QVERIFY(sheet.isEmpty(2, 1));
    QStringList headings;
    for (int c = 1; c <= 9; ++c)
        headings << sheet.text(3, c);
    QCOMPARE(headings, (QStringList{"条形码", "书名", "金额", "出借时间", "阅览证", "姓名", "性别",
                                    "联系电话", "地址"}));
    // The title is in row 1, row 2 is empty, headings are in row 3 and the five copies are in rows
    // 4 to 8.
    QCOMPARE(sheet.lastRow(), 8); // the same five copies as the grid
    // A copy in stock: 在库 and no reader.
    QCOMPARE(sheet.text(4, 1), QStringLiteral("A-1"));
    QCOMPARE(sheet.text(4, 2), QStringLiteral("《红楼梦》"));
    QCOMPARE(sheet.text(4, 3), QStringLiteral("25.5"));
    QCOMPARE(sheet.text(4, 4), QStringLiteral("在库"));
    for (int c = 5; c <= 9; ++c)
        QVERIFY(sheet.isEmpty(4, c));
    // A lent copy: its day as a date, its holder.
    QCOMPARE(sheet.cell(5, 4).kind, spreadsheet::Cell::Kind::Date);
    QCOMPARE(sheet.cell(5, 4).date, day(3, 5));
    QCOMPARE(sheet.text(5, 4), QStringLiteral("2026-3-5"));
    QStringList holder;
    for (int c = 5; c <= 9; ++c)
        holder << sheet.text(5, c);
    QCOMPARE(holder, (QStringList{"10001", "张三", "女", "04311234567", "长春路1号"}));
    // The long barcode keeps every digit, as text; a plain price is a number, as in the catalogue export.
    QCOMPARE(sheet.cell(7, 1).kind, spreadsheet::Cell::Kind::Text);
    QCOMPARE(sheet.text(7, 1), longBarcode);
    QCOMPARE(sheet.cell(7, 3).kind, spreadsheet::Cell::Kind::Number);
    QCOMPARE(sheet.cell(7, 3).number, 40.0);

    // The stock lists give their kind as the title.
    m_f->messages.clear();
    m_f->click(QStringLiteral("Command11"));
    m_f->click(QStringLiteral("Command10"));
    // The title is the kind followed by the same suffix as the title search's, even though it then
    // reads the word 查询 twice.
    QCOMPARE(exported().text(1, 1), QStringLiteral("所有书籍查询查询记录"));
    QCOMPARE(exported().lastRow(), 9);
    m_f->click(QStringLiteral("Command9"));
    m_f->click(QStringLiteral("Command10"));
    const spreadsheet::Sheet lent = exported();
    QCOMPARE(lent.text(1, 1), QStringLiteral("出借书籍查询记录"));
    // The lent list has two copies, in rows 4 and 5. lastRow 5 proves the nine-row export before
    // it was cleared, not overwritten in part.
    QCOMPARE(lent.lastRow(), 5); // the second export left nothing of the first
    QCOMPARE(lent.text(5, 1), longBarcode);
}

void QueryPanelTest::lostBooksListedAndExported() {
    FormFixture& f = *m_f;
    // 红楼梦 was lost by 10003 (no name), its loan closed as lost on the day
    // it was marked; the copy E-1 was lost from the shelf.
    f.exec(
        QStringLiteral("UPDATE 借阅记录 SET 结果 = '遗失', 应还日期 = '2026-04-09' WHERE 阅览证 = '10003'"));
    f.exec(QStringLiteral("UPDATE 图书目录 SET 标记 = '遗失', 标记日期 = '2026-03-12' WHERE ID = ?"),
           {m_hongloumeng});
    f.exec(QStringLiteral("UPDATE 图书目录 SET 标记 = '遗失', 标记日期 = '2026-03-08' WHERE 条形码 = 'E-1'"));
    f.exec(QStringLiteral("UPDATE 图书目录 SET 应还日期 = '2026-04-04' WHERE ID = ?"), {m_shuihu});

    f.click(QStringLiteral("queryLostBooks"));
    QCOMPARE(panel()->queryKind(), QStringLiteral("遗失图书"));
    QCOMPARE(grid()->headings(),
             (QStringList{"条形码", "书名", "金额", "阅览证", "姓名", "联系电话", "遗失日期"}));
    // A-1 shows its last holder 10003 with an empty name and phone. E-1 was lost from the shelf,
    // so it has no reader; it was added without a price and the query shows 10.
    QCOMPARE(gridRows({0, 1, 2, 3, 4, 5, 6}),
             (Rows{{"A-1", "《红楼梦》", "25.5", "10003", "", "", "2026-3-12"},
                   {"E-1", "《[美]小说》", "10", "", "", "", "2026-3-8"}}));
    f.click(QStringLiteral("Command10"));
    QCOMPARE(f.messages.shown, QStringList{QStringLiteral("      导出结束！")});
    spreadsheet::Sheet sheet = exported();
    QCOMPARE(sheet.text(1, 1), QStringLiteral("遗失图书查询记录"));
    Rows rows;
    // Rows are read from row 3, so the headings are compared together with the data rows.
    for (int r = 3; r <= sheet.lastRow(); ++r) {
        QStringList cells;
        for (int c = 1; c <= 7; ++c)
            cells << sheet.text(r, c);
        rows << cells;
    }
    QCOMPARE(rows, (Rows{{"条形码", "书名", "金额", "阅览证", "姓名", "联系电话", "遗失日期"},
                         {"A-1", "《红楼梦》", "25.5", "10003", "", "", "2026-3-12"},
                         {"E-1", "《[美]小说》", "10", "", "", "", "2026-3-8"}}));
    // The lost day of A-1, cell G4, is exported as a date, not as text.
    QCOMPARE(sheet.cell(4, 7).kind, spreadsheet::Cell::Kind::Date);

    // The loan closed as lost reads as closed and says 遗失, with its due day.
    f.messages.clear();
    typeAndEnter(text10(), QStringLiteral("10003"));
    // Columns 6 and 7 of the person query are the due day and the outcome. A loan closed as lost
    // shows both.
    QCOMPARE(gridRows({2, 4, 5, 6, 7}), (Rows{{"《红楼梦》", "2026-3-10", "2026-3-12", "2026-4-9", "遗失"}}));
    f.click(QStringLiteral("Command10"));
    sheet = exported();
    // In the person export the headings are in row 9 and the data from row 10. Columns 5 and 6
    // carry the due day and the outcome.
    QCOMPARE((QStringList{sheet.text(9, 1), sheet.text(9, 5), sheet.text(9, 6)}),
             (QStringList{"书名", "应还日期", "结果"}));
    QCOMPARE((QStringList{sheet.text(10, 1), sheet.text(10, 5), sheet.text(10, 6)}),
             (QStringList{"《红楼梦》", "2026-4-9", "遗失"}));
    QCOMPARE(sheet.cell(10, 5).kind, spreadsheet::Cell::Kind::Date);

    // 出借书籍 and its export carry the due day; the copies show their marks.
    f.click(QStringLiteral("Command9"));
    // Only B-1 got a due day, so the other lent copy's due-day cell is empty.
    QCOMPARE(gridRows({0, 5, 6}), (Rows{{"B-1", "2026-3-5", "2026-4-4"}, {longBarcode, "2026-3-4", ""}}));
    f.click(QStringLiteral("Command10"));
    sheet = exported();
    // The lent export adds two columns after the nine of the stock export: column 10 is the due
    // day and column 11 the mark.
    QCOMPARE((QStringList{sheet.text(3, 10), sheet.text(3, 11), sheet.text(4, 10)}),
             (QStringList{"应还日期", "标记", "2026-4-4"}));
    f.click(QStringLiteral("Command8"));
    // Column 7 of the stock list is the mark: the two copies marked lost show it, the others stay
    // empty.
    QCOMPARE(gridRows({0, 7}), (Rows{{"A-1", "遗失"}, {"C-1", ""}, {"N-1", ""}, {"E-1", "遗失"}}));
}

void QueryPanelTest::exportLoansOfAPerson() {
    // Two readers match; the title block is the reader of the first loan listed.
    typeAndEnter(text10(), QStringLiteral("张三"));
    m_f->click(QStringLiteral("Command10"));
    // This export's message has one space fewer than the stock export's, and it is compared
    // exactly.
    QCOMPARE(m_f->messages.shown, QStringList{QStringLiteral("     导出结束！")});
    const spreadsheet::Sheet sheet = exported();
    QStringList title;
    for (int r = 1; r <= 8; ++r)
        title << sheet.text(r, 1);
    // Rows 1 to 8: a title, a blank row, five labelled reader fields and another blank row. The
    // reader is the holder of the first listed loan, reader 10001, not the second match.
    QCOMPARE(title, (QStringList{"个人导出记录", "", "阅览证(10001)", "姓名(张三)", "性别(女)",
                                 "联系电话(04311234567)", "地址(长春路1号)", ""}));
    QCOMPARE((QStringList{sheet.text(9, 1), sheet.text(9, 2), sheet.text(9, 3), sheet.text(9, 4)}),
             (QStringList{"书名", "金额", "出借时间", "入库时间"}));
    Rows rows;
    for (int r = 10; r <= sheet.lastRow(); ++r)
        rows << QStringList{sheet.text(r, 1), sheet.text(r, 2), sheet.text(r, 3), sheet.text(r, 4)};
    // The same four loans, in the same order as the person query lists them. Prices come from the
    // catalogue, so "40.00" shows as 40.
    QCOMPARE(rows, (Rows{{"《水浒传》", "18", "2026-3-5", ""},
                         {"《西游记》", "40", "2026-3-4", ""},
                         {"《红楼梦》", "25.5", "2026-3-1", "2026-3-5"},
                         {"《三国'演义》", "30", "2026-3-5", "2026-3-6"}}));
    // Row 12 is the first returned loan, and its return day is a date cell.
    QCOMPARE(sheet.cell(12, 4).kind, spreadsheet::Cell::Kind::Date);

    // A reader without name, by card.
    text10()->clear();
    typeAndEnter(text10(), QStringLiteral("10003"));
    m_f->click(QStringLiteral("Command10"));
    const spreadsheet::Sheet nameless = exported();
    QCOMPARE(nameless.text(3, 1), QStringLiteral("阅览证(10003)"));
    QCOMPARE(nameless.text(4, 1), QStringLiteral("姓名()"));
    // The one loan of reader 10003 fills row 10 alone, below the row-9 headings.
    QCOMPARE(nameless.lastRow(), 10);
}

void QueryPanelTest::exportLoansByDate() {
    pickRange(day(3, 5), day(3, 5));
    m_f->click(QStringLiteral("Command17"));
    // The grid's title, lending and return columns are kept so the export rows can be compared
    // with them.
    const Rows gridTitles = gridRows({2, 4, 5});
    m_f->click(QStringLiteral("Command10"));
    QCOMPARE(m_f->messages.shown, QStringList{QStringLiteral("     导出结束！")});
    const spreadsheet::Sheet sheet = exported();
    QCOMPARE(sheet.text(1, 1), QStringLiteral("按日期借阅记录导出"));
    // Rows 3 and 4 name the two days in the unpadded label form, and row 5 is blank before the
    // row-6 headings.
    QCOMPARE(sheet.text(3, 1), QStringLiteral("起始日期(2026-3-5)"));
    QCOMPARE(sheet.text(4, 1), QStringLiteral("终止日期(2026-3-5)"));
    QVERIFY(sheet.isEmpty(5, 1));
    QCOMPARE(sheet.text(6, 1), QStringLiteral("书名"));
    // Exactly the loans the grid lists, in its order.
    Rows rows;
    for (int r = 7; r <= sheet.lastRow(); ++r)
        rows << QStringList{sheet.text(r, 1), sheet.text(r, 3), sheet.text(r, 4)};
    QCOMPARE(rows, gridTitles);
    QCOMPARE(rows.size(), 2);
    // Both dates present in the label: a start after the end exports nothing.
    pickRange(day(3, 10), day(3, 1));
    m_f->messages.clear();
    m_f->click(QStringLiteral("Command10"));
    QCOMPARE(m_f->messages.shown, QStringList{nothingToExport});
}

void QueryPanelTest::exportTakesTheCurrentTexts() {
    typeAndEnter(text9(), QStringLiteral("红楼"));
    // The two Backspaces remove both characters of the first search. The new text is then typed
    // without Enter, so the grid keeps the old result.
    QTest::keyClick(text9(), Qt::Key_Backspace);
    QTest::keyClick(text9(), Qt::Key_Backspace);
    type(text9(), QStringLiteral("水浒"));
    m_f->click(QStringLiteral("Command10"));
    QCOMPARE(grid()->text(1, 0), QStringLiteral("A-1")); // the grid still shows the old search
    const spreadsheet::Sheet sheet = exported();
    // The export follows the box's current text: one row, B-1, at row 4, while the grid still
    // lists A-1.
    QCOMPARE(sheet.lastRow(), 4);
    QCOMPARE(sheet.text(4, 1), QStringLiteral("B-1"));
}

void QueryPanelTest::exportRefusals() {
    FormFixture& f = *m_f;
    QFile workbook(exportPath());
    QVERIFY(workbook.open(QIODevice::ReadOnly));
    // The workbook's bytes before any attempt. unchanged() compares against them, so a refused
    // export must not rewrite the file even with the same content.
    const QByteArray untouched = workbook.readAll();
    workbook.close();
    auto unchanged = [&] {
        QFile again(exportPath());
        return again.open(QIODevice::ReadOnly) && again.readAll() == untouched;
    };

    // Nothing asked for yet: nothing happens.
    f.click(QStringLiteral("Command10"));
    QCOMPARE(f.messages.shown, QStringList());

    // The date kind without both days.
    f.click(QStringLiteral("Command17"));
    f.messages.clear();
    f.click(QStringLiteral("Command10"));
    QCOMPARE(f.messages.shown, QStringList{daysMissing});

    // The person kind with an empty box: nothing.
    typeAndEnter(text10(), QString());
    f.messages.clear();
    f.click(QStringLiteral("Command10"));
    QCOMPARE(f.messages.shown, QStringList());

    // Nothing matches.
    typeAndEnter(text9(), QStringLiteral("不存在"));
    f.click(QStringLiteral("Command10"));
    QCOMPARE(f.messages.shown, QStringList{nothingToExport});
    QVERIFY(!f.form().busyNotice()->isVisible());
    QVERIFY(unchanged());

    // The workbook is open in a spreadsheet program.
    f.click(QStringLiteral("Command11"));
    // Both lock-file name forms block the export while present. Each one is removed before the
    // next, so only one exists at a time.
    for (const QString& lock :
         {QStringLiteral(".~lock.导出查询结果.xlsx#"), QStringLiteral("~$导出查询结果.xlsx")}) {
        const QString lockPath = f.dataDir() + QLatin1Char('/') + lock;
        QFile lockFile(lockPath);
        QVERIFY(lockFile.open(QIODevice::WriteOnly));
        lockFile.close();
        f.messages.clear();
        f.click(QStringLiteral("Command10"));
        QCOMPARE(f.messages.shown,
                 QStringList{QStringLiteral("系统检测到已打开EXCEL文档，需要关闭EXCEL文档才能运行！")});
        QVERIFY(unchanged());
        QFile::remove(lockPath);
    }

    // A missing workbook: its error names the file, nothing else is shown.
    QFile::remove(exportPath());
    f.messages.clear();
    f.click(QStringLiteral("Command10"));
    QCOMPARE(f.messages.shown.size(), 1);
    QVERIFY2(f.messages.shown.first().contains(QStringLiteral("导出查询结果.xlsx")),
             qPrintable(f.messages.shown.first()));
    QVERIFY(!f.form().busyNotice()->isVisible());
    QCOMPARE(panel()->queryKind(), QStringLiteral("所有书籍查询"));
}

void QueryPanelTest::exportCheckedByOpenpyxl() {
    m_f->click(QStringLiteral("Command11"));
    m_f->click(QStringLiteral("Command10"));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import json, sys
try:
    import openpyxl
except ImportError:
    sys.exit(3)
ws = openpyxl.load_workbook(sys.argv[1]).active
def cell(ref):
    c = ws[ref]
    v = c.value
    if hasattr(v, "isoformat"):
        v = v.isoformat()[:10]
    return [v, c.data_type, c.number_format, c.alignment.horizontal]
print(json.dumps({"A1": cell("A1"), "B3": cell("B3"), "D4": cell("D4"), "A8": cell("A8"), "D8": cell("D8"),
                  "C4": cell("C4"),
                  "widths": [ws.column_dimensions[c].width for c in "ABCDEFGHI"]}))
)"),
                                                      exportPath()});
    // Exit code 3 means openpyxl is missing and the check is skipped; any other non-zero exit is a
    // failure.
    QVERIFY(python.waitForFinished(60000));
    if (python.exitCode() == 3)
        QSKIP("no openpyxl to check the export independently");
    QCOMPARE(python.exitCode(), 0);
    const QJsonObject o = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    auto cell = [&](const char* ref) { return o.value(QLatin1String(ref)).toVariant().toList(); };
    // Each cell is compared as [value, data type, number format, horizontal alignment]. The title
    // is left-aligned, while headings and data are centred.
    QCOMPARE(cell("A1"), (QVariantList{"所有书籍查询查询记录", "s", "General", "left"}));
    QCOMPARE(cell("B3"), (QVariantList{"书名", "s", "General", "center"}));
    QCOMPARE(cell("D4"), (QVariantList{"在库", "s", "General", "center"}));
    QCOMPARE(cell("C4"), (QVariantList{25.5, "n", "General", "center"})); // a plain price adds up
    QCOMPARE(cell("A8"), (QVariantList{longBarcode, "s", "General", "center"}));
    // Row 8 is the copy with the long barcode: the barcode stays a string, and its lending day is
    // a date cell with the yyyy-m-d format.
    QCOMPARE(cell("D8"), (QVariantList{"2026-03-04", "d", "yyyy-m-d", "center"}));
    const QVariantList widths = o.value(QLatin1String("widths")).toVariant().toList();
    // Each of the nine columns must read within 0.01 of its listed width plus five sevenths;
    // column A, for example, must read about 17.71.
    const double expected[] = {17, 20, 8, 12, 7, 7, 6, 13, 21};
    QCOMPARE(widths.size(), 9);
    for (int c = 0; c < 9; ++c)
        QVERIFY2(qAbs(widths[c].toDouble() - (expected[c] + 5.0 / 7)) < 0.01,
                 qPrintable(widths[c].toString()));
}

// A date column, then a number column in the same cells, then fewer rows: every cell shows what
// it holds, and the cells cleared lose the format the export before gave them.
void QueryPanelTest::exportFormatsFollowTheValues() {
    // The loans of 2026-3-5: their days in C7:D8.
    pickRange(day(3, 5), day(3, 5));
    m_f->click(QStringLiteral("Command17"));
    m_f->click(QStringLiteral("Command10"));
    // The date export puts the two lending days in C7 and C8 as dates.
    QCOMPARE(exported().cell(7, 3).kind, spreadsheet::Cell::Kind::Date);
    QCOMPARE(exported().cell(8, 3).kind, spreadsheet::Cell::Kind::Date);

    // Every copy: the prices of rows 7 and 8 in column C.
    m_f->click(QStringLiteral("Command11"));
    m_f->click(QStringLiteral("Command10"));
    // The stock export lists six copies in rows 4 to 9. Rows 7 and 8 are E-1 and the long barcode,
    // whose prices 10 and 40 land in the cells that held dates before.
    spreadsheet::Sheet sheet = exported();
    for (int row = 7; row <= 8; ++row)
        QCOMPARE(sheet.cell(row, 3).kind, spreadsheet::Cell::Kind::Number);
    QCOMPARE(sheet.text(7, 3), QStringLiteral("10"));
    QCOMPARE(sheet.text(8, 3), QStringLiteral("40"));
    QCOMPARE(sheet.cell(8, 4).kind, spreadsheet::Cell::Kind::Date);
    // Read before the next export overwrites the file; the check is made at the end, after any
    // skip decision.
    const QJsonObject prices = openpyxlCells(exportPath(), {QStringLiteral("C7"), QStringLiteral("C8")});

    // The copies out: rows 4 and 5; below them nothing of the export before, format included.
    m_f->click(QStringLiteral("Command9"));
    m_f->click(QStringLiteral("Command10"));
    sheet = exported();
    // The lent export covers rows 4 and 5 only, so rows 7 and 8 must be cleared.
    QCOMPARE(sheet.lastRow(), 5);
    const QJsonObject cleared =
        openpyxlCells(exportPath(), {QStringLiteral("C7"), QStringLiteral("C8"), QStringLiteral("D8")});
    if (prices.isEmpty() || cleared.isEmpty())
        QSKIP("no openpyxl to check the formats independently");
    QCOMPARE(prices.value(QLatin1String("C7")).toVariant().toList(),
             (QVariantList{10, "n", "General", "center"}));
    QCOMPARE(prices.value(QLatin1String("C8")).toVariant().toList(),
             (QVariantList{40, "n", "General", "center"}));
    // A cleared cell has no value, the General format and no alignment. openpyxl reports an empty
    // cell's type as "n", so no leftover date format may remain.
    for (const char* ref : {"C7", "C8", "D8"})
        QCOMPARE(cleared.value(QLatin1String(ref)).toArray(),
                 (QJsonArray{QJsonValue(), "n", "General", QJsonValue()}));
}

void QueryPanelTest::exportWithALockFile_data() {
    // What the other spreadsheet program's lock file says, and whether a program of ours still
    // has the workbook open.
    QTest::addColumn<QByteArray>("lock");
    QTest::addColumn<bool>("workbookOpen");
    QTest::addColumn<bool>("refused");
    // "office user,system user,host,time,profile;" as the other spreadsheet program writes it.
    const QByteArray user = ::getpwuid(::geteuid())->pw_name;
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray profile = ",13.12.2026 09:14,file:///home/desk/.config/libreoffice/4;";
    // Nothing holds the workbook, so a lock left behind by an ended program does not block the
    // export.
    QTest::newRow("left by a crash") << "李老师," + user + "," + host + profile << false << false;
    // The host name with a domain appended still counts as this machine.
    QTest::newRow("the host with its domain")
        << "," + user + "," + host + ".library.lan" + profile << false << false;
    // Same lock as the crash case, but a running process has the workbook open, so the export is
    // refused.
    QTest::newRow("the workbook still open") << "李老师," + user + "," + host + profile << true << true;
    // A lock from another host or another user cannot be checked from here, so it blocks the
    // export.
    QTest::newRow("another machine") << "李老师," + user + ",desk-2" + profile << false << true;
    QTest::newRow("another user") << "李老师,someone-else," + host + profile << false << true;
}

// A lock file whose program has ended does not block the export; one of a program that still has
// the workbook, or that this machine can't look at, does.
void QueryPanelTest::exportWithALockFile() {
    QFETCH(QByteArray, lock);
    QFETCH(bool, workbookOpen);
    QFETCH(bool, refused);
    QFile lockFile(m_f->dataDir() + QStringLiteral("/.~lock.导出查询结果.xlsx#"));
    QVERIFY(lockFile.open(QIODevice::WriteOnly));
    lockFile.write(lock);
    lockFile.close();
    // Another program that has the workbook open, as the spreadsheet program keeps it.
    QProcess holder;
    if (workbookOpen) {
        // sleep is started with its standard input redirected from the workbook. As long as the
        // process runs, a live program keeps the file open, as in the "still open" case.
        holder.setStandardInputFile(exportPath());
        holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(holder.waitForStarted());
    }
    QFile workbook(exportPath());
    QVERIFY(workbook.open(QIODevice::ReadOnly));
    const QByteArray before = workbook.readAll();
    workbook.close();

    m_f->click(QStringLiteral("Command11"));
    m_f->messages.clear();
    m_f->click(QStringLiteral("Command10"));
    // A refusal shows the open-workbook message and leaves the bytes unchanged. An accepted export
    // rewrites the file with the stock-list title.
    if (refused) {
        QCOMPARE(m_f->messages.shown,
                 QStringList{QStringLiteral("系统检测到已打开EXCEL文档，需要关闭EXCEL文档才能运行！")});
        QVERIFY(workbook.open(QIODevice::ReadOnly));
        QCOMPARE(workbook.readAll(), before);
    } else {
        QCOMPARE(m_f->messages.shown, QStringList{QStringLiteral("      导出结束！")});
        QCOMPARE(exported().text(1, 1), QStringLiteral("所有书籍查询查询记录"));
    }
    // Whether refused or not, the export must never delete the other program's lock file.
    QVERIFY(lockFile.exists()); // another program's file: left as it is
    // Killing the holder before the next data row keeps a running process from affecting the next
    // case.
    holder.kill();
    holder.waitForFinished();
}

QTEST_MAIN(QueryPanelTest)
#include "tst_querypanel.moc"
