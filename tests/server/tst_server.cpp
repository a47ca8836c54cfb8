// The server on its own: moving a data folder onto it (every row and value as
// stored, Null and empty text apart, quotes and wildcards as they are, keys
// kept, the server's keys moved past the highest, a database that holds rows
// refused), and a connection that the server ends between actions or in the
// middle of one.
#include "ScratchDatabase.h"
#include "circulation/Desk.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Schema.h"
#include "db/ServerCopy.h"
#include "db/Sql.h"

#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

namespace {

QList<QVariantList> rowsOf(const QSqlDatabase& db, const QString& statement) {
    QSqlQuery q = Sql::run(db, statement);
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.value(i).isNull() ? QVariant() : QVariant(q.value(i).toString()));
        rows << row;
    }
    return rows;
}

const QStringList everything = {
    QStringLiteral(
        "SELECT ID, 序号, 条形码, 书名, 金额, 所有者, 录入日期, 出借时间, 阅览证, 入库时间, 应还日期, "
        "标记, 标记日期 FROM 图书目录 ORDER BY ID"),
    QStringLiteral("SELECT ID, 序号, 阅览证, 姓名, 性别, 联系电话, 地址, 类别ID FROM 用户数据 ORDER BY ID"),
    QStringLiteral(
        "SELECT ID, 阅览证, 书藉ID, 条形码, 出借时间, 入库时间, 应还日期, 续借次数, 结果 FROM 借阅记录 "
        "ORDER BY ID"),
    QStringLiteral(
        "SELECT ID, 名称, 借期, 最多册数, 最多续借, 续借天数, 超期停借, 默认 FROM 读者类别 ORDER BY ID"),
    QStringLiteral("SELECT ID, 星期, 开始日, 结束日 FROM 闭馆日 ORDER BY ID"),
    QStringLiteral("SELECT ID, 项, 值 FROM 馆务设置 ORDER BY ID"),
    QStringLiteral("SELECT ID, 开始时间, 结束时间, 进行中 FROM 盘点 ORDER BY ID"),
    QStringLiteral("SELECT ID, 盘点ID, 条形码, 扫描时间, 已识别, 应在架 FROM 盘点扫描 ORDER BY ID"),
    // The copy adds its own row to the log (after the copied ones).
    QStringLiteral(
        "SELECT ID, 日志号, 服务台, 序号, 台名, 操作人, 时间, 操作, 条形码, 阅览证, 图书ID, 借阅ID, "
        "读者ID, 内容 FROM 操作日志 WHERE ID <= 8 ORDER BY ID"),
};

} // namespace

class ServerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copiesEveryValueAndKeyOnce();
    void refusesWithoutAServer();
    void lostConnectionIsOpenedAgain();
    void secondDeskWaitsForAnUpgrade();
};

