// The safety net before the actions that delete: a consistent, dated copy in
// backups/ first, the newest 20 kept; no copy, no deletion.
#include "catalogue/Catalogue.h"
#include "db/Backups.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Sql.h"
#include "queries/LoanQueries.h"
#include "readers/Readers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using Action = std::function<bool(QSqlDatabase)>;
// Registered as a metatype so an Action can be a QTest data column; each action gets the open
// connection and returns whether it deleted anything.
Q_DECLARE_METATYPE(Action)

class BackupsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void copyComesBeforeDeleting_data();
    void copyComesBeforeDeleting();
    void onlyTheNewestAreKept();
    void noCopyNoDeletion();

private:
    // The table text is appended after FROM, so a caller may pass a table followed by a WHERE
    // clause, as the returned-loans row does.
    qint64 count(const QSqlDatabase& db, const QString& table) {
        return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }
    std::unique_ptr<QTemporaryDir> m_dir;
    QSqlDatabase m_db;
};

void BackupsTest::init() {
    // A fresh temporary folder for every test, so backups/ always starts empty; the rows below
    // give two readers, two books (B-1 lent to 00001) and two loans, one still out and one
    // returned.
    m_dir = std::make_unique<QTemporaryDir>();
    const Verdict made = Database::create(m_dir->path());
    QVERIFY2(made.done(), qPrintable(made.message));
    const Database::Opened opened = Database::open(m_dir->path(), Settings(), QStringLiteral("backups"));
    QVERIFY2(opened.done(), qPrintable(opened.message));
    m_db = opened.db;
    Sql::run(
        m_db,
        QStringLiteral(
            "INSERT INTO 用户数据 (序号, 阅览证, 姓名) VALUES (1, '00001', '张三'), (2, '00002', '李四')"));
    Sql::run(m_db, QStringLiteral(
                       "INSERT INTO 图书目录 (ID, 序号, 条形码, 书名, 出借时间, 阅览证) VALUES "
                       "(1, 1, 'B-1', '《甲》', '2024-03-05', '00001'), (2, 2, 'B-2', '《乙》', NULL, '')"));
    Sql::run(m_db,
             QStringLiteral(
                 "INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间, 入库时间) VALUES "
                 "('00001', 1, 'B-1', '2024-03-05', NULL), ('00002', 2, 'B-2', '2024-03-01', '2024-03-02')"));
}

void BackupsTest::cleanup() {
    m_db.close();
    m_db = QSqlDatabase();
    // Both named connections are released so that the next init can reuse the names "backups" and
    // "copy".
    Connection(QStringLiteral("backups")).release();
    Connection(QStringLiteral("copy")).release();
}

void BackupsTest::copyComesBeforeDeleting_data() {
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("emptied");
    // Each row gives the action, the tag expected at the end of the copy's file name, and the
    // query whose count must fall to 0.
    QTest::newRow("catalogue 清空") << Action([](QSqlDatabase db) { return Catalogue(db).clear().cleared; })
                                    << "clear-catalogue"
                                    << "图书目录";
    QTest::newRow("reader 清空") << Action([](QSqlDatabase db) {
        // Taken back first: the register is not cleared while a copy is out.
        Sql::run(db, QStringLiteral("UPDATE 图书目录 SET 阅览证 = '', 出借时间 = NULL"));
        return Readers(db).clear().cleared;
    }) << "clear-readers"
                                 << "用户数据";
    QTest::newRow("deleting returned loans")
        << Action([](QSqlDatabase db) { return LoanQueries::deleteReturnedLoans(db); })
        << "delete-returned-loans"
        << "借阅记录 WHERE 入库时间 IS NOT NULL";
}

void BackupsTest::copyComesBeforeDeleting() {
    QFETCH(Action, action);
    QFETCH(QString, tag);
    QFETCH(QString, emptied);
    QVERIFY(Backups::list(m_dir->path()).isEmpty());
    QVERIFY(action(m_db));
    // Here `emptied` is pasted after FROM, so the returned-loans row counts only loans with a
    // return time.
    QCOMPARE(count(m_db, emptied), 0);

    const QStringList copies = Backups::list(m_dir->path());
    QCOMPARE(copies.size(), 1);
    QVERIFY2(copies.first().endsWith(QLatin1Char('-') + tag + QStringLiteral(".db")),
             qPrintable(copies.first()));
    // Copies live in backups/ inside the data folder, under names that begin with Folivant-.
    QVERIFY(copies.first().startsWith(QDir(m_dir->path()).filePath(QStringLiteral("backups/Folivant-"))));
    {
        // The copy is opened under its own connection name, which cleanup releases.
        QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
        copy.setDatabaseName(copies.first());
        QVERIFY(copy.open());
        // All three tables still hold the two rows each from init, so the copy was taken before
        // anything was deleted.
        QCOMPARE(count(copy, QStringLiteral("图书目录")), 2);
        QCOMPARE(count(copy, QStringLiteral("用户数据")), 2);
        QCOMPARE(count(copy, QStringLiteral("借阅记录")), 2);
        copy.close();
    }

    // Nothing left to delete: no second copy.
    action(m_db);
    // The second run of the action deletes nothing, so the list still holds only the first copy.
    QCOMPARE(Backups::list(m_dir->path()).size(), 1);
}

void BackupsTest::onlyTheNewestAreKept() {
    const QDir folder(QDir(m_dir->path()).filePath(QStringLiteral("backups")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    // With kept + 5 old copies plus the new one, there are kept + 6 files, so the six oldest (00
    // to 05) must go and 06 is listed first.
    for (int i = 0; i < Backups::kept + 5; ++i) {
        QFile old(folder.filePath(
            QStringLiteral("Folivant-20200101-0000%1-000-clear-readers.db").arg(i, 2, 10, QLatin1Char('0'))));
        QVERIFY(old.open(QIODevice::WriteOnly));
    }
    // This name does not fit the copy pattern, so pruning has to leave it alone.
    QFile other(folder.filePath(QStringLiteral("notes.txt")));
    QVERIFY(other.open(QIODevice::WriteOnly));

    QVERIFY(Catalogue(m_db).clear().cleared);
    const QStringList copies = Backups::list(m_dir->path());
    QCOMPARE(copies.size(), Backups::kept);
    QVERIFY(copies.last().endsWith(QStringLiteral("-clear-catalogue.db")));
    // The list runs from oldest to newest: the new copy is last and the oldest survivor is first.
    QVERIFY(copies.first().endsWith(QStringLiteral("Folivant-20200101-000006-000-clear-readers.db")));
    QVERIFY(other.exists());
}

void BackupsTest::noCopyNoDeletion() {
    // A file where the folder should be: the copy can't be made.
    QFile blocker(QDir(m_dir->path()).filePath(QStringLiteral("backups")));
    // A plain file named backups stops the folder from being made, so no copy can be written.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        (void)Readers(m_db).clear();
        QFAIL("cleared without a copy");
    } catch (const DatabaseError& failure) {
        // The refusal has to say that no data was deleted.
        QVERIFY2(failure.message().contains(QStringLiteral("没有删除任何数据")),
                 qPrintable(failure.message()));
    }
    // Readers and loans still hold their two rows each, so nothing was deleted when the copy
    // failed.
    QCOMPARE(count(m_db, QStringLiteral("用户数据")), 2);
    QCOMPARE(count(m_db, QStringLiteral("借阅记录")), 2);
}

QTEST_MAIN(BackupsTest)
#include "tst_backups.moc"
