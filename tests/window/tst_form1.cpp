// The window: what it shows at start, what each menu command shows, where
// the controls sit, and how the program starts on a data folder.
#include "FormFixture.h"
#include "WindowClicks.h"
#include "circulation/DeskPanel.h"
#include "common/Messages.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// A Qt Test class: QTEST_MAIN runs each private slot as a test, and each slot ending in _data
// feeds its rows, one run per row, to the slot of the same name. Every window test builds its own
// FormFixture, so no state carries from one test to the next.
class Form1Test : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensOnThePicture();
    void menuCommandsShowTheirPanels();
    void keysGoOnlyToThePanelShown_data();
    void keysGoOnlyToThePanelShown();
    void controlsSitAtTheirPlaces_data();
    void controlsSitAtTheirPlaces();
    void boxesCarryTheirLabels();
    void initCreatesTheDatabaseOnce();
    void missingDatabaseIsReportedAndStopsTheProgram();
};

namespace {
// Returns the names of the four main panels that are visible now, always in the order Frame2,
// Frame4, Frame9, Frame11. Comparing the result with a one-name list therefore checks that this
// panel shows and the other three are hidden.
QStringList visiblePanels(FormFixture& f) {
    QStringList names;
    for (const char* name : {"Frame2", "Frame4", "Frame9", "Frame11"})
        if (f.find<QWidget>(QString::fromLatin1(name))->isVisible())
            names << QString::fromLatin1(name);
    return names;
}
} // namespace

// At start no main panel, calendar or dialog frame is visible. Only the picture shows, at its full
// 1024×768 pixmap size.
void Form1Test::opensOnThePicture() {
    FormFixture f;
    QCOMPARE(f.form().windowTitle(), QStringLiteral("FolivantV1.6"));
    QCOMPARE(f.form().centralWidget()->size(), QSize(784, 376));
    QVERIFY(visiblePanels(f).isEmpty());
    for (const char* hidden : {"Frame16", "Frame18", "Calendar1", "Calendar2"})
        QVERIFY(!f.find<QWidget>(QString::fromLatin1(hidden))->isVisible());
    auto* picture = f.find<QLabel>(QStringLiteral("Image1"));
    QVERIFY(picture->isVisible());
    QCOMPARE(picture->pixmap().size(), QSize(1024, 768));
    QVERIFY(!f.form().windowIcon().isNull());

    // Four commands directly on the bar, no submenus; then the menu of the
    // library's tools, and 界面缩放, a menu, last.
    QStringList captions;
    QStringList names;
    const QList<QAction*> bar = f.form().menuBar()->actions();
    // Six entries: the four plain commands, then the 馆务 tools menu, then 界面缩放. The loop checks
    // only the first four, which must be enabled actions with no submenu.
    QCOMPARE(bar.size(), 6);
    for (QAction* action : bar.mid(0, 4)) {
        captions << action->text();
        names << action->objectName();
        QVERIFY(!action->menu());
        QVERIFY(action->isEnabled());
    }
    QCOMPARE(captions, (QStringList{"借阅人员录入", "图书录入", "借阅记录查询", "图书出借/归还"}));
    QCOMPARE(names, (QStringList{"jieyuerenyuanluru", "tushuluru", "jieyueqingkuang", "tushuchujie"}));
    QCOMPARE(bar.at(4)->text(), QStringLiteral("馆务"));
    QStringList toolCaptions;
    for (QAction* action : bar.at(4)->menu()->actions())
        toolCaptions << action->text();
    QCOMPARE(toolCaptions, (QStringList{"超期催还", "图书盘点", "打印借阅证", "借阅统计"}));
    QCOMPARE(bar.last()->text(), QStringLiteral("界面缩放"));
    QVERIFY(bar.last()->menu());

    // Stacking, top down: Frame18, Calendar2, Calendar1, Frame16, Frame11, Frame9, Frame4, Frame2, the
    // tools' panels, Image1, Label29.
    const QObjectList children = f.form().centralWidget()->children();
    QStringList order;
    for (QObject* child : children)
        if (qobject_cast<QWidget*>(child))
            order.prepend(child->objectName());
    QCOMPARE(order, (QStringList{"Frame18", "Calendar2", "Calendar1", "Frame16", "Frame11", "Frame9",
                                 "Frame4", "Frame2", "statisticsPanel", "CardPanel", "StocktakePanel",
                                 "overduePanel", "Image1", "Label29"}));
}

