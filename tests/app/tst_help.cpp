// 帮助 through the real window: the manual opened from the menu, whole and
// readable without a network, its sections reached by their links; 关于 with
// the version, the data folder and the database; and scans that arrive while
// either is up.
#include "FormFixture.h"
#include "MessageBoxes.h"
#include "WindowClicks.h"
#include "app/Help.h"
#include "cli/Options.h"
#include "db/DatabaseFile.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

namespace {

ManualWindow* openManual(FormFixture& f) {
    chooseInMenu(&f.form(), QStringLiteral("bangzhu"), QStringLiteral("shiyongshuoming"));
    ManualWindow* manual = f.form().manualWindow();
    if (manual && !QTest::qWaitForWindowExposed(manual))
        qWarning("the manual window was not exposed");
    return manual;
}

// The manual as the program carries it.
QString manualSource() {
    QFile file(Help::manualUrl().toString().mid(3)); // qrc:/… is :/… to QFile
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Where the document shows the first character of the link to `href`, in the viewport's coordinates.
QPoint linkPoint(QTextBrowser* browser, const QString& href) {
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(browser->document());
            cursor.setPosition(fragment.position() + 1);
            return browser->cursorRect(cursor).center();
        }
    }
    return {};
}

QLabel* scanNotice(QWidget* window) {
    return window->findChild<QLabel*>(QStringLiteral("scanNotice"), Qt::FindDirectChildrenOnly);
}

} // namespace

class HelpTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void helpMenuComesLast();
    void manualOpensWholeFromTheMenu();
    void everyLinkOfTheManualLeadsIntoIt();
    void aboutNamesVersionFolderAndDatabase();
    void scansWhileHelpIsOpen();
};

void HelpTest::helpMenuComesLast() {
    FormFixture f;
    const QList<QAction*> bar = f.form().menuBar()->actions();
    QCOMPARE(bar.last()->text(), QStringLiteral("帮助"));
    QCOMPARE(bar.last()->objectName(), QStringLiteral("bangzhu"));
    QStringList commands;
    for (QAction* action : bar.last()->menu()->actions())
        commands << action->text() + QLatin1Char('=') + action->objectName();
    QCOMPARE(commands, (QStringList{"使用说明=shiyongshuoming", "关于=guanyu"}));
}

void HelpTest::manualOpensWholeFromTheMenu() {
    FormFixture f;
    f.trigger(QStringLiteral("tushuchujie"));
    ManualWindow* manual = openManual(f);
    QVERIFY(manual && manual->isVisible());
    QVERIFY(!manual->isModal()); // the desk goes on beside it
    QTextBrowser* browser = manual->browser();
    QCOMPARE(browser->documentTitle(), QStringLiteral("Folivant 使用说明"));
    const QString text = browser->toPlainText();
    for (const char* heading :
         {"开始使用", "借还台（图书出借/归还）", "借阅人员录入", "图书录入", "借阅记录查询", "超期催还",
          "图书盘点", "打印借阅证", "借阅统计", "界面缩放", "用表格导入和导出", "借阅规则", "操作日志",
          "备份和恢复", "多台服务台共用数据库服务器", "命令行"})
        QVERIFY2(text.contains(QString::fromUtf8(heading)), heading);
    // Every option of the command line is told, those Qt adds included.
    QStringList options{"--help", "--help-all", "--version"};
    for (const Cli::Option& option : Cli::options())
        options << QStringLiteral("--") + option.name;
    for (const QString& option : options)
        QVERIFY2(text.contains(option), qPrintable(option));

    // Chosen again, the one window comes to the front.
    manual->hide();
    QCOMPARE(openManual(f), manual);
    QVERIFY(manual->isVisible());
    QCOMPARE(f.form().findChildren<ManualWindow*>().size(), 1);
}

// The manual names no place outside itself (it is read where there is no
// network), and each of its links leads to a section it has; a click on a
// link of the contents shows that section.
void HelpTest::everyLinkOfTheManualLeadsIntoIt() {
    const QString source = manualSource();
    QVERIFY(!source.isEmpty());
    QSet<QString> anchors;
    for (const QRegularExpressionMatch& m :
         QRegularExpression(QStringLiteral("<a name=\"([^\"]+)\"")).globalMatch(source))
        anchors << m.captured(1);
    QStringList hrefs;
    for (const QRegularExpressionMatch& m :
         QRegularExpression(QStringLiteral("(?:href|src)=\"([^\"]*)\"")).globalMatch(source))
        hrefs << m.captured(1);
    QVERIFY(hrefs.size() > 10);
    for (const QString& href : std::as_const(hrefs))
        QVERIFY2(href.startsWith(QLatin1Char('#')) && anchors.contains(href.mid(1)), qPrintable(href));

    FormFixture f;
    ManualWindow* manual = openManual(f);
    QTextBrowser* browser = manual->browser();
    QCOMPARE(browser->verticalScrollBar()->value(), 0);
    const QPoint link = linkPoint(browser, QStringLiteral("#desk"));
    QVERIFY(!link.isNull());
    clickOnWindow(browser->viewport(), link);
    // The section's heading is at the top of what is shown.
    QTRY_VERIFY(browser->verticalScrollBar()->value() > 0);
    const QPoint top = browser->viewport()->rect().topLeft() + QPoint(20, 10);
    QTextCursor shown = browser->cursorForPosition(top);
    shown.select(QTextCursor::BlockUnderCursor);
    QVERIFY2(shown.selectedText().contains(QStringLiteral("借还台（图书出借/归还）")),
             qPrintable(shown.selectedText()));
}

