// The library's tools driven through the real window: the menu 馆务 and its
// panels in the client area, the overdue list by the loans' due days, its
// export and reminder slips (read back from the PDF as a reader of it sees it), the
// desk's overdue loans in red, and the loan statistics with their chart,
// which grows with the window's scale and is saved large enough for a report.
#include "FormFixture.h"
#include "PrintedCodes.h"
#include "WindowClicks.h"
#include "circulation/DeskPanel.h"
#include "circulation/OverduePanel.h"
#include "common/Dates.h"
#include "folder/Workbooks.h"
#include "log/OperationLog.h"
#include "queries/StatisticsPanel.h"
#include "settings/Settings.h"
#include "spreadsheet/Workbook.h"
#include "ui/DataGrid.h"
#include "ui/MonthChart.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QProcess>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

const QDate today(2026, 4, 10);
const QString exportEnd = QStringLiteral("      导出结束！");

// Answers the next modal dialog of the type with `answer`, once it is up.
template <class Dialog> void whenShown(std::function<void(Dialog*)> answer) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(dialog);
        }
    });
    timer->start(50);
}

// A file dialog answered as a person does: the path typed into its name box, then Enter.
void answerFileDialog(const QString& path) {
    whenShown<QFileDialog>([path](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        clickOnWindow(name);
        name->selectAll();
        FormFixture::type(name, path);
        QTest::keyClick(name, Qt::Key_Return);
    });
}

// The first page rendered by pdftoppm at 50 dots per inch.
QImage renderedPage(const QString& pdf, const QString& prefix) {
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-f"),
                  QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                  QStringLiteral("-singlefile"), pdf, prefix});
    if (!render.waitForFinished(30000) || render.exitCode() != 0)
        return {};
    return QImage(prefix + QStringLiteral(".png"));
}

} // namespace

class ToolPanelsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void menuShowsEachPanelInTheClientArea();
    void overdueListOfToday();
    void overdueByDueDaysNotLendDays();
    void scansOnTheToolPanels();
    void deskShowsOverdueLoansInRed();
    void exportOfTheList();
    void slipsSavedAsPdf();
    void slipsReadAsPrinted();
    void slipKeptWholeOnAPage();
    void longSlipGoesOnOverThePage();
    void printingAsksThePrintDialog();
    void nothingOverdue();
    void statisticsOfARange();
    void statisticsExportAndChart();
    void chartFollowsTheScale();

private:
    OverduePanel* overdue() { return m_f->form().overduePanel(); }
    StatisticsPanel* statistics() { return m_f->form().statisticsPanel(); }
    DataGrid* overdueGrid() { return m_f->find<DataGrid>(QStringLiteral("overdueGrid")); }
    QList<QStringList> rows(DataGrid* grid);
    void openOverdue() { m_f->trigger(QStringLiteral("chaoqicuihuan")); }
    void openStatistics() { m_f->trigger(QStringLiteral("jieyuetongji")); }
    void pickDay(const char* box, QDate day);
    // A copy lent on `day`, due 30 days later unless `due` is given.
    void lendOut(const QString& barcode, const QString& title, const QString& card, const QString& day,
                 const QString& due = QString());
    // The slips saved as PDF through 存为PDF and the file dialog, as the text of their pages.
    QStringList saveSlips(const QString& pdf);

    std::unique_ptr<FormFixture> m_f;
};

void ToolPanelsTest::lendOut(const QString& barcode, const QString& title, const QString& card,
                             const QString& day, const QString& due) {
    const QString dueDay = due.isEmpty() ? Dates::toStored(Dates::fromStored(day).addDays(30)) : due;
    const qint64 id = m_f->addBook(barcode, title);
    m_f->exec(QStringLiteral("UPDATE 图书目录 SET 出借时间 = ?, 应还日期 = ?, 阅览证 = ? WHERE ID = ?"),
              {day, dueDay, card, id});
    m_f->exec(QStringLiteral(
                  "INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间, 应还日期) VALUES (?, ?, ?, ?, ?)"),
              {card, id, barcode, day, dueDay});
}

