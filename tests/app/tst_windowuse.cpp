// The window as a person uses it: every control takes its own clicks, the
// calendars show and pick every day, the grids act on the row that is shown,
// names can be typed in Chinese, Enter clicks a focused button, the message
// boxes speak Chinese, and every caption fits its box, at every 界面缩放.
#include "FormFixture.h"
#include "WindowClicks.h"
#include "common/Dates.h"
#include "ui/Appearance.h"
#include "ui/BusyNotice.h"
#include "ui/DataGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

// Each test function, and each data row of it, runs against a new FormFixture made in init() and
// dropped in cleanup(), so no chosen scale or added record carries over to the next run.
class WindowUseTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_f = std::make_unique<FormFixture>(); }
    void cleanup() { m_f.reset(); }

    void everyControlTakesItsOwnClicks_data();
    void everyControlTakesItsOwnClicks();
    void importNoticeOkStartsTheImport();
    void busyNoticeKeepsItsPlace();

    void calendarShowsAndPicksEveryDay_data();
    void calendarShowsAndPicksEveryDay();

    void commandsActOnTheRowShown_data();
    void commandsActOnTheRowShown();
    void wheelAloneScrollsNoGrid();

    void namesCanBeTypedInChinese_data();
    void namesCanBeTypedInChinese();
    void keysClickAFocusedButton_data();
    void keysClickAFocusedButton();
    void messageBoxesSpeakChinese();

    void captionsFitTheirBoxes_data();
    void captionsFitTheirBoxes();

private:
    FormFixture& f() { return *m_f; }
    // Shows what a state of the window shows; returns the containers whose controls are on top then.
    QList<QWidget*> showState(const QString& state);
    // Maps a widget-local point into the form's coordinates, the frame that QTest mouse events on
    // window() take. A click sent this way lands on whatever widget is topmost there.
    QPoint windowPoint(QWidget* widget, QPoint local) { return widget->mapTo(&f().form(), local); }
    // Events sent to this window handle are routed by the window, not delivered to a chosen
    // widget, so a covering control would receive the click.
    QWindow* window() { return f().form().windowHandle(); }

    std::unique_ptr<FormFixture> m_f;
};

namespace {

// 界面缩放: the form's size, and the larger scales a librarian chooses.
const int scales[] = {100, 150, 200};

// The kinds of widget whose clicks are checked; labels and plain containers are passed over.
bool isControl(QWidget* w) {
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
           qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTableView*>(w) ||
           qobject_cast<QCalendarWidget*>(w);
}

// Gives the object name and class for failure messages, or "nothing" when widgetAt found no widget
// at the point.
QString nameOf(QWidget* w) {
    return w ? QStringLiteral("%1 (%2)").arg(w->objectName(),
                                             QString::fromLatin1(w->metaObject()->className()))
             : QStringLiteral("nothing");
}

} // namespace

// Each state is reached by triggering a menu action; for the notice and the calendars, the command
// that opens them is clicked as well. Every branch returns exactly one container.
QList<QWidget*> WindowUseTest::showState(const QString& state) {
    auto find = [&](const char* name) { return f().find<QWidget>(QString::fromLatin1(name)); };
    if (state == QLatin1String("catalogue")) {
        f().trigger(QStringLiteral("tushuluru"));
        return {find("Frame2")};
    }
    if (state == QLatin1String("readers")) {
        f().trigger(QStringLiteral("jieyuerenyuanluru"));
        return {find("Frame9")};
    }
    if (state == QLatin1String("desk")) {
        f().trigger(QStringLiteral("tushuchujie"));
        return {find("Frame4")};
    }
    if (state == QLatin1String("queries")) {
        f().trigger(QStringLiteral("jieyueqingkuang"));
        return {find("Frame11")};
    }
    if (state == QLatin1String("import notice")) {
        f().trigger(QStringLiteral("tushuluru"));
        f().click(QStringLiteral("Command12"));
        return {find("Frame18")};
    }
    if (state == QLatin1String("start calendar") || state == QLatin1String("end calendar")) {
        const bool start = state == QLatin1String("start calendar");
        f().trigger(QStringLiteral("jieyueqingkuang"));
        f().click(QString::fromLatin1(start ? "Command15" : "Command16"));
        return {find(start ? "Calendar1" : "Calendar2")};
    }
    // An unknown state stops the whole test program, so a misspelt name in a data table cannot
    // pass.
    qFatal("no state %s", qPrintable(state));
}

