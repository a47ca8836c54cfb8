// The plans of the statements that the desk and the loan queries run, on a
// filled and analysed database: a statement that looks rows up by a code or
// a key must find them through an index, never read a whole table or index
// (an index in another collation than the comparison, or a join on the bare
// code columns, turns the seek into such a read without changing a result).
// SQLite's EXPLAIN QUERY PLAN; PostgreSQL's EXPLAIN of the generic plan (the
// one a statement kept on its connection comes to run) and, for the loan
// queries, of the plan for given values with the joins as loops.
#include "DatabaseFixture.h"
#include "circulation/Desk.h"
#include "db/Dialect.h"
#include "db/Sql.h"
#include "log/LogQuery.h"
#include "queries/LoanQueries.h"
#include "stocktake/Stocktake.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

Q_DECLARE_METATYPE(LogQuery::Filter)

namespace {

constexpr int readers = 5000;
constexpr int copies = 20000; // five copies of each barcode "B<n>"
constexpr int loans = 60000;

// The five-character card of reader n.
QString cardSql(const QString& n) {
    return QStringLiteral("substr('00000' || (%1), length('00000' || (%1)) - 4)").arg(n);
}

// Readers "00000".., copies of which one in ten is out with a reader and has
// its open loan, and a history of returned loans; then the engine's statistics.
void fill(DatabaseFixture& f) {
    const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                           "WHERE i < %1) ");
    const bool server = Dialect::of(f.db()).engine() == Engine::PostgreSQL;
    // The test server commits without waiting for its log, and rows whose
    // commit is not yet in the log are not marked visible to all below.
    if (server)
        f.exec(QStringLiteral("SET synchronous_commit = on"));
    Transaction transaction(f.db());
    f.exec(numbers.arg(readers) + QStringLiteral("INSERT INTO 用户数据 (序号, 阅览证, 姓名, 性别) "
                                                 "SELECT i, %1, '读者' || i, '女' FROM n")
                                      .arg(cardSql(QStringLiteral("i - 1"))));
    f.exec(
        numbers.arg(copies) +
        QStringLiteral("INSERT INTO 图书目录 (序号, 条形码, 书名, 金额, 所有者, 录入日期, 出借时间, 阅览证) "
                       "SELECT i, 'B' || ((i - 1) / 5), '《书' || ((i - 1) / 5) || '》', '10', '图书室', "
                       "'2025-01-01', CASE WHEN i % 10 = 3 THEN '2026-01-05' END, "
                       "CASE WHEN i % 10 = 3 THEN %1 WHEN i % 10 = 5 THEN '' END FROM n")
            .arg(cardSql(QStringLiteral("i * 7 % %1").arg(readers))));
    f.exec(QStringLiteral("INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间) "
                          "SELECT 阅览证, ID, 条形码, 出借时间 FROM 图书目录 WHERE 出借时间 IS NOT NULL"));
    f.exec(numbers.arg(loans) +
           QStringLiteral("INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间, 入库时间) "
                          "SELECT %1, i % %2 + 1, 'B' || (i % %2 / 5), '2025-0' || (1 + i % 9) || '-' || "
                          "(10 + i % 19), '2025-0' || (1 + i % 9) || '-29' FROM n")
               .arg(cardSql(QStringLiteral("i % %1").arg(readers)))
               .arg(copies));
    // The operations log: one row per loan, written by four desks and eight
    // librarians; lends and returns, and a deletion in a thousand rows.
    f.exec(numbers.arg(loans) +
           QStringLiteral(
               "INSERT INTO 操作日志 (日志号, 服务台, 序号, 台名, 操作人, 时间, 操作, 条形码, 阅览证) "
               "SELECT 'row-' || i, 'desk-' || (i % 4), i, '服务台' || (i % 4), '馆员' || (i % 8), "
               "'2025-0' || (1 + i % 9) || '-10 08:00:00', CASE WHEN i % 1000 = 7 THEN '删除图书' "
               "WHEN i % 2 = 0 THEN '出借' ELSE '归还' END, 'B' || (i % %2 / 5), %1 FROM n")
               .arg(cardSql(QStringLiteral("i % %1").arg(readers)))
               .arg(copies));
    transaction.commit();
    // PostgreSQL also marks the pages whose rows every transaction sees, as
    // its autovacuum does with a table in use: an index alone can serve them.
    f.exec(server ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
}

// The question marks of a statement as PostgreSQL's numbered parameters.
QString numbered(const QString& statement, int* count) {
    QString text;
    *count = 0;
    for (const QChar ch : statement)
        text += ch == QLatin1Char('?') ? QStringLiteral("$%1").arg(++*count) : QString(ch);
    return text;
}

// How a plan reaches the rows of one table.
struct Access {
    enum How {
        Whole,     // a table scan, a walk of a whole index, or an index SQLite builds from the whole table
        Seek,      // through an index, then the table's rows
        IndexOnly, // through an index that holds all it needs
    };
    QString table;
    How how = Whole;
};

// The name a plan gives a sort of the rows read, among its accesses.
const QString sortsRows = QStringLiteral("(rows sorted)");

void collectAccesses(const QJsonObject& node, QList<Access>& accesses) {
    const QString type = node.value(QStringLiteral("Node Type")).toString();
    if (type == QStringLiteral("Sort") || type == QStringLiteral("Incremental Sort"))
        accesses.append({sortsRows, Access::Whole});
    const QString table = node.value(QStringLiteral("Relation Name")).toString();
    if (!table.isEmpty()) {
        const bool walksIndex =
            type == QStringLiteral("Index Scan") || type == QStringLiteral("Index Only Scan");
        if (type == QStringLiteral("Seq Scan") ||
            (walksIndex && !node.contains(QStringLiteral("Index Cond"))))
            accesses.append({table, Access::Whole});
        else
            accesses.append(
                {table, type == QStringLiteral("Index Only Scan") ? Access::IndexOnly : Access::Seek});
    }
    for (const QJsonValue& child : node.value(QStringLiteral("Plans")).toArray())
        collectAccesses(child.toObject(), accesses);
}

// A value as a literal of the statement text, as the driver writes it.
QString literal(const QSqlDatabase& db, const QVariant& value) {
    QSqlField field(QString(), value.metaType());
    field.setValue(value);
    return db.driver()->formatValue(field);
}

// How PostgreSQL is to plan a statement.
enum class Plan {
    // Its own choice for any value: the plan a statement kept on a connection
    // comes to run.
    Chosen,
    // Its joins as loops over the rows found, for these values: each inner
    // side must then seek. (A query of many rows on a small table may
    // rightly be hashed instead; only a join an index serves leaves the
    // planner that choice.)
    AsLoops,
};

// How a statement's plan reaches each table it reads (SQLite's joins are
// always loops). A statement that can't be planned reads "cannot explain" whole.
QList<Access> accesses(const QSqlDatabase& db, const QString& statement, Plan plan = Plan::Chosen,
                       const QVariantList& values = {}) {
    QList<Access> found;
    QSqlQuery q(db);
    if (Dialect::of(db).engine() == Engine::SQLite) {
        if (!q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + statement))
            return {{QStringLiteral("cannot explain: ") + q.lastError().text()}};
        for (int i = 0; i < statement.count(QLatin1Char('?')); ++i)
            q.bindValue(i, values.value(i));
        if (!q.exec())
            return {{QStringLiteral("cannot explain: ") + q.lastError().text()}};
        while (q.next()) {
            const QString detail = q.value(q.record().indexOf(QStringLiteral("detail"))).toString();
            if (detail.startsWith(QStringLiteral("USE TEMP B-TREE FOR")))
                found.append({sortsRows, Access::Whole});
            const QStringList words = detail.split(QLatin1Char(' '));
            if (words.size() < 2 ||
                (words[0] != QStringLiteral("SCAN") && words[0] != QStringLiteral("SEARCH")))
                continue;
            if (words[0] == QStringLiteral("SCAN") || detail.contains(QStringLiteral("AUTOMATIC")))
                found.append({words[1], Access::Whole});
            else
                found.append({words[1], detail.contains(QStringLiteral("COVERING INDEX")) ? Access::IndexOnly
                                                                                          : Access::Seek});
        }
        return found;
    }
    int parameters = 0;
    const QString text = numbered(statement, &parameters);
    QStringList given;
    for (int i = 0; i < parameters; ++i)
        given << (values.isEmpty() ? QStringLiteral("NULL") : literal(db, values.value(i)));
    const QString run = parameters ? QStringLiteral("(%1)").arg(given.join(QStringLiteral(", "))) : QString();
    if (!q.exec(QStringLiteral("PREPARE planned AS ") + text))
        return {{QStringLiteral("cannot prepare: ") + q.lastError().text()}};
    const QStringList settings =
        plan == Plan::Chosen
            ? QStringList{QStringLiteral("plan_cache_mode = force_generic_plan")}
            : QStringList{QStringLiteral("plan_cache_mode = force_custom_plan"),
                          QStringLiteral("enable_hashjoin = off"), QStringLiteral("enable_mergejoin = off")};
    for (const QString& setting : settings)
        q.exec(QStringLiteral("SET ") + setting);
    if (q.exec(QStringLiteral("EXPLAIN (FORMAT JSON) EXECUTE planned") + run) && q.next())
        collectAccesses(QJsonDocument::fromJson(q.value(0).toString().toUtf8())
                            .array()
                            .first()
                            .toObject()
                            .value(QStringLiteral("Plan"))
                            .toObject(),
                        found);
    else
        found.append({QStringLiteral("cannot explain: ") + q.lastError().text()});
    q.exec(QStringLiteral("RESET ALL"));
    q.exec(QStringLiteral("DEALLOCATE planned"));
    return found;
}