// Readers 10001 张三 and 10002 李四; out, each due 30 days after its lend
// day: 红楼梦 with 10001 since 1-1 (69 days over), 水浒传 with 10002 since 3-1
// (10 days), 三国 with 99999 (nobody's) since 3-5 (6 days), 西游记 with 10001
// since 4-1 (not overdue); a returned loan.
void ToolPanelsTest::init() {
    Dates::setFixedToday(today);
    m_f = std::make_unique<FormFixture>();
    m_f->addReader(QStringLiteral("10001"), QStringLiteral("张三"));
    m_f->addReader(QStringLiteral("10002"), QStringLiteral("李四"));
    m_f->exec(QStringLiteral("UPDATE 用户数据 SET 联系电话 = '13900001111' WHERE 阅览证 = '10002'"));
    lendOut(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"), QStringLiteral("10001"),
            QStringLiteral("2026-01-01"));
    lendOut(QStringLiteral("B-1"), QStringLiteral("《水浒传》"), QStringLiteral("10002"),
            QStringLiteral("2026-03-01"));
    lendOut(QStringLiteral("C-1"), QStringLiteral("《三国》"), QStringLiteral("99999"),
            QStringLiteral("2026-03-05"));
    lendOut(QStringLiteral("D-1"), QStringLiteral("《西游记》"), QStringLiteral("10001"),
            QStringLiteral("2026-04-01"));
    m_f->exec(QStringLiteral("INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间, 入库时间) VALUES "
                             "('10001', 4, 'D-1', '2026-01-02', '2026-01-20')"));
    spreadsheet::createWorkbook(Workbooks::exportPath(m_f->dataDir()));
}

void ToolPanelsTest::cleanup() {
    m_f.reset();
    Dates::setFixedToday({});
}

QList<QStringList> ToolPanelsTest::rows(DataGrid* grid) {
    QList<QStringList> all;
    const int count = grid->rowCountAll();
    for (int row = 1; row <= count; ++row) {
        QStringList cells;
        for (int column = 0; column < grid->columnCountShown(); ++column)
            cells << grid->text(row, column);
        all << cells;
    }
    return all;
}

void ToolPanelsTest::menuShowsEachPanelInTheClientArea() {
    QMenuBar* bar = m_f->form().menuBar();
    QStringList entries;
    for (QAction* action : bar->actions())
        entries << action->text();
    QCOMPARE(entries, QStringList({"借阅人员录入", "图书录入", "借阅记录查询", "图书出借/归还", "馆务",
                                   "界面缩放", "值班：" + OperationLog::identity().librarian, "帮助"}));
    QMenu* tools = bar->actions().at(4)->menu();
    QVERIFY(tools);
    QStringList commands;
    for (QAction* action : tools->actions())
        commands << action->text();
    QCOMPARE(commands.first(), QStringLiteral("超期催还"));
    QCOMPARE(commands.last(), QStringLiteral("操作日志"));

    // What a person sees in the middle of the client area after each command.
    QWidget* client = m_f->find<QWidget>(QStringLiteral("client"));
    const QPoint middle = client->mapTo(&m_f->form(), client->rect().center());
    const auto shown = [&](const QString& command, const QString& panel) {
        m_f->trigger(command);
        QWidget* seen = m_f->widgetAt(middle);
        QVERIFY2(seen, qPrintable(command));
        QWidget* expected = m_f->find<QWidget>(panel);
        QVERIFY2(seen == expected || expected->isAncestorOf(seen),
                 qPrintable(command + QStringLiteral(" shows ") + seen->objectName()));
    };
    shown(QStringLiteral("chaoqicuihuan"), QStringLiteral("overduePanel"));
    shown(QStringLiteral("jieyuerenyuanluru"), QStringLiteral("Frame9"));
    shown(QStringLiteral("jieyuetongji"), QStringLiteral("statisticsPanel"));
    shown(QStringLiteral("tushuluru"), QStringLiteral("Frame2"));
    shown(QStringLiteral("chaoqicuihuan"), QStringLiteral("overduePanel"));
    shown(QStringLiteral("jieyueqingkuang"), QStringLiteral("Frame11"));
    shown(QStringLiteral("jieyuetongji"), QStringLiteral("statisticsPanel"));
    shown(QStringLiteral("jieyueguize"), QStringLiteral("rulesPanel"));
    shown(QStringLiteral("jieyuerenyuanluru"), QStringLiteral("Frame9"));
    shown(QStringLiteral("jieyueguize"), QStringLiteral("rulesPanel"));
    shown(QStringLiteral("caozuorizhi"), QStringLiteral("logPanel"));
    shown(QStringLiteral("tushuluru"), QStringLiteral("Frame2"));
    shown(QStringLiteral("caozuorizhi"), QStringLiteral("logPanel"));
    shown(QStringLiteral("tushuchujie"), QStringLiteral("Frame4"));
    QVERIFY(m_f->messages.shown.isEmpty());
}

