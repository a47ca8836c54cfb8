/*
 * Builds the SQL behind the loan and book queries, and deletes returned loans. Each Kind maps to a
 * family (loans, books or lost copies) and to a caption. build turns a Kind and its inputs into a
 * Query holding a condition, an order and bound values, or nothing when a needed input is missing.
 * statement then joins the family's cached select list, its FROM clause, the condition and the
 * order. The column tables set which columns each family shows in the grid and in exports, and
 * expression maps each column to a field of that family's joins.
 */
#include "queries/LoanQueries.h"

#include "common/Messages.h"
#include "db/Backups.h"
#include "db/Dialect.h"
#include "db/Sql.h"
#include "log/OperationLog.h"
#include "rules/CopyState.h"

namespace LoanQueries {

namespace {

// A loan's reader and a copy's holder are joined by their card as codes
// compare, so that each side is looked up in its card index.
QString loansFrom(const Dialect& dialect) {
    // Inner joins: a loan appears only while both its copy and its reader's row exist.
    return QStringLiteral("FROM 图书目录 INNER JOIN (用户数据 INNER JOIN 借阅记录 ON %1) "
                          "ON 图书目录.ID = 借阅记录.书藉ID ")
        .arg(dialect.sameCodes(QStringLiteral("用户数据.阅览证"), QStringLiteral("借阅记录.阅览证")));
}

QString booksFrom(const Dialect& dialect) {
    // A left join, so every copy appears, also one with no holder, with the reader's columns
    // empty.
    return QStringLiteral("FROM 图书目录 LEFT JOIN 用户数据 ON %1 ")
        .arg(dialect.sameCodes(QStringLiteral("图书目录.阅览证"), QStringLiteral("用户数据.阅览证")));
}

// A lost copy with the loan in which it was lost, if any: its latest loan
// closed as lost, closed on the day of the mark or later (a copy found again
// and later marked lost on the shelf was lost by nobody known), and that
// loan's reader, if still registered.
QString lostFrom(const Dialect& dialect) {
    // The subquery picks the copy's highest-ID loan closed as 遗失. The join also needs the first
    // ten characters of that loan's return time to be on or after the mark day. If either test
    // fails, the copy still appears, with the loan's columns empty.
    return QStringLiteral(
               "FROM 图书目录 LEFT JOIN 借阅记录 ON 借阅记录.ID = (SELECT MAX(遗失借阅.ID) "
               "FROM 借阅记录 遗失借阅 WHERE 遗失借阅.书藉ID = 图书目录.ID AND 遗失借阅.结果 = '遗失') "
               "AND substr(借阅记录.入库时间, 1, 10) >= 图书目录.标记日期 "
               "LEFT JOIN 用户数据 ON %1 ")
        .arg(dialect.sameCodes(QStringLiteral("用户数据.阅览证"), QStringLiteral("借阅记录.阅览证")));
}

// Books also serves as the fallback for any value outside the enum.
QString fromOf(Family family, const Dialect& dialect) {
    switch (family) {
    case Family::Loans:
        return loansFrom(dialect);
    case Family::Lost:
        return lostFrom(dialect);
    case Family::Books:
        break;
    }
    return booksFrom(dialect);
}

// What a column selects in a family's rows. The lend day and the due day are
// the loan's, or the copy's (held while it is out). A lost copy names the
// card of the loan in which it was lost, also when its reader has left.
QString expression(Family family, Column column) {
    // The family decides only the card, lend day and due day; every other column reads the same
    // field in all three families.
    switch (column) {
    case Column::Card:
        return family == Family::Lost ? QStringLiteral("借阅记录.阅览证") : QStringLiteral("用户数据.阅览证");
    case Column::Name:
        return QStringLiteral("用户数据.姓名");
    case Column::Sex:
        return QStringLiteral("用户数据.性别");
    case Column::Phone:
        return QStringLiteral("用户数据.联系电话");
    case Column::Address:
        return QStringLiteral("用户数据.地址");
    case Column::Title:
        return QStringLiteral("图书目录.书名");
    case Column::Barcode:
        return QStringLiteral("图书目录.条形码");
    case Column::Price:
        return QStringLiteral("图书目录.金额");
    case Column::LentOn:
        return family == Family::Loans ? QStringLiteral("借阅记录.出借时间")
                                       : QStringLiteral("图书目录.出借时间");
    case Column::ReturnedOn:
        return QStringLiteral("借阅记录.入库时间");
    case Column::DueOn:
        return family == Family::Loans ? QStringLiteral("借阅记录.应还日期")
                                       : QStringLiteral("图书目录.应还日期");
    case Column::Outcome:
        return QStringLiteral("借阅记录.结果");
    case Column::Mark:
        return QStringLiteral("图书目录.标记");
    case Column::MarkedOn:
        return QStringLiteral("图书目录.标记日期");
    }
    return {};
}

// The select list of a family's column list, built once per list.
QString select(Family family, Columns which) {
    // Each family and list is built once, at the first call, through the function-local static
    // below.
    const auto build = [](Family f, Columns w) -> QString {
        QStringList expressions;
        for (const ::Columns::Column& column : columns(f, w))
            expressions << expression(f, Column(column.id));
        return QStringLiteral("SELECT ") + expressions.join(QStringLiteral(", ")) + QLatin1Char(' ');
    };
    // Rows must follow the order of Family's values, since int(family) indexes them; columns are
    // Grid, then Export.
    static const QString lists[3][2] = {
        {build(Family::Loans, Columns::Grid), build(Family::Loans, Columns::Export)},
        {build(Family::Books, Columns::Grid), build(Family::Books, Columns::Export)},
        {build(Family::Lost, Columns::Grid), build(Family::Lost, Columns::Export)}};
    // Any list other than Grid gets the export list.
    return lists[int(family)][which == Columns::Grid ? 0 : 1];
}

// A Kind's family and its untranslated caption, looked up by rowOf.
struct KindRow {
    Kind kind;
    Family family;
    const char* caption;
};

// clang-format off
const KindRow kinds[] = {
    // kind          family          caption
    {Kind::ByDate,   Family::Loans, QT_TRANSLATE_NOOP("LoanQueries", "按日期查询")},
    {Kind::ByTitle,  Family::Books, QT_TRANSLATE_NOOP("LoanQueries", "按书名模糊")},
    {Kind::AllBooks, Family::Books, QT_TRANSLATE_NOOP("LoanQueries", "所有书籍查询")},
    {Kind::InStock,  Family::Books, QT_TRANSLATE_NOOP("LoanQueries", "未出借书籍")},
    {Kind::Lent,     Family::Books, QT_TRANSLATE_NOOP("LoanQueries", "出借书籍")},
    {Kind::Person,   Family::Loans, QT_TRANSLATE_NOOP("LoanQueries", "个人查询")},
    {Kind::Lost,     Family::Lost,  QT_TRANSLATE_NOOP("LoanQueries", "遗失图书")},
};
// clang-format on

const KindRow& rowOf(Kind kind) {
    // A linear search; a Kind missing from the table falls back to the first row, 按日期查询.
    for (const KindRow& row : kinds) {
        if (row.kind == kind)
            return row;
    }
    return kinds[0];
}

// Open loans first (no return day), then by return day; within one return
// day the latest lending first, and of loans alike the newest record.
QString loansOrder(const Dialect& dialect) {
    // The dialect supplies the NULLs-first ascending order, so open loans with no return day sort
    // first on every database.
    return QStringLiteral("ORDER BY ") + dialect.ascNullsFirst(QStringLiteral("借阅记录.入库时间")) +
           QStringLiteral(", 借阅记录.出借时间 DESC, 借阅记录.ID DESC");
}

// The catalogue's own order: the order in which the copies were entered.
QString catalogueOrder() {
    return QStringLiteral("ORDER BY 图书目录.ID");
}

// Every loans query shares this order; only the condition and its values vary.
Query loans(const Dialect& dialect, QString condition, QVariantList values) {
    return Query{Family::Loans, std::move(condition), loansOrder(dialect), std::move(values), dialect};
}

// Book queries choose their own order, and most bind no values.
Query books(const Dialect& dialect, QString condition, QString order, QVariantList values = {}) {
    return Query{Family::Books, std::move(condition), std::move(order), std::move(values), dialect};
}

} // namespace

QString caption(Kind kind) {
    // Translated at call time under the LoanQueries context, the same context the
    // QT_TRANSLATE_NOOP marks in kinds use.
    return QCoreApplication::translate("LoanQueries", rowOf(kind).caption);
}

Family familyOf(Kind kind) {
    return rowOf(kind).family;
}

// Each family has a grid list, with widths in twips and no export settings, and an export list,
// with export widths, cell formats and centring. Both are built once. The select lists, and so the
// result columns, follow their order, because select builds from these tables.
const ::Columns::Table<Column>& columns(Family family, Columns which) {
    using enum Column;
    using ::Columns::Align;
    using ::Columns::Cell;
    constexpr auto centre = Align::Centre;
    // clang-format off
    static const ::Columns::Table<Column> loansGrid{
        // id       heading                                   twips  export  cell             format      align
        {Card,       QT_TRANSLATE_NOOP("Columns", "阅览证"),    850,  0,      Cell::Text},
        {Name,       QT_TRANSLATE_NOOP("Columns", "姓名"),      850,  0,      Cell::Text},
        {Title,      QT_TRANSLATE_NOOP("Columns", "书名"),     2350,  0,      Cell::Text},
        {Barcode,    QT_TRANSLATE_NOOP("Columns", "条形码"),   1900,  0,      Cell::Text},
        {LentOn,     QT_TRANSLATE_NOOP("Columns", "出借时间"), 1400,  0,      Cell::Day},
        {ReturnedOn, QT_TRANSLATE_NOOP("Columns", "入库时间"), 1400,  0,      Cell::Day},
        {DueOn,      QT_TRANSLATE_NOOP("Columns", "应还日期"), 1400,  0,      Cell::Day},
        {Outcome,    QT_TRANSLATE_NOOP("Columns", "结果"),      700,  0,      Cell::Text},
    };
    // Sex, phone and address appear only in the export list, where all five reader columns are
    // TitleLine cells with no export width.
    static const ::Columns::Table<Column> loansExport{
        {Card,       QT_TRANSLATE_NOOP("Columns", "阅览证"),      0,  0,      Cell::TitleLine},
        {Name,       QT_TRANSLATE_NOOP("Columns", "姓名"),        0,  0,      Cell::TitleLine},
        {Sex,        QT_TRANSLATE_NOOP("Columns", "性别"),        0,  0,      Cell::TitleLine},
        {Phone,      QT_TRANSLATE_NOOP("Columns", "联系电话"),    0,  0,      Cell::TitleLine},
        {Address,    QT_TRANSLATE_NOOP("Columns", "地址"),        0,  0,      Cell::TitleLine},
        {Title,      QT_TRANSLATE_NOOP("Columns", "书名"),        0, 25,      Cell::Text,      nullptr,    centre},
        {Price,      QT_TRANSLATE_NOOP("Columns", "金额"),        0,  8,      Cell::Amount,    nullptr,    centre},
        {LentOn,     QT_TRANSLATE_NOOP("Columns", "出借时间"),    0, 15,      Cell::Day,       "yyyy-m-d", centre},
        {ReturnedOn, QT_TRANSLATE_NOOP("Columns", "入库时间"),    0, 15,      Cell::Day,       "yyyy-m-d", centre},
        {DueOn,      QT_TRANSLATE_NOOP("Columns", "应还日期"),    0, 15,      Cell::Day,       "yyyy-m-d", centre},
        {Outcome,    QT_TRANSLATE_NOOP("Columns", "结果"),        0,  8,      Cell::Text,      nullptr,    centre},
    };
    static const ::Columns::Table<Column> booksGrid{
        {Barcode,    QT_TRANSLATE_NOOP("Columns", "条形码"),   1800,  0,      Cell::Text},
        {Title,      QT_TRANSLATE_NOOP("Columns", "书名"),     2300,  0,      Cell::Text},
        {Name,       QT_TRANSLATE_NOOP("Columns", "姓名"),      800,  0,      Cell::Text},
        {Card,       QT_TRANSLATE_NOOP("Columns", "阅览证"),    850,  0,      Cell::Text},
        {Phone,      QT_TRANSLATE_NOOP("Columns", "联系电话"), 1600,  0,      Cell::Text},
        {LentOn,     QT_TRANSLATE_NOOP("Columns", "出借时间"), 1400,  0,      Cell::LendDay},
        {DueOn,      QT_TRANSLATE_NOOP("Columns", "应还日期"), 1400,  0,      Cell::Day},
        {Mark,       QT_TRANSLATE_NOOP("Columns", "标记"),      700,  0,      Cell::Text},
    };
    static const ::Columns::Table<Column> booksExport{
        {Barcode,    QT_TRANSLATE_NOOP("Columns", "条形码"),      0, 17,      Cell::Text,      nullptr,    centre},
        {Title,      QT_TRANSLATE_NOOP("Columns", "书名"),        0, 20,      Cell::Text,      nullptr,    centre},
        {Price,      QT_TRANSLATE_NOOP("Columns", "金额"),        0,  8,      Cell::Amount,    nullptr,    centre},
        {LentOn,     QT_TRANSLATE_NOOP("Columns", "出借时间"),    0, 12,      Cell::LendDay,   "yyyy-m-d", centre},
        {Card,       QT_TRANSLATE_NOOP("Columns", "阅览证"),      0,  7,      Cell::Text,      nullptr,    centre},
        {Name,       QT_TRANSLATE_NOOP("Columns", "姓名"),        0,  7,      Cell::Text,      nullptr,    centre},
        {Sex,        QT_TRANSLATE_NOOP("Columns", "性别"),        0,  6,      Cell::Text,      nullptr,    centre},
        {Phone,      QT_TRANSLATE_NOOP("Columns", "联系电话"),    0, 13,      Cell::Text,      nullptr,    centre},
        {Address,    QT_TRANSLATE_NOOP("Columns", "地址"),        0, 21,      Cell::Text,      nullptr,    centre},
        {DueOn,      QT_TRANSLATE_NOOP("Columns", "应还日期"),    0, 12,      Cell::Day,       "yyyy-m-d", centre},
        {Mark,       QT_TRANSLATE_NOOP("Columns", "标记"),        0,  6,      Cell::Text,      nullptr,    centre},
    };
    // The lost lists show the mark day under the heading 遗失日期 and have no lend or due day.
    static const ::Columns::Table<Column> lostGrid{
        {Barcode,    QT_TRANSLATE_NOOP("Columns", "条形码"),   1800,  0,      Cell::Text},
        {Title,      QT_TRANSLATE_NOOP("Columns", "书名"),     2300,  0,      Cell::Text},
        {Price,      QT_TRANSLATE_NOOP("Columns", "金额"),      800,  0,      Cell::Amount},
        {Card,       QT_TRANSLATE_NOOP("Columns", "阅览证"),    850,  0,      Cell::Text},
        {Name,       QT_TRANSLATE_NOOP("Columns", "姓名"),      800,  0,      Cell::Text},
        {Phone,      QT_TRANSLATE_NOOP("Columns", "联系电话"), 1300,  0,      Cell::Text},
        {MarkedOn,   QT_TRANSLATE_NOOP("Columns", "遗失日期"), 1200,  0,      Cell::Day},
    };
    static const ::Columns::Table<Column> lostExport{
        {Barcode,    QT_TRANSLATE_NOOP("Columns", "条形码"),      0, 17,      Cell::Text,      nullptr,    centre},
        {Title,      QT_TRANSLATE_NOOP("Columns", "书名"),        0, 20,      Cell::Text,      nullptr,    centre},
        {Price,      QT_TRANSLATE_NOOP("Columns", "金额"),        0,  8,      Cell::Amount,    nullptr,    centre},
        {Card,       QT_TRANSLATE_NOOP("Columns", "阅览证"),      0,  7,      Cell::Text,      nullptr,    centre},
        {Name,       QT_TRANSLATE_NOOP("Columns", "姓名"),        0,  7,      Cell::Text,      nullptr,    centre},
        {Phone,      QT_TRANSLATE_NOOP("Columns", "联系电话"),    0, 13,      Cell::Text,      nullptr,    centre},
        {MarkedOn,   QT_TRANSLATE_NOOP("Columns", "遗失日期"),    0, 12,      Cell::Day,       "yyyy-m-d", centre},
    };
    // clang-format on
    switch (family) {
    case Family::Loans:
        return which == Columns::Grid ? loansGrid : loansExport;
    case Family::Lost:
        return which == Columns::Grid ? lostGrid : lostExport;
    case Family::Books:
        break;
    }
    return which == Columns::Grid ? booksGrid : booksExport;
}

// A text whose first character has a code from 1 to 127 is taken as a card: "A012" is a card,
// while a name in Chinese characters is searched as a name.
bool isCardNumber(const QString& text) {
    if (text.isEmpty())
        return false;
    const ushort code = text.at(0).unicode();
    return code >= 1 && code <= 127;
}

// Returns nullopt when a needed input is missing: an invalid start or end day for ByDate, or an
// empty person for Person. ByTitle is built even with an empty title.
std::optional<Query> build(const Dialect& dialect, Kind kind, const Inputs& inputs) {
    switch (kind) {
    case Kind::ByDate:
        if (!inputs.start.isValid() || !inputs.end.isValid())
            return std::nullopt;
        // The condition built by dayRange is bound with the values from dayRangeValues, in the
        // order the two give them.
        return loans(dialect,
                     QStringLiteral("WHERE ") + Dialect::dayRange(QStringLiteral("借阅记录.出借时间")),
                     Dialect::dayRangeValues(inputs.start, inputs.end));
    case Kind::Person:
        if (inputs.person.isEmpty())
            return std::nullopt;
        // A card matches the loan's own card as codes compare; any other text is searched within
        // readers' names.
        if (isCardNumber(inputs.person))
            return loans(dialect,
                         QStringLiteral("WHERE ") + dialect.sameCode(QStringLiteral("借阅记录.阅览证")),
                         {inputs.person});
        return loans(dialect,
                     QStringLiteral("WHERE ") + dialect.containsBound(QStringLiteral("用户数据.姓名")),
                     {inputs.person});
    case Kind::ByTitle:
        return books(dialect,
                     QStringLiteral("WHERE ") + dialect.containsBound(QStringLiteral("图书目录.书名")),
                     catalogueOrder(), {inputs.title});
    case Kind::AllBooks:
        // All copies: those not out (no lend day) first, then by lend day, then in entry order.
        return books(dialect, QString(),
                     QStringLiteral("ORDER BY ") +
                         dialect.ascNullsFirst(QStringLiteral("图书目录.出借时间")) +
                         QStringLiteral(", 图书目录.ID"));
    case Kind::InStock:
        // InStock takes the negation of the condition Lent uses.
        return books(dialect,
                     QStringLiteral("WHERE NOT ") + Dialect::holdsDay(QStringLiteral("图书目录.出借时间")),
                     catalogueOrder());
    case Kind::Lent:
        return books(dialect,
                     QStringLiteral("WHERE ") + Dialect::holdsDay(QStringLiteral("图书目录.出借时间")),
                     catalogueOrder());
    // Lost binds no values; copies without a mark day sort after all dated ones, then in entry
    // order.
    case Kind::Lost:
        // The latest lost first.
        return Query{Family::Lost,
                     QStringLiteral("WHERE ") + CopyState::isLost(QStringLiteral("图书目录.标记")),
                     QStringLiteral("ORDER BY ") +
                         dialect.descNullsLast(QStringLiteral("图书目录.标记日期")) +
                         QStringLiteral(", 图书目录.ID"),
                     {},
                     dialect};
    }
    return std::nullopt;
}

Statement statement(const Query& query, Columns columns) {
    // Every select list begins with the same column expressions as its Columns table, so a row's
    // fields line up with that table.
    QString text = select(query.family, columns) + fromOf(query.family, query.dialect);
    // The condition is empty for AllBooks and Lost has one; a space always separates it from the
    // order.
    if (!query.condition.isEmpty())
        text += query.condition + QLatin1Char(' ');
    text += query.order;
    return Statement{text, query.values};
}

// Returns false when the loans table is empty, true once the returned loans are gone and the
// deletion is logged.
bool deleteReturnedLoans(QSqlDatabase db) {
    // A loan counts as returned when its 入库时间 holds a day; the same test, negated, picks the open
    // loans to keep. The backup is taken only when at least one such loan exists.
    const QString returned = Dialect::holdsDay(QStringLiteral("入库时间"));
    // A dated copy of the database first, outside the deleting transaction.
    if (Sql::scalar(db,
                    QStringLiteral("SELECT 1 FROM 借阅记录 WHERE ") + returned + QStringLiteral(" LIMIT 1"))
            .isValid())
        Backups::beforeDeleting(db, QStringLiteral("delete-returned-loans"));
    // Everything from the count to the log entry happens inside this transaction, which is
    // committed only at the end.
    Transaction transaction(db);
    // The open loans are set aside and put back: no desk may lend or return meanwhile.
    transaction.holdTables({QStringLiteral("借阅记录")});
    const qint64 all = Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toLongLong();
    // With no loans at all, it returns before any table is created.
    if (all == 0)
        return false;
    // The open loans are copied whole, IDs included, so they keep their keys when they are put
    // back.
    Sql::run(db,
             QStringLiteral("CREATE TEMPORARY TABLE 未归还的借阅记录 AS SELECT * FROM 借阅记录 WHERE NOT ") +
                 returned);
    const qint64 open = Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM 未归还的借阅记录")).toLongLong();
    // Fewer than half the loans are open: with 10 loans and 3 open, the table is emptied and
    // refilled; with 10 loans and 5 open, the 5 returned ones are deleted in place.
    if (open * 2 < all) {
        // Most of the history goes: emptying the table at once and putting the
        // open loans back, keys and all, is far quicker than deleting the
        // returned loans one by one from the table and from each index.
        Sql::run(db, QStringLiteral("DELETE FROM 借阅记录"));
        Sql::run(db, QStringLiteral("INSERT INTO 借阅记录 SELECT * FROM 未归还的借阅记录"));
    } else {
        Sql::run(db, QStringLiteral("DELETE FROM 借阅记录 WHERE ") + returned);
    }
    // The temporary table is dropped on both paths before the log entry is written.
    Sql::run(db, QStringLiteral("DROP TABLE 未归还的借阅记录"));
    // all - open is the number of loans deleted: 10 loans with 3 open logs 7.
    OperationLog::write(db, OperationLog::Entry(OperationLog::Kind::HistoryDeleted)
                                .says(Messages::logHistoryDeleted(all - open)));
    transaction.commit();
    return true;
}

} // namespace LoanQueries