void HelpTest::aboutNamesVersionFolderAndDatabase() {
    FormFixture f;
    // A password of the settings is never shown.
    f.settings().password = QStringLiteral("Geheim-42");
    f.restart();
    QProcess program;
    program.start(QStringLiteral(FOLIVANT_BINARY), {QStringLiteral("--version")});
    QVERIFY(program.waitForFinished(30000));
    const QString version = QString::fromUtf8(program.readAllStandardOutput()).trimmed().section(u' ', -1);
    QVERIFY(!version.isEmpty());

    chooseInMenu(&f.form(), QStringLiteral("bangzhu"), QStringLiteral("guanyu"));
    QCOMPARE(f.messages.shown.size(), 1);
    const QString about = f.messages.shown.first();
    QVERIFY2(about.contains(QStringLiteral("版本：") + version), qPrintable(about));
    QVERIFY2(about.contains(QStringLiteral("数据文件夹：") + QDir(f.dataDir()).absolutePath()),
             qPrintable(about));
    const Settings& settings = f.settings();
    if (settings.engine == Engine::SQLite) {
        QVERIFY2(
            about.contains(QStringLiteral("数据库：SQLite，数据库文件 ") + DatabaseFile::path(f.dataDir())),
            qPrintable(about));
    } else {
        QVERIFY2(about.contains(QStringLiteral("数据库：PostgreSQL，")), qPrintable(about));
        QVERIFY2(about.contains(settings.databaseName), qPrintable(about));
        if (!settings.host.isEmpty())
            QVERIFY2(about.contains(settings.host), qPrintable(about));
        if (settings.port > 0)
            QVERIFY2(about.contains(QString::number(settings.port)), qPrintable(about));
        QVERIFY(!about.contains(QStringLiteral("Folivant.db")));
    }
    QVERIFY(!about.contains(QStringLiteral("Geheim-42")));
    QVERIFY(about.contains(QStringLiteral("许可：Folivant 的许可尚未选定；在选定之前保留所有权利")));
}

// The manual stays open beside the desk: a scan that reaches it is named and
// taken as nothing, one at the desk is taken there. 关于 is a message box
// that a scan neither closes nor is lost under.
void HelpTest::scansWhileHelpIsOpen() {
    FormFixture f(FormFixture::Boxes::Real);
    f.addReader(QStringLiteral("10001"), QStringLiteral("张三"));
    f.trigger(QStringLiteral("tushuchujie"));
    ManualWindow* manual = openManual(f);
    QTextBrowser* browser = manual->browser();
    browser->setFocus();
    const QString before = browser->toHtml();

    scanOnWindow(manual, QStringLiteral("10001"));
    QTest::qWait(60); // past the time a held key waits
    QCOMPARE(browser->toHtml(), before);
    QLabel* notice = scanNotice(manual);
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->text(), QStringLiteral("扫描的“10001”没有收下：这里不收条形码和阅览证。"));
    auto* card = f.find<QLabel>(QStringLiteral("Label28"));
    QCOMPARE(card->text(), QString());

    // At the desk, with the manual still open, the scan is taken.
    f.click(QStringLiteral("Text3"));
    scanOnWindow(&f.form(), QStringLiteral("10001"));
    QTRY_COMPARE(card->text(), QStringLiteral("10001"));
    QVERIFY(manual->isVisible());

    QString shown;
    bool stayed = false;
    whenMessageBoxUp([&](QMessageBox* box) {
        scanOnWindow(box, QStringLiteral("A-1"));
        stayed = box->isVisible();
        shown = box->text();
        enterByHand(box);
    });
    chooseInMenu(&f.form(), QStringLiteral("bangzhu"), QStringLiteral("guanyu"));
    QTRY_VERIFY(!shown.isEmpty());
    QVERIFY(stayed);
    QVERIFY2(shown.startsWith(QStringLiteral("Folivant 图书借阅\n版本：")), qPrintable(shown));
    QVERIFY2(shown.endsWith(QStringLiteral("本提示未关闭时扫描的“A-1”没有收下，关闭本提示后请重新扫描。")),
             qPrintable(shown));
    QCOMPARE(card->text(), QStringLiteral("10001"));
}

QTEST_MAIN(HelpTest)
#include "tst_help.moc"