void ToolPanelsTest::overdueListOfToday() {
    openOverdue();
    QCOMPARE(rows(overdueGrid()),
             QList<QStringList>(
                 {{"10001", "张三", "", "A-1", "《红楼梦》", "2026-1-1", "2026-1-31", "69"},
                  {"10002", "李四", "13900001111", "B-1", "《水浒传》", "2026-3-1", "2026-3-31", "10"},
                  {"99999", "", "", "C-1", "《三国》", "2026-3-5", "2026-4-4", "6"}}));
    QCOMPARE(overdueGrid()->headings(), QStringList({"阅览证", "姓名", "联系电话", "条形码", "书名",
                                                     "出借时间", "应还日期", "超期天数"}));
    QCOMPARE(m_f->find<QLabel>(QStringLiteral("overdueSummary"))->text(),
             QStringLiteral("超期图书 3 册，涉及读者 3 人"));

    // Opened again, the list is read anew.
    m_f->exec(QStringLiteral(
        "UPDATE 图书目录 SET 出借时间 = NULL, 应还日期 = NULL, 阅览证 = '' WHERE 条形码 = 'A-1'"));
    m_f->trigger(QStringLiteral("tushuluru"));
    openOverdue();
    QCOMPARE(overdueGrid()->rowCountAll(), 2);
}

// Each book by the due day of its loan, whatever its lend day and the period
// this desk's settings held: a renewed loan is not overdue, one due sooner
// (a short period) is. The panel has no period of its own to type.
void ToolPanelsTest::overdueByDueDaysNotLendDays() {
    QVERIFY(Settings::setValue(m_f->dataDir(), QStringLiteral("loans"), QStringLiteral("period_days"),
                               QStringLiteral("7"))
                .done());
    m_f->exec(QStringLiteral("UPDATE 图书目录 SET 应还日期 = '2026-04-25' WHERE 条形码 = 'A-1'"));
    m_f->exec(QStringLiteral("UPDATE 图书目录 SET 应还日期 = '2026-04-08' WHERE 条形码 = 'D-1'"));
    openOverdue();
    QStringList shown;
    for (const QStringList& row : rows(overdueGrid()))
        shown << row[3] + QLatin1Char(' ') + row[6] + QLatin1Char(' ') + row[7];
    QCOMPARE(shown, QStringList({"B-1 2026-3-31 10", "C-1 2026-4-4 6", "D-1 2026-4-8 2"}));
    QCOMPARE(overdue()->findChildren<QAbstractSpinBox*>().size(), 0);
    QVERIFY(m_f->messages.shown.isEmpty());
}

