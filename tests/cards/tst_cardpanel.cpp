// 打印借阅证 through the real window: readers chosen by clicks in the grid,
// by a 序号 range or all of them, saved as PDF through the file dialog and
// read back by a barcode decoder and as text; labels by range; the print dialog.
#include "FormFixture.h"
#include "PrintedCodes.h"
#include "TestFiles.h"
#include "WindowClicks.h"
#include "cards/CardPanel.h"
#include "db/Connection.h"
#include "rules/LendingRules.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

class CardPanelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { m_f.reset(); }

    void chosenReadersArePrinted();
    void readersChangedMeanwhileAreNotPrinted();
    void rangeAndLibraryName();
    void labelsByRange();
    void printGoesThroughThePrintDialog();
    void aScannedCardChoosesItsReader();

private:
    DataGrid* grid() { return m_f->find<DataGrid>(QStringLiteral("cardReaders")); }
    // A click on the grid's row (from 1), where the window shows it.
    void clickRow(int row) {
        const QRect cell = grid()->visualRect(grid()->model()->index(row - 1, 1));
        clickOnWindow(grid()->viewport(), cell.center());
    }
    // Answers the next dialog that opens while `action` runs, once `answer`
    // finds it ready (returns true); a dialog left open after ten seconds is
    // closed, so that the test fails instead of hanging.
    QString whenDialogOpens(const std::function<bool(QWidget*)>& answer,
                            const std::function<void()>& action) {
        QString title;
        QTimer poll;
        poll.setInterval(50);
        QDeadlineTimer deadline(10000);
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            if (deadline.hasExpired()) {
                poll.stop();
                static_cast<QDialog*>(dialog)->reject();
                return;
            }
            if (!answer(dialog))
                return;
            poll.stop();
            title = dialog->windowTitle();
        });
        poll.start();
        action();
        return title;
    }
    // Saves as PDF through the file dialog, typing the path where the keys go.
    void saveAs(const char* button, const QString& path) {
        const QString title = whenDialogOpens(
            [&](QWidget* dialog) {
                auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                if (!qobject_cast<QFileDialog*>(dialog) || !box || !dialog->isAncestorOf(box))
                    return false;
                box->selectAll();
                QTest::keyClicks(box, path);
                QTest::keyClick(box, Qt::Key_Return);
                return true;
            },
            [&] { m_f->click(QString::fromLatin1(button)); });
        QVERIFY(!title.isEmpty());
    }

    std::unique_ptr<FormFixture> m_f;
};

// Readers 30001 to 30005, named with ideographs that Kangxi radicals look like.
void CardPanelTest::init() {
    m_f = std::make_unique<FormFixture>();
    const QStringList names{"王小明", "李日月", "张人杰", "刘大山", "陈月"};
    for (int i = 1; i <= 5; ++i)
        m_f->addReader(QStringLiteral("3000%1").arg(i), names[i - 1]);
    m_f->trigger(QStringLiteral("dayinjieyuezheng"));
}

void CardPanelTest::chosenReadersArePrinted() {
    FormFixture& f = *m_f;
    QCOMPARE(grid()->headings(), (QStringList{"序号", "阅览证", "姓名", "性别"}));
    QCOMPARE(grid()->text(2, 1), QStringLiteral("30002"));
    // Nobody chosen yet.
    f.click(QStringLiteral("chosenReaders"));
    f.click(QStringLiteral("cardsToPdf"));
    QCOMPARE(f.messages.shown, QStringList{QStringLiteral("请先在右边的读者表中点选要打印借阅证的读者！")});
    f.messages.clear();

    clickRow(4);
    clickRow(2);
    clickRow(5);
    clickRow(5); // a second click lets the reader go
    QVERIFY(f.find<QRadioButton>(QStringLiteral("chosenReaders"))->isChecked());
    QCOMPARE(f.form().cardPanel()->chosenCards(), (QStringList{"30002", "30004"}));

    const QString pdf = f.path(QStringLiteral("chosen.pdf"));
    saveAs("cardsToPdf", pdf);
    QCOMPARE(f.messages.shown, QStringList{QStringLiteral("已保存到 %1，共 1 页。").arg(pdf)});
    QStringList decoded = PrintedCodes::read(pdf).all();
    decoded.sort();
    QCOMPARE(decoded, (QStringList{"30002", "30004"}));
    const QString text = PrintedCodes::text(pdf);
    for (const char* shown : {"30002", "姓名：李日月", "30004", "姓名：刘大山"})
        QVERIFY2(text.contains(QString::fromUtf8(shown)), shown);
    QVERIFY(!text.contains(QStringLiteral("王小明")));
}

