// Wheel paging in the four grids of the real window: one notch pages the
// grid that has the focus, as its own Page Up and Page Down keys do.
#include "FormFixture.h"
#include "app/WheelPaging.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace {
const int rowsPerGrid = 200;

void sendWheel(QWidget* target, QPoint angleDelta, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButtons buttons = Qt::NoButton) {
    const QPointF local(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(), angleDelta, buttons, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}
} // namespace

class WheelPagingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { m_f.reset(); }

    void notchPagesTheFocusedGrid_data();
    void notchPagesTheFocusedGrid();
    void otherWheelEventsDoNotPage_data();
    void otherWheelEventsDoNotPage();
    void pagesTheFocusedGridWhereverTheWheelTurns();
    void activeOnlyWhileAGridHasTheFocus();

private:
    DataGrid* grid(int number) { return m_f->find<DataGrid>(QStringLiteral("MSHFlexGrid%1").arg(number)); }
    // Shows the grid's panel and fills the grid with many rows.
    DataGrid* openGrid(int number);
    // Where the grid's own key takes the current row from `row`.
    int rowAfterKey(DataGrid* g, int row, Qt::Key key) {
        g->selectRow(row);
        QTest::keyClick(g, key);
        return g->currentRow();
    }

    std::unique_ptr<FormFixture> m_f;
};

void WheelPagingTest::init() {
    m_f = std::make_unique<FormFixture>();
    FormFixture& f = *m_f;
    f.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                          "INSERT INTO 用户数据 (序号, 阅览证, 姓名) SELECT i, substr(CAST(100000 + i AS "
                          "TEXT), 2), '读者' || i FROM n"),
           {rowsPerGrid});
    f.exec(QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
               "INSERT INTO 图书目录 (序号, 条形码, 书名) SELECT i, 'B-' || i, '《书' || i || '》' FROM n"),
           {rowsPerGrid});
    f.form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form()));
}

DataGrid* WheelPagingTest::openGrid(int number) {
    static const char* const menus[] = {"tushuluru", "tushuchujie", "jieyuerenyuanluru", "jieyueqingkuang"};
    m_f->trigger(QString::fromLatin1(menus[number - 1]));
    DataGrid* g = grid(number);
    if (number != 3) // the reader grid is loaded by its menu command
        g->setStatement(QStringLiteral("SELECT 序号, 条形码, 书名 FROM 图书目录 ORDER BY ID"));
    g->refresh();
    g->setFocus();
    return g;
}

void WheelPagingTest::notchPagesTheFocusedGrid_data() {
    QTest::addColumn<int>("number");
    for (int number = 1; number <= 4; ++number)
        QTest::addRow("MSHFlexGrid%d", number) << number;
}

void WheelPagingTest::notchPagesTheFocusedGrid() {
    QFETCH(int, number);
    DataGrid* g = openGrid(number);
    QVERIFY(g->isVisible());
    QVERIFY(g->hasFocus());

    const int down = rowAfterKey(g, 1, Qt::Key_PageDown);
    QVERIFY2(down > 5, qPrintable(QString::number(down)));
    g->selectRow(1);
    sendWheel(g->viewport(), QPoint(0, -120)); // towards the user
    QCOMPARE(g->currentRow(), down);
    sendWheel(g->viewport(), QPoint(0, -120));
    QCOMPARE(g->currentRow(), rowAfterKey(g, down, Qt::Key_PageDown));

    const int from = 150;
    const int up = rowAfterKey(g, from, Qt::Key_PageUp);
    QVERIFY(up < from - 5);
    g->selectRow(from);
    sendWheel(g->viewport(), QPoint(0, 120)); // away from the user
    QCOMPARE(g->currentRow(), up);
    QVERIFY(m_f->messages.shown.isEmpty());
}

void WheelPagingTest::otherWheelEventsDoNotPage_data() {
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("buttons");
    QTest::newRow("Ctrl held") << QPoint(0, -120) << int(Qt::ControlModifier) << int(Qt::NoButton);
    QTest::newRow("Shift held") << QPoint(0, 120) << int(Qt::ShiftModifier) << int(Qt::NoButton);
    QTest::newRow("left button held") << QPoint(0, -120) << int(Qt::NoModifier) << int(Qt::LeftButton);
    QTest::newRow("fine step") << QPoint(0, -60) << int(Qt::NoModifier) << int(Qt::NoButton);
    QTest::newRow("two notches at once") << QPoint(0, -240) << int(Qt::NoModifier) << int(Qt::NoButton);
    QTest::newRow("sideways") << QPoint(-120, 0) << int(Qt::NoModifier) << int(Qt::NoButton);
}

void WheelPagingTest::otherWheelEventsDoNotPage() {
    QFETCH(QPoint, delta);
    QFETCH(int, modifiers);
    QFETCH(int, buttons);
    DataGrid* g = openGrid(3);
    g->selectRow(100);
    const int top = g->verticalScrollBar()->value();
    sendWheel(g->viewport(), delta, Qt::KeyboardModifiers(modifiers), Qt::MouseButtons(buttons));
    QCOMPARE(g->currentRow(), 100);
    // Passed on, and the grid does nothing with the wheel by itself.
    QCOMPARE(g->verticalScrollBar()->value(), top);
}

void WheelPagingTest::pagesTheFocusedGridWhereverTheWheelTurns() {
    // The query panel covers the reader panel; its grid has the focus.
    DataGrid* readers = openGrid(3);
    readers->selectRow(1);
    DataGrid* query = openGrid(4);
    const int down = rowAfterKey(query, 1, Qt::Key_PageDown);
    query->selectRow(1);
    sendWheel(readers->viewport(), QPoint(0, -120));
    QCOMPARE(query->currentRow(), down);
    QCOMPARE(readers->currentRow(), 1);
    sendWheel(m_f->find<QLabel>(QStringLiteral("Label20")), QPoint(0, -120));
    QCOMPARE(query->currentRow(), rowAfterKey(query, down, Qt::Key_PageDown));
}

void WheelPagingTest::activeOnlyWhileAGridHasTheFocus() {
    FormFixture& f = *m_f;
    auto* paging = f.form().findChild<WheelPaging*>();
    QVERIFY(paging);
    DataGrid* g = openGrid(3);
    QCOMPARE(paging->pagedGrid(), g);
    g->selectRow(1);

    // The focus in a text box: the notch is the grid's own business again.
    QLineEdit* name = f.find<QLineEdit>(QStringLiteral("Text5"));
    name->setFocus();
    QVERIFY(name->hasFocus());
    QCOMPARE(paging->pagedGrid(), nullptr);
    sendWheel(g->viewport(), QPoint(0, -120));
    QCOMPARE(g->currentRow(), 1);
    sendWheel(name, QPoint(0, -120));
    QCOMPARE(g->currentRow(), 1);

    // From one grid straight to another, and back to the first.
    g->setFocus();
    DataGrid* query = openGrid(4);
    QCOMPARE(paging->pagedGrid(), query);
    g->setFocus();
    QCOMPARE(paging->pagedGrid(), g);
    sendWheel(g->viewport(), QPoint(0, -120));
    QVERIFY(g->currentRow() > 1);

    // Another window (a message box, say) takes the focus; the hook goes with it.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(paging->pagedGrid(), nullptr);
}

QTEST_MAIN(WheelPagingTest)
#include "tst_wheelpaging.moc"
