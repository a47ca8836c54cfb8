// Several desks at once on one database: four processes lend and return the
// same few barcodes, add catalogue records, edit and delete the catalogue
// rows and change the cards of the readers they last read, add readers with
// colliding cards and import readers for a few seconds; afterwards every rule
// of lending, numbering and cards holds (Invariants::check: no copy is out to
// a card no reader holds), no action failed with an error, and the
// operations log holds every write, each desk's rows numbered without a gap.
// Runs on each engine (tst_concurrency, _pg).
#include "ScratchDatabase.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "rules/Invariants.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class ConcurrencyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fourDesksKeepEveryRule();
};

void ConcurrencyTest::fourDesksKeepEveryRule() {
    QTemporaryDir dir;
    ScratchDatabase scratch(dir.path());
    {
        QSqlDatabase db = scratch.open(QStringLiteral("setup"));
        // The shared barcodes, two copies each, numbered first; the shared readers.
        for (int copy = 0; copy < 6; ++copy)
            Sql::run(db,
                     QStringLiteral("INSERT INTO 图书目录 (序号, 条形码, 书名, 金额, 所有者, 录入日期) "
                                    "VALUES (?, ?, '《共用》', '10', '图书室', '2026-01-05')"),
                     {copy + 1, QStringLiteral("SCAN-%1").arg(copy / 2 + 1)});
        for (int reader = 1; reader <= 4; ++reader)
            Sql::run(
                db,
                QStringLiteral("INSERT INTO 用户数据 (序号, 阅览证, 姓名, 性别) VALUES (?, ?, '读者', '男')"),
                {reader, QStringLiteral("RD%1").arg(reader, 3, 10, QLatin1Char('0'))});
        // Every reader may hold two copies and renew a loan once.
        Sql::run(db, QStringLiteral("UPDATE 读者类别 SET 最多册数 = 2, 最多续借 = 1 WHERE 默认 = 1"));
        db.close();
    }
    Connection(QStringLiteral("setup")).release();

    const int desks = 4;
    const QString seconds = qEnvironmentVariable("FOLIVANT_CONCURRENCY_SECONDS", QStringLiteral("4"));
    std::vector<std::unique_ptr<QProcess>> players;
    for (int desk = 1; desk <= desks; ++desk) {
        auto player = std::make_unique<QProcess>();
        player->setProcessChannelMode(QProcess::SeparateChannels);
        player->start(QStringLiteral(DESK_PLAYER), {dir.path(), seconds, QString::number(desk)});
        QVERIFY2(player->waitForStarted(), qPrintable(player->errorString()));
        players.push_back(std::move(player));
    }
    int lent = 0, returned = 0, added = 0, deleted = 0, duplicates = 0, edited = 0, cards = 0,
        changedMeanwhile = 0, renewed = 0, lost = 0, atLimit = 0, undone = 0, foundAgain = 0,
        readersAdded = 0, imports = 0;
    const QRegularExpression count(QStringLiteral("(\\S+) (\\d+)"));
    for (auto& player : players) {
        QVERIFY(player->waitForFinished(120000));
        const QString out = QString::fromUtf8(player->readAllStandardOutput());
        const QString err = QString::fromUtf8(player->readAllStandardError());
        qInfo("%s%s", qPrintable(out.trimmed()),
              qPrintable(err.isEmpty() ? QString() : QStringLiteral("\n") + err));
        QVERIFY2(player->exitStatus() == QProcess::NormalExit && player->exitCode() == 0, qPrintable(err));
        for (const QRegularExpressionMatch& m : count.globalMatch(out)) {
            const int n = m.captured(2).toInt();
            const QString what = m.captured(1);
            lent += what == QStringLiteral("lent") ? n : 0;
            returned += what == QStringLiteral("returned") ? n : 0;
            added += what == QStringLiteral("added") ? n : 0;
            deleted += what == QStringLiteral("deleted") ? n : 0;
            duplicates += what == QStringLiteral("duplicate") ? n : 0;
            edited += what == QStringLiteral("edited") ? n : 0;
            cards += what == QStringLiteral("cards") ? n : 0;
            changedMeanwhile += what == QStringLiteral("changed-meanwhile") ? n : 0;
            renewed += what == QStringLiteral("renewed") ? n : 0;
            lost += what == QStringLiteral("lost") ? n : 0;
            atLimit += what == QStringLiteral("at-limit") ? n : 0;
            undone += what == QStringLiteral("undone") ? n : 0;
            foundAgain += what == QStringLiteral("found") ? n : 0;
            readersAdded += what == QStringLiteral("readers") ? n : 0;
            imports += what == QStringLiteral("imports") ? n : 0;
        }
    }
    // The desks did meet: every kind of action happened many times.
    QVERIFY(lent > 20 && returned > 20 && added > 5 && deleted > 5 && duplicates > 0);
    QVERIFY(edited > 5 && cards > 5);
    QVERIFY(renewed > 0 && lost > 0 && atLimit > 0 && undone > 0);
    qInfo("rows changed by another desk between reading and acting: %d", changedMeanwhile);

    QSqlDatabase db = scratch.open(QStringLiteral("check"));
    const QList<Invariants::Violation> found = Invariants::check(db);
    for (const Invariants::Violation& v : found)
        qWarning("%s", qPrintable(v.text));
    QVERIFY(found.isEmpty());
    // Lends, returns and lost marks balance against what the copies say.
    const qint64 out =
        Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM 图书目录 WHERE 出借时间 IS NOT NULL"))
            .toLongLong();
    QCOMPARE(out, qint64(lent - returned - lost));
    // Desks lending to one reader at once never passed the limit together.
    QCOMPARE(Sql::scalar(db, QStringLiteral(
                                 "SELECT COUNT(*) FROM (SELECT lower(阅览证) FROM 图书目录 WHERE 阅览证 > '' "
                                 "GROUP BY lower(阅览证) HAVING COUNT(*) > 2) AS over"))
                 .toInt(),
             0);
    // Each loan closed as lost left its copy marked lost or found again, and no renewal passed the most.
    QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM 借阅记录 WHERE 续借次数 > 1")).toInt(), 0);
    QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM 借阅记录 WHERE 结果 = '遗失'")).toInt(),
             lost);

    // The log holds every write: each of its kind counted as the desks
    // counted them (an undone lend or renewal once as done and once as 撤销),
    // each loan's lend, return and loss by the loan's key.
    const auto logged = [&db](const QString& kind, const QString& detail = {}) {
        return Sql::scalar(
                   db,
                   QStringLiteral("SELECT COUNT(*) FROM 操作日志 WHERE 操作 = ? AND COALESCE(内容, '') "
                                  "LIKE ?"),
                   {kind, detail.isEmpty() ? QStringLiteral("%") : detail})
            .toInt();
    };
    QCOMPARE(logged(QStringLiteral("出借")) - logged(QStringLiteral("撤销"), QStringLiteral("出借")), lent);
    QCOMPARE(logged(QStringLiteral("续借")) - logged(QStringLiteral("撤销"), QStringLiteral("续借")),
             renewed);
    QCOMPARE(logged(QStringLiteral("归还")), returned);
    QCOMPARE(logged(QStringLiteral("遗失")), lost);
    QCOMPARE(logged(QStringLiteral("撤销")), undone);
    QCOMPARE(logged(QStringLiteral("找回")), foundAgain);
    QCOMPARE(logged(QStringLiteral("新增图书")), added);
    QCOMPARE(logged(QStringLiteral("修改图书")), edited);
    QCOMPARE(logged(QStringLiteral("删除图书")), deleted);
    QCOMPARE(logged(QStringLiteral("新增读者")), readersAdded);
    QCOMPARE(logged(QStringLiteral("修改读者")), cards);
    QCOMPARE(logged(QStringLiteral("导入读者")), imports);
    const auto unlogged = [&db](const QString& kind, const QString& loans) {
        return Sql::scalar(db,
                           QStringLiteral("SELECT COUNT(*) FROM 借阅记录 WHERE %1 AND NOT EXISTS (SELECT 1 "
                                          "FROM 操作日志 WHERE 操作 = ? AND 借阅ID = 借阅记录.ID)")
                               .arg(loans),
                           {kind})
            .toInt();
    };
    QCOMPARE(unlogged(QStringLiteral("出借"), QStringLiteral("1 = 1")), 0);
    QCOMPARE(unlogged(QStringLiteral("归还"), QStringLiteral("入库时间 IS NOT NULL AND 结果 IS NULL")), 0);
    QCOMPARE(unlogged(QStringLiteral("遗失"), QStringLiteral("结果 = '遗失'")), 0);
    // Each desk numbered its rows 1, 2, 3 … with no gap and no repeat.
    QCOMPARE(
        Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM (SELECT 服务台 FROM 操作日志 GROUP BY 服务台 "
                                       "HAVING COUNT(*) <> MAX(序号) OR MIN(序号) <> 1) AS gaps"))
            .toInt(),
        0);
    QCOMPARE(Sql::scalar(db, QStringLiteral("SELECT COUNT(DISTINCT 服务台) FROM 操作日志")).toInt(), desks);
    db.close();
    db = QSqlDatabase();
    Connection(QStringLiteral("check")).release();
}

QTEST_GUILESS_MAIN(ConcurrencyTest)
#include "tst_concurrency.moc"