// Three scales times seven states give 21 rows.
void WindowUseTest::everyControlTakesItsOwnClicks_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("scale");
    for (int scale : scales)
        for (const char* state :
             {"catalogue", "readers", "desk", "queries", "import notice", "start calendar", "end calendar"})
            QTest::addRow("%s at %d%%", state, scale) << QString::fromLatin1(state) << scale;
}

// For every visible control in the returned containers, the middle of its shown rectangle must hit
// the control itself or one of its children, such as a table's viewport. Any other widget on top
// there is named in the failure.
void WindowUseTest::everyControlTakesItsOwnClicks() {
    QFETCH(QString, state);
    QFETCH(int, scale);
    f().addBook(QStringLiteral("B-1"), QStringLiteral("《书》"));
    if (scale != 100)
        f().chooseScale(scale);
    const QList<QWidget*> roots = showState(state);
    int checked = 0;
    for (QWidget* root : roots) {
        QList<QWidget*> controls = root->findChildren<QWidget*>();
        // The container itself is checked too. This matters for the calendar states, where the
        // container is the calendar.
        controls.prepend(root);
        for (QWidget* control : controls) {
            if (!isControl(control) || !control->isVisible())
                continue;
            const QRect shown = f().shownRect(control);
            QVERIFY2(!shown.isEmpty(), qPrintable(nameOf(control)));
            QWidget* hit = f().widgetAt(shown.center());
            QVERIFY2(hit == control || control->isAncestorOf(hit),
                     qPrintable(nameOf(control) + QStringLiteral(" is covered by ") + nameOf(hit)));
            ++checked;
        }
    }
    // Guards against a state whose containers held no visible control; such a state would
    // otherwise pass without checking anything.
    QVERIFY(checked > 0);
}

void WindowUseTest::importNoticeOkStartsTheImport() {
    f().addBook(QStringLiteral("B-1"), QStringLiteral("《书》"));
    showState(QStringLiteral("import notice"));
    QWidget* ok = f().find<QWidget>(QStringLiteral("Command19"));
    // The middle of 确定, where the notice's text runs above it.
    f().clickAt(ok);
    // The notice is gone after the click, and the single message is the import's own, so the click
    // reached the button and not the text above it.
    QVERIFY(!f().form().importNotice()->isVisible());
    // No workbook in the data folder: the import ran and says so.
    QCOMPARE(f().messages.shown.size(), 1);
    QVERIFY2(f().messages.shown.first().contains(QStringLiteral("书籍批量录入")),
             qPrintable(f().messages.shown.first()));
}

void WindowUseTest::busyNoticeKeepsItsPlace() {
    showState(QStringLiteral("import notice"));
    BusyNotice* busy = f().form().busyNotice();
    busy->showNotice(QStringLiteral("系统正为您导出到EXCEL文件，请稍侯……"));
    QStringList order;
    // A widget's children are listed from bottom to top in stacking order. Prepending reverses
    // that, so the list starts with the topmost widget.
    for (QObject* child : f().form().centralWidget()->children())
        if (qobject_cast<QWidget*>(child))
            order.prepend(child->objectName());
    // After showNotice, the four topmost children are still these, with the import notice
    // uppermost.
    QCOMPARE(order.mid(0, 4), (QStringList{"Frame18", "Calendar2", "Calendar1", "Frame16"}));
    // Where the two notices overlap, the import notice's 确定 is still on top.
    const QRect ok = f().shownRect(f().find<QWidget>(QStringLiteral("Command19")));
    QCOMPARE(f().widgetAt(ok.center()), f().find<QWidget>(QStringLiteral("Command19")));
    busy->hideNotice();
}

void WindowUseTest::calendarShowsAndPicksEveryDay_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("dayLabel");
    QTest::newRow("Calendar1") << QStringLiteral("start calendar") << QStringLiteral("Label36");
    QTest::newRow("Calendar2") << QStringLiteral("end calendar") << QStringLiteral("Label37");
}

