// Starting on a data folder: the order in which the folder is found, the
// question of the first start, the upgrade notice, and the settings that
// moved into the database, told once.
#include "ScriptedMessages.h"
#include "TestData.h"
#include "TestFiles.h"
#include "WindowClicks.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "rules/LendingRules.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Tests run with Qt Test: each private slot is one test, `folderOrder_data` feeds rows to
// `folderOrder`, and `cleanup` runs after every test so the `startup` connection is freed between
// tests.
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
    void settingsMovedIntoTheDatabaseAreToldOnce();
    void upgradeTakesTheSettingsWithoutASecondNotice();

private:
    // Opens `dir` as the program does. The connection of any earlier start is released first, and
    // a fresh `PanelContext` is built with settings loaded from `dir`. `Startup::openDatabase`
    // then runs under the connection name `startup`. Its message is written through `error`, which
    // must not be null, and its outcome is returned.
    Startup::Outcome start(const QString& dir, DataFolder::Source source, ScriptedMessages& messages,
                           QString* error) {
        // Tests that start twice on one folder rely on this; the second open reuses the name
        // `startup`.
        cleanup();
        m_context = PanelContext();
        m_context.dataDir = dir;
        m_context.settings = Settings::load(dir);
        // Set after `Settings::load`, so whatever pause the folder's file holds, each start runs
        // with none.
        m_context.settings.pauseMilliseconds = 0;
        const Startup::Result opened =
            Startup::openDatabase(m_context, source, messages, QStringLiteral("startup"));
        *error = opened.message;
        return opened.outcome;
    }
    // Kept after `start` returns, so tests can query `m_context.db` and build a `MainWindow` on
    // it.
    PanelContext m_context;
};

// The handle is closed and replaced by an empty `QSqlDatabase` before `Connection` releases the
// name, so no copy of the old handle stays in use.
void StartupTest::cleanup() {
    m_context.db.close();
    m_context.db = QSqlDatabase();
    Connection(QStringLiteral("startup")).release();
}

// Each row leaves one more earlier source empty. The expected folder is the first one given; the
// program folder counts only when it holds `Folivant.db`.
void StartupTest::folderOrder_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<bool>("programFolderHasDatabase");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("source");
    using S = DataFolder::Source;
    // Both an option and an environment folder are given and the program folder has a database,
    // yet `opt` wins.
    QTest::newRow("option first") << "opt"
                                  << "env" << true << "opt" << int(S::Option);
    QTest::newRow("then the environment") << ""
                                          << "env" << true << "env" << int(S::Environment);
    QTest::newRow("then a program folder with a database")
        << ""
        << "" << true << "program" << int(S::ProgramFolder);
    // The program folder exists but has no database, so the user's folder is chosen.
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
    // Made in every row, so only the database file tells the last two rows apart.
    dir.mkpath(QStringLiteral("program"));
    if (programFolderHasDatabase) {
        // An empty file is enough; only its presence is tested.
        QFile db(dir.filePath(QStringLiteral("program/Folivant.db")));
        QVERIFY(db.open(QIODevice::WriteOnly));
    }
    // An empty name stays an empty `QString`, meaning the source was not given. Any other name
    // becomes a path under the temporary root.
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
    // The child gets a home inside the temporary folder and no `FOLIVANT_DATA_DIR`, so `--init`
    // cannot touch the real user folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FOLIVANT_DATA_DIR"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("share")));
    QProcess init;
    init.setProcessEnvironment(env);
    init.start(QStringLiteral(FOLIVANT_BINARY), {QStringLiteral("--init")});
    // Waits up to 20 seconds for the child to exit.
    QVERIFY(init.waitForFinished(20000));
    QCOMPARE(init.exitCode(), 0);
    // The user folder is `XDG_DATA_HOME` followed by `folivant`.
    QVERIFY(QFile::exists(home.filePath(QStringLiteral("share/folivant/Folivant.db"))));

    // With the variable set, the same `--init` goes to the named folder instead of the user
    // folder.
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
    // One scripted yes. A second question would land in `unscripted`, which is checked below.
    messages.answers = {true};
    QString error;
    QCOMPARE(start(dir, DataFolder::Source::UserFolder, messages, &error), Startup::Outcome::Open);
    // Exactly one question, and it names the folder with native separators.
    QCOMPARE(messages.asked, QStringList{DataFolder::firstStartQuestion(dir)});
    QVERIFY(messages.asked.first().contains(QDir::toNativeSeparators(dir)));
    QVERIFY(messages.unscripted.isEmpty());
    // The first start makes the database and three workbooks beside it.
    for (const char* file :
         {"Folivant.db", "书籍批量录入.xlsx", "借阅人员批量录入.xlsx", "导出查询结果.xlsx"})
        QVERIFY2(QFile::exists(QDir(dir).filePath(QString::fromUtf8(file))), file);

    {
        // Scoped, so the window is gone before the second start replaces the connection it used.
        MainWindow window(m_context, &messages);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The desk, chosen on the menu bar where it is shown.
        chooseOnMenuBar(&window, QStringLiteral("tushuchujie"));
        QTRY_VERIFY(window.findChild<QWidget*>(QStringLiteral("Frame4"))->isVisible());
    }

    // The second start finds the database and asks nothing.
    messages.clear();
    // `start` runs `cleanup` first, so the connection is reopened on the database the first start
    // created.
    QCOMPARE(start(dir, DataFolder::Source::UserFolder, messages, &error), Startup::Outcome::Open);
    QVERIFY(messages.asked.isEmpty());
}