void CardPanelTest::readersChangedMeanwhileAreNotPrinted() {
    FormFixture& f = *m_f;
    clickRow(1);
    clickRow(3);
    // Another desk gives the third reader another card between the clicks.
    f.exec(QStringLiteral("UPDATE 用户数据 SET 阅览证 = '39999' WHERE 阅览证 = '30003'"));
    f.click(QStringLiteral("cardsToPdf"));
    QCOMPARE(f.messages.shown,
             QStringList{QStringLiteral(
                 "选中的读者中有人已被修改或删除（可能是在另一台电脑上），读者表已重新读取，请重新选择！")});
    QCOMPARE(grid()->text(3, 1), QStringLiteral("39999"));
    QVERIFY(f.form().cardPanel()->chosenCards().isEmpty());
    QVERIFY(QDir(f.dataDir()).entryList({QStringLiteral("*.pdf")}).isEmpty());
}

void CardPanelTest::rangeAndLibraryName() {
    FormFixture& f = *m_f;
    auto* library = f.find<QLineEdit>(QStringLiteral("libraryName"));
    QCOMPARE(library->text(), QStringLiteral("图书室"));
    library->selectAll();
    FormFixture::type(library, QStringLiteral("城东社区图书室"));

    // A wrong range is refused before anything is asked.
    FormFixture::type(f.find<QLineEdit>(QStringLiteral("readersFrom")), QStringLiteral("4"));
    FormFixture::type(f.find<QLineEdit>(QStringLiteral("readersTo")), QStringLiteral("2"));
    QVERIFY(f.find<QRadioButton>(QStringLiteral("readerRange"))->isChecked());
    f.click(QStringLiteral("cardsToPdf"));
    QCOMPARE(f.messages.shown, QStringList{QStringLiteral("请填写正确的序号范围，例如从 1 到 20！")});
    f.messages.clear();

    auto* to = f.find<QLineEdit>(QStringLiteral("readersTo"));
    to->selectAll();
    FormFixture::type(to, QStringLiteral("5"));
    const QString pdf = f.path(QStringLiteral("range.pdf"));
    saveAs("cardsToPdf", pdf);
    QStringList decoded = PrintedCodes::read(pdf).all();
    decoded.sort();
    QCOMPARE(decoded, (QStringList{"30004", "30005"}));
    QVERIFY(PrintedCodes::text(pdf).contains(QStringLiteral("城东社区图书室")));
    // The name typed is the library's from now on, kept in the database for
    // every desk on it, never in this desk's settings file.
    {
        const Connection other(QStringLiteral("other-desk"));
        QSqlDatabase db = f.scratch().open(other.name());
        QCOMPARE(LendingRules::libraryName(db), QStringLiteral("城东社区图书室"));
        // Another desk changes it: this desk's panel shows it when opened again.
        LendingRules::setLibraryName(db, QStringLiteral("第一小学图书室"));
        db.close();
    }
    QVERIFY(!TestFiles::read(f.path(Settings::fileName())).contains("library_name"));
    f.trigger(QStringLiteral("tushuluru"));
    f.trigger(QStringLiteral("dayinjieyuezheng"));
    QCOMPARE(library->text(), QStringLiteral("第一小学图书室"));

    f.click(QStringLiteral("allReaders"));
    const QString all = f.path(QStringLiteral("all.pdf"));
    saveAs("cardsToPdf", all);
    QCOMPARE(PrintedCodes::read(all).all().size(), 5);
    QVERIFY(PrintedCodes::text(all).contains(QStringLiteral("第一小学图书室")));

    // A name that can't be kept in the database is said; the cards carry it all the same.
    f.exec(QStringLiteral("DROP TABLE 馆务设置"));
    library->selectAll();
    FormFixture::type(library, QStringLiteral("城西图书室"));
    f.messages.clear();
    const QString west = f.path(QStringLiteral("west.pdf"));
    saveAs("cardsToPdf", west);
    QCOMPARE(f.messages.shown.size(), 2);
    QCOMPARE(f.messages.shown.last(), QStringLiteral("已保存到 %1，共 1 页。").arg(west));
    QVERIFY(PrintedCodes::text(west).contains(QStringLiteral("城西图书室")));
}

