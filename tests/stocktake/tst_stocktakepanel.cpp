// 图书盘点 through the real window: the menu, the scan box taking keys only
// while its panel is shown, scans counted and shown without a message box,
// a burst of scans, a restart in the middle, the result views and the export,
// and the missing copies marked lost.
#include "FormFixture.h"
#include "WindowClicks.h"
#include "db/Connection.h"
#include "folder/Workbooks.h"
#include "log/OperationLog.h"
#include "spreadsheet/Workbook.h"
#include "stocktake/StocktakePanel.h"
#include "ui/BusyNotice.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

// Drives the stocktake panel of the main window through simulated keys, clicks and menu commands,
// with one FormFixture per test that init builds and cleanup drops. Each test opens the panel by
// its menu command and types codes through scan, so the keys reach whatever widget has focus. It
// then checks the panel's labels, its result grid, the prompts the fixture's message recorder
// kept, and the tables, which it reads directly through the fixture's SQL helpers. Some tests open
// a second connection to the same scratch database to play another desk, so the only state the two
// desks share is the database rows.
class StocktakePanelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    // Dropping the fixture lets each test start from exactly the state init builds.
    void cleanup() { m_f.reset(); }

    void menuOpensThePanelInThePlaceOfTheOthers();
    void scansAreCountedAndShown();
    void aBurstOfScansLosesNone();
    void stocktakeSurvivesARestartAndEnds();
    void anotherDeskStartsTheStocktake();
    void aCopyLentAfterItsScanIsNeitherMissingNorSurplus();
    void resultViewsAndExport();
    void missingCopiesMarkedLostOnceEnded();

private:
    // These helpers look the widget up by object name at each call rather than caching a pointer.
    QLineEdit* scanBox() { return m_f->find<QLineEdit>(QStringLiteral("stocktakeScanBox")); }
    QString label(const char* name) { return m_f->find<QLabel>(QString::fromLatin1(name))->text(); }
    // Opens the panel by triggering the tushupandian action, the same command the second-desk
    // window picks from its own menu bar.
    void open() { m_f->trigger(QStringLiteral("tushupandian")); }
    // Keys as a scanner types them: to the window, wherever its focus is.
    void scan(const QString& code) {
        // Keys go to the window handle rather than to the scan box. A box that is hidden or lacks
        // focus therefore receives nothing, and menuOpensThePanelInThePlaceOfTheOthers relies on
        // that.
        QWindow* window = m_f->form().windowHandle();
        // Each character is narrowed to Latin-1 before the click, so only ASCII codes like the
        // ones used here type as written; an empty code sends Enter alone.
        for (const QChar ch : code)
            QTest::keyClick(window, char(ch.toLatin1()));
        QTest::keyClick(window, Qt::Key_Return);
    }
    // Reads the first columns cells of each row, joined by spaces, starting at row 1 and stopping
    // at the first row hasRow rejects; an empty grid gives an empty list, and an A-1 row reads
    // "A-1 《红楼梦》 2 1 -1".
    QStringList gridRows(int columns) {
        DataGrid* g = m_f->find<DataGrid>(QStringLiteral("stocktakeGrid"));
        QStringList rows;
        for (int row = 1; g->hasRow(row); ++row) {
            QStringList cells;
            for (int c = 0; c < columns; ++c)
                cells << g->text(row, c);
            rows << cells.join(QLatin1Char(' '));
        }
        return rows;
    }

    // Created in init and reset in cleanup.
    std::unique_ptr<FormFixture> m_f;
};

// Two copies share barcode A-1 and B-2 is put out on loan, so the expected shelf holds 2 copies,
// both of them A-1. The window has to be active, because scan sends its keys to the active window.
void StocktakePanelTest::init() {
    m_f = std::make_unique<FormFixture>();
    FormFixture& f = *m_f;
    f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    f.addBook(QStringLiteral("B-2"), QStringLiteral("《水浒传》"));
    // Giving B-2 a reader card and a loan time takes it off the shelf, which is why the tests
    // expect 2 册 on the shelf and 0 for B-2.
    f.exec(
        QStringLiteral("UPDATE 图书目录 SET 阅览证 = '10001', 出借时间 = '2026-03-01' WHERE 条形码 = 'B-2'"));
    f.form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form()));
}

