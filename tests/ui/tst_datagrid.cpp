// The data-bound grid on its own: a paged grid shows exactly what a streamed
// one shows, wherever it is read, and keeps its rows right across refreshes.
#include "ScratchDatabase.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Dialect.h"
#include "db/Sql.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString statement =
    QStringLiteral("SELECT 序号, 条形码, 书名, 录入日期 FROM 图书目录 ORDER BY 序号 DESC");
const QString countStatement = QStringLiteral("SELECT COUNT(*) FROM 图书目录");
} // namespace

class DataGridTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void pagedShowsWhatStreamedShows();
    void pagedFollowsChangesOnRefresh();
    void pagedEmptyTableHasHeadingsAndNoRows();
    void pagedReadFailureReachesTheCaller();
    void streamedReadsOnAsTheViewScrolls();
    void screenfulFirstFillsTheGridThenReadsOn();
    void gridReadPartWayHoldsNoRead();

private:
    void addCopies(int from, int to);
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScratchDatabase> m_scratch;
    QSqlDatabase m_db;
    std::unique_ptr<DataGrid> m_paged;
    std::unique_ptr<DataGrid> m_streamed;
};

void DataGridTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_scratch = std::make_unique<ScratchDatabase>(m_dir->path());
    m_db = m_scratch->open(QStringLiteral("grid-test"));
    m_paged = std::make_unique<DataGrid>(QStringLiteral("paged"), nullptr);
    m_paged->setConnection(m_db);
    m_paged->setStatement(statement);
    m_paged->setCountStatement(countStatement);
    m_streamed = std::make_unique<DataGrid>(QStringLiteral("streamed"), nullptr);
    m_streamed->setConnection(m_db);
    m_streamed->setStatement(statement);
}

void DataGridTest::cleanup() {
    m_paged.reset();
    m_streamed.reset();
    m_db.close();
    m_db = QSqlDatabase();
    Connection(QStringLiteral("grid-test")).release();
    m_scratch.reset();
}

void DataGridTest::addCopies(int from, int to) {
    Transaction transaction(m_db);
    for (int number = from; number <= to; ++number)
        Sql::run(m_db,
                 QStringLiteral("INSERT INTO 图书目录 (序号, 条形码, 书名, 录入日期) VALUES (?, ?, ?, ?)"),
                 {number, QStringLiteral("B-%1").arg(number),
                  number % 7 == 0 ? QVariant() : QVariant(QStringLiteral("《书%1》").arg(number)),
                  QStringLiteral("2026-03-05")});
    transaction.commit();
}

void DataGridTest::pagedShowsWhatStreamedShows() {
    // More pages than the grid keeps, read in an order that jumps about.
    const int rows = PagedRows::pageRows * (PagedRows::keptPages + 3) + 17;
    addCopies(1, rows);
    m_paged->refresh();
    m_streamed->refresh();
    QCOMPARE(m_paged->headings(), m_streamed->headings());
    QCOMPARE(m_paged->rowCountAll(), rows);
    QCOMPARE(m_streamed->rowCountAll(), rows);
    QVERIFY(!m_paged->hasRow(rows + 1));
    for (int step = 0; step < rows; ++step) {
        const int row = 1 + int((step * 7919L) % rows);
        for (int column = 0; column < 4; ++column)
            QCOMPARE(m_paged->text(row, column), m_streamed->text(row, column));
    }
    QCOMPARE(m_paged->text(1, 0), QString::number(rows));
    QCOMPARE(m_paged->text(rows, 1), QStringLiteral("B-1"));
    QCOMPARE(m_paged->text(rows - 6, 2), QString()); // 序号 7: Null title
    QCOMPARE(m_paged->text(rows, 3), QStringLiteral("2026-3-5"));
}

void DataGridTest::pagedFollowsChangesOnRefresh() {
    addCopies(1, 600);
    m_paged->refresh();
    m_paged->selectRow(250);
    QCOMPARE(m_paged->text(250, 1), QStringLiteral("B-351"));
    addCopies(601, 610);
    Sql::run(m_db, QStringLiteral("DELETE FROM 图书目录 WHERE 序号 <= 5"));
    m_paged->refresh();
    QCOMPARE(m_paged->rowCountAll(), 605);
    QCOMPARE(m_paged->currentRow(), 250);
    QCOMPARE(m_paged->text(1, 1), QStringLiteral("B-610"));
    QCOMPARE(m_paged->text(250, 1), QStringLiteral("B-361"));
    // Rows gone since the count show as empty cells until the next refresh.
    Sql::run(m_db, QStringLiteral("DELETE FROM 图书目录 WHERE 序号 <= 100"));
    QCOMPARE(m_paged->text(600, 1), QString());
    m_paged->refresh();
    QCOMPARE(m_paged->rowCountAll(), 510);
    QCOMPARE(m_paged->text(510, 1), QStringLiteral("B-101"));
}