// The library's rules: a handful of rows (the categories, the version of
// the rules), which a plan rightly reads whole; SQLite names them by the
// names the statements give them.
bool isRulesTable(const QString& table) {
    static const QStringList rules = {QStringLiteral("读者类别"), QStringLiteral("馆务设置"),
                                      QStringLiteral("闭馆日"),   QStringLiteral("类别"),
                                      QStringLiteral("默认类别"), QStringLiteral("规则")};
    return rules.contains(table);
}

// The tables a statement's plan reads whole, and "(rows sorted)" when it
// sorts the rows it read and `sorts` is asked for.
enum class Sorts { Left, Named };
QStringList wholeReads(const QSqlDatabase& db, const QString& statement, Plan plan = Plan::Chosen,
                       const QVariantList& values = {}, Sorts sorts = Sorts::Left) {
    QStringList tables;
    for (const Access& access : accesses(db, statement, plan, values))
        if (access.how == Access::Whole && !isRulesTable(access.table) &&
            (sorts == Sorts::Named || access.table != sortsRows))
            tables << access.table;
    return tables;
}

} // namespace

class PlansTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void deskStatementsSeek();
    void readersLoansComeFromTheCardIndex();
    void loanQueriesSeek_data();
    void loanQueriesSeek();
    void stocktakeScanSeeksAndResultReadsOnlyItsScans();
    void logSearchesSeekInTheirOrder_data();
    void logSearchesSeekInTheirOrder();