void StocktakePanelTest::menuOpensThePanelInThePlaceOfTheOthers() {
    FormFixture& f = *m_f;
    // The four commands stay as they are; 馆务 follows them, then 界面缩放, 值班 and 帮助.
    QStringList bar;
    for (QAction* action : f.form().menuBar()->actions())
        bar << action->text();
    QCOMPARE(bar, (QStringList{"借阅人员录入", "图书录入", "借阅记录查询", "图书出借/归还", "馆务",
                               "界面缩放", "值班：" + OperationLog::identity().librarian, "帮助"}));
    auto* panel = f.find<QWidget>(QStringLiteral("StocktakePanel"));

    // Another panel is shown first, so the test checks that opening the stocktake panel hides
    // whichever panel was up.
    f.trigger(QStringLiteral("tushuchujie"));
    open();
    QVERIFY(panel->isVisible());
    for (const char* other : {"Frame2", "Frame4", "Frame9", "Frame11"})
        QVERIFY2(!f.find<QWidget>(QString::fromLatin1(other))->isVisible(), other);
    // Opening the panel puts focus in the scan box, so a scan needs no click first.
    QVERIFY(scanBox()->hasFocus());
    // Hit-testing the centre of the box proves that nothing is drawn over it.
    QCOMPARE(f.widgetAt(f.shownRect(scanBox()).center()), scanBox());
    QCOMPARE(label("stocktakeStateText"), QStringLiteral("还没有盘点过"));
    QCOMPARE(label("stocktakeOnShelf"), QStringLiteral("2 册")); // the shelf as it is: B-2 is out
    // Beneath the notices (the four panels, hidden, cover nothing).
    const QObjectList stacking = f.form().centralWidget()->children();
    // Among siblings, earlier children stack lower. The panel must therefore precede the busy
    // notice in the central widget's child list for the notice to show above it.
    QVERIFY(stacking.indexOf(panel) < stacking.indexOf(static_cast<QObject*>(f.form().busyNotice())));

    // Another command hides the panel, and keys no longer reach its box.
    f.trigger(QStringLiteral("jieyueqingkuang"));
    QVERIFY(!panel->isVisible());
    QVERIFY(f.find<QWidget>(QStringLiteral("Frame11"))->isVisible());
    // With the panel hidden, the typed code must neither land in the box nor add a scan row.
    scan(QStringLiteral("A-1"));
    QCOMPARE(scanBox()->text(), QString());
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 盘点扫描")).toInt(), 0);

    // CardPanel, shown by dayinjieyuezheng, is hidden again by tushuluru just like the other
    // panels.
    f.trigger(QStringLiteral("dayinjieyuezheng"));
    QVERIFY(!panel->isVisible());
    QVERIFY(f.find<QWidget>(QStringLiteral("CardPanel"))->isVisible());
    f.trigger(QStringLiteral("tushuluru"));
    QVERIFY(!f.find<QWidget>(QStringLiteral("CardPanel"))->isVisible());
}

