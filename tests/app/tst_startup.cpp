// Starting on a data folder: the order in which the folder is found, the
// question of the first start, and the upgrade notice.
#include "ScriptedMessages.h"
#include "TestData.h"
#include "WindowClicks.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/Schema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class StartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void folderOrder_data();
    void folderOrder();
    void installedProgramFindsTheUserFolder();
    void firstStartAsksOnceThenOpensTheWindow();
    void firstStartDeclinedCreatesNothing();
    void missingDatabaseElsewhereIsNotCreated();
    void upgradeIsToldOnce();

private:
    Startup::Outcome start(const QString& dir, DataFolder::Source source, ScriptedMessages& messages,
                           QString* error) {
        cleanup();
        m_context = PanelContext();
        m_context.dataDir = dir;
        m_context.settings.pauseMilliseconds = 0;
        const Startup::Result opened =
            Startup::openDatabase(m_context, source, messages, QStringLiteral("startup"));
        *error = opened.message;
        return opened.outcome;
    }
    PanelContext m_context;
};

void StartupTest::cleanup() {
    m_context.db.close();
    m_context.db = QSqlDatabase();
    Connection(QStringLiteral("startup")).release();
}

void StartupTest::folderOrder_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<bool>("programFolderHasDatabase");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("source");
    using S = DataFolder::Source;
    QTest::newRow("option first") << "opt"
                                  << "env" << true << "opt" << int(S::Option);
    QTest::newRow("then the environment") << ""
                                          << "env" << true << "env" << int(S::Environment);
    QTest::newRow("then a program folder with a database")
        << ""
        << "" << true << "program" << int(S::ProgramFolder);
    QTest::newRow("then the user's folder") << ""
                                            << "" << false << "user" << int(S::UserFolder);
}

void StartupTest::folderOrder() {
    QFETCH(QString, option);
    QFETCH(QString, environment);
    QFETCH(bool, programFolderHasDatabase);
    QFETCH(QString, chosen);
    QFETCH(int, source);
    QTemporaryDir root;
    const QDir dir(root.path());
    dir.mkpath(QStringLiteral("program"));
    if (programFolderHasDatabase) {
        QFile db(dir.filePath(QStringLiteral("program/Folivant.db")));
        QVERIFY(db.open(QIODevice::WriteOnly));
    }
    const auto in = [&](const QString& name) { return name.isEmpty() ? QString() : dir.filePath(name); };
    const DataFolder::Location location = DataFolder::locate(
        in(option), in(environment), in(QStringLiteral("program")), in(QStringLiteral("user")));
    QCOMPARE(location.path, dir.filePath(chosen));
    QCOMPARE(int(location.source), source);
}

void StartupTest::installedProgramFindsTheUserFolder() {
    // The program as started from a menu: no option, no variable, no
    // database beside it. --init goes to the user's data folder; with the
    // variable set it goes there instead.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FOLIVANT_DATA_DIR"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("share")));
    QProcess init;
    init.setProcessEnvironment(env);
    init.start(QStringLiteral(FOLIVANT_BINARY), {QStringLiteral("--init")});
    QVERIFY(init.waitForFinished(20000));
    QCOMPARE(init.exitCode(), 0);
    QVERIFY(QFile::exists(home.filePath(QStringLiteral("share/folivant/Folivant.db"))));

    env.insert(QStringLiteral("FOLIVANT_DATA_DIR"), home.filePath(QStringLiteral("elsewhere")));
    init.setProcessEnvironment(env);
    init.start(QStringLiteral(FOLIVANT_BINARY), {QStringLiteral("--init")});
    QVERIFY(init.waitForFinished(20000));
    QCOMPARE(init.exitCode(), 0);
    QVERIFY(QFile::exists(home.filePath(QStringLiteral("elsewhere/Folivant.db"))));
}

void StartupTest::firstStartAsksOnceThenOpensTheWindow() {
    QTemporaryDir home;
    const QString dir = home.filePath(QStringLiteral("share/folivant"));
    ScriptedMessages messages;
    messages.answers = {true};
    QString error;
    QCOMPARE(start(dir, DataFolder::Source::UserFolder, messages, &error), Startup::Outcome::Open);
    QCOMPARE(messages.asked, QStringList{DataFolder::firstStartQuestion(dir)});
    QVERIFY(messages.asked.first().contains(QDir::toNativeSeparators(dir)));
    QVERIFY(messages.unscripted.isEmpty());
    for (const char* file :
         {"Folivant.db", "书籍批量录入.xlsx", "借阅人员批量录入.xlsx", "导出查询结果.xlsx"})
        QVERIFY2(QFile::exists(QDir(dir).filePath(QString::fromUtf8(file))), file);

    {
        MainWindow window(m_context, &messages);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The desk, chosen on the menu bar where it is shown.
        chooseOnMenuBar(&window, QStringLiteral("tushuchujie"));
        QTRY_VERIFY(window.findChild<QWidget*>(QStringLiteral("Frame4"))->isVisible());
    }

    // The second start finds the database and asks nothing.
    messages.clear();
    QCOMPARE(start(dir, DataFolder::Source::UserFolder, messages, &error), Startup::Outcome::Open);
    QVERIFY(messages.asked.isEmpty());
}

void StartupTest::firstStartDeclinedCreatesNothing() {
    QTemporaryDir home;
    const QString dir = home.filePath(QStringLiteral("share/folivant"));
    ScriptedMessages messages;
    messages.answers = {false};
    QString error;
    QCOMPARE(start(dir, DataFolder::Source::UserFolder, messages, &error), Startup::Outcome::Declined);
    QCOMPARE(messages.asked.size(), 1);
    QVERIFY(!QFile::exists(dir));
}

void StartupTest::missingDatabaseElsewhereIsNotCreated() {
    // A folder named by --data-dir or FOLIVANT_DATA_DIR without a database
    // is a mistake to report, not a first start.
    QTemporaryDir home;
    ScriptedMessages messages;
    QString error;
    QCOMPARE(start(home.path(), DataFolder::Source::Environment, messages, &error), Startup::Outcome::Failed);
    QVERIFY(messages.asked.isEmpty());
    QVERIFY2(error.contains(Database::filePath(home.path())) && error.contains(QStringLiteral("--init")),
             qPrintable(error));
    QCOMPARE(error.count(QStringLiteral("--init")), 1); // the way to create it, told once
    QVERIFY(QDir(home.path()).isEmpty());
}

void StartupTest::upgradeIsToldOnce() {
    QTemporaryDir home;
    const QString file = Database::filePath(home.path());
    QVERIFY(QFile::copy(TestData::database(QStringLiteral("Folivant-v1.db")), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    ScriptedMessages messages;
    QString error;
    QCOMPARE(start(home.path(), DataFolder::Source::Option, messages, &error), Startup::Outcome::Open);
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY2(messages.shown.first().contains(QStringLiteral("版本 %1").arg(Schema::current())),
             qPrintable(messages.shown.first()));
    messages.clear();
    QCOMPARE(start(home.path(), DataFolder::Source::Option, messages, &error), Startup::Outcome::Open);
    QVERIFY(messages.shown.isEmpty());
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