// The tools' panels open where a scan does no harm, and a code scanned where
// it means something is used: on the overdue list a card or a barcode
// chooses its rows.
void ToolPanelsTest::scansOnTheToolPanels() {
    QWidget* window = &m_f->form();
    const auto notice = [&] {
        auto* label = m_f->form().findChild<QLabel*>(QStringLiteral("scanNotice"));
        return label && label->isVisible() ? label->text() : QString();
    };
    openOverdue();
    QVERIFY(overdueGrid()->hasFocus());
    const auto chosen = [&] {
        QStringList barcodes;
        for (const QModelIndex& row : overdueGrid()->selectionModel()->selectedRows())
            barcodes << overdueGrid()->text(row.row() + 1, 3);
        return barcodes;
    };
    scanOnWindow(window, QStringLiteral("10001"));
    QCOMPARE(chosen(), QStringList{"A-1"});
    QCOMPARE(notice(), QStringLiteral("阅览证或条形码“10001”：超期图书 1 册，已选中。"));
    scanOnWindow(window, QStringLiteral("b-1")); // whatever the case of its letters, as the desk finds it
    QCOMPARE(chosen(), QStringList{"B-1"});
    QCOMPARE(overdueGrid()->currentRow(), 2);
    scanOnWindow(window, QStringLiteral("X-404"));
    QCOMPARE(chosen(), QStringList());
    QCOMPARE(notice(), QStringLiteral("超期名单中没有阅览证或条形码为“X-404”的图书。"));

    // 借阅统计 opens on a grid: a code means nothing there and is named, not taken.
    openStatistics();
    QVERIFY(m_f->find<DataGrid>(QStringLiteral("topTitlesGrid"))->hasFocus());
    scanOnWindow(window, QStringLiteral("10001"));
    QCOMPARE(notice(), QStringLiteral("扫描的“10001”没有收下：这里不收条形码和阅览证。"));
    QCOMPARE(m_f->find<QDateEdit>(QStringLiteral("statisticsFirst"))->date(), QDate(2025, 5, 1));
    QVERIFY(m_f->messages.shown.isEmpty());
}

void ToolPanelsTest::deskShowsOverdueLoansInRed() {
    m_f->trigger(QStringLiteral("tushuchujie"));
    m_f->typeAndEnter(m_f->find<QLineEdit>(QStringLiteral("Text3")), QStringLiteral("10001"));
    DataGrid* loans = m_f->find<DataGrid>(QStringLiteral("MSHFlexGrid2"));
    const auto red = [&] {
        QStringList marked;
        for (int row = 1; row <= loans->rowCountAll(); ++row) {
            const QVariant colour =
                loans->gridModel()->data(loans->gridModel()->index(row - 1, 1), Qt::ForegroundRole);
            if (colour.value<QColor>() == QColor(Qt::red))
                marked << loans->text(row, 0) + QLatin1Char(' ') + loans->text(row, 3);
        }
        return marked;
    };
    // Open loans first: 西游记 (4-1) and 红楼梦 (1-1); then the returned 西游记 of 1-2.
    QCOMPARE(loans->rowCountAll(), 3);
    QCOMPARE(red(), QStringList({"A-1 2026-1-1"}));
    QVERIFY(m_f->messages.shown.isEmpty());

    // By the due day of each loan: 西游记 renewed at another desk to a day
    // that has passed is red at the next reading.
    m_f->exec(QStringLiteral(
        "UPDATE 借阅记录 SET 应还日期 = '2026-04-05' WHERE 条形码 = 'D-1' AND 入库时间 IS NULL"));
    m_f->typeAndEnter(m_f->find<QLineEdit>(QStringLiteral("Text3")), QStringLiteral("10001"));
    QCOMPARE(red(), QStringList({"D-1 2026-4-1", "A-1 2026-1-1"}));
    QVERIFY(m_f->messages.shown.isEmpty());
}

