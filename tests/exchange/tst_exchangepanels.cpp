// The import and export buttons of the catalogue and reader panels, driven
// through the real window: what ends up in the database, the grid and the
// export workbook, and the messages and busy notices in the order they appear.

#include "FormFixture.h"
#include "TestData.h"

#include "catalogue/ImportNotice.h"

#include "common/Dates.h"
#include "folder/Workbooks.h"
#include "spreadsheet/Workbook.h"
#include "ui/Appearance.h"
#include "ui/BusyNotice.h"
#include "ui/DataGrid.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The workbook names in the data folder; any message that names a workbook uses these names.
const QString bookFile = QStringLiteral("书籍批量录入.xlsx");
const QString readerFile = QStringLiteral("借阅人员批量录入.xlsx");
const QString exportFile = QStringLiteral("导出查询结果.xlsx");
// Busy-notice and message texts are compared verbatim, leading blanks included.
const QString checking = QStringLiteral("系统正在进行阅览证重号检测，请稍侯……");
const QString writing = QStringLiteral("系统正为您导入到数据库，请稍侯……");
const QString exporting = QStringLiteral("系统正为您导出到EXCEL文件，请稍侯……");
const QString exportEnd = QStringLiteral("      导出结束！");
const QString nothingToExport = QStringLiteral("查询结果为0，无结果可供导出！");

// This text follows the quoted file name in the message about a workbook that cannot be read.
const QString damaged = QStringLiteral("：文件已损坏或不是有效的工作簿。");

// SHA-256 of a file, or an empty array when the file cannot be opened, so a missing file hashes
// the same before and after.
QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Writes down, in order, each busy notice as it appears ("notice: text") and
// each message as it appears, with "(over the notice)" while the notice is up.
class Course : public QObject {
public:
    // The event filter sees each appearance of the busy notice. The message hook replaces the
    // fixture's own hook and records every message as it is shown.
    explicit Course(FormFixture& f) : m_notice(f.form().busyNotice()) {
        m_notice->installEventFilter(this);
        f.messages.onMessage = [this](const QString& text) {
            // Whether the notice is up is checked when the message arrives, so a message shown
            // after the notice has hidden gets no suffix.
            steps << (m_notice->isVisible() ? text + QStringLiteral(" (over the notice)") : text);
        };
    }
    QStringList steps;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A step is recorded on each Show event with the label's text at that moment, so one
        // notice shown twice with two texts gives two steps.
        if (watched == m_notice && event->type() == QEvent::Show)
            steps << QStringLiteral("notice: ") + m_notice->label()->text();
        // Returning false lets the notice handle the event as usual.
        return false;
    }

private:
    BusyNotice* m_notice;
};

// The steps as expected; the last one, the message that ends the course,
// need only contain its expected text (an error names the file or the fault),
// and is never shown over the busy notice.
void compareCourse(const QStringList& seen, const QStringList& expected) {
    // The counts are compared first, so a missing or extra step fails before any text is compared.
    QCOMPARE(seen.size(), expected.size());
    if (expected.isEmpty())
        return;
    // Every step except the last must match exactly.
    for (int i = 0; i < expected.size() - 1; ++i)
        QCOMPARE(seen[i], expected[i]);
    QVERIFY2(seen.last().contains(expected.last()), qPrintable(seen.last()));
    // The notice must be gone before the final message appears.
    QVERIFY2(!seen.last().endsWith(QStringLiteral("(over the notice)")), qPrintable(seen.last()));
}

} // namespace

class ExchangePanelsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Today is fixed, so the entry date an import writes is known in advance.
    void initTestCase() { Dates::setFixedToday(QDate(2026, 3, 5)); }
    // Each test function and each data row gets a new FormFixture, which cleanup drops again.
    void init() { m_f = std::make_unique<FormFixture>(); }
    void cleanup() { m_f.reset(); }

    void catalogueImport();
    void catalogueImportRefusals_data();
    void catalogueImportRefusals();
    void importNoticeNamesTheWorkbookRead_data();
    void importNoticeNamesTheWorkbookRead();
    void importNoticeHoldsALongFolderName_data();
    void importNoticeHoldsALongFolderName();
    void readerImport();
    void readerImportRefusals_data();
    void readerImportRefusals();
    void catalogueExport();
    void catalogueExportShowsMarks();
    void readerExport();
    void shortExportReplacesALongOneWhole();
    void exportRefusals_data();
    void exportRefusals();

