// The actions of the command line: --check on a database with planted
// faults, and --restore putting a backup back, never under a program that has
// the database open.
#include "ProgramRun.h"
#include "catalogue/Catalogue.h"
#include "cli/CommandLine.h"
#include "common/Messages.h"
#include "db/Backups.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/DatabaseLock.h"
#include "db/Schema.h"
#include "db/Sql.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The program itself, in a process of its own, given `input` on its terminal.
ProgramRun run(const QStringList& arguments, const QByteArray& input = {}) {
    // Starts the built program from the path given by FOLIVANT_BINARY and returns its exit code
    // and error text, which the tests below read as code and err.
    return runProgram(QStringLiteral(FOLIVANT_BINARY), arguments, input);
}

} // namespace

// Each test works in a fresh temporary folder holding a newly created database, and keeps its own
// connection named "cli" that is opened only when a test needs it.
class CommandLineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void checkNamesEachFaultyRow();
    void checkOfMissingDatabase();
    void restoreRoundTrip();
    void restoreRefusals_data();
    void restoreRefusals();
    void restoreAndProgramsExcludeEachOther();

private:
    // Opens lazily, so the first call after closeDb or a restore reads the file as it now is; if
    // opening fails it only warns and keeps the invalid handle, so the test's own queries then
    // fail.
    QSqlDatabase db() {
        if (!m_db.isValid()) {
            const Database::Opened opened = Database::open(m_dir->path(), Settings(), QStringLiteral("cli"));
            if (!opened.done())
                qWarning("%s", qPrintable(opened.message));
            m_db = opened.db;
        }
        return m_db;
    }
    // Drops this handle before releasing the named connection, so the next db() call opens a new
    // connection.
    void closeDb() {
        m_db.close();
        m_db = QSqlDatabase();
        Connection(QStringLiteral("cli")).release();
    }
    // Counts catalogue rows; the seed has 3, so 0 or 3 tells which database a restore left in
    // place.
    qint64 books() { return Sql::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM 图书目录")).toLongLong(); }
    // Closes the test's own connection before restoring, and supplies the answer followed by a
    // newline as the typed confirmation. Output and errors go into the same string, so one
    // contains() finds a message wherever it was printed.
    int restore(const QString& file, const QString& answer, QString* output) {
        closeDb();
        QString input = answer + QLatin1Char('\n');
        QTextStream in(&input);
        QTextStream out(output);
        QTextStream err(output);
        return CommandLine::restore(m_dir->path(), file, in, out, err);
    }
    std::unique_ptr<QTemporaryDir> m_dir;
    QSqlDatabase m_db;
};

// Seed: readers 00001 and 00002; copy B-1 out to 00001 with one open loan (no 入库时间); B-2 and B-3
// in, with an empty card and a NULL card.
void CommandLineTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    const Verdict made = Database::create(m_dir->path());
    QVERIFY2(made.done(), qPrintable(made.message));
    Sql::run(db(), QStringLiteral("INSERT INTO 用户数据 (ID, 序号, 阅览证, 姓名) VALUES (1, 1, '00001', "
                                  "'张三'), (2, 2, '00002', '李四')"));
    Sql::run(db(), QStringLiteral(
                       "INSERT INTO 图书目录 (ID, 序号, 条形码, 书名, 出借时间, 阅览证) VALUES "
                       "(1, 1, 'B-1', '《甲》', '2024-03-05', '00001'), (2, 2, 'B-2', '《乙》', NULL, ''), "
                       "(3, 3, 'B-3', '《丙》', NULL, NULL)"));
    Sql::run(db(),
             QStringLiteral("INSERT INTO 借阅记录 (ID, 阅览证, 书藉ID, 条形码, 出借时间, 入库时间) VALUES "
                            "(1, '00001', 1, 'B-1', '2024-03-05', NULL)"));
}

// Also releases the connection named folivant-check, so the next test starts without it
// registered.
void CommandLineTest::cleanup() {
    closeDb();
    Connection(QStringLiteral("folivant-check")).release();
}

