#pragma once

#include "common/Columns.h"
#include "db/Dialect.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>

// The queries of the query panel over loans and stock (the form's six and the
// list of lost copies), and the deletion of the history of returned loans.
// No widgets.
//
// Each kind has ONE condition and order (built by `build`); the grid's
// statement and the wider statement of the export are that condition under
// two different column lists, so an export holds exactly the rows the grid
// lists for the same inputs.
//
// Loans are joined to their reader and their copy with inner joins: a loan
// whose reader left the register or whose copy left the catalogue is not
// listed. Books are joined to their holder with a left join.
//
// Search texts are bound, never spliced. In a title or name search the text
// is matched anywhere in the field, without regard to ASCII case; '%' and '_'
// typed by the user keep their meaning of "any run of characters" and "any one
// character", as they always have in these boxes; an apostrophe, a bracket or
// any other character is just itself.
namespace LoanQueries {

// The kinds of query: the form's six, and the copies marked lost.
enum class Kind { ByDate, ByTitle, AllBooks, InStock, Lent, Person, Lost };

// Loans (with their reader and copy), copies (with their holder), or lost
// copies (with the reader who lost them).
enum class Family { Loans, Books, Lost };

// The kind's caption (as the panel names what was asked for last, and the
// book list's export its title), and the family of rows it lists.
QString caption(Kind kind);
Family familyOf(Kind kind);

// Which column list a statement carries.
enum class Columns {
    Grid,   // the columns of the result grid
    Export, // the columns of the export layouts
};

// The columns of the query results; each family's grid and export show
// some of them, in the order of columns().
enum class Column {
    Card,
    Name,
    Sex,
    Phone,
    Address,
    Title,
    Barcode,
    Price,
    LentOn,
    ReturnedOn,
    DueOn,    // 应还日期: the loan's, or the copy's while it is out
    Outcome,  // 结果 of a loan: 遗失 for a loan closed because the copy was lost
    Mark,     // 标记 of a copy
    MarkedOn, // 标记日期 of a lost copy: when it was lost
};

// Loan family, grid columns: 阅览证, 姓名, 书名, 条形码, 出借时间, 入库时间,
// 应还日期, 结果. Export columns: 阅览证, 姓名, 性别, 联系电话, 地址 (the
// title block of a person's loans), 书名, 金额, 出借时间, 入库时间, 应还日期, 结果.
// Book family, grid columns: 条形码, 书名, 姓名, 阅览证, 联系电话, 出借时间,
// 应还日期, 标记. Export columns: 条形码, 书名, 金额, 出借时间, 阅览证, 姓名,
// 性别, 联系电话, 地址, 应还日期, 标记.
// Lost family, grid and export columns: 条形码, 书名, 金额, 阅览证, 姓名,
// 联系电话 (the reader of the loan closed as lost, if the copy was lost on
// loan), 遗失日期.
// A statement selects them in this order (statement()).
const ::Columns::Table<Column>& columns(Family family, Columns which);

// A query's condition and order, with the values the condition binds.
struct Query {
    Family family = Family::Books;
    QString condition; // "WHERE ..." or empty
    QString order;     // "ORDER BY ..." or empty
    QVariantList values;
    Dialect dialect; // of the connection it is written for
};

struct Statement {
    QString text;
    QVariantList values;
};

// What a query kind reads from the panel.
struct Inputs {
    QString title;  // Text9
    QString person; // Text10
    QDate start;    // the picked start day
    QDate end;      // the picked end day
};

// A card number when the first character is ASCII (code 1 to 127), a name
// fragment otherwise (any Chinese character). An empty text is neither.
bool isCardNumber(const QString& text);

// The query of a kind in the dialect of the connection it will run on, or
// nothing when the inputs it needs are missing (a date without a day, an
// empty person text).
std::optional<Query> build(const Dialect& dialect, Kind kind, const Inputs& inputs);

// The statement of a query with the given column list: the columns of
// columns(query.family, columns) in their order.
Statement statement(const Query& query, Columns columns);

// Deletes every loan record that has a return day, in one transaction, and
// keeps the loans still open; a copy of the database is taken first when
// there is something to delete (Backups::beforeDeleting; no copy, no deletion). Returns false, deleting
// nothing, when there is no loan record at all. Throws DatabaseError.
bool deleteReturnedLoans(QSqlDatabase db);

} // namespace LoanQueries
