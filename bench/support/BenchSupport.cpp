/*
 * Builds the benchmark databases, runs timed work on them and prints the figures. createFilled
 * creates the file through a connection of its own: fill writes copies, readers and loans in one
 * transaction, an optional Fill adds further tables, and with QPSQL the closed file is copied onto
 * a fresh server database. FilledWindow puts this in a temporary folder and shows a MainWindow on
 * the "bench" connection; its destructor closes that connection before dropping any server
 * database. measure, figures and print turn repeated runs into median and 99th-percentile lines,
 * with processor time from the process clock and peak memory from /proc.
 */
#include "BenchSupport.h"

#include "TestServer.h"
#include "app/MainWindow.h"
#include "common/Dates.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/ServerCopy.h"
#include "db/Sql.h"
#include "settings/Settings.h"

#include <QCoreApplication>

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <string>

namespace Bench {

void fill(QSqlDatabase db, const Size& size) {
    // The fixed seed makes the random parts (entry days, returned loans) repeat from run to run,
    // while every date is still counted back from the current day.
    QRandomGenerator rng(20261213);
    const QDate today = QDate::currentDate();
    // Filling only: a large page cache, no syncing; the figures are taken with the program's own settings.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size=-400000"));
    QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=OFF"));
    Transaction transaction(db);
    // Consecutive ids share a barcode: with 100,000 copies and 20,000 barcodes this is 5, so ids
    // 1..5 get barcode(0) and ids 6..10 get barcode(1).
    const int perBook = qMax(1, size.copies / size.barcodes);
    {
        QSqlQuery q = Sql::prepare(
            db, QStringLiteral(
                    "INSERT INTO 图书目录 (ID, 序号, 条形码, 书名, 金额, 所有者, 录入日期, 出借时间, 阅览证) "
                    "VALUES (?, ?, ?, ?, ?, '图书室', ?, ?, ?)"));
        for (int id = 1; id <= size.copies; ++id) {
            const int book = (id - 1) / perBook;
            q.bindValue(0, id);
            q.bindValue(1, id);
            q.bindValue(2, barcode(book));
            q.bindValue(3, QStringLiteral("《图书馆藏第%1号书》").arg(book));
            q.bindValue(4, QString::number(10 + book % 90));
            q.bindValue(5, Dates::toStored(today.addDays(-int(rng.bounded(2000)))));
            // about one copy in ten is out, with a reader chosen from its key
            if (id % 10 == 3) {
                q.bindValue(6, Dates::toStored(today.addDays(-(id % 60))));
                q.bindValue(7, card((id * 7) % size.readers));
            } else {
                q.bindValue(6, QVariant());
                // Copies with id % 10 == 5 are on the shelf but hold an empty card instead of
                // NULL, so both forms of "no reader" occur in the catalogue.
                q.bindValue(7, id % 10 == 5 ? QVariant(QStringLiteral("")) : QVariant());
            }
            Sql::exec(q);
        }
    }
    {
        QSqlQuery q = Sql::prepare(
            db,
            QStringLiteral(
                "INSERT INTO 用户数据 (序号, 阅览证, 姓名, 性别, 联系电话, 地址) VALUES (?, ?, ?, ?, ?, ?)"));
        const QStringList surnames{"王", "李", "张", "刘", "陈", "杨", "赵", "黄"};
        for (int r = 0; r < size.readers; ++r) {
            q.bindValue(0, r + 1);
            q.bindValue(1, card(r));
            q.bindValue(2, QString(surnames[r % surnames.size()] + QStringLiteral("读者%1").arg(r)));
            q.bindValue(3, r % 2 ? QStringLiteral("男") : QStringLiteral("女"));
            q.bindValue(4, QStringLiteral("0431%1").arg(r, 7, 10, QLatin1Char('0')));
            q.bindValue(5, QStringLiteral("长春路%1号").arg(r));
            Sql::exec(q);
        }
    }
    {
        QSqlQuery q = Sql::prepare(
            db,
            QStringLiteral(
                "INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间, 入库时间) VALUES (?, ?, ?, ?, ?)"));
        int written = 0;
        // the open loans of the copies that are out
        for (int id = 3; id <= size.copies && written < size.loans; id += 10, ++written) {
            q.bindValue(0, card((id * 7) % size.readers));
            q.bindValue(1, id);
            q.bindValue(2, barcode((id - 1) / perBook));
            q.bindValue(3, Dates::toStored(today.addDays(-(id % 60))));
            q.bindValue(4, QVariant());
            Sql::exec(q);
        }
        // returned loans of the past years
        for (; written < size.loans; ++written) {
            const int id = 1 + int(rng.bounded(size.copies));
            // Lent between 60 and 1,859 days ago and returned 0 to 39 days later, so every one of
            // these loans was back before the current day.
            const QDate lent = today.addDays(-60 - int(rng.bounded(1800)));
            q.bindValue(0, card(int(rng.bounded(size.readers))));
            q.bindValue(1, id);
            q.bindValue(2, barcode((id - 1) / perBook));
            q.bindValue(3, Dates::toStored(lent));
            q.bindValue(4, Dates::toStored(lent.addDays(int(rng.bounded(40)))));
            Sql::exec(q);
        }
    }
    transaction.commit();
    // ANALYZE gives the planner statistics for the new rows; the checkpoint then writes the log
    // into the file and empties it, before the bulk-load settings are put back.
    QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
    QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size=-2000"));
    QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=FULL"));
}

void fillLog(QSqlDatabase db, int rows, int barcodes, int readers) {
    QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size=-400000"));
    QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=OFF"));
    Transaction transaction(db);
    // A recursive CTE counts i from 0 to rows-1 in one statement. For example, i = 13 goes to
    // "desk-1" with 序号 4, at 08:00 plus 1,235 s, and is a lost mark because i % 100 == 13 is
    // tested before the renewal and lend/return cases.
    Sql::run(db,
             QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                 "INSERT INTO 操作日志 (日志号, 服务台, 序号, 台名, 操作人, 时间, 操作, 条形码, 阅览证, "
                 "图书ID, 借阅ID, 读者ID, 内容) "
                 "SELECT printf('%08x-0000-7000-8000-%012x', i, i * 7919), 'desk-' || (i % 4), i / 4 + 1, "
                 "CASE i % 4 WHEN 0 THEN '一楼服务台' WHEN 1 THEN '二楼服务台' WHEN 2 THEN '阅览室' "
                 "ELSE '少儿部' END, "
                 "CASE WHEN i % 1000 = 7 THEN '代班馆员' ELSE '馆员' || (i % 4) || '-' || (i / 4 % 2) END, "
                 "strftime('%Y-%m-%d %H:%M:%S', '2023-06-01 08:00:00', '+' || (i * 95) || ' seconds'), "
                 "CASE WHEN i % 20000 = 11 THEN '删除图书' WHEN i % 100 = 13 THEN '遗失' "
                 "WHEN i % 20 = 1 THEN '续借' WHEN i % 2 = 0 THEN '出借' ELSE '归还' END, "
                 "'97875' || printf('%08d', i % %2), printf('%05d', i * 7 % %3), "
                 "i % 100000 + 1, i / 2 + 1, i * 7 % %3 + 1, "
                 "CASE WHEN i % 20 = 1 THEN '应还日期：2026-05-01 → 2026-05-31' END FROM n")
                 .arg(rows - 1)
                 .arg(barcodes)
                 .arg(readers));
    transaction.commit();
    QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
    QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size=-2000"));
    QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=FULL"));
}