void StocktakePanelTest::scansAreCountedAndShown() {
    FormFixture& f = *m_f;
    open();
    // No stocktake open: a scan is refused and counted nowhere.
    scan(QStringLiteral("A-1"));
    QCOMPARE(f.messages.shown, QStringList{QStringLiteral("目前没有进行中的盘点，请先按“开始盘点”！")});
    f.messages.clear();

    // Starting a stocktake disables the start button while it runs.
    f.click(QStringLiteral("startStocktake"));
    QVERIFY(label("stocktakeStateText").startsWith(QStringLiteral("盘点进行中")));
    QVERIFY(!f.find<QPushButton>(QStringLiteral("startStocktake"))->isEnabled());
    QVERIFY(scanBox()->hasFocus());

    // Lower-case a-1 is shown as A-1 and matched to that book, so scanned codes are upper-cased
    // before lookup.
    scan(QStringLiteral("a-1"));
    QCOMPARE(label("stocktakeLastBarcode"), QStringLiteral("A-1"));
    QCOMPARE(label("stocktakeLastTitle"), QStringLiteral("《红楼梦》"));
    // One scan of A-1 is measured against its two copies on the shelf.
    QCOMPARE(label("stocktakeLastCounts"), QStringLiteral("已扫描 1 册 / 应在架 2 册"));
    QCOMPARE(scanBox()->text(), QString());
    // The copy on loan, found on the shelf.
    scan(QStringLiteral("B-2"));
    // B-2 is on loan, so its expected shelf count is 0 while its scanned count is 1.
    QCOMPARE(label("stocktakeLastCounts"), QStringLiteral("已扫描 1 册 / 应在架 0 册"));
    // An unknown code: shown in red and counted, no message box.
    scan(QStringLiteral("ZZ-404"));
    QCOMPARE(label("stocktakeLastBarcode"), QStringLiteral("ZZ-404"));
    QCOMPARE(label("stocktakeLastTitle"), QStringLiteral("未识别的条形码"));
    QCOMPARE(f.find<QLabel>(QStringLiteral("stocktakeLastTitle"))->palette().color(QPalette::WindowText),
             QColor(255, 0, 0));
    // An Enter alone counts nothing.
    scan(QString());
    QVERIFY(f.messages.shown.isEmpty());
    // Three scans are counted: A-1, B-2 and the unknown ZZ-404. The empty Enter is not counted.
    QCOMPARE(label("stocktakeScans"), QStringLiteral("3 册"));
    QCOMPARE(label("stocktakeUnknown"), QStringLiteral("1 次"));
    QCOMPARE(label("stocktakeOnShelf"), QStringLiteral("2 册"));
    // A second desk's scans count in the shown figures at the next scan.
    QSqlDatabase other = f.scratch().open(QStringLiteral("second desk"));
    QVERIFY(Stocktake(other).scan(m_f->form().stocktakePanel()->session()->id, QStringLiteral("A-1")).done());
    // The handle is closed and dropped before the name is released, so no live handle still refers
    // to the connection.
    other.close();
    other = QSqlDatabase();
    Connection(QStringLiteral("second desk")).release();
    scan(QStringLiteral("A-1"));
    // 3 = this desk's two scans of A-1 plus one from the other desk; the total of 5 adds B-2 and
    // ZZ-404.
    QCOMPARE(label("stocktakeLastCounts"), QStringLiteral("已扫描 3 册 / 应在架 2 册"));
    QCOMPARE(label("stocktakeScans"), QStringLiteral("5 册"));
}

void StocktakePanelTest::aBurstOfScansLosesNone() {
    FormFixture& f = *m_f;
    open();
    f.click(QStringLiteral("startStocktake"));
    // A scanner's pace: a code every 0.15 s.
    const int scans = 24;
    // Each scan schedules the next one 150 ms later, so the event loop runs between codes as it
    // would with a real scanner. Capturing scanFrom by reference is valid only because QTRY keeps
    // this function waiting until all the scans are done.
    std::function<void(int)> scanFrom = [&](int i) {
        scan(i % 3 == 2 ? QStringLiteral("X-%1").arg(i) : QStringLiteral("A-1"));
        if (i + 1 < scans)
            QTimer::singleShot(150, this, [&, i] { scanFrom(i + 1); });
    };
    scanFrom(0);
    // QTRY keeps the event loop running for up to 20 s until all 24 rows are stored.
    QTRY_COMPARE_WITH_TIMEOUT(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 盘点扫描")).toInt(), scans,
                              20000);
    // And faster than the window: every key of a dozen codes waiting at once.
    QWidget* box = QApplication::focusWidget();
    QCOMPARE(box, scanBox());
    // Every key event for twelve codes is posted before any of them is handled, so the panel has
    // to take keys that arrive while an earlier scan is still being processed.
    for (int i = 0; i < 12; ++i) {
        for (const QChar ch : QStringLiteral("a-1"))
            QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch)));
        QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    }
    QTRY_COMPARE_WITH_TIMEOUT(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 盘点扫描")).toInt(), scans + 12,
                              20000);
    // 28 = 16 A-1 scans from the burst plus the 12 posted a-1 codes, against 2 on the shelf. The
    // unknown count stays at 8 because a-1 is a known code.
    QCOMPARE(label("stocktakeLastCounts"), QStringLiteral("已扫描 28 册 / 应在架 2 册"));
    QCOMPARE(label("stocktakeUnknown"), QStringLiteral("8 次"));
    QVERIFY(f.messages.shown.isEmpty());
}

