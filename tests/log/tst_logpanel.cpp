// The 操作日志 panel driven through the real window: opened from the 馆务
// menu on the newest rows (two lends made at the desk through its scan box
// above rows of another desk), its filters filled and 查询 clicked, Enter in a
// box, the export read back from the workbook with the filter in its title,
// scans that fill the filter of their kind, and a long log read a page at a
// time as the grid is scrolled.
#include "FormFixture.h"
#include "WindowClicks.h"
#include "folder/Workbooks.h"
#include "log/LogPanel.h"
#include "log/OperationLog.h"
#include "spreadsheet/Workbook.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

class LogPanelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { m_f.reset(); }
    void filtersAndExportThroughTheWindow();
    void scansFillTheirFilter();
    void longLogReadAsScrolled();

private:
    void open() { m_f->trigger(QStringLiteral("caozuorizhi")); }
    DataGrid* grid() { return m_f->find<DataGrid>(QStringLiteral("logGrid")); }
    QLineEdit* box(const char* name) { return m_f->find<QLineEdit>(QString::fromLatin1(name)); }
    // A person's typing: a click into the box, all of it chosen, the text typed key by key.
    void typeInto(const char* name, const QString& text) {
        QLineEdit* edit = box(name);
        m_f->clickAt(edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        typeByHand(&m_f->form(), text);
    }
    // A person's choice in the kind list: a click on it, then one on the entry in the list that opens.
    void chooseKind(const QString& kind) {
        auto* combo = m_f->find<QComboBox>(QStringLiteral("logKind"));
        m_f->clickAt(combo);
        QAbstractItemView* list = combo->view();
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        const int index = combo->findText(kind);
        QVERIFY2(index >= 0, qPrintable(kind));
        list->scrollTo(list->model()->index(index, 0));
        clickOnWindow(list->viewport(), list->visualRect(list->model()->index(index, 0)).center());
        QTRY_VERIFY(!list->window()->isVisible());
        QCOMPARE(combo->currentText(), kind);
    }
    // Each row the grid shows as "操作 条形码 阅览证".
    QStringList shown() {
        QStringList rows;
        for (int row = 1; row <= grid()->rowCountAll(); ++row)
            rows << QStringList{grid()->text(row, 1), grid()->text(row, 2), grid()->text(row, 3)}.join(' ');
        return rows;
    }

    std::unique_ptr<FormFixture> m_f;
};

// Readers 10001 and 10002, copies A-1 and B-1; rows of 二楼, an earlier desk:
// 王 deleted C-1 on 2026-1-5 and lent A-1 to 10002 on 2026-1-6.
void LogPanelTest::init() {
    m_f = std::make_unique<FormFixture>();
    FormFixture& f = *m_f;
    f.addReader(QStringLiteral("10001"), QStringLiteral("张三"));
    f.addReader(QStringLiteral("10002"), QStringLiteral("李四"));
    f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    f.addBook(QStringLiteral("B-1"), QStringLiteral("《水浒传》"));
    const QString row = QStringLiteral(
        "INSERT INTO 操作日志 (日志号, 服务台, 序号, 台名, 操作人, 时间, 操作, 条形码, 阅览证, 内容) "
        "VALUES (?, 'desk-2', ?, '二楼', '王', ?, ?, ?, ?, ?)");
    f.exec(row, {QStringLiteral("old-1"), 1, QStringLiteral("2026-01-05 10:00:00"),
                 QStringLiteral("删除图书"), QStringLiteral("C-1"), QVariant(QMetaType(QMetaType::QString)),
                 QStringLiteral("书名：《诗经》")});
    f.exec(row, {QStringLiteral("old-2"), 2, QStringLiteral("2026-01-06 09:00:00"), QStringLiteral("出借"),
                 QStringLiteral("A-1"), QStringLiteral("10002"), QVariant(QMetaType(QMetaType::QString))});
    spreadsheet::createWorkbook(Workbooks::exportPath(f.dataDir()));
}

