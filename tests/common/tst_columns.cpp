// Every list whose rows a statement reads: the statement selects the columns
// of the list's table (and the key columns after them, where the list has
// them), so that a column added to one and not the other is caught here.
#include "DatabaseFixture.h"
#include "cards/ReaderCards.h"
#include "catalogue/Catalogue.h"
#include "circulation/Desk.h"
#include "db/Sql.h"
#include "queries/LoanQueries.h"
#include "readers/ReaderExport.h"
#include "readers/Readers.h"
#include "stocktake/Stocktake.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

class ColumnsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statementsSelectTheTablesColumns();
};

// Builds one case per list that a statement reads, runs each statement with its bound values, and
// compares the number of columns the result record carries with the list's size plus its key
// columns.
void ColumnsTest::statementsSelectTheTablesColumns() {
    DatabaseFixture data;
    const QSqlDatabase db = data.db();
    const Dialect dialect = Dialect::of(db);
    // keyColumns counts the columns a statement selects after the list's own; values are bound to
    // the statement's placeholders in order.
    struct Case {
        const char* list;
        const Columns::List* columns;
        QString statement;
        QVariantList values;
        int keyColumns;
    };
    // The desk's loans statement needs a card to bind, so it takes one value and selects one key
    // column. The reader cards and reader export statements take no values and select only their
    // list's columns.
    QList<Case> cases{
        {"desk loans", &Desk::loanColumns(), Desk::loansStatement(dialect), Desk::loansValues("00001"), 1},
        {"catalogue", &Catalogue::gridColumns(), Catalogue::gridStatement(), {}, Catalogue::gridKeyColumns},
        {"readers", &Readers::gridColumns(), Readers::gridStatement(), {}, Readers::gridKeyColumns},
        {"reader cards", &ReaderCards::gridColumns(), ReaderCards::gridStatement(), {}, 0},
        {"reader export", &ReaderExport::columns(), ReaderExport::statement(), {}, 0},
    };
    const Stocktake stocktake(db);
    // Both stocktake views are checked, each against its own column list.
    for (const Stocktake::View view : {Stocktake::View::All, Stocktake::View::Unknown}) {
        const Stocktake::Statement statement = stocktake.view(view, 1);
        cases << Case{"stocktake", &Stocktake::columns(view), statement.text, statement.values, 0};
    }
    // The inputs only have to yield a valid statement: the check reads the result's columns, not
    // its rows, so it holds even when nothing matches.
    const LoanQueries::Inputs inputs{QStringLiteral("书"), QStringLiteral("00001"), QDate(2026, 1, 1),
                                     QDate(2026, 1, 31)};
    for (const LoanQueries::Kind kind :
         {LoanQueries::Kind::ByDate, LoanQueries::Kind::AllBooks, LoanQueries::Kind::Lost}) {
        const std::optional<LoanQueries::Query> query = LoanQueries::build(dialect, kind, inputs);
        // Each of the three kinds must build a query with these inputs; if one does not, the test
        // stops here.
        QVERIFY(query);
        // Each kind is checked against both its grid list and its export list, which adds six
        // cases.
        for (const LoanQueries::Columns which : {LoanQueries::Columns::Grid, LoanQueries::Columns::Export}) {
            const LoanQueries::Statement statement = LoanQueries::statement(*query, which);
            cases << Case{"query", &LoanQueries::columns(query->family, which), statement.text,
                          statement.values, 0};
        }
    }
    for (const Case& c : cases) {
        QSqlQuery q = Sql::run(db, c.statement, c.values);
        const int selected = q.record().count();
        // A list with no columns fails even if the counts agree. For example, a list of 6 columns
        // with 1 key column passes only when the statement selects 7 columns.
        QVERIFY2(
            c.columns->size() > 0 && selected == c.columns->size() + c.keyColumns,
            qPrintable(QStringLiteral("%1: the statement selects %2 columns, the table lists %3 and %4 keys")
                           .arg(QString::fromLatin1(c.list))
                           .arg(selected)
                           .arg(c.columns->size())
                           .arg(c.keyColumns)));
    }
}

QTEST_GUILESS_MAIN(ColumnsTest)
#include "tst_columns.moc"