void StocktakePanelTest::stocktakeSurvivesARestartAndEnds() {
    FormFixture& f = *m_f;
    open();
    f.click(QStringLiteral("startStocktake"));
    scan(QStringLiteral("A-1"));
    scan(QStringLiteral("A-1"));
    // This text is kept so the test can show that after the restart the panel names the same
    // stocktake.
    const QString state = label("stocktakeStateText");

    // The restart rebuilds the window, so activation is awaited again before any keys are sent.
    f.restart();
    f.form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form()));
    open();
    QCOMPARE(label("stocktakeStateText"), state);
    QCOMPARE(label("stocktakeScans"), QStringLiteral("2 册"));
    scan(QStringLiteral("A-1"));
    // 3: the two scans made before the restart survived in the database, and this scan adds to
    // them.
    QCOMPARE(label("stocktakeLastCounts"), QStringLiteral("已扫描 3 册 / 应在架 2 册"));

    // Ending asks first; No keeps it open.
    f.messages.answers = {false};
    f.click(QStringLiteral("endStocktake"));
    QCOMPARE(f.messages.asked,
             QStringList{QStringLiteral("确定结束这次盘点吗？结束后不能再为它扫描。（是/否）")});
    QVERIFY(f.form().stocktakePanel()->session()->isOpen());
    f.messages.answers = {true};
    f.click(QStringLiteral("endStocktake"));
    QVERIFY(!f.form().stocktakePanel()->session()->isOpen());
    QVERIFY(label("stocktakeStateText").startsWith(QStringLiteral("上次盘点")));
    QVERIFY(f.find<QPushButton>(QStringLiteral("startStocktake"))->isEnabled());
    QVERIFY(!f.find<QPushButton>(QStringLiteral("endStocktake"))->isEnabled());
    f.messages.clear();
    // Once the stocktake has ended, a scan gets the same refusal as when none was ever started,
    // and the table stays at 3 rows.
    scan(QStringLiteral("A-1"));
    QCOMPARE(f.messages.shown, QStringList{QStringLiteral("目前没有进行中的盘点，请先按“开始盘点”！")});
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 盘点扫描")).toInt(), 3);

    // Another desk that still shows it open: its scan is refused and it shows the end.
    f.messages.clear();
    {
        // Removed after the desk and its handle, which go first.
        const Connection secondDesk(QStringLiteral("second desk"));
        QSqlDatabase other = f.scratch().open(secondDesk.name());
        Stocktake otherDesk(other);
        // The other desk starts a new stocktake. Triggering the menu command again makes this
        // panel show it as open.
        QVERIFY(otherDesk.start().done());
        f.trigger(QStringLiteral("tushupandian"));
        QVERIFY(f.form().stocktakePanel()->session()->isOpen());
        // The other desk ends it while this panel still holds it as open, so the next scan has to
        // learn of the end from the database.
        QVERIFY(otherDesk.end(f.form().stocktakePanel()->session()->id).done());
    }
    scan(QStringLiteral("A-1"));
    QCOMPARE(f.messages.shown,
             QStringList{QStringLiteral("这次盘点已经结束（可能是在另一台电脑上结束的），扫描没有计入！")});
    QVERIFY(!f.form().stocktakePanel()->session()->isOpen());
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 盘点扫描")).toInt(), 3);
}