private:
    FormFixture& f() { return *m_f; }
    void place(const QString& from, const QString& name) { QVERIFY(f().place(from, name)); }
    QString dataPath(const QString& name) { return f().path(name); }
    // Row count of a table whose name is given in UTF-8.
    int count(const char* table) {
        return f().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromUtf8(table)).toInt();
    }
    // The texts of columns 1 to the given count in one sheet row.
    QStringList sheetRow(const spreadsheet::Sheet& sheet, int row, int columns) {
        QStringList texts;
        for (int column = 1; column <= columns; ++column)
            texts << sheet.text(row, column);
        return texts;
    }

    std::unique_ptr<FormFixture> m_f;
};

void ExchangePanelsTest::catalogueImport() {
    // Two books are already stored, so the imported rows are numbered from 3.
    f().addBook(QStringLiteral("OLD-1"), QStringLiteral("《旧书》"));
    f().addBook(QStringLiteral("OLD-2"), QStringLiteral("《旧书》"));
    place(TestData::exchange(QStringLiteral("catalogue.xlsx")), bookFile);
    f().trigger(QStringLiteral("tushuluru"));
    // Text is put in Text1(1) to check that the import leaves it alone.
    f().find<QLineEdit>(QStringLiteral("Text1(1)"))->setText(QStringLiteral("留着"));

    QGroupBox* notice = f().form().importNotice();
    // Command12 only shows the notice; the later Command19 is the click that reads the workbook.
    f().click(QStringLiteral("Command12"));
    QVERIFY(notice->isVisible());
    f().trigger(QStringLiteral("tushuchujie")); // the notice stands over any panel until 确定
    QVERIFY(notice->isVisible());
    QCOMPARE(count("图书目录"), 2); // nothing read or written yet
    f().trigger(QStringLiteral("tushuluru"));

    // One Yes is queued for the question that Command19 asks.
    f().messages.answers << true;
    f().click(QStringLiteral("Command19"));
    // Command19 hides the notice, then asks once, giving the count of records found.
    QVERIFY(!notice->isVisible());
    QCOMPARE(f().messages.asked, QStringList{QStringLiteral(
                                     "书籍批量录入.xlsx文件中检索到共有8条记录，是否确定导入？（是/否）")});
    QCOMPARE(f().messages.defaults, QList{MessageService::Answer::Yes}); // Enter imports
    QVERIFY(f().messages.shown.isEmpty());                               // success says nothing

    // The eight imported rows get 序号 3 to 10 and the fixed today as their entry date.
    const QList<QVariantList> appended = f().rows(
        QStringLiteral("SELECT 序号, 条形码, 书名, 录入日期 FROM 图书目录 WHERE 序号 > 2 ORDER BY 序号"));
    QCOMPARE(appended.size(), 8);
    QCOMPARE(appended.first(), (QVariantList{3, QStringLiteral("9787020002207"), QStringLiteral("《红楼梦》"),
                                             QStringLiteral("2026-03-05")}));
    QCOMPARE(appended.last(), (QVariantList{10, QStringLiteral("123456"), QStringLiteral("《》"),
                                            QStringLiteral("2026-03-05")}));

    DataGrid* grid = f().find<DataGrid>(QStringLiteral("MSHFlexGrid1"));
    // Two old and eight new rows; row 1, which is both current and highlighted, holds 序号 10, the
    // newest.
    QCOMPARE(grid->rowCountAll(), 10);
    QCOMPARE(grid->currentRow(), 1);
    QCOMPARE(grid->highlightedRow(), 1);
    QCOMPARE(grid->text(1, 0), QStringLiteral("10"));
    // Focus goes to Text1(0), and Text1(1) keeps its text.
    QVERIFY(f().find<QLineEdit>(QStringLiteral("Text1(0)"))->hasFocus());
    QCOMPARE(f().find<QLineEdit>(QStringLiteral("Text1(1)"))->text(), QStringLiteral("留着"));
}

