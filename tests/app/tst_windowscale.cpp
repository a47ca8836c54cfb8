// 界面缩放: the whole window at a size of the form's chosen on its menu or in
// folivant.ini, places, fonts and grid rows alike; the choice kept in the
// settings file without disturbing the rest of it.
#include "FormFixture.h"
#include "TestFiles.h"
#include "WindowClicks.h"
#include "common/Messages.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>

namespace {

// Converts twips to pixels at a scale, with 15 twips to a pixel at 100%, flooring each value on
// its own. The 1e-9 keeps a product that should be whole from landing a hair short in floating
// point and flooring to one less. Worked values: pixels(11760, 1.0) = 784, and pixels(2775, 1.5) =
// floor(277.5) = 277.
int pixels(int twips, double scale) {
    return int(std::floor(twips * scale / 15 + 1e-9));
}

// What the window shows of its size: the client area, controls, type and a grid.
struct Shown {
    QSize client;
    QMap<QString, QRect> places;
    QMap<QString, int> em; // pixels of a font's em
    int rowHeight = 0;
    int headerHeight = 0;
    QList<int> columnWidths;
    // Counts only the grid rows whose first cell lies wholly inside the viewport; a row cut off at
    // the bottom is left out.
    int rowsInView = 0;
    int scrollBarWidth = 0;
    int menuBarHeight = 0;
};

// Each control's place in twips, as x, y, width and height. The test expects the pixel geometry to
// be each of the four numbers passed through pixels() on its own, so Text3 at 150% becomes 192,
// 24, 277, 40.
const QList<std::pair<const char*, QRect>> placedControls{
    {"Frame11", {120, 0, 11535, 5535}},        {"Text3", {1920, 240, 2775, 405}},
    {"Label18", {840, 480, 1575, 495}},        {"Command14", {10200, 870, 735, 375}},
    {"Text1(1)", {3720, 420, 6495, 320}},      {"MSHFlexGrid1", {240, 360, 11535, 3975}},
    {"Text10", {160, 480, 1695, 345}},         {"Calendar1", {1320, 2280, 2655, 2175}},
    {"Frame16", {2760, 2160, 6855, 855}},      {"Image1", {120, 120, 11520, 5400}},
    {"MSHFlexGrid3", {3120, 240, 8295, 5130}},
};

// Takes one snapshot of the shown window, so the same measurements can be taken before and after a
// scale is chosen and then compared through the factor between them.
Shown look(FormFixture& f) {
    Shown s;
    s.client = f.form().centralWidget()->size();
    for (const auto& [name, twips] : placedControls)
        s.places[QString::fromLatin1(name)] = f.find<QWidget>(QString::fromLatin1(name))->geometry();
    // Form1 is not looked up by name but taken as the form itself; the other four are found among
    // its children. Each entry is the pixel size that QFontInfo resolves for the widget's font.
    for (const char* name : {"Form1", "Label18", "Text3", "Command9", "Label38"})
        s.em[QString::fromLatin1(name)] =
            QFontInfo((QString::fromLatin1(name) == QLatin1String("Form1") ? static_cast<QWidget*>(&f.form())
                                                                           : f.find<QWidget>(name))
                          ->font())
                .pixelSize();
    // Grid measurements come from the catalogue grid only. The row height is that of row 0, so the
    // grid must already hold a row when look() runs.
    auto* grid = f.find<DataGrid>(QStringLiteral("MSHFlexGrid1"));
    s.rowHeight = grid->rowHeight(0);
    s.headerHeight = grid->horizontalHeader()->height();
    for (int column = 0; column < grid->columnCountShown(); ++column)
        s.columnWidths << grid->columnWidth(column);
    // visualRect is in viewport coordinates, the same frame as viewport()->rect(), so the
    // containment test needs no mapping.
    for (int row = 0; row < grid->gridModel()->rowCount(); ++row)
        if (grid->viewport()->rect().contains(grid->visualRect(grid->gridModel()->index(row, 0))))
            ++s.rowsInView;
    s.scrollBarWidth = grid->verticalScrollBar()->width();
    s.menuBarHeight = f.form().menuBar()->height();
    return s;
}

} // namespace

class WindowScaleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlsTextsAndRowsScaleTogether_data();
    void controlsTextsAndRowsScaleTogether();
    void settingIsRead_data();
    void settingIsRead();
    void windowOpensAtTheScaleSet();
    void choiceIsKeptInTheSettingsFile();
    void choiceThatCannotBeKeptIsSaid();
    void messageBoxesGrowWithTheWindow();
};

// Each row lists the scales chosen one after another and the factor expected once all of them are
// applied. Only the last choice should count, and 0 goes back to the form's own size, factor 1.0.
void WindowScaleTest::controlsTextsAndRowsScaleTogether_data() {
    QTest::addColumn<QList<int>>("choices");
    QTest::addColumn<double>("scale");
    QTest::newRow("150%") << QList<int>{150} << 1.5;
    QTest::newRow("200%") << QList<int>{200} << 2.0;
    QTest::newRow("200%, then 125%") << QList<int>{200, 125} << 1.25;
    QTest::newRow("175%, then the desktop's") << QList<int>{175, 0} << 1.0;
}

// Everything grows by the scale chosen, and nothing drifts over a few choices.
void WindowScaleTest::controlsTextsAndRowsScaleTogether() {
    QFETCH(QList<int>, choices);
    QFETCH(double, scale);
    FormFixture f;
    for (int i = 1; i <= 40; ++i)
        f.addBook(QStringLiteral("B-%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("《书%1》").arg(i));
    // The snapshot is taken with the catalogue shown again, after the import notice has been
    // opened by Command12 and closed by Command19.
    f.trigger(QStringLiteral("tushuluru"));
    f.click(QStringLiteral("Command12")); // the import notice, with its text
    f.click(QStringLiteral("Command19"));
    f.trigger(QStringLiteral("tushuluru"));
    const Shown before = look(f);
    // 784 x 376 is pixels(11760, 1.0) by pixels(5640, 1.0): the window starts at the form's own
    // size.
    QCOMPARE(before.client, QSize(784, 376));

    for (int percent : choices)
        f.chooseScale(percent);
    const Shown after = look(f);

    // At 150% this is 1176 x 564.
    QCOMPARE(after.client, QSize(pixels(11760, scale), pixels(5640, scale)));
    // The form's outer size is the client area plus the menu bar, with nothing else stacked in it.
    QCOMPARE(f.form().size(), QSize(after.client.width(), after.client.height() + after.menuBarHeight));
    for (const auto& [name, twips] : placedControls) {
        const QRect expected(pixels(twips.x(), scale), pixels(twips.y(), scale), pixels(twips.width(), scale),
                             pixels(twips.height(), scale));
        QCOMPARE(after.places[QString::fromLatin1(name)], expected);
    }
    // Type is compared against the factor rather than exact pixels, allowing 1 px for rounding: 12
    // px at 150% may come out from 17 to 19.
    for (auto em = before.em.cbegin(); em != before.em.cend(); ++em)
        QVERIFY2(
            std::abs(after.em[em.key()] - em.value() * scale) <= 1,
            qPrintable(
                QStringLiteral("%1: %2 px, was %3").arg(em.key()).arg(after.em[em.key()]).arg(em.value())));
    QVERIFY2(std::abs(after.rowHeight - before.rowHeight * scale) <= 1,
             qPrintable(QStringLiteral("rows of %1 px, were %2").arg(after.rowHeight).arg(before.rowHeight)));
    QVERIFY2(
        std::abs(after.headerHeight - before.headerHeight * scale) <= 2,
        qPrintable(
            QStringLiteral("heading of %1 px, was %2").arg(after.headerHeight).arg(before.headerHeight)));
    QCOMPARE(after.columnWidths.size(), before.columnWidths.size());
    for (int column = 0; column < after.columnWidths.size(); ++column)
        QVERIFY(std::abs(after.columnWidths[column] - before.columnWidths[column] * scale) <= 1);
    // Rows and viewport grow by the same factor, so the view shows about as many whole rows as
    // before, give or take one.
    QVERIFY2(std::abs(after.rowsInView - before.rowsInView) <= 1,
             qPrintable(QStringLiteral("%1 rows, were %2").arg(after.rowsInView).arg(before.rowsInView)));
    QVERIFY(std::abs(after.scrollBarWidth - before.scrollBarWidth * scale) <= 1);
    // The menu bar grows with its type, and every entry is still on it.
    QVERIFY(after.menuBarHeight - before.menuBarHeight >= after.em["Form1"] - before.em["Form1"]);
    QMenuBar* bar = f.form().menuBar();
    // Every action's geometry must lie inside the bar; an entry wrapped to a second line or pushed
    // past the edge fails here.
    for (QAction* action : bar->actions())
        QVERIFY2(bar->rect().contains(bar->actionGeometry(action)), qPrintable(action->text()));
}

// Each row is a whole settings file and the scalePercent that Settings::load should give. A
// trailing % and a ; comment are accepted, values outside 100 to 200 are clamped to the nearer
// end, and an unreadable, empty or absent value gives 0.
void WindowScaleTest::settingIsRead_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("percent");
    QTest::newRow("percent") << QByteArray("[window]\nscale=150\n") << 150;
    QTest::newRow("with its sign") << QByteArray("[window]\nscale=175%\n") << 175;
    QTest::newRow("with a comment") << QByteArray("[window]\nscale=125 ; larger\n") << 125;
    QTest::newRow("below the range") << QByteArray("[window]\nscale=90\n") << 100;
    QTest::newRow("above the range") << QByteArray("[window]\nscale=250\n") << 200;
    QTest::newRow("not a number") << QByteArray("[window]\nscale=large\n") << 0;
    QTest::newRow("empty") << QByteArray("[window]\nscale=\n") << 0;
    QTest::newRow("not given") << QByteArray("[desk]\npause_ms=0\n") << 0;
}

void WindowScaleTest::settingIsRead() {
    QFETCH(QByteArray, file);
    QFETCH(int, percent);
    QTemporaryDir dir;
    // The file is written under Settings::fileName() inside the temporary folder, and load() is
    // handed the folder, not the file.
    TestFiles::write(dir.filePath(Settings::fileName()), file);
    QCOMPARE(Settings::load(dir.path()).scalePercent, percent);
}

void WindowScaleTest::windowOpensAtTheScaleSet() {
    FormFixture f;
    // Writing the file does not change a running window. The scale is read into the fixture's
    // settings and the window is restarted, so it opens at 150%.
    TestFiles::write(f.path(Settings::fileName()), "[window]\nscale=150\n");
    f.settings().scalePercent = Settings::load(f.dataDir()).scalePercent;
    f.restart();
    // 1176 x 564 is pixels(11760, 1.5) by pixels(5640, 1.5).
    QCOMPARE(f.form().centralWidget()->size(), QSize(1176, 564));
    QCOMPARE(f.find<QWidget>(QStringLiteral("Text3"))->geometry(),
             QRect(pixels(1920, 1.5), pixels(240, 1.5), pixels(2775, 1.5), pixels(405, 1.5)));
    // The menu shows the scale set.
    QAction* opener = f.form().findChild<QAction*>(QStringLiteral("jiemiansuofang"));
    // The menu is opened through the menu bar, as a click would open it, and QTRY_VERIFY waits for
    // the popup to appear.
    chooseOnMenuBar(&f.form(), QStringLiteral("jiemiansuofang"));
    QTRY_VERIFY(opener->menu()->isVisible());
    QStringList checked;
    for (QAction* action : opener->menu()->actions())
        if (action->isChecked())
            checked << action->text();
    // The popup is closed before the comparison, so a failing QCOMPARE, which returns at once,
    // cannot leave it open.
    opener->menu()->close();
    QCOMPARE(checked, QStringList{QStringLiteral("150%")});
}

// The choice goes into folivant.ini, whose other lines, comments and
// permissions stay as the library wrote them.
void WindowScaleTest::choiceIsKeptInTheSettingsFile() {
    FormFixture f;
    const QString ini = f.path(Settings::fileName());
    // The head holds a comment line, a padded value with its own comment, and a section header
    // with a comment; all of them must come back byte for byte.
    const QByteArray head = "; 借阅台\n[desk]\npause_ms=0          ; no pause\n[window]   ; 窗口\n";
    const QByteArray tail = "[export]\nopen_workbook=false\n";
    TestFiles::write(ini, head + "scale=125\n" + tail);
    // Owner read and write only, so the test can see whether rewriting the file keeps its
    // permissions.
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);

    f.chooseScale(150);
    QCOMPARE(TestFiles::read(ini), head + "scale=150\n" + tail);
    QCOMPARE(Settings::load(f.dataDir()).scalePercent, 150);
    // ReadUser and WriteUser report the current user's access, so they are masked off and only the
    // owner bits that were set are compared.
    QCOMPARE(QFile::permissions(ini) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(f.form().centralWidget()->width(), pixels(11760, 1.5));

    // Choosing 0 removes the scale line but keeps the [window] header, which belongs to the head,
    // and the window goes back to 784 px.
    f.chooseScale(0);
    QCOMPARE(TestFiles::read(ini), head + tail);
    QCOMPARE(Settings::load(f.dataDir()).scalePercent, 0);
    QCOMPARE(f.form().centralWidget()->width(), 784);

    // A file without the section gets it at its end; a folder without the file gets the file.
    TestFiles::write(ini, "[desk]\npause_ms=0");
    // The file has no final newline; one is added before the new section.
    f.chooseScale(200);
    QCOMPARE(TestFiles::read(ini), QByteArray("[desk]\npause_ms=0\n[window]\nscale=200\n"));
    QFile::remove(ini);
    // With the file removed, choosing a scale creates it holding the section alone.
    f.chooseScale(175);
    QCOMPARE(TestFiles::read(ini), QByteArray("[window]\nscale=175\n"));
    QCOMPARE(Settings::load(f.dataDir()).scalePercent, 175);
    QVERIFY(f.messages.shown.isEmpty());
}

void WindowScaleTest::choiceThatCannotBeKeptIsSaid() {
    FormFixture f;
    const QString ini = f.path(Settings::fileName());
    QFile::remove(ini);         // the window has read it
    QVERIFY(QDir().mkdir(ini)); // a folder where the settings file should be
    // The path is a folder, so the write fails. Exactly one message must appear, naming the path
    // after the fixed prefix and ending in a full-width colon.
    f.chooseScale(150);
    QCOMPARE(f.messages.shown.size(), 1);
    QVERIFY2(f.messages.shown.first().startsWith(QStringLiteral("界面缩放无法保存到 ") + ini +
                                                 QStringLiteral("：")),
             qPrintable(f.messages.shown.first()));
    QCOMPARE(f.form().centralWidget()->width(), pixels(11760, 1.5)); // shown all the same
}

void WindowScaleTest::messageBoxesGrowWithTheWindow() {
    FormFixture f;
    f.chooseScale(150);
    int shownPixels = 0;
    // The zero timer is queued before the modal box opens, so it fires inside the box's own event
    // loop. It reads the box's font and accepts the box, which lets inform() return.
    QTimer::singleShot(0, [&shownPixels] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shownPixels = QFontInfo(box->font()).pixelSize();
            box->accept();
        }
    });
    MessageBoxService(&f.form()).inform(Messages::noSuchBook());
    // The standard type for message boxes; the box at 150% must be half as large again, within 1
    // px.
    const int standard = QFontInfo(QApplication::font("QMessageBox")).pixelSize();
    QVERIFY2(std::abs(shownPixels - standard * 1.5) <= 1, qPrintable(QString::number(shownPixels)));
}

QTEST_MAIN(WindowScaleTest)
#include "tst_windowscale.moc"