void CardPanelTest::labelsByRange() {
    FormFixture& f = *m_f;
    f.addBook(QStringLiteral("9787020002207"), QStringLiteral("《红楼梦》"));
    f.addBook(QStringLiteral("AB-12345"), QStringLiteral("《小日月人》"));
    f.addBook(QStringLiteral("B-0038"), QStringLiteral("《小王子》"));
    FormFixture::type(f.find<QLineEdit>(QStringLiteral("labelsFrom")), QStringLiteral("1"));
    FormFixture::type(f.find<QLineEdit>(QStringLiteral("labelsTo")), QStringLiteral("2"));
    const QString pdf = f.path(QStringLiteral("labels.pdf"));
    saveAs("labelsToPdf", pdf);
    QCOMPARE(PrintedCodes::read(pdf).all(), QStringList{"AB-12345"});
    const QString text = PrintedCodes::text(pdf);
    QVERIFY2(text.contains(QStringLiteral("AB-12345")) && text.contains(QStringLiteral("《小日月人》")),
             qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("B-0038")));

    // A range with only ISBNs: nothing to print, no dialog.
    auto* to = f.find<QLineEdit>(QStringLiteral("labelsTo"));
    to->selectAll();
    FormFixture::type(to, QStringLiteral("1"));
    f.messages.clear();
    f.click(QStringLiteral("labelsToPdf"));
    QCOMPARE(f.messages.shown, QStringList{QStringLiteral("没有可以打印的内容！")});
}

void CardPanelTest::printGoesThroughThePrintDialog() {
    FormFixture& f = *m_f;
    const QString title = whenDialogOpens(
        [&](QWidget* dialog) {
            if (!qobject_cast<QPrintDialog*>(dialog))
                return false;
            QTest::keyClick(dialog, Qt::Key_Escape); // 取消: nothing is printed
            return true;
        },
        [&] { f.click(QStringLiteral("printCards")); });
    QCOMPARE(title, QStringLiteral("打印借阅证"));
    QVERIFY(f.messages.shown.isEmpty());
}

// The panel opens on its reader grid, where a card scanned chooses its
// reader as a click does; it never reaches the library's name.
void CardPanelTest::aScannedCardChoosesItsReader() {
    FormFixture& f = *m_f;
    QWidget* window = &f.form();
    const auto notice = [&] {
        auto* label = f.form().findChild<QLabel*>(QStringLiteral("scanNotice"));
        return label && label->isVisible() ? label->text() : QString();
    };
    QVERIFY(grid()->hasFocus());
    clickRow(2);
    scanOnWindow(window, QStringLiteral("30004"));
    QCOMPARE(notice(), QStringLiteral("已在读者表中选中阅览证“30004”的读者。"));
    scanOnWindow(window, QStringLiteral("30004")); // scanned again, it stays chosen
    QCOMPARE(f.form().cardPanel()->chosenCards(), (QStringList{"30002", "30004"}));
    QVERIFY(f.find<QRadioButton>(QStringLiteral("chosenReaders"))->isChecked());
    scanOnWindow(window, QStringLiteral("39999"));
    QCOMPARE(notice(), QStringLiteral("读者表中没有阅览证为“39999”的读者。"));
    scanOnWindow(window, QStringLiteral("9787111213826"));
    QCOMPARE(notice(), QStringLiteral("扫描的“9787111213826”不是阅览证（阅览证为5个字符），没有收下。"));
    QCOMPARE(f.form().cardPanel()->chosenCards(), (QStringList{"30002", "30004"}));
    QCOMPARE(f.find<QLineEdit>(QStringLiteral("libraryName"))->text(), QStringLiteral("图书室"));
    QVERIFY(f.messages.shown.isEmpty());
}

QTEST_MAIN(CardPanelTest)
#include "tst_cardpanel.moc"