void ExchangePanelsTest::catalogueImportRefusals_data() {
    QTest::addColumn<QString>("workbook"); // fixture placed as the import workbook; none when empty
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("messages"); // shown and asked, in order; the last one in part
    // Each case ends in one message and leaves the catalogue as it was.
    QTest::newRow("a five-character barcode in row 7")
        << TestData::exchange(QStringLiteral("catalogue-five.xlsx")) << true
        << QStringList{QStringLiteral("在“书籍批量录入.xlsx”文件的第7行中发现条形码号为5位的数据，"
                                      "5位数据为阅览证号的专用数位，请改成非5位。")};
    QTest::newRow("No at the question")
        << TestData::exchange(QStringLiteral("catalogue.xlsx")) << false
        << QStringList{QStringLiteral("书籍批量录入.xlsx文件中检索到共有8条记录，是否确定导入？（是/否）")};
    // Without a workbook, the message need only name the expected file.
    QTest::newRow("no workbook") << QString() << true << QStringList{bookFile};
    // A workbook with 170 million empty rows is refused as damaged, with no question asked.
    QTest::newRow("170 million empty rows") << TestData::hostile(QStringLiteral("many-rows.xlsx")) << true
                                            << QStringList{"“" + bookFile + "”" + damaged};
}

void ExchangePanelsTest::catalogueImportRefusals() {
    QFETCH(QString, workbook);
    QFETCH(bool, answer);
    QFETCH(QStringList, messages);
    // One stored book, which must be the only row left after any refusal.
    f().addBook(QStringLiteral("OLD-1"), QStringLiteral("《旧书》"));
    if (!workbook.isEmpty())
        place(workbook, bookFile);
    f().trigger(QStringLiteral("tushuluru"));
    Course course(f());
    // The answer is queued even for cases that never ask.
    f().messages.answers << answer;
    f().click(QStringLiteral("Command12"));
    f().click(QStringLiteral("Command19"));

    compareCourse(course.steps, messages);
    // Once the course differs, the later checks are skipped.
    if (QTest::currentTestFailed())
        return;
    // The notice is hidden whatever the refusal.
    QVERIFY(!f().form().importNotice()->isVisible());
    QCOMPARE(f().rows(QStringLiteral("SELECT 序号, 条形码 FROM 图书目录")),
             (QList<QVariantList>{{1, QStringLiteral("OLD-1")}}));
}

void ExchangePanelsTest::importNoticeNamesTheWorkbookRead_data() {
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("read");
    // Which fixtures are present as the import workbook, and which name the notice and the
    // question must give.
    QTest::newRow("the workbook") << QStringList{"catalogue.xlsx"} << QStringLiteral("书籍批量录入.xlsx");
    QTest::newRow("a legacy workbook") << QStringList{"catalogue.xls"} << QStringLiteral("书籍批量录入.xls");
    // With both present, the .xlsx is the one read.
    QTest::newRow("both") << QStringList{"catalogue.xls", "catalogue.xlsx"}
                          << QStringLiteral("书籍批量录入.xlsx");
}

