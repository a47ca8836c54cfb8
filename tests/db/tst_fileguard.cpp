// While a program has the database open, nothing in it but SQLite opens the
// database's files: closing any descriptor of them would drop SQLite's locks,
// and another program would then delete the write-ahead log under the desk.
//
// The test runs itself as the other programs: `--desk DIR` is a desk that
// lends, shows a save dialog on the data folder and cancels it, then lends on
// each line it reads; `--lend DIR BARCODE CARD` lends once and ends;
// `--holder DIR BARCODE` prints the card that holds the copy.

#include "circulation/Desk.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/FileGuard.h"
#include "db/Sql.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

QSqlDatabase openAs(const QString& dataDir, const QString& name) {
    const Database::Opened opened = Database::open(dataDir, Settings::load(dataDir), name);
    if (!opened.done())
        qFatal("%s", qPrintable(opened.message));
    return opened.db;
}

int lendOnce(const QString& dataDir, const QString& barcode, const QString& card) {
    const Connection connection(QStringLiteral("lend"));
    Desk desk(openAs(dataDir, connection.name()));
    const Desk::Result lent = desk.LendBook(barcode, card);
    return lent.done() ? 0 : 1;
}

int printHolder(const QString& dataDir, const QString& barcode) {
    const Connection connection(QStringLiteral("holder"));
    const QVariant card =
        Sql::scalar(openAs(dataDir, connection.name()),
                    QStringLiteral("SELECT 阅览证 FROM 图书目录 WHERE 条形码 = ?"), {barcode});
    QTextStream(stdout) << Sql::textOf(card) << Qt::endl;
    return 0;
}

// Shows a save dialog on the data folder as the panels do, lets it list the
// folder and work out the type of every file in it, and cancels it.
void showAndCancelDialog(const QString& dataDir) {
    QFileDialog dialog(nullptr, QStringLiteral("保存图表"), dataDir, QStringLiteral("PNG (*.png)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto* model = dialog.findChild<QFileSystemModel*>();
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog, [&dialog] {
        // The types come from a thread of the model's after the listing.
        QTimer::singleShot(1500, &dialog, &QDialog::reject);
    });
    QTimer::singleShot(20000, &dialog, &QDialog::reject);
    dialog.exec();
}

int runDesk(const QString& dataDir) {
    const Connection connection(QStringLiteral("desk"));
    Desk desk(openAs(dataDir, connection.name()));
    QTextStream out(stdout);
    if (!desk.LendBook(QStringLiteral("B-1"), QStringLiteral("30001")).done())
        return 1;
    showAndCancelDialog(dataDir);
    out << "closed" << Qt::endl;
    QTextStream in(stdin);
    QString line;
    while (in.readLineInto(&line)) {
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.size() != 2)
            continue;
        const Desk::Result lent = desk.LendBook(words.at(0), words.at(1));
        out << (lent.done() ? "lent" : "refused") << Qt::endl;
    }
    return 0;
}

} // namespace

class TestFileGuard : public QObject {
    Q_OBJECT

private:
    QProcess* start(const QStringList& arguments) {
        auto* process = new QProcess(this);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(), arguments);
        return process;
    }
    // Runs a program of the test to its end; its output.
    QString run(const QStringList& arguments) {
        QProcess* process = start(arguments);
        if (!process->waitForFinished(60000) || process->exitCode() != 0)
            return QStringLiteral("failed");
        return QString::fromUtf8(process->readAllStandardOutput()).trimmed();
    }
    static QString readLine(QProcess* process) {
        while (!process->canReadLine())
            if (!process->waitForReadyRead(60000))
                return {};
        return QString::fromUtf8(process->readLine()).trimmed();
    }

    // A data folder with copies B-1 to B-3 and readers 30001 and 30002, no program on it.
    static void fill(const QString& dataDir) {
        QVERIFY(Database::create(dataDir).done());
        Connection connection(QStringLiteral("fill"));
        const QSqlDatabase db = openAs(dataDir, connection.name());
        for (int n = 1; n <= 3; ++n)
            Sql::run(db,
                     QStringLiteral("INSERT INTO 图书目录 (序号, 条形码, 书名, 金额, 所有者, 录入日期) "
                                    "VALUES (?, ?, '书', '10', '图书室', '2026-01-05')"),
                     {n, QStringLiteral("B-%1").arg(n)});
        for (int n = 1; n <= 2; ++n)
            Sql::run(db,
                     QStringLiteral("INSERT INTO 用户数据 (序号, 阅览证, 姓名, 性别, 联系电话, 地址) "
                                    "VALUES (?, ?, '读者', '男', '', '')"),
                     {n, QStringLiteral("3000%1").arg(n)});
    }