void WindowUseTest::calendarShowsAndPicksEveryDay() {
    QFETCH(QString, state);
    QFETCH(QString, dayLabel);
    // For a calendar state, the only container is the calendar itself.
    auto* calendar = qobject_cast<QCalendarWidget*>(showState(state).first());
    QVERIFY(calendar->isVisible());
    const QRect box = f().shownRect(calendar);
    // The calendar's shown rectangle, clipped by its parents, equals its size, so nothing of it is
    // cut off.
    QCOMPARE(box.size(), calendar->size());

    // Chinese: the year and month, the weekdays from Monday, no week numbers.
    auto* year = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    QVERIFY(year && month);
    // The year button reads the shown year followed by 年, and the month button shows the
    // standalone month name in the locale given by Appearance::chinese().
    QCOMPARE(year->text(), QStringLiteral("%1年").arg(calendar->yearShown()));
    QCOMPARE(month->text(), Appearance::chinese().standaloneMonthName(calendar->monthShown()));
    QVERIFY(f().shownRect(year).right() < f().shownRect(month).left()); // year first
    auto* view = calendar->findChild<QTableView*>();
    QVERIFY(view);
    QStringList headings;
    // Row 0 of the calendar's own model holds the weekday headings, one per column. Exactly seven,
    // starting from Monday, means there is no week-number column.
    for (int column = 0; column < view->model()->columnCount(); ++column)
        headings << view->model()->data(view->model()->index(0, column)).toString();
    QCOMPARE(headings, (QStringList{"一", "二", "三", "四", "五", "六", "日"}));

    // Both arrows, the month and the year are shown whole and take their clicks.
    for (const char* name : {"qt_calendar_prevmonth", "qt_calendar_nextmonth", "qt_calendar_monthbutton",
                             "qt_calendar_yearbutton"}) {
        auto* button = calendar->findChild<QWidget*>(QString::fromLatin1(name));
        QVERIFY2(button, name);
        const QRect shown = f().shownRect(button);
        // Each button must lie inside the calendar's box at its full size and be the widget found
        // at its centre.
        QVERIFY2(box.contains(shown) && shown.size() == button->size(), name);
        QCOMPARE(f().widgetAt(shown.center()), button);
    }

    // All 42 day cells lie whole inside the box.
    const QRect viewport(windowPoint(view->viewport(), QPoint(0, 0)), view->viewport()->size());
    QVERIFY(box.contains(viewport));
    QList<QModelIndex> monthDays; // the days of the shown month, 1 to its end
    // Rows 1 to 6 of the model are the six weeks of day cells, 42 in all.
    for (int row = 1; row <= 6; ++row) {
        for (int column = 0; column < 7; ++column) {
            const QModelIndex cell = view->model()->index(row, column);
            const QRect rect(windowPoint(view->viewport(), view->visualRect(cell).topLeft()),
                             view->visualRect(cell).size());
            QVERIFY2(viewport.contains(rect), qPrintable(QStringLiteral("cell %1,%2").arg(row).arg(column)));
            const int day = cell.data().toInt();
            // A cell is taken only when its number is the next day of the shown month. The days of
            // the months before and after do not continue the count and are skipped, so
            // monthDays[d - 1] ends up as the cell of day d.
            if (day == monthDays.size() + 1 && (day > 1 || row == 1))
                monthDays << cell;
        }
    }
    QCOMPARE(monthDays.size(), QDate(calendar->yearShown(), calendar->monthShown(), 1).daysInMonth());

    // A click on a day of each weekday picks it, the day already selected too.
    const int shownYear = calendar->yearShown();
    const int shownMonth = calendar->monthShown();
    auto* label = f().find<QLabel>(dayLabel);
    QList<int> picks;
    for (int weekday = 0; weekday < 7; ++weekday)
        picks << 8 + weekday; // the 8th to the 14th: one of each weekday
    // The 8th comes again at the end: the day already selected must still be picked and must close
    // the calendar.
    picks << 8;
    const QString opener =
        state == QLatin1String("start calendar") ? QStringLiteral("Command15") : QStringLiteral("Command16");
    for (int day : picks) {
        // A pick closes the calendar, so it is opened again by its command before each further
        // pick.
        if (!calendar->isVisible())
            f().click(opener);
        QVERIFY(calendar->isVisible());
        // Reopening keeps the same month, so the cells collected above still stand for the same
        // days.
        QCOMPARE(calendar->monthShown(), shownMonth);
        const QModelIndex cell = monthDays[day - 1];
        clickOnWindow(view->viewport(), view->visualRect(cell).center());
        // The label beside the calendar shows the picked date in Dates::toDisplay form.
        QCOMPARE(label->text(), Dates::toDisplay(QDate(shownYear, shownMonth, day)));
        QVERIFY(!calendar->isVisible());
    }
}

