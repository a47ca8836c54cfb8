// The window: what it shows at start, what each menu command shows, where
// the controls sit, and how the program starts on a data folder.
#include "FormFixture.h"
#include "WindowClicks.h"
#include "cards/CardPanel.h"
#include "catalogue/CataloguePanel.h"
#include "circulation/DeskPanel.h"
#include "circulation/OverduePanel.h"
#include "common/Messages.h"
#include "log/LogPanel.h"
#include "queries/QueryPanel.h"
#include "queries/StatisticsPanel.h"
#include "readers/ReaderPanel.h"
#include "rules/RulesPanel.h"
#include "stocktake/StocktakePanel.h"
#include "ui/BusyNotice.h"
#include "ui/FormTable.h"
#include "ui/ScanGuard.h"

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
#include <cmath>

// Each GUI slot builds its own FormFixture, and the last two run the program binary on a fresh
// QTemporaryDir, so no slot depends on state another left behind.
class MainWindowTest : public QObject {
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
// Returns, in this fixed order, those of the four panels reached straight from the menu bar that
// are visible; an empty list means none of them is shown, as on the opening picture.
QStringList visiblePanels(FormFixture& f) {
    QStringList names;
    for (const char* name : {"Frame2", "Frame4", "Frame9", "Frame11"})
        if (f.find<QWidget>(QString::fromLatin1(name))->isVisible())
            names << QString::fromLatin1(name);
    return names;
}
} // namespace

void MainWindowTest::opensOnThePicture() {
    FormFixture f;
    QCOMPARE(f.form().windowTitle(), QStringLiteral("FolivantV1.6"));
    QCOMPARE(f.form().centralWidget()->size(), QSize(784, 376));
    QVERIFY(visiblePanels(f).isEmpty());
    for (const char* hidden : {"Frame16", "Frame18", "Calendar1", "Calendar2"})
        QVERIFY(!f.find<QWidget>(QString::fromLatin1(hidden))->isVisible());
    auto* picture = f.find<QLabel>(QStringLiteral("Image1"));
    QVERIFY(picture->isVisible());
    // Compares the pixmap's own size, not the label's, so this checks which image was loaded
    // rather than how the label draws it.
    QCOMPARE(picture->pixmap().size(), QSize(1024, 768));
    QVERIFY(!f.form().windowIcon().isNull());

    // Four commands directly on the bar, no submenus; then the menu of the
    // library's tools, 界面缩放, 值班 (the librarian on duty) and 帮助, menus.
    QStringList captions;
    QStringList names;
    const QList<QAction*> bar = f.form().menuBar()->actions();
    // Eight entries exactly: the index-based checks below rely on four plain commands followed by
    // four menus, so adding an entry to the bar changes this count and the indexes.
    QCOMPARE(bar.size(), 8);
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
    QCOMPARE(toolCaptions,
             (QStringList{"超期催还", "图书盘点", "打印借阅证", "借阅统计", "借阅规则", "操作日志"}));
    QCOMPARE(bar.at(5)->text(), QStringLiteral("界面缩放"));
    QVERIFY(bar.at(5)->menu());
    // Only the prefix is compared; the rest of this caption is not fixed by the test.
    QVERIFY(bar.at(6)->text().startsWith(QStringLiteral("值班：")));
    QVERIFY(bar.at(6)->menu());
    QCOMPARE(bar.last()->text(), QStringLiteral("帮助"));
    QVERIFY(bar.last()->menu());

    // Stacking, top down: Frame18, Calendar2, Calendar1, Frame16, Frame11, Frame9, Frame4, Frame2, the
    // tools' panels, Image1, Label29.
    const QObjectList children = f.form().centralWidget()->children();
    QStringList order;
    for (QObject* child : children)
        if (qobject_cast<QWidget*>(child))
            order.prepend(child->objectName());
    QCOMPARE(order, (QStringList{"Frame18", "Calendar2", "Calendar1", "Frame16", "Frame11", "Frame9",
                                 "Frame4", "Frame2", "logPanel", "rulesPanel", "statisticsPanel", "CardPanel",
                                 "StocktakePanel", "overduePanel", "Image1", "Label29"}));
}