void createFilled(const QString& dataDir, const Size& size, const Fill& more) {
    const Verdict made = Database::create(dataDir);
    if (!made.done())
        qFatal("%s", qPrintable(made.message));
    {
        // The block ends every QSqlDatabase copy of "bench-fill" before the connection is released
        // below.
        const Database::Opened opened = Database::open(dataDir, Settings(), QStringLiteral("bench-fill"));
        if (!opened.done())
            qFatal("%s", qPrintable(opened.message));
        QSqlDatabase db = opened.db;
        QElapsedTimer timer;
        timer.start();
        fill(db, size);
        if (more)
            more(db);
        std::printf("# database: %d copies, %d barcodes, %d readers, %d loans, filled in %.1f s\n",
                    size.copies, size.barcodes, size.readers, size.loans, double(timer.elapsed()) / 1000.0);
        db.close();
    }
    Connection(QStringLiteral("bench-fill")).release();
    // Moved only after the release, so the file is closed when it is copied.
    if (engine() == QStringLiteral("QPSQL"))
        moveToServer(dataDir);
    // malloc_trim hands the filling's freed heap back to the system, and the reset makes the peak
    // memory count from this point.
    malloc_trim(0); // give the filling's page cache back before counting anew
    resetPeakRss();
}

QString engine() {
    // Any other value, including none, selects SQLite.
    return qEnvironmentVariable("FOLIVANT_BENCH_ENGINE") == QStringLiteral("QPSQL")
               ? QStringLiteral("QPSQL")
               : QStringLiteral("QSQLITE");
}

namespace {

// Stops the bench when the statement fails on the server's maintenance database.
void onServer(const QString& statement) {
    QString error;
    if (!TestServer::onMaintenance(statement, &error))
        qFatal("%s", qPrintable(error));
}

} // namespace