// Seven ways of acting on a grid, each followed by one of three commands, give 21 rows.
void WindowUseTest::commandsActOnTheRowShown_data() {
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("way");
    const char* const ways[] = {"heading click", "Tab",       "typed letter", "right click",
                                "drag",          "arrow key", "wheel notch"};
    for (const char* way : ways) {
        QTest::addRow("catalogue 删除 after %s", way) << "catalogue"
                                                      << "Command5" << QString::fromLatin1(way);
        QTest::addRow("catalogue 修改 after %s", way) << "catalogue"
                                                      << "Command2" << QString::fromLatin1(way);
        QTest::addRow("readers 修改 after %s", way) << "readers"
                                                    << "Command4" << QString::fromLatin1(way);
    }
}

// Each row selects grid row 2 by a click, does one thing to the grid, then runs a command.
// Whatever row is current afterwards must be the one shown in the boxes, the one highlighted, and
// the one the command changes.
void WindowUseTest::commandsActOnTheRowShown() {
    QFETCH(QString, panel);
    QFETCH(QString, command);
    QFETCH(QString, way);
    const bool catalogue = panel == QLatin1String("catalogue");
    for (int i = 1; i <= 6; ++i) {
        if (catalogue)
            f().addBook(QStringLiteral("B-%1").arg(i), QStringLiteral("《书%1》").arg(i), QString::number(i));
        else
            f().addReader(QStringLiteral("R000%1").arg(i), QStringLiteral("读者%1").arg(i));
    }
    showState(panel);
    auto* grid = f().find<DataGrid>(QString::fromUtf8(catalogue ? "MSHFlexGrid1" : "MSHFlexGrid3"));
    auto* key = f().find<QLineEdit>(QString::fromUtf8(catalogue ? "Text1(0)" : "Text4")); // barcode or card
    // Grid rows are counted from 1 and model rows from 0, so grid row n is model row n - 1. The
    // returned point is the centre of that row's column 2 cell, in window coordinates.
    auto rowPoint = [&](int row) {
        return windowPoint(grid->viewport(), grid->visualRect(grid->model()->index(row - 1, 2)).center());
    };
    // A click on row 2 shows its record.
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, rowPoint(2));
    QCOMPARE(grid->currentRow(), 2);
    // The key box shows column 1 of the clicked row.
    QCOMPARE(key->text(), grid->text(2, 1));

    if (way == QLatin1String("heading click")) {
        QHeaderView* header = grid->horizontalHeader();
        // The middle of column 2's heading, in the coordinates of the header's viewport.
        const QPoint local(header->sectionViewportPosition(2) + header->sectionSize(2) / 2,
                           header->height() / 2);
        clickOnWindow(header->viewport(), local);
    } else if (way == QLatin1String("Tab")) {
        QVERIFY(grid->hasFocus());
        QTest::keyClick(grid, Qt::Key_Tab);
        QVERIFY(!grid->hasFocus()); // Tab leaves the grid
    } else if (way == QLatin1String("typed letter")) {
        // The first character of the clicked column's texts: titles 《书n》, names 读者n.
        FormFixture::type(grid, catalogue ? QStringLiteral("《") : QStringLiteral("读"));
    } else if (way == QLatin1String("right click")) {
        QTest::mouseClick(window(), Qt::RightButton, Qt::NoModifier, rowPoint(4));
    } else if (way == QLatin1String("drag")) {
        // Presses on row 4, moves to row 5, and releases there.
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, rowPoint(4));
        QTest::mouseMove(window(), rowPoint(5));
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, rowPoint(5));
    } else if (way == QLatin1String("arrow key")) {
        QTest::keyClick(grid, Qt::Key_Down);
    } else if (way == QLatin1String("wheel notch")) {
        // One notch towards the user at the viewport's centre; the grid has the focus from the
        // earlier click.
        const QPointF local(grid->viewport()->rect().center());
        QWheelEvent wheel(local, grid->viewport()->mapToGlobal(local), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &wheel);
    }

    // The boxes show the current row's record, and it is the highlighted one.
    const int row = grid->currentRow();
    // Some row must be current, whatever the chosen way did to the grid.
    QVERIFY(row > 0);
    // The highlighted row and the key box must both follow the current row.
    QCOMPARE(grid->highlightedRow(), row);
    const QString shown = key->text();
    QCOMPARE(shown, grid->text(row, 1));

    // Deleting removes the shown record and only that one: its barcode is gone and five of the six
    // records remain.
    if (command == QLatin1String("Command5")) {
        f().click(command);
        QCOMPARE(
            f().scalar(QStringLiteral("SELECT COUNT(*) FROM 图书目录 WHERE 条形码 = ?"), {shown}).toInt(), 0);
        QCOMPARE(f().scalar(QStringLiteral("SELECT COUNT(*) FROM 图书目录")).toInt(), 5);
    } else {
        // 99 is typed into one edit box before the modify command runs. Exactly one record must
        // then hold 99, and its key must be the one that was shown.
        QLineEdit* edited = f().find<QLineEdit>(QString::fromUtf8(catalogue ? "Text1(2)" : "Text7"));
        edited->setText(QStringLiteral("99"));
        f().click(command);
        const QString statement = catalogue
                                      ? QStringLiteral("SELECT 条形码 FROM 图书目录 WHERE 金额 = '99'")
                                      : QStringLiteral("SELECT 阅览证 FROM 用户数据 WHERE 联系电话 = '99'");
        const QList<QVariantList> changed = f().rows(statement);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toString(), shown);
    }
}