void ToolPanelsTest::exportOfTheList() {
    openOverdue();
    m_f->click(QStringLiteral("overdueExport"));
    QCOMPARE(m_f->messages.shown, QStringList({exportEnd}));
    const spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(Workbooks::exportPath(m_f->dataDir()));
    QCOMPARE(sheet.text(1, 1), QStringLiteral("超期催还记录"));
    QCOMPARE(sheet.text(6, 4), QStringLiteral("条形码"));
    QStringList barcodes;
    for (int row = 7; row <= sheet.lastRow(); ++row)
        barcodes << sheet.text(row, 4) + QLatin1Char(':') + sheet.text(row, 7) + QLatin1Char(':') +
                        sheet.text(row, 8);
    QCOMPARE(barcodes, QStringList({"A-1:2026-1-31:69", "B-1:2026-3-31:10", "C-1:2026-4-4:6"}));
    QCOMPARE(sheet.text(3, 1), QStringLiteral("按应还日期统计"));

    // The course of every export: refused while a spreadsheet program holds the workbook.
    m_f->messages.clear();
    const QString lock = m_f->path(QStringLiteral(".~lock.导出查询结果.xlsx#"));
    QFile(lock).open(QIODevice::WriteOnly);
    m_f->click(QStringLiteral("overdueExport"));
    QCOMPARE(m_f->messages.shown,
             QStringList({QStringLiteral("系统检测到已打开EXCEL文档，需要关闭EXCEL文档才能运行！")}));
    QFile::remove(lock);
}

void ToolPanelsTest::slipsSavedAsPdf() {
    openOverdue();
    const QString pdf = m_f->path(QStringLiteral("催还单"));
    answerFileDialog(pdf);
    m_f->click(QStringLiteral("saveSlipsPdf"));
    QCOMPARE(m_f->messages.shown, QStringList({QStringLiteral("催还单已保存为 %1.pdf。").arg(pdf)}));

    // One slip per reader, with the reader's overdue books only, on one page.
    const QStringList pages = PrintedCodes::pages(pdf + QStringLiteral(".pdf"));
    QCOMPARE(pages.size(), 1);
    const QString page = pages.first();
    QCOMPARE(page.count(QStringLiteral("图书催还单")), 3);
    // Each book past its own due day: no one period claimed for all.
    QCOMPARE(page.count(QStringLiteral("您借阅的下列图书已过应还日期，请尽快归还。")), 3);
    QVERIFY(!page.contains(QStringLiteral("借期")));
    for (const char* text : {"阅览证：10001", "姓名：张三", "阅览证：10002", "姓名：李四",
                             "联系电话：13900001111", "阅览证：99999", "《红楼梦》", "《水浒传》", "《三国》",
                             "2026-1-1", "应还日期", "2026-1-31", "2026-4-4", "催还日期：2026-4-10"})
        QVERIFY2(page.contains(QString::fromUtf8(text)), text);
    QVERIFY(!page.contains(QStringLiteral("《西游记》")));
    // 张三's slip lists 红楼梦 and nothing of 李四's.
    const qsizetype zhang = page.indexOf(QStringLiteral("姓名：张三"));
    const qsizetype li = page.indexOf(QStringLiteral("姓名：李四"));
    QVERIFY(zhang < page.indexOf(QStringLiteral("《红楼梦》")));
    QVERIFY(page.indexOf(QStringLiteral("《红楼梦》")) < li);
    QVERIFY(li < page.indexOf(QStringLiteral("《水浒传》")));

    // The page as printed: ink within the margins of an A4 page.
    const QImage image = renderedPage(pdf + QStringLiteral(".pdf"), m_f->path(QStringLiteral("page")));
    QVERIFY(!image.isNull());
    QCOMPARE(qRound(image.height() * 210.0 / image.width()), 297);
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                ink |= QRect(x, y, 1, 1);
    const double margin = image.width() * 14.0 / 210.0;
    QVERIFY(!ink.isEmpty());
    QVERIFY2(ink.left() >= margin && ink.right() <= image.width() - margin && ink.top() >= margin,
             qPrintable(QStringLiteral("ink at %1,%2 to %3,%4")
                            .arg(ink.left())
                            .arg(ink.top())
                            .arg(ink.right())
                            .arg(ink.bottom())));
}

QStringList ToolPanelsTest::saveSlips(const QString& pdf) {
    m_f->messages.clear();
    answerFileDialog(pdf);
    m_f->click(QStringLiteral("saveSlipsPdf"));
    if (m_f->messages.shown != QStringList{QStringLiteral("催还单已保存为 %1。").arg(pdf)})
        return {};
    return PrintedCodes::pages(pdf);
}