void CommandLineTest::checkNamesEachFaultyRow() {
    QString output;
    QTextStream out(&output);
    // The seed as made has no faults, so check returns 0.
    QCOMPARE(CommandLine::check(m_dir->path(), out, out), 0);

    // An open loan on a copy that is in, a gap in 序号, a copy out with no
    // open loan and to a card no reader holds (its reader's card changed),
    // and a return day after today.
    Sql::run(db(), QStringLiteral("INSERT INTO 借阅记录 (ID, 阅览证, 书藉ID, 条形码, 出借时间) VALUES (7, "
                                  "'00002', 3, 'B-3', '2024-03-06')"));
    // 序号 becomes 1, 9, 3, leaving a gap.
    Sql::run(db(), QStringLiteral("UPDATE 图书目录 SET 序号 = 9 WHERE ID = 2"));
    // Giving loan 1 a return time both closes B-1's only open loan and puts its return day after
    // today.
    Sql::run(db(), QStringLiteral("UPDATE 借阅记录 SET 入库时间 = '2999-03-07' WHERE ID = 1"));
    Sql::run(db(), QStringLiteral("UPDATE 用户数据 SET 阅览证 = '00009' WHERE ID = 1"));
    closeDb();
    output.clear();
    // Status 1 means faults were found: 0 is a clean check here and 2 a missing database.
    QCOMPARE(CommandLine::check(m_dir->path(), out, out), 1);
    // The stream buffers its text until flushed, so it is flushed before the output is searched.
    out.flush();
    for (const QString& expected :
         {QStringLiteral("借阅记录 ID 7"), QStringLiteral("图书目录 ID 2 的序号"),
          QStringLiteral("书藉ID 1（条形码 B-1）借给 00001，但有 0 条"),
          QStringLiteral("书藉ID 1（条形码 B-1）借给阅览证 00001，但没有读者持有这个阅览证。"),
          QStringLiteral("借阅记录 ID 1 的入库时间 2999-03-07 在今天之后。")})
        QVERIFY2(output.contains(expected), qPrintable(output));
}

void CommandLineTest::checkOfMissingDatabase() {
    closeDb();
    QTemporaryDir empty;
    QString output;
    QTextStream out(&output);
    // The message names the database file the check expected to find.
    QCOMPARE(CommandLine::check(empty.path(), out, out), 2);
    out.flush();
    QVERIFY2(output.contains(Database::filePath(empty.path())), qPrintable(output));
}

// After clear() there is exactly one backup; the test restores it, then restores the copy that the
// restore itself makes.
void CommandLineTest::restoreRoundTrip() {
    QVERIFY(Catalogue(db()).clear().cleared);
    QCOMPARE(books(), 0);
    const QStringList copies = Backups::list(m_dir->path());
    QCOMPARE(copies.size(), 1);

    // Declined: nothing changes.
    QString output;
    // Answering "n" returns 1, leaves the empty catalogue in place and makes no backup.
    QCOMPARE(restore(copies.first(), QStringLiteral("n"), &output), 1);
    QCOMPARE(books(), 0);
    QCOMPARE(Backups::list(m_dir->path()), copies);

    output.clear();
    QCOMPARE(restore(copies.first(), QStringLiteral("y"), &output), 0);
    QVERIFY2(output.contains(copies.first()), qPrintable(output));
    QCOMPARE(books(), 3);
    QCOMPARE(Sql::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 1);
    // The replaced database, with its empty catalogue, is kept as another backup.
    const QStringList after = Backups::list(m_dir->path());
    QCOMPARE(after.size(), 2);
    QVERIFY(after.contains(copies.first()));
    // Takes whichever of the two entries is not the original backup, whatever order list() returns
    // them in.
    const QString replaced = after.at(after.indexOf(copies.first()) == 0 ? 1 : 0);
    QVERIFY2(replaced.endsWith(QStringLiteral("-before-restore.db")), qPrintable(replaced));
    QVERIFY2(output.contains(replaced), qPrintable(output));
    output.clear();
    // Restoring the before-restore copy brings back the empty catalogue, so restores can be
    // undone.
    QCOMPARE(restore(replaced, QStringLiteral("y"), &output), 0);
    QCOMPARE(books(), 0);
}

void CommandLineTest::restoreRefusals_data() {
    QTest::addColumn<QByteArray>("content");
    // Text the output must contain; an empty reason matches any output. With empty content no file
    // is written at all.
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a database") << QByteArray("PK\x03\x04 a workbook, not a database", 30) << QString();
    QTest::newRow("truncated database") << QByteArray("truncate") << QString();
    // The output must name the version one past the current schema.
    QTest::newRow("newer schema") << QByteArray("newer") << QString::number(Schema::current() + 1);
    QTest::newRow("missing file") << QByteArray() << QStringLiteral("找不到");
    // A sound backup, but the folder's settings name a server: its database is no file to replace.
    QTest::newRow("server settings") << QByteArray("server") << Messages::restoreOnlyEmbedded();
}