void WindowUseTest::wheelAloneScrollsNoGrid() {
    // Two hundred books give the grid a scroll range, so any scroll would show in the scroll bar's
    // value.
    for (int i = 1; i <= 200; ++i)
        f().addBook(QStringLiteral("B-%1").arg(i), QStringLiteral("《书%1》").arg(i));
    showState(QStringLiteral("catalogue"));
    auto* grid = f().find<DataGrid>(QStringLiteral("MSHFlexGrid1"));
    auto wheel = [&](QWidget* target, QPoint delta, Qt::KeyboardModifiers modifiers) {
        const QPointF local(target->rect().center());
        QWheelEvent event(local, target->mapToGlobal(local), QPoint(), delta, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    // With the focus in a text box, a notch on the viewport or on the scroll bar leaves the grid
    // where it is.
    f().find<QLineEdit>(QStringLiteral("Text1(0)"))->setFocus();
    QVERIFY(!grid->hasFocus());
    const int top = grid->verticalScrollBar()->value();
    const int row = grid->currentRow();
    wheel(grid->viewport(), QPoint(0, -120), Qt::NoModifier);
    wheel(grid->verticalScrollBar(), QPoint(0, -120), Qt::NoModifier);
    QCOMPARE(grid->verticalScrollBar()->value(), top);
    // With the grid focused, a notch with Ctrl or Shift held moves neither scroll bar nor the
    // current row.
    grid->setFocus();
    for (Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::ShiftModifier}) {
        wheel(grid->viewport(), QPoint(0, -120), modifier);
        QCOMPARE(grid->verticalScrollBar()->value(), top);
        QCOMPARE(grid->horizontalScrollBar()->value(), 0);
        QCOMPARE(grid->currentRow(), row);
    }
}

void WindowUseTest::namesCanBeTypedInChinese_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("box");
    const QList<QPair<const char*, const char*>> boxes{
        {"tushuchujie", "Text3"},       {"jieyuerenyuanluru", "Text4"}, {"jieyuerenyuanluru", "Text5"},
        {"jieyuerenyuanluru", "Text6"}, {"jieyuerenyuanluru", "Text7"}, {"jieyueqingkuang", "Text10"}};
    for (const auto& [menu, box] : boxes)
        QTest::newRow(box) << QString::fromLatin1(menu) << QString::fromLatin1(box);
}

void WindowUseTest::namesCanBeTypedInChinese() {
    QFETCH(QString, menu);
    QFETCH(QString, box);
    f().trigger(menu);
    auto* edit = f().find<QLineEdit>(box);
    f().clickAt(edit);
    QCOMPARE(QApplication::focusWidget(), edit);
    // The widget's input method switch, which the window system's input method follows.
    QVERIFY(edit->testAttribute(Qt::WA_InputMethodEnabled));
    // What an input method asks the box that has the focus.
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImHints);
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &query);
    QVERIFY2(query.value(Qt::ImEnabled).toBool(), "the input method can be switched on");
    const auto hints = Qt::InputMethodHints(query.value(Qt::ImHints).toInt());
    QVERIFY2(hints & Qt::ImhPreferLatin, "it starts in Latin");
    // A commit string with no preedit stands for a finished composition, which the box must
    // insert.
    QInputMethodEvent composed(QString(), {});
    composed.setCommitString(QStringLiteral("张三"));
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &composed);
    QVERIFY2(edit->text().contains(QStringLiteral("张三")), qPrintable(edit->text()));
}