// The notice sends the librarian to the folder and the file that 确定 then reads.
void ExchangePanelsTest::importNoticeNamesTheWorkbookRead() {
    QFETCH(QStringList, present);
    QFETCH(QString, read);
    // The fixture's extension, taken from its first dot, goes on the workbook's base name, so
    // catalogue.xls becomes 书籍批量录入.xls.
    for (const QString& fixture : present)
        place(TestData::exchange(fixture),
              QStringLiteral("书籍批量录入") + fixture.mid(fixture.indexOf(QLatin1Char('.'))));
    f().trigger(QStringLiteral("tushuluru"));
    f().click(QStringLiteral("Command12"));
    // The notice shows the data folder with native separators, and the workbook that will be read.
    QCOMPARE(f().form().importNotice()->text()->text(),
             QStringLiteral("    批量导入说明：导入文件位于数据文件夹“") +
                 QDir::toNativeSeparators(f().dataDir()) + QStringLiteral("”下的“") + read +
                 QStringLiteral("”，其中“第5列”的“数量”指同一条形码书的本数，不填表示1本。"));

    f().click(QStringLiteral("Command19")); // the question is answered No
    QCOMPARE(f().messages.asked.size(), 1);
    // The question names the same workbook as the notice.
    QVERIFY2(f().messages.asked.first().startsWith(read + QStringLiteral("文件中")),
             qPrintable(f().messages.asked.first()));
}

void ExchangePanelsTest::importNoticeHoldsALongFolderName_data() {
    QTest::addColumn<int>("scaleBefore");
    QTest::addColumn<int>("scaleAfter");
    // 0 means no scale is chosen at that point.
    QTest::newRow("100%") << 0 << 0;
    QTest::newRow("150%") << 150 << 0;
    // The scale changes after the notice is up, so the notice must lay itself out again.
    QTest::newRow("shown, then 200%") << 0 << 200;
}