void StartupTest::firstStartDeclinedCreatesNothing() {
    QTemporaryDir home;
    const QString dir = home.filePath(QStringLiteral("share/folivant"));
    ScriptedMessages messages;
    // The one question is answered no.
    messages.answers = {false};
    QString error;
    QCOMPARE(start(dir, DataFolder::Source::UserFolder, messages, &error), Startup::Outcome::Declined);
    QCOMPARE(messages.asked.size(), 1);
    // Not even the folder is made when the question is declined.
    QVERIFY(!QFile::exists(dir));
}

void StartupTest::missingDatabaseElsewhereIsNotCreated() {
    // A folder named by --data-dir or FOLIVANT_DATA_DIR without a database
    // is a mistake to report, not a first start.
    QTemporaryDir home;
    ScriptedMessages messages;
    QString error;
    // A folder from the environment with no database fails without asking the first-start
    // question.
    QCOMPARE(start(home.path(), DataFolder::Source::Environment, messages, &error), Startup::Outcome::Failed);
    QVERIFY(messages.asked.isEmpty());
    QVERIFY2(error.contains(Database::filePath(home.path())) && error.contains(QStringLiteral("--init")),
             qPrintable(error));
    // The message names the database file and mentions `--init` exactly once.
    QCOMPARE(error.count(QStringLiteral("--init")), 1); // the way to create it, told once
    // Nothing at all is written into the folder.
    QVERIFY(QDir(home.path()).isEmpty());
}

void StartupTest::upgradeIsToldOnce() {
    QTemporaryDir home;
    const QString file = Database::filePath(home.path());
    QVERIFY(QFile::copy(TestData::database(QStringLiteral("Folivant-v1.db")), file));
    // Owner read and write, so the upgrade can write to the copy whatever permissions the copied
    // file carried.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    ScriptedMessages messages;
    QString error;
    QCOMPARE(start(home.path(), DataFolder::Source::Option, messages, &error), Startup::Outcome::Open);
    // One notice, naming the version of `Schema::current()`.
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY2(messages.shown.first().contains(QStringLiteral("版本 %1").arg(Schema::current())),
             qPrintable(messages.shown.first()));
    messages.clear();
    // The database is now current, so the second start shows nothing.
    QCOMPARE(start(home.path(), DataFolder::Source::Option, messages, &error), Startup::Outcome::Open);
    QVERIFY(messages.shown.isEmpty());
}

