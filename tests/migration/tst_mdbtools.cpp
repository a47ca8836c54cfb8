// The tools of mdbtools that the import of an old database runs: stopped
// with a message when they write too much, run too long, fail or are missing.
#include "migration/MdbTools.h"
#include "migration/MigrationError.h"

#include <QTest>

class MdbToolsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toolsAreStoppedAtTheirLimits();
};

void MdbToolsTest::toolsAreStoppedAtTheirLimits() {
    MdbTools::Limits limits;
    limits.outputBytes = 1024 * 1024;
    limits.milliseconds = 300;
    auto failure = [&](const QString& program, const QStringList& arguments) {
        try {
            MdbTools::run(program, arguments, QStringLiteral("F.mdb"), limits);
        } catch (const MigrationError& e) {
            return e.message();
        }
        return QString();
    };
    QVERIFY(failure(QStringLiteral("yes"), {}).contains(QStringLiteral("输出超过 1 MB")));
    QVERIFY(failure(QStringLiteral("sleep"), {QStringLiteral("30")}).contains(QStringLiteral("仍未结束")));
    QVERIFY(failure(QStringLiteral("false"), {}).contains(QStringLiteral("退出码 1")));
    QVERIFY(
        failure(QStringLiteral("mdb-no-such-tool"), {}).contains(QStringLiteral("apt-get install mdbtools")));
}

QTEST_GUILESS_MAIN(MdbToolsTest)
#include "tst_mdbtools.moc"