void DataGridTest::pagedEmptyTableHasHeadingsAndNoRows() {
    m_paged->refresh();
    QCOMPARE(m_paged->headings(), (QStringList{"序号", "条形码", "书名", "录入日期"}));
    QCOMPARE(m_paged->rowCountAll(), 0);
    QVERIFY(!m_paged->hasRow(1));
    QCOMPARE(m_paged->text(1, 0), QString());
}

void DataGridTest::pagedReadFailureReachesTheCaller() {
    addCopies(1, PagedRows::pageRows * 2);
    m_paged->refresh();
    // Another connection takes the table away: the next page cannot be read.
    Sql::run(m_db, QStringLiteral("DROP TABLE 图书目录"));
    QCOMPARE(m_paged->text(1, 1), QStringLiteral("B-256")); // the page already read
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_paged->text(PagedRows::pageRows + 1, 1));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_paged->refresh());
}

void DataGridTest::streamedReadsOnAsTheViewScrolls() {
    addCopies(1, StreamedRows::batchRows * 3);
    m_streamed->resize(400, 300);
    m_streamed->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_streamed.get()));
    m_streamed->refresh();
    QCOMPARE(m_streamed->gridModel()->rowCount(), StreamedRows::batchRows);
    QScrollBar* bar = m_streamed->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QTRY_VERIFY(m_streamed->gridModel()->rowCount() > StreamedRows::batchRows);
}

void DataGridTest::screenfulFirstFillsTheGridThenReadsOn() {
    const int rows = StreamedRows::batchRows * 2;
    addCopies(1, rows);
    m_streamed->readScreenfulFirst();
    m_streamed->resize(400, 300);
    m_streamed->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_streamed.get()));
    m_streamed->refresh();
    // The first read fills the grid to its bottom edge and no further.
    QWidget* viewport = m_streamed->viewport();
    const int shown = m_streamed->gridModel()->rowCount();
    QVERIFY2(shown > 1 && shown < 40, qPrintable(QString::number(shown)));
    QVERIFY(m_streamed->indexAt(QPoint(5, viewport->height() - 2)).isValid());
    QCOMPARE(m_streamed->text(1, 1), QStringLiteral("B-%1").arg(rows));
    // Scrolled down, it reads the rest in order.
    QScrollBar* bar = m_streamed->verticalScrollBar();
    for (int scroll = 0; scroll < 10 && m_streamed->gridModel()->rowCount() < rows; ++scroll) {
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
    }
    QCOMPARE(m_streamed->gridModel()->rowCount(), rows);
    QCOMPARE(m_streamed->text(shown + 1, 1), QStringLiteral("B-%1").arg(rows - shown));
    QCOMPARE(m_streamed->text(rows, 1), QStringLiteral("B-1"));
}

void DataGridTest::gridReadPartWayHoldsNoRead() {
    // A result far larger than what the grid shows first (and than what the
    // server's connection buffers hold).
    Sql::run(m_db, QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                       "INSERT INTO 图书目录 (序号, 条形码, 书名, 录入日期) "
                       "SELECT i, 'B-' || i, '《一本书名不短的书，第' || i || '册》', '2026-03-05' FROM n"));
    m_streamed->refresh();
    QVERIFY(m_streamed->gridModel()->canFetchMore());

    // Another desk adds a few hundred records, each its own transaction.
    const QString otherName = QStringLiteral("other-desk");
    {
        QSqlDatabase other = m_scratch->open(otherName);
        for (int number = 10001; number <= 10300; ++number)
            Sql::run(other, QStringLiteral("INSERT INTO 图书目录 (序号, 条形码) VALUES (?, ?)"),
                     {number, QStringLiteral("B-%1").arg(number)});
        if (Dialect::of(other).engine() == Engine::SQLite) {
            // Nothing holds an old view of the file: the log is copied into
            // it and emptied, and does not grow with every desk's writes.
            const QList<QVariant> checkpoint = [&] {
                QSqlQuery q = Sql::run(other, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
                return q.next() ? QList<QVariant>{q.value(0), q.value(1)} : QList<QVariant>();
            }();
            QCOMPARE(checkpoint.value(0).toInt(), 0); // not busy
            QCOMPARE(QFileInfo(Database::filePath(m_dir->path()) + QStringLiteral("-wal")).size(), 0);
        } else {
            // No session of the grids holds a statement running or a snapshot.
            QCOMPARE(Sql::scalar(other, QStringLiteral(
                                            "SELECT COUNT(*) FROM pg_stat_activity "
                                            "WHERE datname = current_database() AND pid <> pg_backend_pid() "
                                            "AND (state <> 'idle' OR backend_xmin IS NOT NULL)"))
                         .toInt(),
                     0);
        }
        other.close();
    }
    Connection(otherName).release();
    // The grid reads on.
    QVERIFY(m_streamed->hasRow(StreamedRows::batchRows + 1));
}

QTEST_MAIN(DataGridTest)
#include "tst_datagrid.moc"