// Every command switches panels over whatever was shown before. The desk command must also show
// its four inner frames and give the scan box Text3 the keyboard. The readers command puts focus
// on Text5.
void Form1Test::menuCommandsShowTheirPanels() {
    FormFixture f;
    // Each command shows its panel alone: a panel beneath it is covered whole.
    f.trigger(QStringLiteral("tushuchujie"));
    QCOMPARE(visiblePanels(f), QStringList{"Frame4"});
    for (const char* part : {"Frame5", "Frame6", "Frame7", "Frame8"})
        QVERIFY(f.find<QWidget>(QString::fromLatin1(part))->isVisible());
    QVERIFY(f.find<QLineEdit>(QStringLiteral("Text3"))->hasFocus());

    f.trigger(QStringLiteral("jieyueqingkuang"));
    QCOMPARE(visiblePanels(f), QStringList{"Frame11"});

    f.trigger(QStringLiteral("tushuluru"));
    QCOMPARE(visiblePanels(f), QStringList{"Frame2"});

    f.trigger(QStringLiteral("jieyuerenyuanluru"));
    QCOMPARE(visiblePanels(f), QStringList{"Frame9"});
    QVERIFY(f.find<QLineEdit>(QStringLiteral("Text5"))->hasFocus());
}

// Each row lists the menu commands triggered after the desk is set up, the box that must receive
// the typed code, and the panel that must keep Tab inside it. "desk twice" triggers tushuchujie
// again on top of the setup's own trigger.
void Form1Test::keysGoOnlyToThePanelShown_data() {
    QTest::addColumn<QStringList>("menus");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("panel");
    const auto row = [](const char* name, const QStringList& menus, const char* box, const char* panel) {
        QTest::newRow(name) << menus << QString::fromLatin1(box) << QString::fromLatin1(panel);
    };
    row("query over the desk", {"jieyueqingkuang"}, "Text10", "Frame11");
    row("query twice", {"jieyueqingkuang", "jieyueqingkuang"}, "Text10", "Frame11");
    row("catalogue after the desk", {"tushuluru"}, "Text1(0)", "Frame2");
    row("readers after the desk", {"jieyuerenyuanluru"}, "Text5", "Frame9");
    row("query, then catalogue", {"jieyueqingkuang", "tushuluru"}, "Text1(0)", "Frame2");
    row("catalogue, then query", {"tushuluru", "jieyueqingkuang"}, "Text10", "Frame11");
    row("readers, then query", {"jieyuerenyuanluru", "jieyueqingkuang"}, "Text10", "Frame11");
    row("query, then back to the desk", {"jieyueqingkuang", "tushuchujie"}, "Text3", "Frame4");
    row("desk twice", {"tushuchujie"}, "Text3", "Frame4");
    row("stocktake over the desk", {"tushupandian"}, "stocktakeScanBox", "StocktakePanel");
    row("cards over the desk", {"dayinjieyuezheng"}, "libraryName", "CardPanel");
    row("overdue, then stocktake", {"chaoqicuihuan", "tushupandian"}, "stocktakeScanBox", "StocktakePanel");
}