private:
    std::unique_ptr<DatabaseFixture> m_data;
};

void PlansTest::initTestCase() {
    m_data = std::make_unique<DatabaseFixture>();
    fill(*m_data);
}

void PlansTest::cleanupTestCase() {
    m_data.reset();
}

void PlansTest::deskStatementsSeek() {
    DatabaseFixture& f = *m_data;
    const QString card = QStringLiteral("00042");
    Desk desk(f.db());
    // Every way through the desk, so that each of its statements has run and
    // is kept on its connection: a reader, a lend and a return, a book all
    // out, a return of a copy without a lend day, and one whose loan lacks
    // the copy's key.
    QVERIFY(desk.findReader(card));
    QCOMPARE(desk.scanBarcode(QStringLiteral("B1"), card).outcome, Desk::Outcome::Lent);
    QCOMPARE(desk.scanBarcode(QStringLiteral("B1"), card).outcome, Desk::Outcome::Returned);
    f.exec(
        QStringLiteral("UPDATE 图书目录 SET 阅览证 = '00007', 出借时间 = '2026-01-05' WHERE 条形码 = 'B2'"));
    QCOMPARE(desk.scanBarcode(QStringLiteral("B2"), card).outcome, Desk::Outcome::AllOut);
    f.exec(QStringLiteral("UPDATE 图书目录 SET 阅览证 = ?, 出借时间 = NULL WHERE 条形码 = 'B3'"), {card});
    QCOMPARE(desk.scanBarcode(QStringLiteral("B3"), card).outcome, Desk::Outcome::Returned);
    QCOMPARE(desk.scanBarcode(QStringLiteral("B4"), card).outcome, Desk::Outcome::Lent);
    const QString ofB4 = QStringLiteral("WHERE 条形码 = 'B4' AND 阅览证 = ? AND 入库时间 IS NULL");
    f.exec(QStringLiteral("UPDATE 借阅记录 SET 书藉ID = NULL ") + ofB4, {card});
    QCOMPARE(desk.scanBarcode(QStringLiteral("B4"), card).outcome, Desk::Outcome::Returned);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM 借阅记录 ") + ofB4, {card}).toInt(), 0);

    QStringList statements = Sql::keptStatements(f.db());
    QVERIFY(statements.size() > 5);
    // The loans grid, a page at a time.
    statements << Desk::loansStatement(Dialect::of(f.db())) + QStringLiteral(" LIMIT ? OFFSET ?");
    for (const QString& statement : statements)
        QVERIFY2(wholeReads(f.db(), statement).isEmpty(),
                 qPrintable(wholeReads(f.db(), statement).join(QLatin1Char(' ')) + QStringLiteral(" in ") +
                            statement));
}