void LogPanelTest::filtersAndExportThroughTheWindow() {
    FormFixture& f = *m_f;
    // Two lends at this desk, scanned.
    f.trigger(QStringLiteral("tushuchujie"));
    for (const char* code : {"10001", "A-1", "B-1"})
        scanOnWindow(&f.form(), QString::fromLatin1(code));
    QVERIFY(f.messages.shown.isEmpty());

    open();
    QVERIFY(f.form().logPanel()->isVisible());
    QVERIFY(grid()->hasFocus());
    QCOMPARE(grid()->headings(), (QStringList{"时间", "操作", "条形码", "阅览证", "内容", "台名", "操作人",
                                              "图书ID", "借阅ID", "读者ID", "序号", "日志号"}));
    QCOMPARE(shown(), (QStringList{"出借 B-1 10001", "出借 A-1 10001", "出借 A-1 10002", "删除图书 C-1 "}));
    const OperationLog::Identity& desk = OperationLog::identity();
    QCOMPARE(grid()->text(1, 5) + '|' + grid()->text(1, 6), desk.deskName + '|' + desk.librarian);
    QCOMPARE(grid()->text(4, 0) + '|' + grid()->text(4, 4),
             QStringLiteral("2026-01-05 10:00:00|书名：《诗经》"));

    // A barcode in other letters, then 查询 clicked.
    typeInto("logBarcode", QStringLiteral("a-1"));
    f.click(QStringLiteral("logSearch"));
    QCOMPARE(shown(), (QStringList{"出借 A-1 10001", "出借 A-1 10002"}));
    // A kind as well: nothing of A-1 was deleted.
    chooseKind(QStringLiteral("删除图书"));
    f.click(QStringLiteral("logSearch"));
    QCOMPARE(shown(), QStringList());
    typeInto("logBarcode", QString());
    f.click(QStringLiteral("logSearch"));
    QCOMPARE(shown(), QStringList{"删除图书 C-1 "});
    // A desk, searched by Enter in its box.
    chooseKind(QStringLiteral("全部操作"));
    typeInto("logDesk", QStringLiteral("二楼"));
    enterByHand(&f.form());
    QCOMPARE(shown(), (QStringList{"出借 A-1 10002", "删除图书 C-1 "}));
    // The days count once ticked.
    auto* from = f.find<QDateEdit>(QStringLiteral("logFrom"));
    QVERIFY(!from->isEnabled());
    f.clickAt(f.find<QCheckBox>(QStringLiteral("logByDays")));
    QVERIFY(from->isEnabled());
    from->setDate(QDate(2026, 1, 6));
    f.find<QDateEdit>(QStringLiteral("logTo"))->setDate(QDate(2026, 1, 6));
    f.click(QStringLiteral("logSearch"));
    QCOMPARE(shown(), QStringList{"出借 A-1 10002"});
    QVERIFY(f.messages.shown.isEmpty());

    // The export: the rows shown, the filter named above them.
    f.click(QStringLiteral("logExport"));
    QCOMPARE(f.messages.shown, QStringList{QStringLiteral("      导出结束！")});
    const spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(Workbooks::exportPath(f.dataDir()));
    QCOMPARE((QStringList{sheet.text(1, 1), sheet.text(2, 1), sheet.text(3, 1)}),
             (QStringList{"操作日志", "日期：2026-1-6 到 2026-1-6", "台名：二楼"}));
    QCOMPARE(sheet.text(5, 1) + '|' + sheet.text(5, 12), QStringLiteral("时间|日志号"));
    QStringList cells;
    for (int column = 1; column <= 12; ++column)
        cells << sheet.text(6, column);
    QCOMPARE(cells, (QStringList{"2026-01-06 09:00:00", "出借", "A-1", "10002", "", "二楼", "王", "", "", "",
                                 "2", "old-2"}));
    QCOMPARE(sheet.lastRow(), 6);

    // Nothing asked for that the log holds: nothing to export.
    f.messages.clear();
    typeInto("logWho", QStringLiteral("张"));
    f.click(QStringLiteral("logExport"));
    QCOMPARE(f.messages.shown, QStringList{QStringLiteral("查询结果为0，无结果可供导出！")});
}

// A card or barcode scanned where the panel opens (its grid) fills the box
// of its kind and is searched for; one scanned into a code box is that box's.
void LogPanelTest::scansFillTheirFilter() {
    FormFixture& f = *m_f;
    open();
    QVERIFY(grid()->hasFocus());
    const auto notice = [&] {
        auto* label = f.form().findChild<QLabel*>(QStringLiteral("scanNotice"));
        return label && label->isVisible() ? label->text() : QString();
    };
    scanOnWindow(&f.form(), QStringLiteral("10002"));
    QCOMPARE(box("logCard")->text(), QStringLiteral("10002"));
    QCOMPARE(shown(), QStringList{"出借 A-1 10002"});
    QCOMPARE(notice(), QStringLiteral("按阅览证“10002”查询。"));
    scanOnWindow(&f.form(), QStringLiteral("c-1"));
    QCOMPARE(box("logBarcode")->text(), QStringLiteral("c-1"));
    QCOMPARE(box("logCard")->text(), QString());
    QCOMPARE(shown(), QStringList{"删除图书 C-1 "});
    QCOMPARE(notice(), QStringLiteral("按条形码“c-1”查询。"));

    f.clickAt(box("logCard"));
    scanOnWindow(&f.form(), QStringLiteral("10001"));
    QCOMPARE(box("logCard")->text(), QStringLiteral("10001"));
    QCOMPARE(shown(), QStringList()); // with the barcode c-1 still asked for
    QVERIFY(f.messages.shown.isEmpty());
}

void LogPanelTest::longLogReadAsScrolled() {
    FormFixture& f = *m_f;
    f.exec(QStringLiteral("INSERT INTO 操作日志 (日志号, 服务台, 序号, 台名, 操作人, 时间, 操作, 条形码) "
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                          "SELECT 'many-' || i, 'desk-3', i, '三楼', '赵', '2026-02-01 08:00:00', '归还', "
                          "'X-' || i FROM n"));
    open();
    // The first page only, then the rest as the grid is scrolled down: the oldest row last.
    QVERIFY(grid()->gridModel()->rowCount() < 1000);
    QCOMPARE(grid()->text(1, 2), QStringLiteral("X-1000"));
    QTest::keyClick(grid(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid()->rowCountAll(), 1002);
    QCOMPARE(grid()->text(1002, 2), QStringLiteral("C-1"));
}

QTEST_MAIN(LogPanelTest)
#include "tst_logpanel.moc"