// Each row builds its file in another temporary folder, so the data folder itself starts
// unchanged.
void CommandLineTest::restoreRefusals() {
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir other;
    const QString file = other.filePath(QStringLiteral("backup.db"));
    // A sound copy of the database, but a settings file in the data folder naming a QPSQL server.
    if (content == "server") {
        Backups::copyTo(db(), file);
        QFile ini(QDir(m_dir->path()).filePath(Settings::fileName()));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[database]\ndriver=QPSQL\nhost=localhost\nname=folivant\n");
    } else if (content == "truncate" || content == "newer") {
        // There are no backups yet, so the empty list checked at the end shows the refused restore
        // made none.
        QVERIFY(Backups::list(m_dir->path()).isEmpty());
        Backups::copyTo(db(), file);
        if (content == "newer") {
            QSqlDatabase newer =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
            newer.setDatabaseName(file);
            QVERIFY(newer.open());
            // Records a schema version one past the current one inside the copy.
            Sql::run(newer, QStringLiteral("UPDATE 数据库版本 SET 版本 = ?"), {Schema::current() + 1});
            newer.close();
        } else {
            QFile f(file);
            QVERIFY(f.resize(f.size() / 2));
        }
        // Releases the name used by the extra connection, whose handle has gone out of scope by
        // now.
        Connection(QStringLiteral("newer")).release();
    } else if (!content.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QString output;
    // Every refusal returns 2, keeps all 3 books, makes no backup and leaves no *.restoring* file
    // behind.
    QCOMPARE(restore(file, QStringLiteral("y"), &output), 2);
    QVERIFY2(output.contains(reason), qPrintable(output));
    QCOMPARE(books(), 3);
    QVERIFY(Backups::list(m_dir->path()).isEmpty());
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.restoring*")}, QDir::Files), QStringList());
}

void CommandLineTest::restoreAndProgramsExcludeEachOther() {
    const QString dir = m_dir->path();
    const QString file = Database::filePath(dir);
    QTemporaryDir other;
    const QString backup = other.filePath(QStringLiteral("backup.db"));
    Backups::copyTo(db(), backup);
    Sql::run(db(), QStringLiteral("DELETE FROM 图书目录"));
    closeDb();
    const QStringList restoreArguments{QStringLiteral("--restore"), backup, QStringLiteral("--data-dir"),
                                       dir};

    // A desk's window is open on the database: the restore refuses and changes nothing.
    QProcess desk;
    desk.start(QStringLiteral(FOLIVANT_BINARY), {QStringLiteral("--data-dir"), dir});
    // Polls for up to 20 seconds until an exclusive lock attempt reports Busy, so the desk holds
    // the database before the restore runs.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return DatabaseLock::take(dir, DatabaseLock::Mode::Exclusive).outcome() ==
                   DatabaseLock::Outcome::Busy;
        },
        20000));
    // Refused with status 2 and the in-use message; no backup is made and the catalogue stays
    // empty.
    const ProgramRun refused = run(restoreArguments, "y\n");
    QCOMPARE(refused.code, 2);
    QVERIFY2(refused.err.contains(Messages::databaseInUse(file)), qPrintable(refused.err));
    QVERIFY(Backups::list(dir).isEmpty());
    QCOMPARE(books(), 0);
    // books() reopened the test's connection, so it is closed again before the next program runs.
    closeDb();

    // The desk ends, here as a crash would end it: the restore goes ahead.
    desk.kill();
    QVERIFY(desk.waitForFinished(20000));
    const ProgramRun restored = run(restoreArguments, "y\n");
    QVERIFY2(restored.code == 0, qPrintable(restored.err));
    QCOMPARE(books(), 3);
    closeDb();

    // While a restore waits for its answer, a program started on the folder, a desk's window or
    // --check, does not open the database.
    QProcess restoring;
    // This restore is left waiting at its confirmation prompt; the loop below collects its output
    // until the question appears.
    restoring.start(QStringLiteral(FOLIVANT_BINARY), restoreArguments);
    QString question;
    QVERIFY(QTest::qWaitFor(
        [&] {
            restoring.waitForReadyRead(100);
            question += QString::fromLocal8Bit(restoring.readAllStandardOutput());
            return question.contains(QStringLiteral("输入 y 确认"));
        },
        20000));
    // Both a plain start (a desk's window) and --check exit with 2 and the being-restored message.
    for (const QString& action : {QString(), QStringLiteral("--check")}) {
        const ProgramRun started = run(QStringList{QStringLiteral("--data-dir"), dir} +
                                       (action.isEmpty() ? QStringList() : QStringList{action}));
        QCOMPARE(started.code, 2);
        QVERIFY2(started.err.contains(Messages::databaseBeingRestored(file)), qPrintable(started.err));
    }
    // Answering y and closing the input lets the waiting restore finish with status 0.
    restoring.write("y\n");
    restoring.closeWriteChannel();
    QVERIFY(restoring.waitForFinished(20000));
    QCOMPARE(restoring.exitCode(), 0);
    // The restored database passes the check.
    QCOMPARE(run({QStringLiteral("--check"), QStringLiteral("--data-dir"), dir}).code, 0);
    // Once no program has it, the lock leaves nothing in the folder.
    QVERIFY(!QFile::exists(DatabaseLock::filePath(dir)));
}

QTEST_MAIN(CommandLineTest)
#include "tst_commandline.moc"