private Q_SLOTS:
    // Every way of naming the files, through every way of opening them, is refused
    // while the database is open, and SQLite goes on working; other files open.
    void onlySqliteOpensTheFiles() {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        fill(dir.path());
        const QString link = elsewhere.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(dir.path(), link));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        {
            Connection connection(QStringLiteral("guarded"));
            const QSqlDatabase db = openAs(dir.path(), connection.name());
            Sql::run(db, QStringLiteral("UPDATE 图书目录 SET 书名 = '甲' WHERE 条形码 = 'B-1'"));
            QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Folivant.db-wal"))));
            QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Folivant.db-shm"))));

            const QStringList guarded = {
                dir.filePath(QStringLiteral("Folivant.db")),
                dir.filePath(QStringLiteral("Folivant.db-wal")),
                dir.filePath(QStringLiteral("Folivant.db-shm")),
                dir.filePath(QStringLiteral("Folivant.db-journal")),
                dir.path() + QStringLiteral("/./Folivant.db-wal"),
                dir.path() + QStringLiteral("//Folivant.db"),
                link + QStringLiteral("/Folivant.db-shm"),
                QStringLiteral("Folivant.db"),
                QStringLiteral("./Folivant.db-wal"),
            };
            for (const QString& path : guarded) {
                const QByteArray name = QFile::encodeName(path);
                QVERIFY2(FileGuard::isGuarded(path), name.constData());
                QFile file(path);
                QVERIFY2(!file.open(QIODevice::ReadOnly), name.constData());
                errno = 0;
                QCOMPARE(::open(name.constData(), O_RDONLY | O_CLOEXEC), -1);
                QCOMPARE(errno, EACCES);
                QCOMPARE(::openat(AT_FDCWD, name.constData(), O_RDONLY | O_CLOEXEC), -1);
                QCOMPARE(std::fopen(name.constData(), "rb"), nullptr);
            }
            // Relative to a descriptor of the folder.
            const int folder =
                ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            QVERIFY(folder >= 0);
            QCOMPARE(::openat(folder, "Folivant.db-shm", O_RDONLY | O_CLOEXEC), -1);
            ::close(folder);

            for (const QString& name : {QStringLiteral("folivant.ini"), QStringLiteral("Folivant.db-inuse"),
                                        QStringLiteral("Folivant.db.bak"), QStringLiteral("Folivant.dbx")}) {
                QFile file(dir.filePath(name));
                QVERIFY2(file.open(QIODevice::ReadWrite), qPrintable(name));
            }

            // SQLite's own opens go around the guard: a second connection, and the
            // first one's writes seen there.
            Connection second(QStringLiteral("second"));
            const QSqlDatabase other = openAs(dir.path(), second.name());
            QCOMPARE(Sql::scalar(other, QStringLiteral("SELECT 书名 FROM 图书目录 WHERE 条形码 = 'B-1'"))
                         .toString(),
                     QStringLiteral("甲"));
        }
        QVERIFY(QDir::setCurrent(before));
        // With no connection left, the files are files again.
        QFile file(dir.filePath(QStringLiteral("Folivant.db")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!FileGuard::isGuarded(file.fileName()));
    }

    // The desk shows a save dialog on the data folder and cancels it; another
    // program lends and ends; the desk's next lend is seen at once by a third,
    // and kept after the desk is killed.
    void aDialogLeavesTheDesksLoansSeen() {
        QTemporaryDir dir;
        fill(dir.path());
        QProcess* desk = start({QStringLiteral("--desk"), dir.path()});
        QCOMPARE(readLine(desk), QStringLiteral("closed"));

        QCOMPARE(run({QStringLiteral("--lend"), dir.path(), QStringLiteral("B-3"), QStringLiteral("30002")}),
                 QString());
        desk->write("B-2 30001\n");
        QCOMPARE(readLine(desk), QStringLiteral("lent"));
        QCOMPARE(run({QStringLiteral("--holder"), dir.path(), QStringLiteral("B-2")}),
                 QStringLiteral("30001"));

        desk->kill();
        QVERIFY(desk->waitForFinished(10000));
        for (const char* barcode : {"B-1", "B-2"})
            QCOMPARE(run({QStringLiteral("--holder"), dir.path(), QLatin1String(barcode)}),
                     QStringLiteral("30001"));
        QCOMPARE(run({QStringLiteral("--holder"), dir.path(), QStringLiteral("B-3")}),
                 QStringLiteral("30002"));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() >= 3 && arguments.at(1) == QStringLiteral("--desk"))
        return runDesk(arguments.at(2));
    if (arguments.size() >= 5 && arguments.at(1) == QStringLiteral("--lend"))
        return lendOnce(arguments.at(2), arguments.at(3), arguments.at(4));
    if (arguments.size() >= 4 && arguments.at(1) == QStringLiteral("--holder"))
        return printHolder(arguments.at(2), arguments.at(3));
    TestFileGuard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fileguard.moc"