// A folder of many levels takes more lines than the layout gives the text:
// the notice grows, every line is shown whole, and 确定 stays clear of them,
// at any 界面缩放 and when the scale changes under the notice.
void ExchangePanelsTest::importNoticeHoldsALongFolderName() {
    QFETCH(int, scaleBefore);
    QFETCH(int, scaleAfter);
    ImportNotice* notice = f().form().importNotice();
    const QString folder = QStringLiteral("/srv/图书室/借阅台/第二台电脑/folivant-lending-room-data/2026");
    if (scaleBefore)
        f().chooseScale(scaleBefore);
    notice->showFor(folder + QStringLiteral("/书籍批量录入.xlsx"));
    if (scaleAfter)
        f().chooseScale(scaleAfter);
    QLabel* text = notice->text();
    QWidget* ok = notice->okButton();
    QRectF ink;
    // The laid-out lines' boxes are moved by the label's position into its parent's coordinates
    // and joined into one rectangle of ink.
    for (const CaptionStyle::Line& line : CaptionStyle::layOut(
             text->font(), text->contentsRect(), int(text->alignment()) | Qt::TextWordWrap, text->text()))
        ink |= line.box.translated(text->pos());
    // The ink must be taller than four font pixel sizes less one; with a 16-pixel font, that means
    // more than 63 pixels.
    QVERIFY2(ink.height() > 4 * QFontInfo(text->font()).pixelSize() - 1, "the text takes more than 3 lines");
    // Half a pixel either side allows for fractional line boxes against the label's whole-pixel
    // geometry.
    QVERIFY(QRectF(text->geometry()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(ink));
    // The ink never touches the OK button, the button lies within the notice, and the notice lies
    // within the central widget.
    QVERIFY(!ink.intersects(QRectF(ok->geometry())));
    QVERIFY(notice->rect().contains(ok->geometry()));
    QVERIFY(f().form().centralWidget()->rect().contains(notice->geometry()));
    // The button is shown whole and is the widget found at its own center, so nothing covers it.
    QCOMPARE(f().shownRect(ok).size(), ok->size());
    QCOMPARE(f().widgetAt(f().shownRect(ok).center()), ok);
}

void ExchangePanelsTest::readerImport() {
    // Two stored readers, so the imported rows are numbered from 3.
    f().addReader(QStringLiteral("90001"), QStringLiteral("甲"));
    f().addReader(QStringLiteral("90002"), QStringLiteral("乙"));
    place(TestData::exchange(QStringLiteral("readers.xlsx")), readerFile);
    f().trigger(QStringLiteral("jieyuerenyuanluru"));
    // These fields are filled beforehand to check that the import clears them.
    for (const char* name : {"Text4", "Text5", "Text6", "Text7"})
        f().find<QLineEdit>(QString::fromLatin1(name))->setText(QStringLiteral("旧"));
    f().find<QPlainTextEdit>(QStringLiteral("Text8"))->setPlainText(QStringLiteral("旧"));

    Course course(f());
    f().messages.answers << true;
    f().click(QStringLiteral("Command13"));

    // The question and the end message carry no suffix, so the checking notice hides before the
    // question and the writing notice hides before the end.
    QCOMPARE(
        course.steps,
        (QStringList{QStringLiteral("notice: ") + checking,
                     QStringLiteral("借阅人员批量录入.xlsx文件中检索到共有3条记录，是否确定导入？（是/否）"),
                     QStringLiteral("notice: ") + writing, QStringLiteral("     导入结束！")}));
    QCOMPARE(f().messages.defaults, QList{MessageService::Answer::Yes}); // Enter imports
    QVERIFY(!f().form().busyNotice()->isVisible());
    // Imported cards keep their text as given, leading zeros included.
    QCOMPARE(f().rows(QStringLiteral("SELECT 序号, 阅览证 FROM 用户数据 WHERE 序号 > 2 ORDER BY ID")),
             (QList<QVariantList>{
                 {3, QStringLiteral("00001")}, {4, QStringLiteral("12345")}, {5, QStringLiteral("Ab-c_")}}));

    DataGrid* grid = f().find<DataGrid>(QStringLiteral("MSHFlexGrid3"));
    // Two stored readers and three imported ones.
    QCOMPARE(grid->rowCountAll(), 5);
    QCOMPARE(grid->text(1, 1), QStringLiteral("Ab-c_")); // newest first
    // The fields are emptied and focus goes to Text5.
    for (const char* name : {"Text4", "Text5", "Text6", "Text7"})
        QVERIFY2(f().find<QLineEdit>(QString::fromLatin1(name))->text().isEmpty(), name);
    QVERIFY(f().find<QPlainTextEdit>(QStringLiteral("Text8"))->toPlainText().isEmpty());
    QVERIFY(f().find<QLineEdit>(QStringLiteral("Text5"))->hasFocus());
}

void ExchangePanelsTest::readerImportRefusals_data() {
    QTest::addColumn<QString>("workbook"); // fixture placed as the import workbook; none when empty
    QTest::addColumn<bool>("failingDisk"); // the append fails at the file's third reader
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("course"); // what the user sees, in order
    const QString readers = TestData::exchange(QStringLiteral("readers.xlsx"));
    const QString question =
        QStringLiteral("借阅人员批量录入.xlsx文件中检索到共有3条记录，是否确定导入？（是/否）");
    // A card already stored for 李四 is refused during the check, before any question.
    QTest::newRow("a stored reader's card in row 3")
        << TestData::exchange(QStringLiteral("readers-register.xlsx")) << false << true
        << QStringList{QStringLiteral("notice: ") + checking,
                       QStringLiteral("在“借阅人员批量录入.xlsx”文件中的第3行中发现阅览证号与数据库中 李四  "
                                      "的阅览证号重名，新输入的阅览证号需重新输入！")};
    QTest::newRow("No at the question")
        << readers << false << false << QStringList{QStringLiteral("notice: ") + checking, question};
    // The planted failure stops the append at the third reader, and the course ends with the
    // database's own message.
    QTest::newRow("the disk fills up while appending")
        << readers << true << true
        << QStringList{QStringLiteral("notice: ") + checking, question, QStringLiteral("notice: ") + writing,
                       QStringLiteral("database or disk is full")};
    QTest::newRow("no workbook") << QString() << false << true << QStringList{readerFile};
}

void ExchangePanelsTest::readerImportRefusals() {
    QFETCH(QString, workbook);
    QFETCH(bool, failingDisk);
    QFETCH(bool, answer);
    QFETCH(QStringList, course);
    // The one stored reader; after any refusal, no reader from the workbook may remain, not even
    // those appended before the failure.
    f().addReader(QStringLiteral("22222"), QStringLiteral("李四"));
    if (!workbook.isEmpty())
        place(workbook, readerFile);
    // The planted failure makes the INSERT of the reader with card Ab-c_, the file's third, fail
    // with SQLite's disk-full text.
    if (failingDisk)
        ScratchDatabase::plantFailure(f().db(), QStringLiteral("full"), QStringLiteral("INSERT"),
                                      QStringLiteral("用户数据"), QStringLiteral("database or disk is full"),
                                      QStringLiteral("NEW.阅览证 = 'Ab-c_'"));
    f().trigger(QStringLiteral("jieyuerenyuanluru"));
    // Text5's text survives each refusal, whereas a successful import empties it.
    f().find<QLineEdit>(QStringLiteral("Text5"))->setText(QStringLiteral("留着"));
    Course seen(f());
    f().messages.answers << answer;
    // A single click of Command13 checks, asks and imports, with no notice before it.
    f().click(QStringLiteral("Command13"));

    compareCourse(seen.steps, course);
    if (QTest::currentTestFailed())
        return;
    // The busy notice is hidden at the end, whether or not the import failed.
    QVERIFY(!f().form().busyNotice()->isVisible());
    QCOMPARE(f().rows(QStringLiteral("SELECT 序号, 阅览证 FROM 用户数据")),
             (QList<QVariantList>{{1, QStringLiteral("22222")}}));
    QCOMPARE(f().find<QLineEdit>(QStringLiteral("Text5"))->text(), QStringLiteral("留着"));
}

void ExchangePanelsTest::catalogueExport() {
    // Three copies of 《红楼梦》, to be folded into one line with count 3.
    for (int i = 0; i < 3; ++i)
        f().addBook(QStringLiteral("9787020002207"), QStringLiteral("《红楼梦》"), QStringLiteral("25.5"));
    f().addBook(QStringLiteral("X1"), QStringLiteral("《A书》"), QStringLiteral("免费"));
    place(TestData::spreadsheet(QStringLiteral("export-template.xlsx")), exportFile);
    f().trigger(QStringLiteral("tushuluru"));
    Course course(f());
    f().click(QStringLiteral("Command14"));

    // The busy notice comes first, then the end message once the notice is hidden.
    QCOMPARE(course.steps, (QStringList{QStringLiteral("notice: ") + exporting, exportEnd}));
    QVERIFY(!f().form().busyNotice()->isVisible());
    const spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(dataPath(exportFile));
    QCOMPARE(sheet.text(1, 1), QStringLiteral("图书室所有书籍名册"));
    QCOMPARE(sheetRow(sheet, 3, 5), (QStringList{"条形码", "书名", "金额", "所有者", "数量"}));
    // Title order puts 《A书》 before 《红楼梦》.
    QCOMPARE(sheetRow(sheet, 4, 5), (QStringList{"X1", "《A书》", "免费", "图书室", "1"}));
    QCOMPARE(sheetRow(sheet, 5, 5), (QStringList{"9787020002207", "《红楼梦》", "25.5", "图书室", "3"}));
    QVERIFY(sheet.isEmpty(6, 1));
}

void ExchangePanelsTest::catalogueExportShowsMarks() {
    // Four copies of 红楼梦, the second lost and the fourth damaged; one of 《A书》, lost.
    for (int i = 0; i < 4; ++i)
        f().addBook(QStringLiteral("9787020002207"), QStringLiteral("《红楼梦》"), QStringLiteral("25.5"));
    f().addBook(QStringLiteral("X1"), QStringLiteral("《A书》"), QStringLiteral("免费"));
    // Copies 2 and 5 are marked lost and copy 4 damaged; copies 1 and 3 stay unmarked.
    f().exec(QStringLiteral("UPDATE 图书目录 SET 标记 = '遗失' WHERE 序号 IN (2, 5)"));
    f().exec(QStringLiteral("UPDATE 图书目录 SET 标记 = '损坏' WHERE 序号 = 4"));
    place(TestData::spreadsheet(QStringLiteral("export-template.xlsx")), exportFile);
    f().trigger(QStringLiteral("tushuluru"));
    f().click(QStringLiteral("Command14"));
    // A sixth column, 标记, follows the five columns of the plain export.
    const spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(dataPath(exportFile));
    // The copies of a barcode with one mark make one line; the form's five columns as they were.
    QCOMPARE(sheetRow(sheet, 3, 6), (QStringList{"条形码", "书名", "金额", "所有者", "数量", "标记"}));
    QCOMPARE(sheetRow(sheet, 4, 6), (QStringList{"X1", "《A书》", "免费", "图书室", "1", "遗失"}));
    // Copies 1 and 3, both unmarked, make one line with count 2; the damaged copy and the lost
    // copy make a line each.
    QCOMPARE(sheetRow(sheet, 5, 6), (QStringList{"9787020002207", "《红楼梦》", "25.5", "图书室", "2", ""}));
    QCOMPARE(sheetRow(sheet, 6, 6),
             (QStringList{"9787020002207", "《红楼梦》", "25.5", "图书室", "1", "损坏"}));
    QCOMPARE(sheetRow(sheet, 7, 6),
             (QStringList{"9787020002207", "《红楼梦》", "25.5", "图书室", "1", "遗失"}));
    // Four lines, so row 8 stays empty.
    QVERIFY(sheet.isEmpty(8, 1));
}

void ExchangePanelsTest::readerExport() {
    f().addReader(QStringLiteral("00123"), QStringLiteral("张三"));
    f().addReader(QStringLiteral("A0001"), QStringLiteral("李四"), QStringLiteral("女"));
    // Only 00123 has a phone number, so 李四's fifth column is empty.
    f().exec(QStringLiteral("UPDATE 用户数据 SET 联系电话 = '013800000000' WHERE 阅览证 = '00123'"));
    place(TestData::spreadsheet(QStringLiteral("export-template.xlsx")), exportFile);
    f().trigger(QStringLiteral("jieyuerenyuanluru"));
    Course course(f());
    f().click(QStringLiteral("Command20"));

    QCOMPARE(course.steps, (QStringList{QStringLiteral("notice: ") + exporting, exportEnd}));
    const spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(dataPath(exportFile));
    QCOMPARE(sheet.text(1, 1), QStringLiteral("借阅人员数据导出"));
    QCOMPARE(sheetRow(sheet, 3, 6), (QStringList{"序号", "阅览证", "姓名", "性别", "联系电话", "住址"}));
    // 序号 follows the order of adding: 1, then 2.
    QCOMPARE(sheetRow(sheet, 4, 5), (QStringList{"1", "00123", "张三", "男", "013800000000"}));
    QCOMPARE(sheetRow(sheet, 5, 5), (QStringList{"2", "A0001", "李四", "女", ""}));
    QVERIFY(sheet.isEmpty(6, 1));
}

void ExchangePanelsTest::shortExportReplacesALongOneWhole() {
    // 6,000 titles fill rows 4 to 6003 of the catalogue export, past A1:AZ5000.
    f().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                            "INSERT INTO 图书目录 (序号, 条形码, 书名, 金额, 所有者, 录入日期) "
                            "SELECT i, 'B-' || i, '《书' || i || '》', '10', '图书室', '2026-01-05' FROM n"));
    // Ten readers with cards 00001 to 00010, padded with zeros to five digits.
    for (int i = 1; i <= 10; ++i)
        f().addReader(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("读者"));
    place(TestData::spreadsheet(QStringLiteral("export-template.xlsx")), exportFile);
    f().trigger(QStringLiteral("tushuluru"));
    f().click(QStringLiteral("Command14"));
    // The heading plus 6000 lines ends at row 6003, past the 5000 rows any export clears.
    QCOMPARE(spreadsheet::readActiveSheet(dataPath(exportFile)).lastRow(), 6003);

    f().trigger(QStringLiteral("jieyuerenyuanluru"));
    // Messages are cleared, so only the reader export's messages are compared.
    f().messages.clear();
    f().click(QStringLiteral("Command20"));
    // Only the end message is shown, with nothing else on the way.
    QCOMPARE(f().messages.shown, QStringList{exportEnd});
    const spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(dataPath(exportFile));
    QCOMPARE(sheet.text(13, 2), QStringLiteral("00010"));
    // The last row is 13 (heading row 3 plus ten readers), so rows 5001 to 6003 of the long export
    // are gone too, not just A1:AZ5000.
    QCOMPARE(sheet.lastRow(), 13);
    // What the librarian keeps beside the exports stays.
    QCOMPARE(sheet.text(1, 53), QStringLiteral("outside columns"));
}

