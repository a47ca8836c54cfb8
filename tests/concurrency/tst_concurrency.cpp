// Several desks at once on one database: four processes lend and return the
// same few barcodes, add catalogue records, edit and delete the catalogue
// rows and change the cards of the readers they last read, add readers with
// colliding cards and import readers for a few seconds; afterwards every rule
// of lending, numbering and cards holds (Invariants::check: no copy is out to
// a card no reader holds) and no action failed with an error. Runs on each
// engine (tst_concurrency, _pg).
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
        changedMeanwhile = 0, renewed = 0, lost = 0, atLimit = 0, undone = 0;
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
    db.close();
    db = QSqlDatabase();
    Connection(QStringLiteral("check")).release();
}

QTEST_GUILESS_MAIN(ConcurrencyTest)
#include "tst_concurrency.moc"