// Return, keypad Enter and Space are tried on the catalogue's add button, and Return and Space on
// the readers' add button.
void WindowUseTest::keysClickAFocusedButton_data() {
    QTest::addColumn<QString>("panel");
    QTest::addColumn<int>("key");
    QTest::newRow("catalogue 新增 by Enter") << "catalogue" << int(Qt::Key_Return);
    QTest::newRow("catalogue 新增 by keypad Enter") << "catalogue" << int(Qt::Key_Enter);
    QTest::newRow("catalogue 新增 by Space") << "catalogue" << int(Qt::Key_Space);
    QTest::newRow("readers 新增 by Enter") << "readers" << int(Qt::Key_Return);
    QTest::newRow("readers 新增 by Space") << "readers" << int(Qt::Key_Space);
}

void WindowUseTest::keysClickAFocusedButton() {
    QFETCH(QString, panel);
    QFETCH(int, key);
    const bool catalogue = panel == QLatin1String("catalogue");
    f().addBook(QStringLiteral("B-1"), QStringLiteral("《书》")); // not the first record: no restart
    f().addReader(QStringLiteral("R0001"), QStringLiteral("甲"));
    showState(panel);
    QWidget* last = nullptr;
    if (catalogue) {
        // Values typed into Text1(0) to Text1(2); B-2 is the barcode the count below looks for.
        const char* const texts[] = {"B-2", "新书", "12"};
        for (int i = 0; i < 3; ++i)
            FormFixture::type(f().find<QLineEdit>(QStringLiteral("Text1(%1)").arg(i)),
                              QString::fromUtf8(texts[i]));
        last = f().find<QLineEdit>(QStringLiteral("Text1(3)"));
    } else {
        // A reader name, and the card R0002 that the count below looks for.
        FormFixture::type(f().find<QLineEdit>(QStringLiteral("Text5")), QStringLiteral("乙"));
        FormFixture::type(f().find<QLineEdit>(QStringLiteral("Text4")), QStringLiteral("R0002"));
        last = f().find<QPlainTextEdit>(QStringLiteral("Text8"));
    }
    // The last box is clicked to take the focus, and Tab must then land on the add button.
    f().clickAt(last);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // 新增 follows the last box
    QWidget* add = QApplication::focusWidget();
    QCOMPARE(add->objectName(), QString::fromUtf8(catalogue ? "Command1" : "Command3"));
    // The key goes to the button itself; each key in the data must click it.
    QTest::keyClick(add, Qt::Key(key));
    const QString count = catalogue ? QStringLiteral("SELECT COUNT(*) FROM 图书目录 WHERE 条形码 = 'B-2'")
                                    : QStringLiteral("SELECT COUNT(*) FROM 用户数据 WHERE 阅览证 = 'R0002'");
    // Exactly one record was added.
    QCOMPARE(f().scalar(count).toInt(), 1);
    QVERIFY2(f().messages.shown.isEmpty(), qPrintable(f().messages.shown.join(QLatin1Char('|'))));
}

