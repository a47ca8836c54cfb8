// The query statements on each engine: the title search matches as the
// embedded engine's LIKE does (ASCII letter case aside, '%' and '_' as
// wildcards, every other character as itself), the query by card ignores
// ASCII case, and open loans come first; loans carry their due day and
// outcome, copies their due day and mark, and lost copies name who lost them.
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
    void dueDaysOutcomesAndMarks();
    void lostCopiesWithWhoLostThem();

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

namespace {

// Every row of a query of the kind, its grid's columns joined by '|'.
QStringList rowsOf(const QSqlDatabase& db, LoanQueries::Kind kind, const LoanQueries::Inputs& inputs = {},
                   LoanQueries::Columns columns = LoanQueries::Columns::Grid) {
    const std::optional<LoanQueries::Query> query = LoanQueries::build(Dialect::of(db), kind, inputs);
    const LoanQueries::Statement statement = LoanQueries::statement(*query, columns);
    QSqlQuery q = Sql::run(db, statement.text, statement.values);
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int column = 0; column < LoanQueries::columns(query->family, columns).size(); ++column)
            cells << q.value(column).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Readers 00007 王五 and 00008 赵六 (00009 has left the register). L-1 was
// lost on loan by 王五; L-2 was lost by 赵六, found again, and marked lost on
// the shelf later; L-3 was lost by 00009; L-4 is damaged; L-5 is out with
// 赵六; L-6 was lent and returned.
void fillLosses(DatabaseFixture& f) {
    f.exec(QStringLiteral("INSERT INTO 用户数据 (序号, 阅览证, 姓名, 联系电话) VALUES (1, '00007', '王五', "
                          "'13800000007'), (2, '00008', '赵六', '13800000008')"));
    f.exec(QStringLiteral("INSERT INTO 图书目录 (ID, 序号, 条形码, 书名, 金额, 阅览证, 出借时间, 应还日期, "
                          "标记, 标记日期) VALUES "
                          "(1, 1, 'L-1', '《家》', '25', '', NULL, NULL, '遗失', '2026-02-03'), "
                          "(2, 2, 'L-2', '《春》', '18.5', '', NULL, NULL, '遗失', '2026-02-10'), "
                          "(3, 3, 'L-3', '《秋》', '20', '', NULL, NULL, '遗失', '2026-01-15'), "
                          "(4, 4, 'L-4', '《雾》', '9', NULL, NULL, NULL, '损坏', '2026-01-02'), "
                          "(5, 5, 'L-5', '《雨》', '9', '00008', '2026-02-20', '2026-03-22', NULL, NULL), "
                          "(6, 6, 'L-6', '《电》', '9', '', NULL, NULL, NULL, NULL)"));
    f.exec(QStringLiteral(
        "INSERT INTO 借阅记录 (ID, 阅览证, 书藉ID, 条形码, 出借时间, 入库时间, 应还日期, 结果) VALUES "
        "(1, '00007', 1, 'L-1', '2026-01-04', '2026-02-03', '2026-02-03', '遗失'), "
        "(2, '00008', 2, 'L-2', '2026-01-02', '2026-01-10', '2026-02-01', '遗失'), "
        "(3, '00009', 3, 'L-3', '2026-01-05', '2026-01-15', '2026-02-04', '遗失'), "
        "(4, '00008', 5, 'L-5', '2026-02-20', NULL, '2026-03-22', NULL), "
        "(5, '00007', 6, 'L-6', '2026-01-06', '2026-01-20', '2026-02-05', NULL)"));
}

} // namespace

void LoanQueriesTest::dueDaysOutcomesAndMarks() {
    DatabaseFixture f;
    fillLosses(f);
    LoanQueries::Inputs inputs;
    inputs.person = QStringLiteral("00007");
    // A loan closed as lost reads as closed and says so; the due day follows the form's columns.
    QCOMPARE(rowsOf(f.db(), LoanQueries::Kind::Person, inputs),
             (QStringList{"00007|王五|《电》|L-6|2026-01-06|2026-01-20|2026-02-05|",
                          "00007|王五|《家》|L-1|2026-01-04|2026-02-03|2026-02-03|遗失"}));
    QCOMPARE(rowsOf(f.db(), LoanQueries::Kind::Person, inputs, LoanQueries::Columns::Export).last(),
             QStringLiteral("00007|王五||13800000007||《家》|25|2026-01-04|2026-02-03|2026-02-03|遗失"));
    QCOMPARE(rowsOf(f.db(), LoanQueries::Kind::Lent),
             QStringList{"L-5|《雨》|赵六|00008|13800000008|2026-02-20|2026-03-22|"});
    // The copies not lent show their marks.
    QCOMPARE(rowsOf(f.db(), LoanQueries::Kind::InStock),
             (QStringList{"L-1|《家》||||||遗失", "L-2|《春》||||||遗失", "L-3|《秋》||||||遗失",
                          "L-4|《雾》||||||损坏", "L-6|《电》||||||"}));
}

void LoanQueriesTest::lostCopiesWithWhoLostThem() {
    DatabaseFixture f;
    fillLosses(f);
    // The latest lost first; the reader of the loan in which a copy was lost,
    // by card also when the reader has left; nobody for a copy lost on the shelf.
    const QStringList rows{"L-2|《春》|18.5||||2026-02-10", "L-1|《家》|25|00007|王五|13800000007|2026-02-03",
                           "L-3|《秋》|20|00009|||2026-01-15"};
    QCOMPARE(rowsOf(f.db(), LoanQueries::Kind::Lost), rows);
    QCOMPARE(rowsOf(f.db(), LoanQueries::Kind::Lost, {}, LoanQueries::Columns::Export), rows);
    QCOMPARE(LoanQueries::caption(LoanQueries::Kind::Lost), QStringLiteral("遗失图书"));
    QCOMPARE(LoanQueries::columns(LoanQueries::Family::Lost, LoanQueries::Columns::Grid).headings(),
             (QStringList{"条形码", "书名", "金额", "阅览证", "姓名", "联系电话", "遗失日期"}));
}

QTEST_GUILESS_MAIN(LoanQueriesTest)
#include "tst_loanqueries.moc"