void ExchangePanelsTest::exportRefusals_data() {
    QTest::addColumn<QString>("open");   // menu action showing the panel
    QTest::addColumn<QString>("button"); // 导出
    QTest::addColumn<bool>("withRows");
    QTest::addColumn<QString>("workbook"); // placed as the export workbook; none when empty
    QTest::addColumn<QStringList>("course");
    const QString exportTemplate = TestData::spreadsheet(QStringLiteral("export-template.xlsx"));
    // With empty tables, the message comes alone, with no busy notice.
    QTest::newRow("empty catalogue") << "tushuluru"
                                     << "Command14" << false << exportTemplate
                                     << QStringList{nothingToExport};
    QTest::newRow("empty register") << "jieyuerenyuanluru"
                                    << "Command20" << false << exportTemplate << QStringList{nothingToExport};
    // Without an export workbook, the message after the notice need only name the file.
    QTest::newRow("catalogue, no export workbook")
        << "tushuluru"
        << "Command14" << true << QString()
        << QStringList{QStringLiteral("notice: ") + exporting, exportFile};
    QTest::newRow("register, no export workbook")
        << "jieyuerenyuanluru"
        << "Command20" << true << QString()
        << QStringList{QStringLiteral("notice: ") + exporting, exportFile};
    // Hostile export workbooks are refused as damaged and left as they were.
    QTest::newRow("catalogue, 50,000 sheets in the export workbook")
        << "tushuluru"
        << "Command14" << true << TestData::hostile(QStringLiteral("many-sheets.xlsx"))
        << QStringList{QStringLiteral("notice: ") + exporting, "“" + exportFile + "”" + damaged};
    QTest::newRow("register, a billion blanks in the export workbook")
        << "jieyuerenyuanluru"
        << "Command20" << true << TestData::hostile(QStringLiteral("billion-blanks.xlsx"))
        << QStringList{QStringLiteral("notice: ") + exporting, "“" + exportFile + "”" + damaged};
}

void ExchangePanelsTest::exportRefusals() {
    QFETCH(QString, open);
    QFETCH(QString, button);
    QFETCH(bool, withRows);
    QFETCH(QString, workbook);
    QFETCH(QStringList, course);
    const bool workbookThere = !workbook.isEmpty();
    // One book and one reader, so both panels have a row to export.
    if (withRows) {
        f().addBook(QStringLiteral("B-1"), QStringLiteral("《书》"));
        f().addReader(QStringLiteral("00001"), QStringLiteral("甲"));
    }
    if (workbookThere)
        place(workbook, exportFile);
    // The file is hashed beforehand, which gives an empty array for a missing file, so the later
    // comparison holds whether or not the workbook was there.
    const QByteArray before = digest(dataPath(exportFile));
    f().trigger(open);
    Course seen(f());
    f().click(button);

    compareCourse(seen.steps, course);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!f().form().busyNotice()->isVisible());
    QCOMPARE(digest(dataPath(exportFile)), before); // untouched, or still not there
    // The export neither creates the workbook nor removes one.
    QCOMPARE(QFile::exists(dataPath(exportFile)), workbookThere);
}

QTEST_MAIN(ExchangePanelsTest)
#include "tst_exchangepanels.moc"
