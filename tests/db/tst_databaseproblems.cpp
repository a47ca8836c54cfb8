// What the database layer says when the file or its folder misbehaves, with
// real folders and files in each state, and that a write which fails loses
// nothing.
//
// The tests run as root in CI, and root ignores file permissions, so each
// state is made the way the kernel enforces it for root too: a read-only
// folder is a read-only bind mount of the folder, a read-only file is marked
// immutable (chattr +i), an unreadable file is read by the unprivileged user
// "nobody" (the process drops its user id for the check and takes it back),
// a full disk is a small tmpfs. Run as another user, plain permissions make
// the first three; the full disk then needs a mount and is skipped.
#include "TestFiles.h"
#include "circulation/Desk.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Sql.h"
#include "rules/Invariants.h"

#include <QFile>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class State {
    Missing,
    NoFolder,
    TextFile,
    Damaged,
    ReadOnlyFolder,
    ReadOnlyFile,
    UnreadableFile,
    OtherDatabase
};

const QString connection = QStringLiteral("probe");
constexpr uid_t nobody = 65534;

bool isRoot() {
    return ::geteuid() == 0;
}

// A folder mounted over itself read-only for as long as this lives.
class ReadOnlyBind {
public:
    explicit ReadOnlyBind(const QString& folder) : m_folder(QFile::encodeName(folder)) {
        m_mounted = ::mount(m_folder.constData(), m_folder.constData(), nullptr, MS_BIND, nullptr) == 0;
        if (m_mounted &&
            ::mount(nullptr, m_folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            release();
    }
    ~ReadOnlyBind() { release(); }
    bool ok() const { return m_mounted; }

private:
    void release() {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
        m_mounted = false;
    }
    QByteArray m_folder;
    bool m_mounted = false;
};

// A small tmpfs over the folder for as long as this lives.
class SmallDisk {
public:
    SmallDisk(const QString& folder, const char* size) : m_folder(QFile::encodeName(folder)) {
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, size) == 0;
    }
    ~SmallDisk() {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    bool ok() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// The process as the user "nobody" (real and effective id) while this lives;
// the saved id stays root so that the destructor can take it back.
class AsNobody {
public:
    AsNobody() { m_dropped = isRoot() && ::setresuid(nobody, nobody, 0) == 0; }
    ~AsNobody() {
        if (m_dropped && ::setresuid(0, 0, 0) != 0)
            qFatal("could not take the root user id back");
    }

private:
    bool m_dropped = false;
};

// The file marked immutable for as long as this lives: no one, root included,
// may write it.
class Immutable {
public:
    explicit Immutable(const QString& file) {
        m_fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
        if (m_fd < 0 || ::ioctl(m_fd, FS_IOC_GETFLAGS, &m_flags) != 0)
            return;
        int flags = m_flags | FS_IMMUTABLE_FL;
        m_set = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ~Immutable() {
        if (m_set)
            ::ioctl(m_fd, FS_IOC_SETFLAGS, &m_flags);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ok() const { return m_set; }

private:
    int m_fd = -1;
    int m_flags = 0;
    bool m_set = false;
};

QString openError(const QString& dataDir) {
    QString error;
    {
        const Database::Opened opened = Database::open(dataDir, Settings{}, connection);
        error = opened.message;
    }
    Connection(connection).release();
    return error;
}

// Fills the file system of the folder until nothing more can be written.
bool fill(const QString& folder) {
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    return true;
}

} // namespace

class DatabaseProblemsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A test that stopped half-way leaves no connection behind.
    void cleanup() {
        Connection(QStringLiteral("holder")).release();
        Connection(connection).release();
    }
    void openNamesTheCause_data();
    void openNamesTheCause();
    void failedWriteRollsBack_data();
    void failedWriteRollsBack();
    void settingsNameTheEngine_data();
    void settingsNameTheEngine();
};

void DatabaseProblemsTest::openNamesTheCause_data() {
    QTest::addColumn<State>("state");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<bool>("advisesInit");
    QTest::newRow("no file") << State::Missing << QStringLiteral("找不到数据库文件") << true;
    // A mistyped --data-dir: nothing is there to be barred from.
    QTest::newRow("no data folder") << State::NoFolder << QStringLiteral("找不到数据库文件") << true;
    QTest::newRow("a text file named Folivant.db")
        << State::TextFile << QStringLiteral("不是数据库文件") << false;
    QTest::newRow("database with a broken first page") << State::Damaged << QStringLiteral("已损坏") << false;
    QTest::newRow("healthy database in a read-only folder")
        << State::ReadOnlyFolder << QStringLiteral("所在的文件夹") << false;
    QTest::newRow("read-only file") << State::ReadOnlyFile << QStringLiteral("写入这个文件的权限") << false;
    QTest::newRow("file the user may not read")
        << State::UnreadableFile << QStringLiteral("没有读写数据库文件") << false;
    QTest::newRow("another program's database")
        << State::OtherDatabase << QStringLiteral("缺少数据表") << false;
}

void DatabaseProblemsTest::openNamesTheCause() {
    QFETCH(State, state);
    QFETCH(QString, cause);
    QFETCH(bool, advisesInit);
    QTemporaryDir dir;
    const QString dataDir = state == State::NoFolder ? dir.filePath(QStringLiteral("typo")) : dir.path();
    const QString file = Database::filePath(dataDir);
    switch (state) {
    case State::Missing:
    case State::NoFolder:
        break;
    case State::TextFile: {
        QFile text(file);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("条形码,书名\nA-1,围城\n");
        break;
    }
    case State::ReadOnlyFolder:
    case State::ReadOnlyFile:
    case State::UnreadableFile: {
        const Verdict made = Database::create(dir.path());
        QVERIFY2(made.done(), qPrintable(made.message));
        break;
    }
    case State::Damaged: {
        // The header stays, the page header of the table list behind it is overwritten.
        const Verdict made = Database::create(dir.path());
        QVERIFY2(made.done(), qPrintable(made.message));
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        damaged.seek(100);
        damaged.write(QByteArray(40, '\xff'));
        break;
    }
    case State::OtherDatabase: {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(file);
        QVERIFY(other.open());
        QSqlQuery(other).exec(QStringLiteral("CREATE TABLE notes (text TEXT)"));
        other.close();
        other = QSqlDatabase();
        Connection(QStringLiteral("other")).release();
        break;
    }
    }
    const QByteArray before = TestFiles::read(file);

    QString shown;
    if (state == State::ReadOnlyFolder) {
        if (isRoot()) {
            ReadOnlyBind readOnly(dir.path());
            if (!readOnly.ok())
                QSKIP(
                    "a read-only bind mount of the folder is not allowed here (root without CAP_SYS_ADMIN)");
            shown = openError(dir.path());
        } else {
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
            shown = openError(dir.path());
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    } else if (state == State::ReadOnlyFile) {
        if (isRoot()) {
            Immutable readOnly(file);
            if (!readOnly.ok())
                QSKIP("the file system of the temporary folder can't mark a file immutable (chattr +i)");
            shown = openError(dir.path());
        } else {
            QFile::setPermissions(file, QFile::ReadOwner);
            shown = openError(dir.path());
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        }
    } else if (state == State::UnreadableFile) {
        // The folder may be entered by anyone, the file read by its owner only.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadOther | QFile::ExeOther);
        const bool root = isRoot();
        QFile::setPermissions(file, root ? QFile::ReadOwner | QFile::WriteOwner : QFile::Permissions());
        {
            AsNobody unprivileged;
            if (root && isRoot())
                QSKIP("the test can't take the user id of nobody here");
            shown = openError(dir.path());
        }
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    } else {
        shown = openError(dataDir);
    }

    QVERIFY2(!shown.isEmpty(), "the database opened");
    QVERIFY2(shown.contains(file), qPrintable(shown));
    QVERIFY2(shown.contains(cause), qPrintable(shown));
    QCOMPARE(shown.contains(QStringLiteral("--init")), advisesInit);
    // Looking never changes the file, nor makes one where there was none.
    QCOMPARE(TestFiles::read(file), before);
    QCOMPARE(QFile::exists(file), state != State::Missing && state != State::NoFolder);
    QCOMPARE(QFileInfo::exists(dataDir), state != State::NoFolder); // nor a folder
}

void DatabaseProblemsTest::failedWriteRollsBack_data() {
    QTest::addColumn<DatabaseProblem::Kind>("problem");
    QTest::addColumn<QString>("cause");
    QTest::newRow("held write lock of another connection")
        << DatabaseProblem::Kind::Locked << QStringLiteral("正被另一个程序或另一台服务台占用");
    QTest::newRow("disk full") << DatabaseProblem::Kind::DiskFull << QStringLiteral("磁盘已满");
    QTest::newRow("file made read-only while open")
        << DatabaseProblem::Kind::ReadOnlyFile << QStringLiteral("是只读的，无法写入");
}

void DatabaseProblemsTest::failedWriteRollsBack() {
    QFETCH(DatabaseProblem::Kind, problem);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    std::unique_ptr<SmallDisk> disk;
    if (problem == DatabaseProblem::Kind::DiskFull) {
        if (!isRoot())
            QSKIP("a full disk needs a small tmpfs, which only root may mount");
        disk = std::make_unique<SmallDisk>(dir.path(), "size=1m");
        if (!disk->ok())
            QSKIP("mounting a small tmpfs is not allowed here (root without CAP_SYS_ADMIN)");
    }
    if (problem == DatabaseProblem::Kind::ReadOnlyFile && !isRoot())
        QSKIP("permissions don't stop a file that is already open; only root may mark it immutable");
    const Verdict made = Database::create(dir.path());
    QVERIFY2(made.done(), qPrintable(made.message));
    {
        const Database::Opened opened = Database::open(dir.path(), Settings{}, connection);
        QVERIFY2(opened.done(), qPrintable(opened.message));
        QSqlDatabase db = opened.db;
        Sql::run(db, QStringLiteral("INSERT INTO 用户数据 (序号, 阅览证, 姓名) VALUES (1, '00001', '张三')"));
        Sql::run(db,
                 QStringLiteral("INSERT INTO 图书目录 (序号, 条形码, 书名) VALUES (1, 'B-1', '《围城》')"));
        Desk desk(db);

        const QString holder = QStringLiteral("holder");
        {
            const Database::Opened openedOther = Database::open(dir.path(), Settings{}, holder);
            QVERIFY2(openedOther.done(), qPrintable(openedOther.message));
            QSqlDatabase other = openedOther.db;
            // The database and its write-ahead log, marked immutable while open.
            std::unique_ptr<Immutable> readOnlyFile;
            std::unique_ptr<Immutable> readOnlyLog;
            if (problem == DatabaseProblem::Kind::Locked) {
                // The wait for the lock, shortened from the program's own.
                Sql::run(db, QStringLiteral("PRAGMA busy_timeout=100"));
                Sql::run(other, QStringLiteral("BEGIN IMMEDIATE"));
            } else if (problem == DatabaseProblem::Kind::DiskFull) {
                QVERIFY(fill(dir.path()));
            } else {
                const QString file = Database::filePath(dir.path());
                readOnlyFile = std::make_unique<Immutable>(file);
                readOnlyLog = std::make_unique<Immutable>(file + QStringLiteral("-wal"));
                if (!readOnlyFile->ok() || !readOnlyLog->ok())
                    QSKIP("the file system of the temporary folder can't mark a file immutable (chattr +i)");
            }

            try {
                (void)desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001"));
                QFAIL("the lending was written");
            } catch (const DatabaseError& failure) {
                QCOMPARE(failure.problem(), problem);
                QVERIFY2(failure.message().contains(Database::filePath(dir.path())),
                         qPrintable(failure.message()));
                QVERIFY2(failure.message().contains(cause), qPrintable(failure.message()));
            }

            if (problem == DatabaseProblem::Kind::Locked)
                Sql::run(other, QStringLiteral("ROLLBACK"));
            else if (problem == DatabaseProblem::Kind::DiskFull)
                QVERIFY(QFile::remove(dir.filePath(QStringLiteral("filler"))));
            readOnlyFile.reset();
            readOnlyLog.reset();
            other.close();
        }
        Connection(holder).release();

        // Nothing of the lending stayed, and it goes through once the cause is gone.
        QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 0);
        QVERIFY(Sql::scalar(db, QStringLiteral("SELECT 出借时间 FROM 图书目录")).isNull());
        QVERIFY(Invariants::check(db).isEmpty());
        QCOMPARE(desk.LendBook(QStringLiteral("B-1"), QStringLiteral("00001")).outcome, Desk::Outcome::Lent);
        QVERIFY(Invariants::check(db).isEmpty());
        db.close();
    }
    Connection(connection).release();
}

QTEST_GUILESS_MAIN(DatabaseProblemsTest)
void DatabaseProblemsTest::settingsNameTheEngine_data() {
    QTest::addColumn<QVariant>("driver"); // invalid: folivant.ini does not name one
    QTest::addColumn<QString>("opened");  // the engine, or what the refusal names
    QTest::newRow("none") << QVariant() << QStringLiteral("QSQLITE");
    QTest::newRow("the file") << QVariant(QStringLiteral("QSQLITE")) << QStringLiteral("QSQLITE");
    QTest::newRow("the server, typed by hand")
        << QVariant(QStringLiteral("qpsql")) << QStringLiteral("QPSQL");
    QTest::newRow("another engine") << QVariant(QStringLiteral("QMYSQL")) << QStringLiteral("driver=QMYSQL");
}

void DatabaseProblemsTest::settingsNameTheEngine() {
    QFETCH(QVariant, driver);
    QFETCH(QString, opened);
    QTemporaryDir dir;
    QVERIFY(Database::create(dir.path()).done());
    if (driver.isValid()) {
        QSettings ini(dir.filePath(Settings::fileName()), QSettings::IniFormat);
        ini.setValue(QStringLiteral("database/driver"), driver);
    }
    const Settings settings = Settings::load(dir.path());
    if (!settings.unknownDriver.isEmpty()) {
        // Named, and nothing opened: not the file in the folder either.
        const Database::Opened refused = Database::open(dir.path(), settings, connection);
        QVERIFY(!refused.done());
        QVERIFY2(refused.message.contains(opened) && refused.message.contains(Settings::fileName()),
                 qPrintable(refused.message));
        QVERIFY(!QSqlDatabase::contains(connection));
        return;
    }
    QCOMPARE(driverOf(settings.engine), opened);
}

#include "tst_databaseproblems.moc"