void PlansTest::readersLoansComeFromTheCardIndex() {
    // The loans grid of a card scan reads the reader's loans from the card
    // index alone, in the order it shows them (so that its first screenful
    // is read without sorting them all), and only then the copies they name.
    const QSqlDatabase db = m_data->db();
    const QString statement = Desk::loansStatement(Dialect::of(db)) + QStringLiteral(" LIMIT ? OFFSET ?");
    QStringList loans;
    for (const Access& access : accesses(db, statement))
        if (access.table == QStringLiteral("借阅记录"))
            loans << (access.how == Access::IndexOnly ? QStringLiteral("from the index")
                                                      : QStringLiteral("row by row"));
    QCOMPARE(loans, QStringList{QStringLiteral("from the index")});
    for (const Plan plan : {Plan::Chosen, Plan::AsLoops}) {
        const QStringList whole =
            wholeReads(db, statement, plan, {QStringLiteral("00042"), 15, 0}, Sorts::Named);
        QVERIFY2(whole.isEmpty(), qPrintable(whole.join(QLatin1Char(' '))));
    }
}

void PlansTest::loanQueriesSeek_data() {
    QTest::addColumn<LoanQueries::Kind>("kind");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QStringList>("readWhole");
    // A name is matched anywhere in it: the readers are read, their loans looked up.
    QTest::newRow("by card") << LoanQueries::Kind::Person << "00042" << QStringList();
    QTest::newRow("by name") << LoanQueries::Kind::Person << "读者42" << QStringList{"用户数据"};
    QTest::newRow("by date") << LoanQueries::Kind::ByDate << QString() << QStringList();
}

void PlansTest::loanQueriesSeek() {
    QFETCH(LoanQueries::Kind, kind);
    QFETCH(QString, person);
    QFETCH(QStringList, readWhole);
    const QSqlDatabase db = m_data->db();
    // One day of some three hundred loans.
    const LoanQueries::Inputs inputs{QString(), person, QDate(2025, 3, 15), QDate(2025, 3, 15)};
    const std::optional<LoanQueries::Query> query = LoanQueries::build(Dialect::of(db), kind, inputs);
    QVERIFY(query);
    // The grid reads it a page at a time.
    const LoanQueries::Statement statement = LoanQueries::statement(*query, LoanQueries::Columns::Grid);
    QCOMPARE(wholeReads(db, statement.text + QStringLiteral(" LIMIT ? OFFSET ?"), Plan::AsLoops,
                        statement.values + QVariantList{257, 0}),
             readWhole);
}