// What a search in the PDF finds: the codes whole, digits after letters too,
// and the ideographs themselves, not the radicals that look alike (⼩ for 小).
// The paper is the same at any scale of the window.
void ToolPanelsTest::slipsReadAsPrinted() {
    m_f->addReader(QStringLiteral("T0001"), QStringLiteral("小日月人"));
    lendOut(QStringLiteral("B-0038"), QStringLiteral("《小王子》"), QStringLiteral("T0001"),
            QStringLiteral("2026-02-01"));
    lendOut(QStringLiteral("AB-12345"), QStringLiteral("《日月人 V2》"), QStringLiteral("T0001"),
            QStringLiteral("2026-02-01"));
    openOverdue();
    QStringList read;
    for (int percent : {100, 200}) {
        m_f->chooseScale(percent);
        const QStringList pages = saveSlips(m_f->path(QStringLiteral("催还单-%1.pdf").arg(percent)));
        QCOMPARE(pages.size(), 1);
        for (const char* text : {"阅览证：T0001", "姓名：小日月人", "B-0038", "《小王子》", "AB-12345",
                                 "《日月人 V2》", "《水浒传》", "超期天数", "催还日期：2026-4-10"})
            QVERIFY2(pages[0].contains(QString::fromUtf8(text)), text);
        read << pages[0];
    }
    QCOMPARE(read[1], read[0]);
}

// A slip that fits on a page is not cut: under 张三's slip of twenty books
// only four of 小日月人's six would fit, so that slip goes whole onto the next page.
void ToolPanelsTest::slipKeptWholeOnAPage() {
    m_f->exec(QStringLiteral("UPDATE 图书目录 SET 出借时间 = NULL, 阅览证 = ''"));
    m_f->addReader(QStringLiteral("T0001"), QStringLiteral("小日月人"));
    for (int i = 1; i <= 20; ++i)
        lendOut(QStringLiteral("Z-%1").arg(i), QStringLiteral("《张三的书%1》").arg(i),
                QStringLiteral("10001"), QStringLiteral("2026-01-01"));
    QStringList books;
    for (int i = 1; i <= 6; ++i) {
        books << QStringLiteral("B-003%1").arg(i) << QStringLiteral("《小人书%1》").arg(i);
        lendOut(books[books.size() - 2], books.last(), QStringLiteral("T0001"), QStringLiteral("2026-02-01"));
    }
    openOverdue();
    const QStringList pages = saveSlips(m_f->path(QStringLiteral("slips.pdf")));
    QCOMPARE(pages.size(), 2);
    QVERIFY(pages[0].contains(QStringLiteral("《张三的书20》")));
    QVERIFY(pages[0].contains(QStringLiteral("催还日期：2026-4-10")));
    QVERIFY2(!pages[0].contains(QStringLiteral("小日月人")) && !pages[0].contains(QStringLiteral("B-003")),
             qPrintable(pages[0]));
    const QString second = pages[1];
    QVERIFY(second.contains(QStringLiteral("图书催还单")) && !second.contains(QStringLiteral("（续）")));
    QVERIFY(second.contains(QStringLiteral("阅览证：T0001")) &&
            second.contains(QStringLiteral("姓名：小日月人")));
    for (const QString& book : books)
        QVERIFY2(second.contains(book), qPrintable(book));
    QVERIFY(second.contains(QStringLiteral("催还日期：2026-4-10")));
}

void ToolPanelsTest::longSlipGoesOnOverThePage() {
    for (int i = 1; i <= 45; ++i)
        lendOut(QStringLiteral("L-%1").arg(i), QStringLiteral("《图书第%1本》").arg(i),
                QStringLiteral("10002"), QStringLiteral("2026-02-01"));
    openOverdue();
    const QString pdf = m_f->path(QStringLiteral("long.pdf"));
    answerFileDialog(pdf);
    m_f->click(QStringLiteral("saveSlipsPdf"));
    QCOMPARE(m_f->messages.shown, QStringList({QStringLiteral("催还单已保存为 %1。").arg(pdf)}));
    const QStringList pages = PrintedCodes::pages(pdf);
    QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
    const QString all = pages.join(QString());
    for (int i = 1; i <= 45; ++i)
        QVERIFY2(all.contains(QStringLiteral("《图书第%1本》").arg(i)), qPrintable(QString::number(i)));
    // Its heading again at the top of the page it goes on to.
    QVERIFY(pages[1].contains(QStringLiteral("图书催还单（续）")));
    QVERIFY(pages[1].contains(QStringLiteral("姓名：李四")));
}