// With a reader current at the desk, a scan on another panel lends nothing:
// the keys reach the box of the panel shown, and Tab never leaves that panel.
void Form1Test::keysGoOnlyToThePanelShown() {
    QFETCH(QStringList, menus);
    QFETCH(QString, box);
    QFETCH(QString, panel);
    FormFixture f;
    // Makes R0001 the desk's current reader by typing the card and pressing Return. A scan the
    // desk wrongly received later would then lend B-1001 to that reader.
    f.addReader(QStringLiteral("R0001"), QStringLiteral("甲"));
    f.addBook(QStringLiteral("B-1001"), QStringLiteral("《书》"));
    f.trigger(QStringLiteral("tushuchujie"));
    typeOnWindow(&f.form(), QStringLiteral("R0001"));
    pressOnWindow(&f.form(), Qt::Key_Return);
    QCOMPARE(f.form().deskPanel()->currentReaderCard(), QStringLiteral("R0001"));

    for (const QString& menu : menus)
        f.trigger(menu);
    // The code must land in the shown panel's box only. On any other panel the desk's Text3 must
    // stay empty, or the following Return could lend from the hidden desk.
    typeOnWindow(&f.form(), QStringLiteral("B-1001"));
    auto* target = f.find<QLineEdit>(box);
    QCOMPARE(target->text(), QStringLiteral("B-1001"));
    const bool desk = panel == QLatin1String("Frame4");
    if (!desk)
        QCOMPARE(f.find<QLineEdit>(QStringLiteral("Text3"))->text(), QString());
    pressOnWindow(&f.form(), Qt::Key_Return);
    const QString loans = QStringLiteral("SELECT COUNT(*) FROM 借阅记录");
    // Exactly one loan when the desk itself is shown, and none for every other panel. The message
    // check also rules out a book lookup run from the wrong box.
    QCOMPARE(f.scalar(loans).toInt(), desk ? 1 : 0);
    QVERIFY2(!f.messages.shown.contains(Messages::noSuchBook()), qPrintable(f.messages.shown.join('|')));

    QWidget* frame = f.find<QWidget>(panel);
    // Forty presses go through the tab order more than once. After each press the focus must be a
    // descendant of the panel, and its shownRect must not be empty.
    for (int i = 0; i < 40; ++i) {
        pressOnWindow(&f.form(), Qt::Key_Tab);
        QWidget* focus = f.form().focusWidget();
        QVERIFY2(focus && frame->isAncestorOf(focus) && !f.shownRect(focus).isEmpty(),
                 qPrintable(focus ? focus->objectName() : QStringLiteral("nothing")));
    }
}

// Expected geometry in twips, as left, top, width, height. The test divides each value by 15 to
// get pixels at the default scale.
void Form1Test::controlsSitAtTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    auto row = [](const char* name, int l, int t, int w, int h) {
        QTest::newRow(name) << QString::fromLatin1(name) << QRect(l, t, w, h);
    };
    row("Frame2", -120, -240, 12135, 6015);
    row("Frame4", 120, 0, 11535, 5535);
    row("Frame9", 120, 0, 11535, 5535);
    row("Frame11", 120, 0, 11535, 5535);
    row("Frame16", 2760, 2160, 6855, 855);
    row("Frame18", 1680, 1440, 7935, 1695);
    row("Calendar1", 1320, 2280, 2655, 2175);
    row("Calendar2", 1320, 2640, 2655, 2175);
    row("Image1", 120, 120, 11520, 5400);
    row("Command14", 10200, 870, 735, 375);
    row("Text1(1)", 3720, 420, 6495, 320);
    row("MSHFlexGrid1", 240, 360, 11535, 3975);
    row("Text8", 960, 2160, 1815, 3045);
    row("MSHFlexGrid3", 3120, 240, 8295, 5130);
    row("Command18", 8280, 4960, 2175, 375);
    row("Text10", 160, 480, 1695, 345);
    row("MSHFlexGrid4", 2235, 360, 9135, 4515);
    row("Text3", 1920, 240, 2775, 405);
    row("MSHFlexGrid2", 0, 120, 7935, 4230);
    row("Label25", 240, 840, 495, 495);
    row("Command19", 6960, 1200, 735, 375);
}