void PlansTest::stocktakeScanSeeksAndResultReadsOnlyItsScans() {
    DatabaseFixture& f = *m_data;
    const bool server = Dialect::of(f.db()).engine() == Engine::PostgreSQL;
    // An ended stocktake of every copy on the shelf, and the open one half way.
    Stocktake stocktake(f.db());
    const qint64 earlier = stocktake.start().session.id;
    QVERIFY(stocktake.end(earlier).done());
    const qint64 id = stocktake.start().session.id;
    const QString scans = QStringLiteral("INSERT INTO 盘点扫描 (盘点ID, 条形码, 扫描时间, 已识别, 应在架) "
                                         "SELECT ?, 条形码, '2026-01-05 10:00:00', 1, 4 FROM 图书目录 "
                                         "WHERE 出借时间 IS NULL AND ID % ? = 0");
    f.exec(scans, {earlier, 1});
    f.exec(scans, {id, 2});
    f.exec(server ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
    // A scan of a copy and one of an unknown code, so that each statement of
    // the scan has run and is kept on the connection.
    QVERIFY(stocktake.scan(id, QStringLiteral("b7")).seen.known);
    QVERIFY(!stocktake.scan(id, QStringLiteral("NO-SUCH")).seen.known);
    // (盘点 holds a row per stocktake: a few rows, which a server rightly reads whole.)
    for (const QString& statement : Sql::keptStatements(f.db())) {
        QStringList whole = wholeReads(f.db(), statement);
        whole.removeAll(QStringLiteral("盘点"));
        QVERIFY2(whole.isEmpty(),
                 qPrintable(whole.join(QLatin1Char(' ')) + QStringLiteral(" in ") + statement));
    }
    // The result reads the whole catalogue, but only the scans of its stocktake.
    for (const Stocktake::View view : {Stocktake::View::All, Stocktake::View::Missing,
                                       Stocktake::View::Surplus, Stocktake::View::Unknown}) {
        const Stocktake::Statement statement = stocktake.view(view, id);
        QVERIFY2(!wholeReads(f.db(), statement.text, Plan::Chosen, statement.values)
                      .contains(QStringLiteral("盘点扫描")),
                 qPrintable(statement.text));
    }
}

void PlansTest::logSearchesSeekInTheirOrder_data() {
    QTest::addColumn<LogQuery::Filter>("filter");
    QTest::addColumn<bool>("inOrder"); // many rows: read in the order shown, never sorted
    QTest::addColumn<QStringList>("readWhole");
    using F = LogQuery::Filter;
    // The whole log newest first walks the time index from its end: a page
    // reads as many rows as it shows.
    QTest::newRow("nothing asked for") << F{} << true << QStringList{"操作日志"};
    QTest::newRow("days") << F{.from = QDate(2025, 3, 10), .to = QDate(2025, 3, 10)} << true << QStringList();
    QTest::newRow("from a day on") << F{.from = QDate(2025, 9, 1)} << true << QStringList();
    // The lends and returns, half the log, are met at once along the time.
    QTest::newRow("a kind of half the rows")
        << F{.kind = QStringLiteral("归还")} << true << QStringList{"操作日志"};
    // A desk and a librarian have no index of their own, which every write
    // would pay for: a room has a few of each, so the walk newest first
    // meets a page of their rows soon.
    QTest::newRow("a desk") << F{.desk = QStringLiteral("服务台2")} << true << QStringList{"操作日志"};
    QTest::newRow("a librarian") << F{.librarian = QStringLiteral("馆员5")} << true
                                 << QStringList{"操作日志"};
    // A few rows may be found, then put in order.
    QTest::newRow("a rare kind") << F{.kind = QStringLiteral("删除图书")} << false << QStringList();
    QTest::newRow("a rare kind in days")
        << F{.from = QDate(2025, 3, 1), .to = QDate(2025, 3, 31), .kind = QStringLiteral("删除图书")} << false
        << QStringList();
    QTest::newRow("a barcode") << F{.barcode = QStringLiteral("b42")} << false << QStringList();
    QTest::newRow("a card") << F{.card = QStringLiteral("00042")} << false << QStringList();
}

void PlansTest::logSearchesSeekInTheirOrder() {
    QFETCH(LogQuery::Filter, filter);
    QFETCH(bool, inOrder);
    QFETCH(QStringList, readWhole);
    const QSqlDatabase db = m_data->db();
    // The grid reads it a page at a time.
    const LogQuery::Statement statement = LogQuery(Dialect::of(db), filter).rows();
    const QStringList found =
        wholeReads(db, statement.text + QStringLiteral(" LIMIT ? OFFSET ?"), Plan::AsLoops,
                   statement.values + QVariantList{257, 0}, inOrder ? Sorts::Named : Sorts::Left);
    QVERIFY2(found == readWhole,
             qPrintable(found.join(QLatin1Char(' ')) + QStringLiteral(" in ") + statement.text));
}

QTEST_MAIN(PlansTest)
#include "tst_plans.moc"
