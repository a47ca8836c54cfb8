// Scans typed wherever the keyboard happens to be, through the real window
// and its own message boxes, as a scanner types them (a few milliseconds
// between keys): a message box is not closed by a scan and names it; every
// box of every panel that takes no codes is left as it was, with a notice
// naming the code; a person's keys still arrive as typed.
#include "FormFixture.h"
#include "MessageBoxes.h"
#include "TestFiles.h"
#include "WindowClicks.h"
#include "common/Messages.h"
#include "settings/Settings.h"
#include "ui/MessageService.h"
#include "ui/ScanGuard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString book = QStringLiteral("9787111213826");

QString textOf(const QWidget* box) {
    if (auto* line = qobject_cast<const QLineEdit*>(box))
        return line->text();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(box))
        return spin->text();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(box))
        return plain->toPlainText();
    return {};
}

bool typesText(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget);
}

} // namespace

class ScanGuardTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aScanDoesNotCloseAMessageBox_data();
    void aScanDoesNotCloseAMessageBox();
    void everyBoxThatTakesNoCodeIsLeftAsItWas();
    void aPersonsKeysArriveAsTyped();
    void stocktakeScansAreNotLostToABox();

private:
    static QLabel* notice(FormFixture& f) {
        return f.form().findChild<QLabel*>(QStringLiteral("scanNotice"));
    }
};

void ScanGuardTest::aScanDoesNotCloseAMessageBox_data() {
    QTest::addColumn<bool>("question");
    QTest::addColumn<bool>("byClick"); // the person closes it with a click, else with Enter
    QTest::newRow("notice closed by Enter") << false << false;
    QTest::newRow("notice closed by a click") << false << true;
    QTest::newRow("question answered by Enter") << true << false;
}

void ScanGuardTest::aScanDoesNotCloseAMessageBox() {
    QFETCH(bool, question);
    QFETCH(bool, byClick);
    FormFixture f(FormFixture::Boxes::Real);
    f.trigger(QStringLiteral("tushuchujie"));
    const QString text =
        question ? QStringLiteral("是否结束本次盘点？（是/否）") : QStringLiteral("导出结束！");
    QStringList seen; // the box's text after each scan
    bool stayed = true;
    whenMessageBoxUp([&](QMessageBox* box) {
        for (const QString& code : {book, QStringLiteral("30009")}) {
            scanOnWindow(box, code);
            stayed = stayed && box->isVisible();
            seen << box->text();
        }
        if (byClick)
            clickOnWindow(box->defaultButton() ? box->defaultButton() : box->buttons().first());
        else
            enterByHand(box);
    });
    MessageService& messages = f.form().messages();
    if (question)
        QVERIFY(messages.ask(text, MessageService::Answer::Yes)); // the person's Enter gives the default
    else
        messages.inform(text);
    QVERIFY(stayed);
    QCOMPARE(seen, (QStringList{text + QStringLiteral("\n\n本提示未关闭时扫描的“9787111213826”没有收下，"
                                                      "关闭本提示后请重新扫描。"),
                                text + QStringLiteral("\n\n本提示未关闭时扫描的“9787111213826”、“30009”没有"
                                                      "收下，关闭本提示后请重新扫描。")}));
    // Once it is closed, the codes are named beside the box that has the keyboard: the desk's scan box.
    QTRY_VERIFY(notice(f) && notice(f)->isVisible());
    QCOMPARE(notice(f)->text(),
             QStringLiteral("提示框未关闭时扫描的“9787111213826”、“30009”没有收下，请重新扫描。"));
    auto* scanBox = f.find<QLineEdit>(QStringLiteral("Text3"));
    QCOMPARE(f.form().focusWidget(), scanBox);
    QCOMPARE(notice(f)->geometry().top(), scanBox->mapTo(&f.form(), QPoint(0, scanBox->height())).y() + 2);
    QCOMPARE(scanBox->text(), QString());
    // The next key goes on as usual and takes the notice away.
    typeByHand(&f.form(), QStringLiteral("3"));
    QVERIFY(!notice(f)->isVisible());
    QCOMPARE(scanBox->text(), QStringLiteral("3"));
}