void StocktakePanelTest::anotherDeskStartsTheStocktake() {
    // Two desks show 图书盘点, each on a connection of its own; the other one
    // starts the stocktake, and this one's scans count in it.
    FormFixture& f = *m_f;
    open();
    QCOMPARE(label("stocktakeStateText"), QStringLiteral("还没有盘点过"));
    // Declared outside the inner blocks so it is destroyed last, after the other window and its
    // handle are gone.
    const Connection secondDesk(QStringLiteral("second desk"));
    {
        PanelContext context;
        context.dataDir = f.dataDir();
        context.settings = f.scratch().settings();
        context.settings.pauseMilliseconds = 0;
        context.db = f.scratch().open(secondDesk.name());
        ScriptedMessages otherMessages;
        {
            // The second window records its own messages. Its scope closes before context.db is
            // closed.
            MainWindow other(context, &otherMessages);
            other.show();
            QVERIFY(QTest::qWaitForWindowExposed(&other));
            chooseOnMenuBar(&other, QStringLiteral("tushupandian"));
            clickOnWindow(other.findChild<QPushButton*>(QStringLiteral("startStocktake")));
            QVERIFY(other.stocktakePanel()->session()->isOpen());
            QVERIFY(otherMessages.shown.isEmpty());
        }
        context.db.close();
    }
    f.form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form()));
    // This panel last showed no stocktake. Its first scan must find the one the other desk started
    // and be counted without any refusal.
    scan(QStringLiteral("A-1"));
    QVERIFY2(f.messages.shown.isEmpty(), qPrintable(f.messages.shown.join(QLatin1Char('\n'))));
    QVERIFY(label("stocktakeStateText").startsWith(QStringLiteral("盘点进行中")));
    QVERIFY(!f.find<QPushButton>(QStringLiteral("startStocktake"))->isEnabled());
    QCOMPARE(label("stocktakeLastCounts"), QStringLiteral("已扫描 1 册 / 应在架 2 册"));
    // The only scan in the open stocktake is this desk's single A-1.
    QCOMPARE(
        f.rows(QStringLiteral("SELECT 盘点扫描.条形码 FROM 盘点扫描 JOIN 盘点 ON 盘点.ID = 盘点扫描.盘点ID "
                              "WHERE 盘点.结束时间 IS NULL")),
        QList<QVariantList>{{QStringLiteral("A-1")}});
}