void moveToServer(const QString& dataDir) {
    // The process id makes the name unique to this run, and the drop first clears a database that
    // a previous process with the same id left behind.
    const QString name = QStringLiteral("folivant_bench_%1").arg(QCoreApplication::applicationPid());
    onServer(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    onServer(QStringLiteral("CREATE DATABASE %1").arg(name));
    const Settings server = TestServer::settings(name);
    QElapsedTimer timer;
    timer.start();
    const ServerCopy::Result copied = ServerCopy::copyToServer(dataDir, server);
    if (!copied.done())
        qFatal("%s", qPrintable(copied.message));
    std::printf("# copied to the server (--copy-to-server) in %.1f s: %s\n", double(timer.elapsed()) / 1000.0,
                qPrintable(copied.counts.join(QStringLiteral(", "))));
    // From here on, dataDir's settings name the server database, so openDatabase connects to the
    // server rather than to the file.
    TestServer::nameIn(dataDir, server);
    QSqlDatabase db = openDatabase(dataDir);
    // The copy's commit in the server's log first (a throwaway server commits
    // without waiting for it): only then can its rows be marked visible to
    // all, as they are on a server in use, and an index alone serve them.
    QSqlQuery(db).exec(QStringLiteral("CHECKPOINT"));
    QSqlQuery(db).exec(QStringLiteral("VACUUM ANALYZE"));
    db.close();
    // The handle is emptied before "bench" is released, so that panelContext can later open that
    // connection name anew.
    db = QSqlDatabase();
    Connection(QStringLiteral("bench")).release();
}

void dropServerDatabase(const QString& dataDir) {
    const Settings settings = Settings::load(dataDir);
    // A folder on SQLite has nothing to drop; its file goes with the temporary folder.
    if (settings.engine == Engine::PostgreSQL)
        onServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(settings.databaseName));
}

QSqlDatabase openDatabase(const QString& dataDir) {
    const Database::Opened opened = Database::open(dataDir, Settings::load(dataDir), QStringLiteral("bench"));
    if (!opened.done())
        qFatal("%s", qPrintable(opened.message));
    return opened.db;
}

void resetPeakRss() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing "5" to clear_refs resets the kernel's peak resident size (VmHWM). When the file
    // cannot be opened the peak keeps counting from the process start.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Takes the samples by value, so sorting leaves the caller's vector untouched; an empty series
// gives zeros.
Figures figures(std::vector<double> samples) {
    Figures f;
    if (samples.empty())
        return f;
    std::sort(samples.begin(), samples.end());
    // For an even count this is the upper middle value: 4 samples give index 2.
    f.median = samples[samples.size() / 2];
    // Index floor(n * 0.99), capped at n - 1: 200 samples give index 198, while 100 or fewer
    // samples give the largest value.
    f.p99 = samples[std::min(samples.size() - 1, size_t(double(samples.size()) * 0.99))];
    return f;
}

void print(const char* figure, const std::vector<double>& samples) {
    const Figures f = figures(samples);
    std::printf("%s median_ms=%.3f p99_ms=%.3f n=%zu\n", figure, f.median, f.p99, samples.size());
    std::fflush(stdout);
}

double cpuMs() {
    timespec now{};
    // Counts the processor time of all threads of this process, not the time it spent waiting.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void measure(const char* figure, int repetitions, const std::function<void()>& work) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        // Each run's processor time is read just before the wall timer starts and again just after
        // it stops, so the two figures cover the same work.
        const double cpuBefore = cpuMs();
        timer.start();
        work();
        wall.push_back(elapsedMs(timer));
        cpu.push_back(cpuMs() - cpuBefore);
    }
    print(figure, wall);
    print((std::string(figure) + "_cpu").c_str(), cpu);
}

void printOnce(const char* figure, double milliseconds) {
    std::printf("%s ms=%.3f\n", figure, milliseconds);
    std::fflush(stdout);
}

double peakRssMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

PanelContext panelContext(const QString& dataDir, bool repeatGuard) {
    PanelContext context;
    context.dataDir = dataDir;
    // No pause between steps, so the figures measure work rather than waiting.
    context.settings.pauseMilliseconds = 0;
    if (!repeatGuard)
        context.settings.repeatGuardMilliseconds = 0;
    context.settings.openExportedWorkbook = false;
    context.db = openDatabase(dataDir);
    return context;
}

FilledWindow::FilledWindow(const Size& size, const Fill& more, bool repeatGuard) {
    // The database and any server copy must be complete before panelContext opens "bench" on them.
    createFilled(m_dir.path(), size, more);
    m_form = std::make_unique<MainWindow>(panelContext(m_dir.path(), repeatGuard), &m_messages);
    m_form->show();
}

FilledWindow::~FilledWindow() {
    // The window goes first so none of its panels still uses "bench" when that connection is
    // closed; the server database is dropped last, with FORCE for any session that remains.
    m_form.reset();
    QSqlDatabase::database(QStringLiteral("bench"), false).close();
    dropServerDatabase(m_dir.path());
}

void FilledWindow::reportMessages() const {
    if (!m_messages.shown.isEmpty())
        std::printf("# unexpected messages: %lld, first: %s\n", qlonglong(m_messages.shown.size()),
                    qPrintable(m_messages.shown.first()));
}

} // namespace Bench