// The rule holds for every box of every panel, those added later too: a
// scan typed into a box that takes no codes (a setting, a day, a name, a
// number) leaves it as it was, applies and saves nothing, and a notice beside
// it names the code.
void ScanGuardTest::everyBoxThatTakesNoCodeIsLeftAsItWas() {
    FormFixture f;
    f.addReader(QStringLiteral("10001"), QStringLiteral("甲"));
    f.addBook(QStringLiteral("A-1"), QStringLiteral("《书》"));
    const QString ini = f.path(Settings::fileName());
    const QByteArray settingsBefore = QFile::exists(ini) ? TestFiles::read(ini) : QByteArray();
    QStringList tried;
    for (const char* command :
         {"jieyuerenyuanluru", "tushuluru", "jieyueqingkuang", "tushuchujie", "chaoqicuihuan", "tushupandian",
          "dayinjieyuezheng", "jieyuetongji", "jieyueguize", "caozuorizhi"}) {
        f.trigger(QString::fromLatin1(command));
        for (QWidget* box : f.form().findChildren<QWidget*>()) {
            if (!typesText(box) || ScanGuard::takesCodes(box) || !box->isEnabled() ||
                box->focusPolicy() == Qt::NoFocus || f.shownRect(box).isEmpty() ||
                qobject_cast<QAbstractSpinBox*>(box->parentWidget()))
                continue;
            f.clickAt(box);
            QVERIFY2(QApplication::focusWidget() == box, qPrintable(box->objectName()));
            const QString before = textOf(box);
            scanOnWindow(&f.form(), book);
            QVERIFY2(textOf(box) == before,
                     qPrintable(box->objectName() + QStringLiteral(": ") + textOf(box)));
            QVERIFY2(notice(f) && notice(f)->isVisible(), qPrintable(box->objectName()));
            QVERIFY2(notice(f)->text().startsWith(QStringLiteral("扫描的“9787111213826”没有收下：")),
                     qPrintable(notice(f)->text()));
            tried << box->objectName();
        }
    }
    // Among them the boxes a scan used to change: the library's name, the first day.
    for (const char* name : {"libraryName", "statisticsFirst", "Text5", "Text1(1)", "Text9"})
        QVERIFY2(tried.contains(QString::fromLatin1(name)), name);
    QVERIFY2(f.messages.shown.isEmpty(), qPrintable(f.messages.shown.join(QLatin1Char('|'))));
    QCOMPARE(QFile::exists(ini) ? TestFiles::read(ini) : QByteArray(), settingsBefore);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 图书目录")).toInt(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 用户数据")).toInt(), 1);
}

void ScanGuardTest::aPersonsKeysArriveAsTyped() {
    FormFixture f;
    f.trigger(QStringLiteral("dayinjieyuezheng"));
    auto* library = f.find<QLineEdit>(QStringLiteral("libraryName"));
    f.clickAt(library);
    QTest::keyClick(library, Qt::Key_End);
    // Held back a moment, in case they are a scan, then typed as they came.
    typeByHand(&f.form(), QStringLiteral("城东 1"));
    QTRY_COMPARE(library->text(), QStringLiteral("图书室城东 1"));
    // Keys a person types fast, without Enter, are typed too.
    scannerTypes(&f.form(), QStringLiteral("23"));
    QTRY_COMPARE(library->text(), QStringLiteral("图书室城东 123"));
    QVERIFY(!notice(f) || !notice(f)->isVisible());
}

// No scan is lost to the stocktake's message box: one typed while it is up
// is named, counted nowhere, and leaves it up for the person to close.
void ScanGuardTest::stocktakeScansAreNotLostToABox() {
    FormFixture f(FormFixture::Boxes::Real);
    f.addBook(QStringLiteral("A-1"), QStringLiteral("《红楼梦》"));
    f.trigger(QStringLiteral("tushupandian"));
    QString shown;
    whenMessageBoxUp([&](QMessageBox* box) {
        scanOnWindow(box, QStringLiteral("B-2"));
        shown = box->isVisible() ? box->text() : QString();
        enterByHand(box);
    });
    scanOnWindow(&f.form(), QStringLiteral("A-1")); // no stocktake is open
    QCOMPARE(shown,
             QStringLiteral("目前没有进行中的盘点，请先按“开始盘点”！\n\n本提示未关闭时扫描的“B-2”没有收下，"
                            "关闭本提示后请重新扫描。"));
    QTRY_VERIFY(notice(f) && notice(f)->isVisible());
    QCOMPARE(notice(f)->text(), QStringLiteral("提示框未关闭时扫描的“B-2”没有收下，请重新扫描。"));
    QCOMPARE(f.form().focusWidget(), f.find<QWidget>(QStringLiteral("stocktakeScanBox")));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 盘点扫描")).toInt(), 0);
}

QTEST_MAIN(ScanGuardTest)
#include "tst_scanguard.moc"