void ServerTest::copiesEveryValueAndKeyOnce() {
    QTemporaryDir folder;
    const Verdict made = Database::create(folder.path());
    QVERIFY2(made.done(), qPrintable(made.message));
    {
        const Database::Opened opened = Database::open(folder.path(), Settings(), QStringLiteral("file"));
        QVERIFY2(opened.done(), qPrintable(opened.message));
        QSqlDatabase file = opened.db;
        // Keys with gaps; a copy out, one returned ("" card), one never lent (Null).
        Sql::run(file,
                 QStringLiteral(
                     "INSERT INTO 图书目录 VALUES "
                     "(5, 1, 'AB-1', '《O''Brien \\ 50% _x》', '25.5', '图书室', '2026-01-05', "
                     "'2026-03-01', 'Rd001', NULL, '2026-03-31', NULL, NULL), "
                     "(9, 2, 'AB-1', '《乙》', '', NULL, '2026-01-05', NULL, '', NULL, NULL, '遗失', "
                     "'2026-02-03'), "
                     "(12, 3, 'C-3', '《丙》', NULL, '', '', NULL, NULL, '', NULL, '损坏', '2026-01-07')"));
        // The library's own rules: a second category, closed days, its name.
        Sql::run(file, QStringLiteral("INSERT INTO 读者类别 VALUES (4, '教师', 60, 10, 3, 30, 1, NULL)"));
        Sql::run(file, QStringLiteral("INSERT INTO 闭馆日 VALUES (2, 7, NULL, NULL), (5, NULL, '2026-07-10', "
                                      "'2026-08-31')"));
        Sql::run(file, QStringLiteral("UPDATE 馆务设置 SET 值 = '第一小学图书室' WHERE 项 = '馆名'"));
        Sql::run(file,
                 QStringLiteral("INSERT INTO 用户数据 VALUES (3, 1, 'Rd001', '张三', NULL, '', NULL, 4), "
                                "(7, 2, '00002', NULL, '女', '123', '北路', NULL)"));
        Sql::run(file, QStringLiteral("INSERT INTO 借阅记录 VALUES "
                                      "(40, 'Rd001', 5, 'AB-1', '2026-03-01', NULL, '2026-03-31', 1, NULL), "
                                      "(41, '00002', 9, 'AB-1', '2026-02-01', '2026-02-03', '2026-03-03', 0, "
                                      "'遗失')"));
        // An ended stocktake and an open one, each with scans (one of a code
        // not in the catalogue, one stored before scans kept the shelf's count).
        Sql::run(file, QStringLiteral(
                           "INSERT INTO 盘点 VALUES (3, '2026-01-10 09:00:00', '2026-01-10 17:30:00', NULL), "
                           "(6, '2026-03-02 08:15:00', NULL, 1)"));
        Sql::run(file, QStringLiteral(
                           "INSERT INTO 盘点扫描 VALUES (20, 3, 'AB-1', '2026-01-10 09:01:00', 1, NULL), "
                           "(21, 6, 'c-3', '2026-03-02 08:16:00', 1, 1), "
                           "(25, 6, 'X-404', '2026-03-02 08:17:00', 0, 0)"));
        // The log, with the keys of the loan and reader it names.
        Sql::run(file,
                 QStringLiteral("INSERT INTO 操作日志 VALUES "
                                "(3, 'r-1', 'desk-a', 1, '一号台', '李老师', '2026-03-01 09:15:02', '出借', "
                                "'AB-1', 'Rd001', 5, 40, 3, NULL), "
                                "(8, 'r-2', 'desk-a', 2, '一号台', '李老师', '2026-03-01 09:20:41', "
                                "'修改图书', 'C-3', NULL, 12, NULL, NULL, '金额：10 → 12.5')"));
        file.close();
    }
    Connection(QStringLiteral("file")).release();

    // The server database as a new server's administrator hands it over: empty.
    QTemporaryDir other;
    ScratchDatabase server(other.path(), false);
    const ServerCopy::Result copied = ServerCopy::copyToServer(folder.path(), server.settings());
    QVERIFY2(copied.done(), qPrintable(copied.message));
    QCOMPARE(copied.counts, (QStringList{QStringLiteral("图书目录：3 行"), QStringLiteral("用户数据：2 行"),
                                         QStringLiteral("借阅记录：2 行"), QStringLiteral("盘点：2 行"),
                                         QStringLiteral("盘点扫描：3 行"), QStringLiteral("读者类别：2 行"),
                                         QStringLiteral("闭馆日：2 行"), QStringLiteral("馆务设置：2 行"),
                                         QStringLiteral("操作日志：2 行")}));

    {
        QSqlDatabase file = Database::open(folder.path(), Settings(), QStringLiteral("file")).db;
        QSqlDatabase target = server.open(QStringLiteral("target"));
        for (const QString& statement : everything)
            QCOMPARE(rowsOf(target, statement), rowsOf(file, statement));
        QCOMPARE(rowsOf(target, QStringLiteral("SELECT 阅览证 FROM 图书目录 WHERE 阅览证 = '' ORDER BY ID"))
                     .size(),
                 1);
        QCOMPARE(rowsOf(target, QStringLiteral("SELECT ID FROM 图书目录 WHERE 阅览证 IS NULL")).size(), 1);
        // The copy is logged on the server, past the copied rows.
        const QList<QVariantList> logged =
            rowsOf(target, QStringLiteral("SELECT 操作, 内容 FROM 操作日志 WHERE ID > 8 ORDER BY ID"));
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged.first().value(0).toString(), QStringLiteral("复制到服务器"));
        QVERIFY(logged.first().value(1).toString().contains(QStringLiteral("操作日志：2 行")));
        // New rows get keys past the copied ones.
        QCOMPARE(Sql::insert(target, QStringLiteral("INSERT INTO 借阅记录 (阅览证) VALUES ('x')")), 42);
        QVERIFY(Sql::insert(target, QStringLiteral("INSERT INTO 图书目录 (序号) VALUES (4)")) > 12);
        QCOMPARE(Sql::insert(target, QStringLiteral("INSERT INTO 盘点扫描 (盘点ID, 条形码, 扫描时间, 已识别) "
                                                    "VALUES (6, 'D-4', '2026-03-02 08:20:00', 0)")),
                 26);

        // A second copy finds rows there and writes nothing.
        const qint64 before =
            Sql::scalar(target, QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toLongLong();
        const ServerCopy::Result again = ServerCopy::copyToServer(folder.path(), server.settings());
        QVERIFY(!again.done());
        QVERIFY2(again.message.contains(QStringLiteral("已有数据")), qPrintable(again.message));
        QCOMPARE(Sql::scalar(target, QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toLongLong(), before);
        file.close();
        target.close();
    }
    Connection(QStringLiteral("file")).release();
    Connection(QStringLiteral("target")).release();
}

void ServerTest::refusesWithoutAServer() {
    QTemporaryDir folder;
    const Verdict made = Database::create(folder.path());
    QVERIFY2(made.done(), qPrintable(made.message));
    const ServerCopy::Result copied = ServerCopy::copyToServer(folder.path(), Settings());
    QVERIFY(!copied.done());
    QVERIFY2(copied.message.contains(QStringLiteral("folivant.ini")), qPrintable(copied.message));

    // A server that is not there: named, with the reason.
    Settings nowhere = TestServer::settings(QStringLiteral("nowhere"));
    nowhere.host = QStringLiteral("127.0.0.1");
    nowhere.port = 1;
    const ServerCopy::Result refused = ServerCopy::copyToServer(folder.path(), nowhere);
    QVERIFY(!refused.done());
    QVERIFY2(refused.message.contains(QStringLiteral("127.0.0.1:1")), qPrintable(refused.message));
}

void ServerTest::lostConnectionIsOpenedAgain() {
    QTemporaryDir folder;
    ScratchDatabase server(folder.path());
    {
        QSqlDatabase desk = server.open(QStringLiteral("desk"));
        Sql::run(desk, QStringLiteral("INSERT INTO 用户数据 (序号, 阅览证) VALUES (1, '00001')"));
        Sql::run(desk, QStringLiteral("INSERT INTO 图书目录 (序号, 条形码) VALUES (1, 'B-1'), (2, 'B-2')"));
        // The server ends the desk's session, and is waited for until it has.
        const auto endSession = [&] {
            const qint64 backend = Sql::scalar(desk, QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
            QString error;
            const bool ended = TestServer::onMaintenance(
                QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(backend), &error);
            if (!ended)
                qWarning("%s", qPrintable(error));
            return ended;
        };
        Desk logic(desk);

        // Between two actions: the next one opens the connection again, set up as before.
        QVERIFY(endSession());
        QVERIFY(logic.LendBook(QStringLiteral("B-1"), QStringLiteral("00001")).done());
        QCOMPARE(Sql::scalar(desk, QStringLiteral("SHOW lock_timeout")).toString(), QStringLiteral("5s"));

        // In the middle of one: it fails whole, naming the server; the next one works.
        try {
            Transaction lending(desk);
            Sql::run(desk, QStringLiteral("UPDATE 图书目录 SET 阅览证 = '00001' WHERE 条形码 = 'B-2'"));
            QVERIFY(endSession());
            Sql::run(desk, QStringLiteral("INSERT INTO 借阅记录 (阅览证, 条形码) VALUES ('00001', 'B-2')"));
            lending.commit();
            QFAIL("went on without a server connection");
        } catch (const DatabaseError& failure) {
            QVERIFY2(failure.message().contains(QStringLiteral("连接中断")) &&
                         failure.message().contains(server.settings().host),
                     qPrintable(failure.message()));
        }
        QVERIFY(
            Sql::scalar(desk, QStringLiteral("SELECT 阅览证 FROM 图书目录 WHERE 条形码 = 'B-2'")).isNull());
        QVERIFY(logic.LendBook(QStringLiteral("B-2"), QStringLiteral("00001")).done());
        QCOMPARE(Sql::scalar(desk, QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toInt(), 2);
        desk.close();
    }
    Connection(QStringLiteral("desk")).release();
}

void ServerTest::secondDeskWaitsForAnUpgrade() {
    // Two desks start on a database of the first schema. The first is in the
    // middle of its upgrade when the second opens: the second waits for it,
    // then finds nothing left to do, instead of failing on the version table
    // the first is making.
    QTemporaryDir folder;
    ScratchDatabase server(folder.path());
    // Removed as the test ends, after the handles below.
    const Connection watching(QStringLiteral("watch"));
    const Connection upgrader(QStringLiteral("first"));
    QSqlDatabase watch = server.open(watching.name());
    QSqlDatabase first = server.open(upgrader.name());
    Sql::run(first, QStringLiteral("DROP TABLE 数据库版本")); // the first schema has no version table
    {
        Transaction upgrading(first);
        upgrading.holdTables(Schema::tables());
        Sql::run(first, QStringLiteral("CREATE TABLE 数据库版本 (版本 INTEGER NOT NULL)"));
        Sql::run(first, QStringLiteral("INSERT INTO 数据库版本 (版本) VALUES (?)"), {Schema::current()});

        Database::Opened second;
        std::thread desk([&] {
            second = Database::open(folder.path(), server.settings(), QStringLiteral("second"));
            second.db.close();
            second.db = QSqlDatabase();
            Connection(QStringLiteral("second")).release();
        });
        // The second desk has come to wait for the first.
        const auto waiting = [&] {
            return Sql::scalar(watch, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                                     "current_database() AND wait_event_type = 'Lock'"))
                       .toInt() > 0;
        };
        const bool sawItWait = QTest::qWaitFor(waiting, 20000);
        upgrading.commit();
        desk.join();
        QVERIFY(sawItWait);
        QVERIFY2(second.done(), qPrintable(second.message));
    }
    QCOMPARE(Sql::scalar(watch, QStringLiteral("SELECT COUNT(*) FROM 数据库版本")).toInt(), 1);
    QCOMPARE(Schema::version(watch), Schema::current());
}

QTEST_GUILESS_MAIN(ServerTest)
#include "tst_server.moc"