namespace {

// Holds two keys that moved into the database and one, `scale`, that stays. After removal the
// section headers remain: `[loans]\n[window]\nscale=125\n[cards]\n`.
const QByteArray desksSettings =
    "[loans]\nperiod_days=21\n[window]\nscale=125\n[cards]\nlibrary_name=城东图书室\n";

} // namespace

// A desk whose folivant.ini still holds the loan period and the library's
// name says once that they are no longer used, and takes them out of the
// file; the database's rules stay as they were.
void StartupTest::settingsMovedIntoTheDatabaseAreToldOnce() {
    QTemporaryDir home;
    // A new database is already current, so the only notice expected is about the settings.
    QVERIFY(Database::create(home.path()).done());
    const QString ini = QDir(home.path()).filePath(Settings::fileName());
    TestFiles::write(ini, desksSettings);
    ScriptedMessages messages;
    QString error;
    QCOMPARE(start(home.path(), DataFolder::Source::Option, messages, &error), Startup::Outcome::Open);
    const QString file = QDir::toNativeSeparators(ini);
    // Both notes come in one message joined by a newline, each naming the file, key and value.
    QCOMPARE(
        messages.shown,
        QStringList{file +
                    QStringLiteral(" 中的借期 [loans] period_days=21 已不再使用：各读者类别的借期保存在数"
                                   "据库中，由连到它的所有电脑共用，请在“馆务 → 借阅规则”中修改。\n") +
                    file +
                    QStringLiteral(" 中的馆名 [cards] library_name=城东图书室 已不再使用：馆名保存在数据库"
                                   "中，由连到它的所有电脑共用，请在“打印借阅证”中修改。")});
    QCOMPARE(TestFiles::read(ini), QByteArray("[loans]\n[window]\nscale=125\n[cards]\n"));
    // Without an upgrade, the file's 21 days and library name are not taken; the database keeps 30
    // and 图书室.
    QCOMPARE(LendingRules::defaultCategory(m_context.db).loanDays, 30);
    QCOMPARE(LendingRules::libraryName(m_context.db), QStringLiteral("图书室"));

    messages.clear();
    // The keys were removed on the first start, so there is nothing left to tell.
    QCOMPARE(start(home.path(), DataFolder::Source::Option, messages, &error), Startup::Outcome::Open);
    QVERIFY(messages.shown.isEmpty());
}

// The desk that upgrades the database gives it its values and says so in
// the upgrade's notice; they are then taken out of its file without a
// second notice.
void StartupTest::upgradeTakesTheSettingsWithoutASecondNotice() {
    QTemporaryDir home;
    const QString file = Database::filePath(home.path());
    QVERIFY(QFile::copy(TestData::database(QStringLiteral("Folivant-v1.db")), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QString ini = QDir(home.path()).filePath(Settings::fileName());
    TestFiles::write(ini, desksSettings);
    ScriptedMessages messages;
    QString error;
    QCOMPARE(start(home.path(), DataFolder::Source::Option, messages, &error), Startup::Outcome::Open);
    // The upgrade's single notice carries the taken values, such as 借期 21 天, and no separate
    // settings notice follows.
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY2(messages.shown.first().contains(QStringLiteral("借期 21 天")),
             qPrintable(messages.shown.first()));
    // Unlike a current database, the upgraded one takes the file's 21 days and its library name.
    QCOMPARE(LendingRules::defaultCategory(m_context.db).loanDays, 21);
    QCOMPARE(LendingRules::libraryName(m_context.db), QStringLiteral("城东图书室"));
    QCOMPARE(TestFiles::read(ini), QByteArray("[loans]\n[window]\nscale=125\n[cards]\n"));

    messages.clear();
    QCOMPARE(start(home.path(), DataFolder::Source::Option, messages, &error), Startup::Outcome::Open);
    QVERIFY(messages.shown.isEmpty());
}

// Builds the application object `QTest` needs and runs every slot of `StartupTest`.
QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