void ToolPanelsTest::printingAsksThePrintDialog() {
    openOverdue();
    bool asked = false;
    whenShown<QPrintDialog>([&asked](QPrintDialog* dialog) {
        asked = true;
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    m_f->click(QStringLiteral("printSlips"));
    QVERIFY(asked);
    QVERIFY(m_f->messages.shown.isEmpty());
}

void ToolPanelsTest::nothingOverdue() {
    m_f->exec(QStringLiteral("UPDATE 图书目录 SET 出借时间 = NULL, 阅览证 = ''"));
    openOverdue();
    QCOMPARE(overdueGrid()->rowCountAll(), 0);
    QCOMPARE(m_f->find<QLabel>(QStringLiteral("overdueSummary"))->text(),
             QStringLiteral("超期图书 0 册，涉及读者 0 人"));
    for (const char* button : {"printSlips", "saveSlipsPdf"})
        m_f->click(QString::fromLatin1(button));
    m_f->click(QStringLiteral("overdueExport"));
    QCOMPARE(m_f->messages.shown, QStringList({QStringLiteral("目前没有超期未还的图书，无需打印催还单。"),
                                               QStringLiteral("目前没有超期未还的图书，无需打印催还单。"),
                                               QStringLiteral("查询结果为0，无结果可供导出！")}));
}

void ToolPanelsTest::pickDay(const char* name, QDate day) {
    auto* box = m_f->find<QDateEdit>(QString::fromLatin1(name));
    clickOnWindow(box, QPoint(box->width() - 6, box->height() / 2));
    QCalendarWidget* calendar = box->calendarWidget();
    QVERIFY(QTest::qWaitForWindowExposed(calendar->window()));
    calendar->setCurrentPage(day.year(), day.month());
    calendar->setSelectedDate(day);
    auto* view = calendar->findChild<QTableView*>();
    QVERIFY(view);
    clickOnWindow(view->viewport(), view->visualRect(view->currentIndex()).center());
    QCOMPARE(box->date(), day);
}

void ToolPanelsTest::statisticsOfARange() {
    openStatistics();
    // The last twelve months at first.
    QCOMPARE(m_f->find<QDateEdit>(QStringLiteral("statisticsFirst"))->date(), QDate(2025, 5, 1));
    QCOMPARE(m_f->find<QDateEdit>(QStringLiteral("statisticsLast"))->date(), today);
    QStringList counts;
    for (int i = 0; i < 9; ++i)
        counts << m_f->find<QLabel>(QStringLiteral("countCaption%1").arg(i))->text() + QLatin1Char(' ') +
                      m_f->find<QLabel>(QStringLiteral("countValue%1").arg(i))->text();
    QCOMPARE(counts, QStringList({"藏书册数 4", "图书种数 4", "在借册数 4", "超期册数 3", "遗失册数 0",
                                  "损坏册数 0", "读者人数 2", "期间借书读者 3", "期间借阅次数 5"}));
    // The bars of the chart as it is drawn now.
    const auto bars = [&] {
        QList<qint64> values;
        for (const MonthChart::Month& month : statistics()->chart()->months())
            values << month.value;
        return values;
    };
    // January: 红楼梦 and the returned 西游记; March: 水浒传 and 三国; April: 西游记.
    QCOMPARE(bars(), QList<qint64>({0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 1}));
    QCOMPARE(statistics()->chart()->months().first().first, QDate(2025, 5, 1));

    pickDay("statisticsFirst", QDate(2026, 3, 1));
    pickDay("statisticsLast", QDate(2026, 3, 31));
    m_f->click(QStringLiteral("statisticsRun"));
    QCOMPARE(bars(), QList<qint64>({2}));
    QCOMPARE(rows(m_f->find<DataGrid>(QStringLiteral("topTitlesGrid"))),
             QList<QStringList>({{"1", "《三国》", "1"}, {"2", "《水浒传》", "1"}}));
    QCOMPARE(rows(m_f->find<DataGrid>(QStringLiteral("topReadersGrid"))),
             QList<QStringList>({{"10002", "李四", "1"}, {"99999", "", "1"}}));
    QCOMPARE(m_f->find<QLabel>(QStringLiteral("countValue8"))->text(), QStringLiteral("2"));

    pickDay("statisticsFirst", QDate(2026, 4, 1));
    m_f->click(QStringLiteral("statisticsRun"));
    QCOMPARE(m_f->messages.shown, QStringList({QStringLiteral("起始日期不能晚于终止日期！")}));
    QCOMPARE(m_f->find<QLabel>(QStringLiteral("countValue8"))->text(), QStringLiteral("2"));
}

void ToolPanelsTest::statisticsExportAndChart() {
    openStatistics();
    m_f->click(QStringLiteral("statisticsExport"));
    QCOMPARE(m_f->messages.shown, QStringList({exportEnd}));
    const spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(Workbooks::exportPath(m_f->dataDir()));
    QCOMPARE(sheet.text(1, 1), QStringLiteral("借阅统计"));
    QCOMPARE(sheet.text(3, 1), QStringLiteral("起始日期(2025-5-1)"));
    QCOMPARE(sheet.text(16, 1) + sheet.text(16, 2), QStringLiteral("期间借阅次数5"));

    m_f->messages.clear();
    const QString png = m_f->path(QStringLiteral("图表"));
    answerFileDialog(png);
    m_f->click(QStringLiteral("saveChart"));
    QCOMPARE(m_f->messages.shown, QStringList({QStringLiteral("图表已保存为 %1.png。").arg(png)}));
    const QImage image(png + QStringLiteral(".png"));
    QVERIFY(!image.isNull());
    // A4's width at 300 dpi, for a report.
    QCOMPARE(image.size(), QSize(2480, 1240));
    QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), 300);
    // The bars' colour is on the picture.
    bool bar = false;
    for (int y = 0; y < image.height() && !bar; ++y)
        for (int x = 0; x < image.width() && !bar; ++x)
            bar = image.pixelColor(x, y) == QColor(0, 128, 192);
    QVERIFY(bar);
}