void WindowUseTest::messageBoxesSpeakChinese() {
    MessageBoxService service(&f().form());
    struct Seen {
        QStringList buttons;
        QString defaultButton;
    };
    // Looks at the box when it is up, then presses Enter on it.
    auto answerWithEnter = [](Seen* seen) {
        QTimer::singleShot(0, [seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // With no modal box up, nothing is recorded, and the comparisons that follow fail.
            if (!box)
                return;
            for (QAbstractButton* button : box->buttons())
                seen->buttons << button->text();
            // Sorting makes the order in which the box lays out its buttons irrelevant; by code
            // unit, 否 comes before 是.
            seen->buttons.sort();
            if (box->defaultButton())
                seen->defaultButton = box->defaultButton()->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
    };
    Seen notice;
    answerWithEnter(&notice);
    service.inform(QStringLiteral("导出结束！"));
    QCOMPARE(notice.buttons, QStringList{QStringLiteral("确定")});

    Seen importQuestion;
    answerWithEnter(&importQuestion);
    // With Yes as the default, Return answers yes.
    QVERIFY(service.ask(QStringLiteral("是否确定导入？（是/否）"), MessageService::Answer::Yes));
    QCOMPARE(importQuestion.buttons, (QStringList{QStringLiteral("否"), QStringLiteral("是")}));
    QCOMPARE(importQuestion.defaultButton, QStringLiteral("是"));

    Seen warning;
    answerWithEnter(&warning);
    // Asked without a default answer, the box makes 否 its default, so Return answers no.
    QVERIFY(!service.ask(QStringLiteral("警告：请确认是否真的需要清空图书目录数据？")));
    QCOMPARE(warning.defaultButton, QStringLiteral("否"));
}

void WindowUseTest::captionsFitTheirBoxes_data() {
    QTest::addColumn<int>("scale");
    for (int scale : scales)
        QTest::addRow("%d%%", scale) << scale;
}

// At each scale, every label and push button on the central widget has each of its texts laid out
// with CaptionStyle in the rectangle it gets, and the ink must fit inside that rectangle.
void WindowUseTest::captionsFitTheirBoxes() {
    QFETCH(int, scale);
    if (scale != 100)
        f().chooseScale(scale);
    // CaptionStyle must be the application's style, since its layOut is what the check measures.
    QVERIFY(qobject_cast<CaptionStyle*>(QApplication::style()));
    // Texts that labels take while the program runs, beside their captions.
    const QList<QPair<const char*, QStringList>> shownTexts{
        {"Label18", {"出借", "入库", "未识别"}},
        {"Label35",
         {"系统正为您导出到EXCEL文件，请稍侯……", "系统正在进行阅览证重号检测，请稍侯……",
          "系统正为您导入到数据库，请稍侯……"}},
        {"Label36", {Dates::toDisplay(QDate(2026, 12, 28))}},
        {"Label37", {Dates::toDisplay(QDate(2026, 12, 28))}},
    };
    QStringList faults;
    int checked = 0;
    // A label's box is its contents rectangle, laid out with its alignment and word wrap. A
    // button's box is the style's contents rectangle for an option carrying the text, centred with
    // mnemonics shown.
    auto check = [&](QWidget* control, const QString& text) {
        QRect box;
        int flags = 0;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            box = label->contentsRect();
            flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
        } else {
            auto* button = qobject_cast<QPushButton*>(control);
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = text;
            box = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            flags = Qt::AlignCenter | Qt::TextShowMnemonic;
        }
        QRectF ink;
        // The union of the laid-out lines' boxes is the ink the text needs.
        for (const CaptionStyle::Line& line : CaptionStyle::layOut(control->font(), box, flags, text))
            ink = ink.united(line.box);
        ++checked;
        // Half a pixel of room is allowed on each side for fractional line boxes. A text that does
        // not fit is listed with the size and place it needs.
        if (!QRectF(box).adjusted(-0.5, -0.5, 0.5, 0.5).contains(ink))
            faults << QStringLiteral("%1 \"%2\": needs %3x%4 at %5,%6 in %7x%8")
                          .arg(control->objectName(), text)
                          .arg(ink.width())
                          .arg(ink.height())
                          .arg(ink.x())
                          .arg(ink.y())
                          .arg(box.width())
                          .arg(box.height());
    };
    QList<QWidget*> controls = f().form().centralWidget()->findChildren<QWidget*>();
    for (QWidget* control : controls) {
        if (!qobject_cast<QLabel*>(control) && !qobject_cast<QPushButton*>(control))
            continue;
        if (control->objectName() == QLatin1String("Image1") ||
            control->objectName() == QLatin1String("Label29"))
            continue; // the picture, and the title label the picture covers
        QStringList texts;
        if (auto* label = qobject_cast<QLabel*>(control))
            texts << label->text();
        else
            texts << qobject_cast<QPushButton*>(control)->text();
        // The run-time texts from shownTexts are checked as well as the caption.
        for (const auto& [name, more] : shownTexts)
            if (control->objectName() == QLatin1String(name))
                texts << more;
        // Empty texts have nothing to fit and are skipped.
        for (const QString& text : texts)
            if (!text.isEmpty())
                check(control, text);
    }
    // Requiring more than 50 checks guards against the search finding too few controls for the
    // result to mean anything.
    QVERIFY2(checked > 50, qPrintable(QString::number(checked)));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(WindowUseTest)
#include "tst_windowuse.moc"