void MainWindowTest::menuCommandsShowTheirPanels() {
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

// Each row gives the commands triggered after the desk is opened, the control that must then hold
// focus, and the panel that Tab must stay in; rows that repeat a command or switch panels check
// that focus follows the last panel shown.
void MainWindowTest::keysGoOnlyToThePanelShown_data() {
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
    // From here the focused control is often a grid or list rather than a line edit, so the test
    // lets ScanGuard::takesCodes decide whether to expect the code in the box or a notice.
    row("stocktake over the desk", {"tushupandian"}, "stocktakeScanBox", "StocktakePanel");
    row("cards over the desk", {"dayinjieyuezheng"}, "cardReaders", "CardPanel");
    row("overdue over the desk", {"chaoqicuihuan"}, "overdueGrid", "overduePanel");
    row("statistics over the desk", {"jieyuetongji"}, "topTitlesGrid", "statisticsPanel");
    row("lending rules over the desk", {"jieyueguize"}, "categoryGrid", "rulesPanel");
    row("operations log over the desk", {"caozuorizhi"}, "logGrid", "logPanel");
    row("overdue, then stocktake", {"chaoqicuihuan", "tushupandian"}, "stocktakeScanBox", "StocktakePanel");
}

// With a reader current at the desk, a scan on another panel lends nothing:
// the keys reach the control the panel shown opens on (a box that takes the
// code gets it; elsewhere a notice names it, used or not taken), and Tab
// never leaves that panel.
void MainWindowTest::keysGoOnlyToThePanelShown() {
    QFETCH(QStringList, menus);
    QFETCH(QString, box);
    QFETCH(QString, panel);
    FormFixture f;
    f.addReader(QStringLiteral("R0001"), QStringLiteral("甲"));
    f.addBook(QStringLiteral("B-1001"), QStringLiteral("《书》"));
    f.trigger(QStringLiteral("tushuchujie"));
    // Scanning R0001 at the desk makes that reader current, so a later scan of B-1001 that reached
    // the desk would lend the book and add a loan.
    scanOnWindow(&f.form(), QStringLiteral("R0001"));
    QCOMPARE(f.form().deskPanel()->currentReaderCard(), QStringLiteral("R0001"));

    for (const QString& menu : menus)
        f.trigger(menu);
    auto* target = f.find<QWidget>(box);
    QCOMPARE(f.form().focusWidget(), target);
    // The scan is sent in two steps so the boxes can be checked after the characters are typed but
    // before the scan ends; Text3 staying empty then shows no key leaked to the desk.
    scannerTypes(&f.form(), QStringLiteral("B-1001"));
    const bool takes = ScanGuard::takesCodes(target);
    if (takes)
        QCOMPARE(qobject_cast<QLineEdit*>(target)->text(), QStringLiteral("B-1001"));
    const bool desk = panel == QLatin1String("Frame4");
    if (!desk)
        QCOMPARE(f.find<QLineEdit>(QStringLiteral("Text3"))->text(), QString());
    scannerEnds(&f.form());
    // A control that does not take codes must raise the scanNotice naming the code in quotes, and
    // if it is a line edit it must end up empty.
    if (!takes) {
        auto* notice = f.form().findChild<QLabel*>(QStringLiteral("scanNotice"));
        QVERIFY(notice && notice->isVisible());
        QVERIFY2(notice->text().contains(QStringLiteral("“B-1001”")), qPrintable(notice->text()));
        if (auto* line = qobject_cast<QLineEdit*>(target))
            QCOMPARE(line->text(), QString());
    }
    const QString loans = QStringLiteral("SELECT COUNT(*) FROM 借阅记录");
    // One loan, R0001 borrowing B-1001, in the two rows that end on Frame4, and none in any other
    // row.
    QCOMPARE(f.scalar(loans).toInt(), desk ? 1 : 0);
    // No noSuchBook message may appear in any row, so the code was never looked up as a book that
    // does not exist.
    QVERIFY2(!f.messages.shown.contains(Messages::noSuchBook()), qPrintable(f.messages.shown.join('|')));

    QWidget* frame = f.find<QWidget>(panel);
    // Each of forty Tab presses must leave focus on a widget inside the panel with a non-empty
    // shownRect, so Tab neither escapes the panel nor stops on a control that cannot be seen.
    for (int i = 0; i < 40; ++i) {
        pressOnWindow(&f.form(), Qt::Key_Tab);
        QWidget* focus = f.form().focusWidget();
        QVERIFY2(focus && frame->isAncestorOf(focus) && !f.shownRect(focus).isEmpty(),
                 qPrintable(focus ? focus->objectName() : QStringLiteral("nothing")));
    }
}

// Both 150% rows must give the same positions, whether the scale is set before the window opens or
// chosen on its menu while it runs.
void MainWindowTest::controlsSitAtTheirPlaces_data() {
    QTest::addColumn<int>("opened"); // 界面缩放 set when the window opens, 0 for none
    QTest::addColumn<int>("chosen"); // 界面缩放 chosen on its menu afterwards, 0 for none
    QTest::addColumn<double>("scale");
    QTest::newRow("the form's size") << 0 << 0 << 1.0;
    QTest::newRow("opened at 150%") << 150 << 0 << 1.5;
    QTest::newRow("150% chosen") << 0 << 150 << 1.5;
}

// Every control of every panel's table sits in its container where its row
// puts it, at the window's scale, as the window shows it with the panel
// opened by its menu command; and every control the window holds is a row
// of a table.
void MainWindowTest::controlsSitAtTheirPlaces() {
    QFETCH(int, opened);
    QFETCH(int, chosen);
    QFETCH(double, scale);
    FormFixture f;
    // The setting is taken when the window opens, so restart is needed for it to apply.
    if (opened) {
        f.settings().scalePercent = opened;
        f.restart();
    }
    if (chosen)
        f.chooseScale(chosen);
    // Turns a table's twips into pixels at the window's scale: twips × scale / 15, floored, so
    // 1200 twips at 1.5 gives 120. The 1e-9 keeps a product that floating point leaves just below
    // a whole number, such as 119.99999, from flooring one pixel short.
    const auto pixels = [scale](int twips) { return int(std::floor(twips * scale / 15 + 1e-9)); };
    // Places every widget in the form's coordinates, so a control in a nested frame is compared
    // with its container in one system.
    const auto shown = [&f](QWidget* widget) {
        return QRect(widget->mapTo(&f.form(), QPoint()), widget->size());
    };
    const auto text = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    // Tables with a null command belong to the window itself and its notices and are checked
    // without a command; the rest trigger their command first, so each panel is checked as its
    // menu opens it.
    const struct {
        const char* command;
        const FormTable::Table& table;
    } tables[] = {
        {nullptr, MainWindow::controls()},
        {nullptr, BusyNotice::controls()},
        {nullptr, ImportNotice::controls()},
        {"jieyuerenyuanluru", ReaderPanel::controls()},
        {"tushuluru", CataloguePanel::controls()},
        {"jieyueqingkuang", QueryPanel::controls()},
        {"tushuchujie", DeskPanel::controls()},
        {"chaoqicuihuan", OverduePanel::controls()},
        {"tushupandian", StocktakePanel::controls()},
        {"dayinjieyuezheng", CardPanel::controls()},
        {"jieyuetongji", StatisticsPanel::controls()},
        {"jieyueguize", RulesPanel::controls()},
        {"caozuorizhi", LogPanel::controls()},
    };
    QWidget* client = f.form().centralWidget();
    QList<QWidget*> containers{client};
    QSet<QWidget*> rows;
    for (const auto& [command, table] : tables) {
        if (command)
            f.trigger(QString::fromLatin1(command));
        // A table whose first row is Kind::Panel is rooted at that panel, looked up by its name;
        // otherwise its controls are searched for under the client area.
        const bool panel = table.front().kind == FormTable::Kind::Panel;
        QWidget* root = panel ? f.find<QWidget>(table.front().name) : client;
        // Only panels opened by a command must be visible; the window's own tables and its notices
        // may be hidden while checked.
        QVERIFY(!command || root->isVisible());
        for (const FormTable::Row& row : table) {
            QWidget* control =
                row.kind == FormTable::Kind::Panel ? root : root->findChild<QWidget*>(row.name);
            QVERIFY2(control, qPrintable(row.name));
            // The panel row itself must sit directly in the client area; any other row sits in the
            // widget its in field names, or directly in the root when in is empty.
            QWidget* container = control == root ? client : row.in.isEmpty() ? root : f.find<QWidget>(row.in);
            QVERIFY2(control->parentWidget() == container, qPrintable(row.name));
            // The expected place is the container's shown corner plus the row's offsets: a
            // container at 10,20 and a row at left 300, top 150 twips at scale 1.0 give 30,30.
            const QRect expected(shown(container).topLeft() + QPoint(pixels(row.left), pixels(row.top)),
                                 QSize(pixels(row.width), pixels(row.height)));
            QVERIFY2(shown(control) == expected,
                     qPrintable(row.name + QStringLiteral(" at ") + text(shown(control)) +
                                QStringLiteral(", not ") + text(expected)));
            rows << control;
            if (row.kind == FormTable::Kind::Panel || row.kind == FormTable::Kind::Frame)
                containers << control;
        }
    }
    // Any direct child of a container that no row matched fails, naming its class, so a widget
    // added without a table row is caught; separate windows parented there are exempt.
    for (QWidget* container : containers)
        for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(child->isWindow() || rows.contains(child),
                     qPrintable(QStringLiteral("%1 %2 in %3 is in no table")
                                    .arg(QString::fromLatin1(child->metaObject()->className()),
                                         child->objectName(), container->objectName())));
}

void MainWindowTest::boxesCarryTheirLabels() {
    FormFixture f;
    const QList<QPair<const char*, const char*>> boxes{{"Text1(0)", "条形码"},
                                                       {"Text1(2)", "金 额"},
                                                       {"Text4", "阅览证"},
                                                       {"Text8", "住 址"},
                                                       {"Text3", "阅览证和书籍条 形码通用扫描框"},
                                                       {"Text10", "请输入阅览证号或姓名"}};
    for (const auto& [box, text] : boxes)
        QCOMPARE(f.find<QWidget>(QString::fromLatin1(box))->accessibleName(), QString::fromUtf8(text));
    // Label1(0) is set as the buddy of Text1(0), tying the label to the box it stands by.
    QCOMPARE(f.find<QLabel>(QStringLiteral("Label1(0)"))->buddy(),
             f.find<QWidget>(QStringLiteral("Text1(0)")));
}

void MainWindowTest::initCreatesTheDatabaseOnce() {
    QTemporaryDir dir;
    QProcess init;
    // A first --init on an empty folder must succeed and create the database and the three
    // workbooks.
    init.start(QStringLiteral(FOLIVANT_BINARY),
               {QStringLiteral("--init"), QStringLiteral("--data-dir"), dir.path()});
    QVERIFY(init.waitForFinished());
    QCOMPARE(init.exitCode(), 0);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Folivant.db"))));
    for (const char* workbook : {"书籍批量录入.xlsx", "借阅人员批量录入.xlsx", "导出查询结果.xlsx"})
        QVERIFY2(QFile::exists(dir.filePath(QString::fromUtf8(workbook))), workbook);
    // The database's bytes after the first run, kept to prove that the second run leaves the file
    // as it was.
    const QByteArray before = [&] {
        QFile file(dir.filePath(QStringLiteral("Folivant.db")));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();

    QProcess again;
    again.start(QStringLiteral(FOLIVANT_BINARY),
                {QStringLiteral("--init"), QStringLiteral("--data-dir"), dir.path()});
    QVERIFY(again.waitForFinished());
    // A second --init on the same folder must fail, name Folivant.db on standard error and not
    // rewrite the file.
    QVERIFY(again.exitCode() != 0);
    QVERIFY(QString::fromLocal8Bit(again.readAllStandardError()).contains(QStringLiteral("Folivant.db")));
    QFile file(dir.filePath(QStringLiteral("Folivant.db")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void MainWindowTest::missingDatabaseIsReportedAndStopsTheProgram() {
    QTemporaryDir dir;
    QProcess run;
    run.start(QStringLiteral(FOLIVANT_BINARY), {QStringLiteral("--data-dir"), dir.path()});
    // Without --init an empty folder has no database: the program must stop within 20 seconds with
    // a non-zero code and an error naming the expected path and --init, and must not create the
    // file itself.
    QVERIFY(run.waitForFinished(20000));
    QVERIFY(run.exitCode() != 0);
    const QString error = QString::fromLocal8Bit(run.readAllStandardError());
    QVERIFY2(error.contains(dir.filePath(QStringLiteral("Folivant.db"))), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("--init")), qPrintable(error));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Folivant.db"))));
}

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