void Form1Test::controlsSitAtTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    FormFixture f;
    // Integer division truncates. For example, Command14 at 10200, 870, 735, 375 twips becomes the
    // pixel rectangle 680, 58, 49, 25, and Text1(1)'s height of 320 becomes 21.
    const QRect pixels(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15);
    QCOMPARE(f.find<QWidget>(name)->geometry(), pixels);
}

// Each box must expose its caption as the accessible name. Label1(0) must have Text1(0) as its
// buddy, so the label's mnemonic moves focus to that box.
void Form1Test::boxesCarryTheirLabels() {
    FormFixture f;
    const QList<QPair<const char*, const char*>> boxes{{"Text1(0)", "条形码"},
                                                       {"Text1(2)", "金 额"},
                                                       {"Text4", "阅览证"},
                                                       {"Text8", "住 址"},
                                                       {"Text3", "阅览证和书籍条 形码通用扫描框"},
                                                       {"Text10", "请输入阅览证号或姓名"}};
    for (const auto& [box, text] : boxes)
        QCOMPARE(f.find<QWidget>(QString::fromLatin1(box))->accessibleName(), QString::fromUtf8(text));
    QCOMPARE(f.find<QLabel>(QStringLiteral("Label1(0)"))->buddy(),
             f.find<QWidget>(QStringLiteral("Text1(0)")));
}

// Runs the real program with --init on an empty temporary folder. It must exit with 0 and create
// Folivant.db and the three workbooks beside it.
void Form1Test::initCreatesTheDatabaseOnce() {
    QTemporaryDir dir;
    QProcess init;
    init.start(QStringLiteral(FOLIVANT_BINARY),
               {QStringLiteral("--init"), QStringLiteral("--data-dir"), dir.path()});
    // waitForFinished without an argument waits at most 30 seconds and returns false on timeout,
    // which fails the test.
    QVERIFY(init.waitForFinished());
    QCOMPARE(init.exitCode(), 0);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Folivant.db"))));
    for (const char* workbook : {"书籍批量录入.xlsx", "借阅人员批量录入.xlsx", "导出查询结果.xlsx"})
        QVERIFY2(QFile::exists(dir.filePath(QString::fromUtf8(workbook))), workbook);
    // The database's full bytes are kept so the second run can be checked for leaving the file
    // untouched.
    const QByteArray before = [&] {
        QFile file(dir.filePath(QStringLiteral("Folivant.db")));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();

    QProcess again;
    again.start(QStringLiteral(FOLIVANT_BINARY),
                {QStringLiteral("--init"), QStringLiteral("--data-dir"), dir.path()});
    QVERIFY(again.waitForFinished());
    // A second --init on the same folder must refuse. It exits non-zero, names Folivant.db on
    // standard error, and leaves the file byte for byte as it was.
    QVERIFY(again.exitCode() != 0);
    QVERIFY(QString::fromLocal8Bit(again.readAllStandardError()).contains(QStringLiteral("Folivant.db")));
    QFile file(dir.filePath(QStringLiteral("Folivant.db")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

// Without --init, an empty data folder is an error. The program must exit non-zero within 20
// seconds, print the full database path and a hint to use --init, and must not create the database
// file.
void Form1Test::missingDatabaseIsReportedAndStopsTheProgram() {
    QTemporaryDir dir;
    QProcess run;
    run.start(QStringLiteral(FOLIVANT_BINARY), {QStringLiteral("--data-dir"), dir.path()});
    QVERIFY(run.waitForFinished(20000));
    QVERIFY(run.exitCode() != 0);
    const QString error = QString::fromLocal8Bit(run.readAllStandardError());
    QVERIFY2(error.contains(dir.filePath(QStringLiteral("Folivant.db"))), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("--init")), qPrintable(error));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Folivant.db"))));
}

QTEST_MAIN(Form1Test)
#include "tst_form1.moc"
