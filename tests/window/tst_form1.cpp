// The window: what it shows at start, what each menu command shows, where
// the controls sit, and how the program starts on a data folder.
#include "FormFixture.h"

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

class Form1Test : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensOnThePicture();
    void menuCommandsShowTheirPanels();
    void controlsSitAtTheirPlaces_data();
    void controlsSitAtTheirPlaces();
    void boxesCarryTheirLabels();
    void initCreatesTheDatabaseOnce();
    void missingDatabaseIsReportedAndStopsTheProgram();
};

namespace {
QStringList visiblePanels(FormFixture& f) {
    QStringList names;
    for (const char* name : {"Frame2", "Frame4", "Frame9", "Frame11"})
        if (f.find<QWidget>(QString::fromLatin1(name))->isVisible())
            names << QString::fromLatin1(name);
    return names;
}
} // namespace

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

    // Four commands directly on the bar, no submenus; then the menu 馆务.
    QStringList captions;
    QStringList names;
    QList<QAction*> bar = f.form().menuBar()->actions();
    QCOMPARE(bar.size(), 5);
    QMenu* tools = bar.takeLast()->menu();
    QVERIFY(tools);
    QCOMPARE(tools->title(), QStringLiteral("馆务"));
    for (QAction* action : bar) {
        captions << action->text();
        names << action->objectName();
        QVERIFY(!action->menu());
        QVERIFY(action->isEnabled());
    }
    QCOMPARE(captions, (QStringList{"借阅人员录入", "图书录入", "借阅记录查询", "图书出借/归还"}));
    QCOMPARE(names, (QStringList{"jieyuerenyuanluru", "tushuluru", "jieyueqingkuang", "tushuchujie"}));
    QStringList toolCaptions;
    for (QAction* action : tools->actions())
        toolCaptions << action->text();
    QCOMPARE(toolCaptions, (QStringList{"图书盘点", "打印借阅证"}));

    // Stacking, top down: Frame18, Calendar2, Calendar1, Frame16, the tool panels, Frame11, Frame9, Frame4,
    // Frame2, Image1, Label29.
    const QObjectList children = f.form().centralWidget()->children();
    QStringList order;
    for (QObject* child : children)
        if (qobject_cast<QWidget*>(child))
            order.prepend(child->objectName());
    // The panels of 馆务 lie above the four, beneath the notices.
    QCOMPARE(order,
             (QStringList{"Frame18", "Calendar2", "Calendar1", "Frame16", "CardPanel", "StocktakePanel",
                          "Frame11", "Frame9", "Frame4", "Frame2", "Image1", "Label29"}));
}

void Form1Test::menuCommandsShowTheirPanels() {
    FormFixture f;
    f.trigger(QStringLiteral("tushuchujie"));
    QCOMPARE(visiblePanels(f), (QStringList{"Frame2", "Frame4"}));
    for (const char* part : {"Frame5", "Frame6", "Frame7", "Frame8"})
        QVERIFY(f.find<QWidget>(QString::fromLatin1(part))->isVisible());
    auto* scanBox = f.find<QLineEdit>(QStringLiteral("Text3"));
    QVERIFY(scanBox->hasFocus());

    // The query panel lies above the desk, which keeps the focus.
    f.trigger(QStringLiteral("jieyueqingkuang"));
    QCOMPARE(visiblePanels(f), (QStringList{"Frame2", "Frame4", "Frame11"}));
    QVERIFY(scanBox->hasFocus());
    QTest::keyClicks(f.form().focusWidget(), QStringLiteral("abc"));
    QCOMPARE(scanBox->text(), QStringLiteral("abc"));

    f.trigger(QStringLiteral("tushuluru"));
    QCOMPARE(visiblePanels(f), QStringList{"Frame2"});

    f.trigger(QStringLiteral("jieyuerenyuanluru"));
    QCOMPARE(visiblePanels(f), QStringList{"Frame9"});
    QVERIFY(f.find<QLineEdit>(QStringLiteral("Text5"))->hasFocus());
}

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
    const QRect pixels(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15);
    QCOMPARE(f.find<QWidget>(name)->geometry(), pixels);
}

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

void Form1Test::initCreatesTheDatabaseOnce() {
    QTemporaryDir dir;
    QProcess init;
    init.start(QStringLiteral(FOLIVANT_BINARY),
               {QStringLiteral("--init"), QStringLiteral("--data-dir"), dir.path()});
    QVERIFY(init.waitForFinished());
    QCOMPARE(init.exitCode(), 0);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Folivant.db"))));
    for (const char* workbook : {"书籍批量录入.xlsx", "借阅人员批量录入.xlsx", "导出查询结果.xlsx"})
        QVERIFY2(QFile::exists(dir.filePath(QString::fromUtf8(workbook))), workbook);
    const QByteArray before = [&] {
        QFile file(dir.filePath(QStringLiteral("Folivant.db")));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();

    QProcess again;
    again.start(QStringLiteral(FOLIVANT_BINARY),
                {QStringLiteral("--init"), QStringLiteral("--data-dir"), dir.path()});
    QVERIFY(again.waitForFinished());
    QVERIFY(again.exitCode() != 0);
    QVERIFY(QString::fromLocal8Bit(again.readAllStandardError()).contains(QStringLiteral("Folivant.db")));
    QFile file(dir.filePath(QStringLiteral("Folivant.db")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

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
