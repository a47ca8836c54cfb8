// A desk on a server that restarts under it: the next action opens the
// connection again and works, the grids' own connections too; an action under
// way when the server went fails whole with its message; while the server is
// down every action says so, with the reason, and once it is back the desk
// works again. On a server of the test's own, restarted for real.
#include "FormFixture.h"
#include "TestData.h"
#include "db/Connection.h"
#include "db/DatabaseProblem.h"
#include "db/Sql.h"
#include "ui/DataGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <thread>

class ServerRestartTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { m_f.reset(); }
    void cleanupTestCase() { m_server.reset(); }

    void deskWorksAfterARestart();
    void actionUnderWayFailsWhole();
    void serverDownIsNamedUntilItIsBack();

private:
    QLineEdit* scanBox() { return m_f->find<QLineEdit>(QStringLiteral("Text3")); }
    QString label(const char* name) { return m_f->find<QLabel>(QString::fromLatin1(name))->text(); }
    void scan(const QString& code) { m_f->typeAndEnter(scanBox(), code); }
    int openLoans() {
        return m_f->scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录 WHERE 入库时间 IS NULL")).toInt();
    }

    std::unique_ptr<TestServer::OwnServer> m_server;
    std::unique_ptr<FormFixture> m_f;
};

void ServerRestartTest::initTestCase() {
    m_server =
        std::make_unique<TestServer::OwnServer>(TestData::source(QStringLiteral("scripts/test-server.sh")));
    QVERIFY2(m_server->error().isEmpty(), qPrintable(m_server->error()));
}

// The reader 10001 current at the desk, with A-1 lent; B-1 and C-1 free.
void ServerRestartTest::init() {
    m_f = std::make_unique<FormFixture>();
    m_f->addReader(QStringLiteral("10001"), QStringLiteral("甲"));
    for (const char* barcode : {"A-1", "B-1", "C-1"})
        m_f->addBook(QString::fromLatin1(barcode), QStringLiteral("《书》"));
    m_f->trigger(QStringLiteral("tushuchujie"));
    scan(QStringLiteral("10001"));
    scan(QStringLiteral("A-1"));
    QCOMPARE(m_f->messages.shown, QStringList());
    QCOMPARE(openLoans(), 1);
}

void ServerRestartTest::deskWorksAfterARestart() {
    QVERIFY2(m_server->restart(), qPrintable(m_server->error()));

    scan(QStringLiteral("B-1"));
    QCOMPARE(m_f->messages.shown, QStringList());
    QCOMPARE(label("Label18"), QStringLiteral("出借"));
    QCOMPARE(openLoans(), 2);
    QCOMPARE(m_f->find<DataGrid>(QStringLiteral("MSHFlexGrid2"))->rowCountAll(), 2);
    // The other panels' grids read through connections of their own, made before the restart.
    m_f->trigger(QStringLiteral("tushuluru"));
    QCOMPARE(m_f->messages.shown, QStringList());
    QCOMPARE(m_f->find<DataGrid>(QStringLiteral("MSHFlexGrid1"))->rowCountAll(), 3);
}

void ServerRestartTest::actionUnderWayFailsWhole() {
    FormFixture& f = *m_f;
    // The desk waits for another desk long enough for the server to go meanwhile.
    Sql::run(f.db(), QStringLiteral("SET lock_timeout = '60s'"));
    QSqlDatabase other = f.scratch().open(QStringLiteral("other-desk"));
    {
        Transaction holding(other);
        holding.holdTables({QStringLiteral("图书目录"), QStringLiteral("借阅记录")});
        // Once the desk waits for the tables, the server restarts.
        bool sawItWait = false;
        std::thread restarter([&] {
            const QString name = QStringLiteral("watch");
            {
                QSqlDatabase watch = f.scratch().open(name);
                sawItWait = QTest::qWaitFor(
                    [&] {
                        return Sql::scalar(watch,
                                           QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE "
                                                          "datname = current_database() AND "
                                                          "wait_event_type = 'Lock'"))
                                   .toInt() > 0;
                    },
                    20000);
                watch.close();
            }
            Connection(name).release();
            m_server->restart();
        });
        scan(QStringLiteral("B-1"));
        restarter.join();
        QVERIFY(sawItWait);
        QVERIFY2(m_server->error().isEmpty(), qPrintable(m_server->error()));
    }
    other.close();
    other = QSqlDatabase();
    Connection(QStringLiteral("other-desk")).release();

    // The server's shutdown ends every session. Now and then it ends the
    // other desk's first, and the lend gets the tables and is written whole
    // just before its own session ends: never a part of it either way.
    const QString holder =
        f.scalar(QStringLiteral("SELECT 阅览证 FROM 图书目录 WHERE 条形码 = 'B-1'")).toString();
    if (!holder.isEmpty()) {
        QCOMPARE(holder, QStringLiteral("10001"));
        QCOMPARE(openLoans(), 2);
        QCOMPARE(
            f.scalar(QStringLiteral("SELECT COUNT(*) FROM 操作日志 WHERE 操作 = '出借' AND 条形码 = 'B-1'"))
                .toInt(),
            1);
        return;
    }
    QCOMPARE(f.messages.shown.size(), 1);
    const QString shown = f.messages.shown.first();
    QVERIFY2(shown.startsWith(QStringLiteral("出借没有完成：")) && shown.contains(QStringLiteral("连接中断")),
             qPrintable(shown));
    QCOMPARE(label("Label18"), QString());
    // Nothing of it was written; the next scan lends.
    QCOMPARE(openLoans(), 1);
    QVERIFY(
        f.scalar(QStringLiteral("SELECT 阅览证 FROM 图书目录 WHERE 条形码 = 'B-1'")).toString().isEmpty());
    f.messages.clear();
    scan(QStringLiteral("B-1"));
    QCOMPARE(f.messages.shown, QStringList());
    QCOMPARE(label("Label18"), QStringLiteral("出借"));
    QCOMPARE(openLoans(), 2);
}

void ServerRestartTest::serverDownIsNamedUntilItIsBack() {
    QVERIFY2(m_server->stop(), qPrintable(m_server->error()));
    for (const char* barcode : {"B-1", "C-1"}) {
        m_f->messages.clear();
        scan(QString::fromLatin1(barcode));
        QCOMPARE(m_f->messages.shown.size(), 1);
        // The server named, and why it can't be reached: each time, not only the first.
        const QString shown = m_f->messages.shown.first();
        const QString cause = shown.section(QStringLiteral("此次操作没有完成："), 1).trimmed();
        QVERIFY2(shown.contains(QStringLiteral("连接中断")) &&
                     shown.contains(DatabaseProblem::fileOf(m_f->db())) && !cause.isEmpty(),
                 qPrintable(shown));
    }
    QVERIFY2(m_server->start(), qPrintable(m_server->error()));
    m_f->messages.clear();
    scan(QStringLiteral("B-1"));
    QVERIFY2(m_f->messages.shown.isEmpty(), qPrintable(m_f->messages.shown.join(u'\n')));
    QCOMPARE(label("Label18"), QStringLiteral("出借"));
    QCOMPARE(openLoans(), 2);
}

QTEST_MAIN(ServerRestartTest)
#include "tst_serverrestart.moc"
