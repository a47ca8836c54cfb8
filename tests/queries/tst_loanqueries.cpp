// The query statements on each engine: the title search matches as the
// embedded engine's LIKE does (ASCII letter case aside, '%' and '_' as
// wildcards, every other character as itself), the query by card ignores
// ASCII case, and open loans come first.
#include "DatabaseFixture.h"
#include "queries/LoanQueries.h"

#include <QTest>
#include <memory>

class LoanQueriesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void titleSearch_data();
    void titleSearch();
    void byCardIgnoresLetterCaseAndListsOpenLoansFirst();

private:
    QStringList found(LoanQueries::Kind kind, const LoanQueries::Inputs& inputs, int column);
    std::unique_ptr<DatabaseFixture> m_data;
    QSqlDatabase m_db;
};

void LoanQueriesTest::initTestCase() {
    m_data = std::make_unique<DatabaseFixture>();
    m_db = m_data->db();
    const QStringList titles = {QStringLiteral("《Abc》"),   QStringLiteral("《a_c》"),
                                QStringLiteral("《50%折》"), QStringLiteral("《a\\b》"),
                                QStringLiteral("《Émile》"), QStringLiteral("《围城》"),
                                QStringLiteral("《O'Neil》")};
    for (int i = 0; i < titles.size(); ++i)
        Sql::run(m_db, QStringLiteral("INSERT INTO 图书目录 (ID, 序号, 条形码, 书名) VALUES (?, ?, ?, ?)"),
                 {i + 1, i + 1, QStringLiteral("B-%1").arg(i + 1), titles[i]});
    Sql::run(m_db, QStringLiteral("INSERT INTO 用户数据 (序号, 阅览证, 姓名) VALUES (1, 'Ab001', '张三')"));
    Sql::run(m_db,
             QStringLiteral("INSERT INTO 借阅记录 (ID, 阅览证, 书藉ID, 条形码, 出借时间, 入库时间) VALUES "
                            "(1, 'Ab001', 1, 'B-1', '2026-01-02', '2026-01-09'), "
                            "(2, 'Ab001', 2, 'B-2', '2026-01-03', NULL), "
                            "(3, 'Ab001', 6, 'B-6', '2026-01-05', '2026-01-06')"));
}

void LoanQueriesTest::cleanupTestCase() {
    m_db = QSqlDatabase();
    m_data.reset();
}

QStringList LoanQueriesTest::found(LoanQueries::Kind kind, const LoanQueries::Inputs& inputs, int column) {
    const std::optional<LoanQueries::Query> query = LoanQueries::build(Dialect::of(m_db), kind, inputs);
    if (!query)
        return {QStringLiteral("no query")};
    const LoanQueries::Statement statement = LoanQueries::statement(*query, LoanQueries::Columns::Grid);
    QSqlQuery q = Sql::run(m_db, statement.text, statement.values);
    QStringList values;
    while (q.next())
        values << q.value(column).toString();
    return values;
}

void LoanQueriesTest::titleSearch_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("ASCII case aside") << "aBC" << QStringList{"《Abc》"};
    QTest::newRow("underscore is any one character") << "a_c" << QStringList{"《Abc》", "《a_c》"};
    QTest::newRow("percent is any run") << "0%折" << QStringList{"《50%折》"};
    QTest::newRow("backslash is itself") << "a\\b" << QStringList{"《a\\b》"};
    QTest::newRow("other letters keep their case") << "émile" << QStringList{};
    QTest::newRow("Chinese") << "围" << QStringList{"《围城》"};
    QTest::newRow("apostrophe") << "O'N" << QStringList{"《O'Neil》"};
}

void LoanQueriesTest::titleSearch() {
    QFETCH(QString, text);
    QFETCH(QStringList, titles);
    LoanQueries::Inputs inputs;
    inputs.title = text;
    QCOMPARE(found(LoanQueries::Kind::ByTitle, inputs, 1), titles);
}

void LoanQueriesTest::byCardIgnoresLetterCaseAndListsOpenLoansFirst() {
    LoanQueries::Inputs inputs;
    inputs.person = QStringLiteral("aB001");
    // Open loan first, then by return day with the latest lending first.
    QCOMPARE(found(LoanQueries::Kind::Person, inputs, 3), (QStringList{"B-2", "B-6", "B-1"}));
}

QTEST_GUILESS_MAIN(LoanQueriesTest)
#include "tst_loanqueries.moc"