void StocktakePanelTest::aCopyLentAfterItsScanIsNeitherMissingNorSurplus() {
    // The shelf of A-1 (two copies) scanned whole, then one copy lent at the desk.
    FormFixture& f = *m_f;
    f.addReader(QStringLiteral("10002"), QStringLiteral("李四"));
    open();
    f.click(QStringLiteral("startStocktake"));
    scan(QStringLiteral("A-1"));
    scan(QStringLiteral("A-1"));
    // After the tushuchujie command, scanning card 10002 and then A-1 puts one copy of A-1 under
    // that card, as the next query checks.
    f.trigger(QStringLiteral("tushuchujie"));
    scan(QStringLiteral("10002"));
    scan(QStringLiteral("A-1"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 图书目录 WHERE 阅览证 = '10002'")).toInt(), 1);
    open();
    QCOMPARE(label("stocktakeOnShelf"), QStringLiteral("1 册")); // the shelf now
    // The result grid still expects 2 copies of A-1 rather than the 1 now on the shelf, so with 2
    // scans the difference is 0 and neither surplus nor missing lists it.
    f.click(QStringLiteral("stocktakeSurplus"));
    QCOMPARE(gridRows(5), QStringList());
    f.click(QStringLiteral("stocktakeMissing"));
    QCOMPARE(gridRows(5), QStringList());
    f.click(QStringLiteral("stocktakeAll"));
    QCOMPARE(gridRows(5), QStringList{"A-1 《红楼梦》 2 2 0"});
    // The copy scanned again after the lend: one more than the shelf ever held.
    scan(QStringLiteral("A-1"));
    // The label compares 3 scans with today's shelf of 1, while the grid compares them with 2, so
    // the grid shows one surplus copy.
    QCOMPARE(label("stocktakeLastCounts"), QStringLiteral("已扫描 3 册 / 应在架 1 册"));
    f.click(QStringLiteral("stocktakeSurplus"));
    QCOMPARE(gridRows(5), QStringList{"A-1 《红楼梦》 2 3 1"});
    QVERIFY(f.messages.shown.isEmpty());
}

void StocktakePanelTest::resultViewsAndExport() {
    FormFixture& f = *m_f;
    // The export workbook is created at the export path before the panel writes into it.
    spreadsheet::createWorkbook(Workbooks::exportPath(f.dataDir()));
    open();
    f.click(QStringLiteral("startStocktake"));
    // Scanning NEW-1 twice records two unknown scans of one code.
    for (const char* code : {"A-1", "B-2", "NEW-1", "NEW-1"})
        scan(QString::fromLatin1(code));

    f.click(QStringLiteral("stocktakeAll"));
    DataGrid* g = f.find<DataGrid>(QStringLiteral("stocktakeGrid"));
    QCOMPARE(g->headings(), (QStringList{"条形码", "书名", "应在架", "已扫描", "差异"}));
    // The difference is scanned minus expected: A-1 gives 1−2 = −1 and B-2 gives 1−0 = 1. Unknown
    // codes stay out of this grid.
    QCOMPARE(gridRows(5), (QStringList{"A-1 《红楼梦》 2 1 -1", "B-2 《水浒传》 0 1 1"}));
    QVERIFY(label("stocktakeGridCaption").startsWith(QStringLiteral("盘点结果")));
    f.click(QStringLiteral("stocktakeMissing"));
    QCOMPARE(gridRows(5), QStringList{"A-1 《红楼梦》 2 1 -1"});
    f.click(QStringLiteral("stocktakeSurplus"));
    QCOMPARE(gridRows(5), QStringList{"B-2 《水浒传》 0 1 1"});
    f.click(QStringLiteral("stocktakeUnknownCodes"));
    QCOMPARE(g->headings(), (QStringList{"条形码", "已扫描"}));
    QCOMPARE(gridRows(2), QStringList{"NEW-1 2"});
    QVERIFY(scanBox()->hasFocus()); // ready for the next scan

    f.click(QStringLiteral("stocktakeExport"));
    QCOMPARE(f.messages.shown, QStringList{QStringLiteral("      导出结束！")});
    // Sheet cells are read 1-based. A title, the state rows and a summary come before the table.
    const spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(Workbooks::exportPath(f.dataDir()));
    QCOMPARE(sheet.text(1, 1), QStringLiteral("图书盘点结果"));
    QCOMPARE(sheet.text(4, 1), QStringLiteral("结束时间(进行中)"));
    // 4 scans, 2 of them unknown (NEW-1 twice), against 2 copies on the shelf.
    QCOMPARE(sheet.text(5, 1), QStringLiteral("已扫描4册，其中未识别2次；应在架2册"));
    QStringList rows;
    // From row 7, six columns joined by | give the result table, then a blank row, then the
    // unknown-codes table.
    for (int row = 7; row <= sheet.lastRow(); ++row) {
        QStringList cells;
        for (int c = 1; c <= 6; ++c)
            cells << sheet.text(row, c);
        rows << cells.join(QLatin1Char('|'));
    }
    QCOMPARE(rows, (QStringList{"条形码|书名|应在架|已扫描|差异|结果", "A-1|《红楼梦》|2|1|-1|缺失",
                                "B-2|《水浒传》|0|1|1|多出", "|||||", "未识别的条形码|||||",
                                "条形码|已扫描||||", "NEW-1|2||||"}));
    // Counts are written as numbers, not text: row 8, column 3 holds A-1's expected 2.
    QCOMPARE(sheet.cell(8, 3).kind, spreadsheet::Cell::Kind::Number);

    // While a spreadsheet program holds the workbook, nothing is written.
    f.messages.clear();
    // An empty lock file with this name beside the workbook is enough to make the export refuse,
    // as the message below checks.
    QFile lock(QFileInfo(Workbooks::exportPath(f.dataDir()))
                   .dir()
                   .filePath(QStringLiteral(".~lock.导出查询结果.xlsx#")));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();
    f.click(QStringLiteral("stocktakeExport"));
    QCOMPARE(f.messages.shown,
             QStringList{QStringLiteral("系统检测到已打开EXCEL文档，需要关闭EXCEL文档才能运行！")});
}

void StocktakePanelTest::missingCopiesMarkedLostOnceEnded() {
    FormFixture& f = *m_f;
    open();
    auto* markLost = f.find<QPushButton>(QStringLiteral("stocktakeMarkLost"));
    // The button is disabled before any stocktake has started.
    QVERIFY(!markLost->isEnabled());
    f.click(QStringLiteral("startStocktake"));
    scan(QStringLiteral("A-1"));
    // While the stocktake is open, a copy not scanned yet is missing too: no marking.
    f.click(QStringLiteral("stocktakeMissing"));
    QCOMPARE(gridRows(5), QStringList{"A-1 《红楼梦》 2 1 -1"});
    QVERIFY(!markLost->isEnabled());
    // Clicking the disabled button has no effect, and no question is asked.
    f.click(QStringLiteral("stocktakeMarkLost"));
    QVERIFY(f.messages.asked.isEmpty());

    // This answers Yes to the confirmation that ending the stocktake asks for.
    f.messages.answers = {true};
    f.click(QStringLiteral("endStocktake"));
    f.click(QStringLiteral("stocktakeAll"));
    QVERIFY(!markLost->isEnabled()); // the missing list only
    f.click(QStringLiteral("stocktakeMissing"));
    QVERIFY(markLost->isEnabled());

    // No: nothing marked.
    f.messages.clear();
    f.click(QStringLiteral("stocktakeMarkLost"));
    // The question reports 1 barcode and 1 copy: A-1 expected 2 and scanned 1. Its default answer
    // is No.
    const QString question =
        QStringLiteral("缺失列表中有 1 个条形码共 1 册书没有扫描到，是否把这些书标记为遗失？（是/否）");
    QCOMPARE(f.messages.asked, QStringList{question});
    QCOMPARE(f.messages.defaults, QList{MessageService::Answer::No});
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 图书目录 WHERE 标记 IS NOT NULL")).toInt(), 0);

    // Yes: one copy of A-1 lost; the list is empty, the shelf one copy less.
    f.messages.clear();
    f.messages.answers = {true};
    f.click(QStringLiteral("stocktakeMarkLost"));
    QCOMPARE(f.messages.asked, QStringList{question});
    QCOMPARE(f.messages.shown, QStringList{QStringLiteral("已把 1 册书标记为遗失。")});
    QCOMPARE(f.rows(QStringLiteral("SELECT 条形码, 标记 FROM 图书目录 WHERE 标记 IS NOT NULL")),
             (QList<QVariantList>{{"A-1", "遗失"}}));
    QCOMPARE(gridRows(5), QStringList());
    // The count on the shelf falls from 2 to 1 as the lost copy leaves it.
    QCOMPARE(label("stocktakeOnShelf"), QStringLiteral("1 册"));

    // Nothing missing any more: said so, nothing asked.
    f.messages.clear();
    // Clicking again with the missing list empty only reports that fact and asks nothing.
    f.click(QStringLiteral("stocktakeMarkLost"));
    QVERIFY(f.messages.asked.isEmpty());
    QCOMPARE(f.messages.shown, QStringList{QStringLiteral("缺失列表中没有书籍，没有要标记为遗失的书。")});
}

QTEST_MAIN(StocktakePanelTest)
#include "tst_stocktakepanel.moc"
