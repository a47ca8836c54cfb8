#include "queries/LoanQueries.h"

#include "db/Backups.h"
#include "db/Dialect.h"
#include "db/Sql.h"

namespace LoanQueries {

namespace {

// A loan's reader and a copy's holder are joined by their card as codes
// compare, so that each side is looked up in its card index.
QString loansFrom(const Dialect& dialect) {
    return QStringLiteral("FROM 图书目录 INNER JOIN (用户数据 INNER JOIN 借阅记录 ON %1) "
                          "ON 图书目录.ID = 借阅记录.书藉ID ")
        .arg(dialect.sameCodes(QStringLiteral("用户数据.阅览证"), QStringLiteral("借阅记录.阅览证")));
}

QString booksFrom(const Dialect& dialect) {
    return QStringLiteral("FROM 图书目录 LEFT JOIN 用户数据 ON %1 ")
        .arg(dialect.sameCodes(QStringLiteral("图书目录.阅览证"), QStringLiteral("用户数据.阅览证")));
}

QString select(Family family, Columns columns) {
    if (family == Family::Loans) {
        return columns == Columns::Grid
                   ? QStringLiteral("SELECT 用户数据.阅览证, 用户数据.姓名, 图书目录.书名, 图书目录.条形码, "
                                    "借阅记录.出借时间, 借阅记录.入库时间 ")
                   : QStringLiteral("SELECT 用户数据.阅览证, 用户数据.姓名, 用户数据.性别, "
                                    "用户数据.联系电话, 用户数据.地址, "
                                    "图书目录.书名, 图书目录.金额, 借阅记录.出借时间, 借阅记录.入库时间 ");
    }
    return columns == Columns::Grid
               ? QStringLiteral("SELECT 图书目录.条形码, 图书目录.书名, 用户数据.姓名, 用户数据.阅览证, "
                                "用户数据.联系电话, "
                                "图书目录.出借时间 ")
               : QStringLiteral("SELECT 图书目录.条形码, 图书目录.书名, 图书目录.金额, 图书目录.出借时间, "
                                "用户数据.阅览证, "
                                "用户数据.姓名, 用户数据.性别, 用户数据.联系电话, 用户数据.地址 ");
}

// Open loans first (no return day), then by return day; within one return
// day the latest lending first, and of loans alike the newest record.
QString loansOrder(const Dialect& dialect) {
    return QStringLiteral("ORDER BY ") + dialect.ascNullsFirst(QStringLiteral("借阅记录.入库时间")) +
           QStringLiteral(", 借阅记录.出借时间 DESC, 借阅记录.ID DESC");
}

// The catalogue's own order: the order in which the copies were entered.
QString catalogueOrder() {
    return QStringLiteral("ORDER BY 图书目录.ID");
}

Query loans(const Dialect& dialect, QString condition, QVariantList values) {
    return Query{Family::Loans, std::move(condition), loansOrder(dialect), std::move(values), dialect};
}

Query books(const Dialect& dialect, QString condition, QString order, QVariantList values = {}) {
    return Query{Family::Books, std::move(condition), std::move(order), std::move(values), dialect};
}

} // namespace

bool isCardNumber(const QString& text) {
    if (text.isEmpty())
        return false;
    const ushort code = text.at(0).unicode();
    return code >= 1 && code <= 127;
}

std::optional<Query> build(const Dialect& dialect, const QString& kind, const Inputs& inputs) {
    if (kind == byDateKind()) {
        if (!inputs.start.isValid() || !inputs.end.isValid())
            return std::nullopt;
        return loans(dialect,
                     QStringLiteral("WHERE ") + Dialect::dayRange(QStringLiteral("借阅记录.出借时间")),
                     Dialect::dayRangeValues(inputs.start, inputs.end));
    }
    if (kind == personKind()) {
        if (inputs.person.isEmpty())
            return std::nullopt;
        if (isCardNumber(inputs.person))
            return loans(dialect,
                         QStringLiteral("WHERE ") + dialect.sameCode(QStringLiteral("借阅记录.阅览证")),
                         {inputs.person});
        return loans(dialect,
                     QStringLiteral("WHERE ") + dialect.containsBound(QStringLiteral("用户数据.姓名")),
                     {inputs.person});
    }
    if (kind == byTitleKind())
        return books(dialect,
                     QStringLiteral("WHERE ") + dialect.containsBound(QStringLiteral("图书目录.书名")),
                     catalogueOrder(), {inputs.title});
    if (kind == allBooksKind())
        return books(dialect, QString(),
                     QStringLiteral("ORDER BY ") +
                         dialect.ascNullsFirst(QStringLiteral("图书目录.出借时间")) +
                         QStringLiteral(", 图书目录.ID"));
    if (kind == inStockKind())
        return books(dialect,
                     QStringLiteral("WHERE NOT ") + Dialect::holdsDay(QStringLiteral("图书目录.出借时间")),
                     catalogueOrder());
    if (kind == lentKind())
        return books(dialect,
                     QStringLiteral("WHERE ") + Dialect::holdsDay(QStringLiteral("图书目录.出借时间")),
                     catalogueOrder());
    return std::nullopt;
}

Statement statement(const Query& query, Columns columns) {
    QString text = select(query.family, columns) +
                   (query.family == Family::Loans ? loansFrom(query.dialect) : booksFrom(query.dialect));
    if (!query.condition.isEmpty())
        text += query.condition + QLatin1Char(' ');
    text += query.order;
    return Statement{text, query.values};
}

bool deleteReturnedLoans(QSqlDatabase db) {
    const QString returned = Dialect::holdsDay(QStringLiteral("入库时间"));
    // A dated copy of the database first, outside the deleting transaction.
    if (Sql::scalar(db,
                    QStringLiteral("SELECT 1 FROM 借阅记录 WHERE ") + returned + QStringLiteral(" LIMIT 1"))
            .isValid())
        Backups::beforeDeleting(db, QStringLiteral("delete-returned-loans"));
    Transaction transaction(db);
    // The open loans are set aside and put back: no desk may lend or return meanwhile.
    transaction.holdTables({QStringLiteral("借阅记录")});
    const qint64 all = Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toLongLong();
    if (all == 0)
        return false;
    Sql::run(db,
             QStringLiteral("CREATE TEMPORARY TABLE 未归还的借阅记录 AS SELECT * FROM 借阅记录 WHERE NOT ") +
                 returned);
    const qint64 open = Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM 未归还的借阅记录")).toLongLong();
    if (open * 2 < all) {
        // Most of the history goes: emptying the table at once and putting the
        // open loans back, keys and all, is far quicker than deleting the
        // returned loans one by one from the table and from each index.
        Sql::run(db, QStringLiteral("DELETE FROM 借阅记录"));
        Sql::run(db, QStringLiteral("INSERT INTO 借阅记录 SELECT * FROM 未归还的借阅记录"));
    } else {
        Sql::run(db, QStringLiteral("DELETE FROM 借阅记录 WHERE ") + returned);
    }
    Sql::run(db, QStringLiteral("DROP TABLE 未归还的借阅记录"));
    transaction.commit();
    return true;
}

} // namespace LoanQueries