// 界面缩放 enlarges the chart with its title, counts and month names, and
// the screen shows what the drawing lays out.
void ToolPanelsTest::chartFollowsTheScale() {
    openStatistics();
    MonthChart* chart = statistics()->chart();
    const MonthChart::Drawing before = chart->drawing();
    QCOMPARE(before.monthNames.size(), 12);
    QCOMPARE(before.values.size(), 12);
    m_f->chooseScale(200);
    const MonthChart::Drawing after = chart->drawing();
    QCOMPARE(chart->size(), QSize(1170, 290));
    QCOMPARE(after.titleFont.pointSizeF(), before.titleFont.pointSizeF() * 2);
    QCOMPARE(after.font.pointSizeF(), before.font.pointSizeF() * 2);
    QCOMPARE(after.title.box.height(), before.title.box.height() * 2);
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(after.monthNames[i].text, before.monthNames[i].text);
        QVERIFY(qAbs(after.values[i].box.width() - before.values[i].box.width() * 2) <= 1);
    }
    // On the screen, March's bar and its count where the drawing has them.
    const QImage shown = chart->grab().toImage().scaled(chart->size());
    QCOMPARE(shown.pixelColor(after.bars[10].center().toPoint()), QColor(0, 128, 192));
    const QRect count = after.values[10].box.toAlignedRect();
    int ink = 0;
    for (int y = count.top(); y <= count.bottom(); ++y)
        for (int x = count.left(); x <= count.right(); ++x)
            ink += qGray(shown.pixel(x, y)) < 128;
    QVERIFY(ink > 10);
}

QTEST_MAIN(ToolPanelsTest)
#include "tst_toolpanels.moc"
