#include "stocktake/Stocktake.h"

#include "common/Messages.h"
#include "db/DatabaseError.h"
#include "db/Dialect.h"
#include "db/Sql.h"
#include "log/OperationLog.h"
#include "rules/CopyState.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using Sql::textOf;

QString now() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A copy that should be on the shelf: not on loan, and not lost. `table`
// qualifies the columns ("图书目录." or nothing).
QString onShelf(const QString& table) {
    return QStringLiteral("(NOT %1 AND %2)")
        .arg(Dialect::holdsDay(table + QStringLiteral("出借时间")),
             CopyState::isNotLost(table + QStringLiteral("标记")));
}

// Every barcode of the catalogue (k: its title and the copies on the shelf
// now) with the scans of the stocktake bound first (s: how many, and the
// fewest and most copies the shelf should have held at them; scans stored
// before the shelf was kept with them hold none). A stocktake spans days
// while the desk lends and takes back, so the shelf should have held any of
// those counts, or the one of now: 应在架 is the one of them nearest to the
// copies seen. A barcode is short (缺失) only when fewer were seen than each
// count, over (多出) only when more were seen than each; a copy lent or
// taken back after its scan makes it neither.
QString byBarcode(const Dialect& dialect) {
    return QStringLiteral(
               "SELECT g.条形码, g.书名, g.应在架, g.已扫描, g.已扫描 - g.应在架 AS 差异 FROM ("
               "SELECT r.条形码, r.书名, r.已扫描, CASE WHEN r.已扫描 < r.最少 THEN r.最少 "
               "WHEN r.已扫描 > r.最多 THEN r.最多 ELSE r.已扫描 END AS 应在架 FROM ("
               "SELECT k.条形码, k.书名, COALESCE(s.已扫描, 0) AS 已扫描, "
               "CASE WHEN s.最少 IS NULL OR s.最少 > k.在架 THEN k.在架 ELSE s.最少 END AS 最少, "
               "CASE WHEN s.最多 IS NULL OR s.最多 < k.在架 THEN k.在架 ELSE s.最多 END AS 最多 FROM ("
               "SELECT MIN(图书目录.条形码) AS 条形码, MIN(图书目录.书名) AS 书名, "
               "SUM(CASE WHEN %1 THEN 1 ELSE 0 END) AS 在架 "
               "FROM 图书目录 WHERE 图书目录.条形码 IS NOT NULL GROUP BY %2) k LEFT JOIN ("
               "SELECT %3 AS 键, COUNT(*) AS 已扫描, MIN(盘点扫描.应在架) AS 最少, "
               "MAX(盘点扫描.应在架) AS 最多 FROM 盘点扫描 WHERE 盘点扫描.盘点ID = ? GROUP BY %3) s "
               "ON %4) r) g ")
        .arg(onShelf(QStringLiteral("图书目录.")), dialect.codeKey(QStringLiteral("图书目录.条形码")),
             dialect.codeKey(QStringLiteral("盘点扫描.条形码")),
             dialect.sameCodes(QStringLiteral("s.键"), QStringLiteral("k.条形码")));
}

} // namespace

Stocktake::Stocktake(QSqlDatabase db) : m_db(std::move(db)) {}

std::optional<Stocktake::Session> Stocktake::latest() const {
    QSqlQuery q =
        Sql::run(m_db, QStringLiteral("SELECT ID, 开始时间, 结束时间 FROM 盘点 "
                                      "ORDER BY CASE WHEN 结束时间 IS NULL THEN 0 ELSE 1 END, ID DESC "
                                      "LIMIT 1"));
    if (!q.next())
        return std::nullopt;
    return Session{q.value(0).toLongLong(), textOf(q.value(1)), textOf(q.value(2))};
}

Stocktake::Started Stocktake::start() {
    Transaction transaction(m_db);
    // One start at a time: the check below sees every other start.
    transaction.holdTables({QStringLiteral("盘点")});
    const QVariant open = Sql::scalar(m_db, QStringLiteral("SELECT 开始时间 FROM 盘点 WHERE 进行中 = 1"));
    if (open.isValid())
        return {Verdict::refuse(Messages::stocktakeAlreadyOpen(Stocktake::shownTime(textOf(open)))), {}};
    Session session;
    session.started = now();
    session.id = Sql::insert(m_db, QStringLiteral("INSERT INTO 盘点 (开始时间, 进行中) VALUES (?, 1)"),
                             {session.started});
    OperationLog::write(m_db, OperationLog::Entry(OperationLog::Kind::StocktakeStart)
                                  .says(Messages::logStocktakeStarted(session.id, session.started)));
    transaction.commit();
    return {Verdict::ok(), session};
}

Verdict Stocktake::end(qint64 id) {
    Transaction transaction(m_db);
    const QSqlQuery ended = Sql::run(
        m_db, QStringLiteral("UPDATE 盘点 SET 结束时间 = ?, 进行中 = NULL WHERE ID = ? AND 结束时间 IS NULL"),
        {now(), id});
    if (ended.numRowsAffected() != 1)
        return Verdict::refuse(Messages::stocktakeEnded());
    // Counted as an end is: now and then, by a statement run once.
    QSqlQuery counted =
        Sql::run(m_db,
                 QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CASE WHEN 已识别 = 0 THEN 1 ELSE 0 END), 0) "
                                "FROM 盘点扫描 WHERE 盘点ID = ?"),
                 {id});
    const qint64 scans = counted.next() ? counted.value(0).toLongLong() : 0;
    const qint64 unknown = counted.value(1).toLongLong();
    counted.finish();
    OperationLog::write(m_db, OperationLog::Entry(OperationLog::Kind::StocktakeEnd)
                                  .says(Messages::logStocktakeEnded(id, scans, unknown)));
    transaction.commit();
    return Verdict::ok();
}

Stocktake::Scanned Stocktake::scan(qint64 id, const QString& code) {
    const Dialect dialect = Dialect::of(m_db);
    Scanned result;
    result.seen.code = code;
    {
        Transaction transaction(m_db);
        // The stocktake stays open until the scan is stored: ending it waits.
        if (!Sql::kept(m_db,
                       QStringLiteral("SELECT ID FROM 盘点 WHERE ID = ? AND 结束时间 IS NULL") +
                           dialect.holdRowsRead(),
                       {id})
                 ->next())
            return {Verdict::refuse(Messages::stocktakeEnded()), result.seen};
        {
            Sql::Kept copy =
                Sql::kept(m_db,
                          QStringLiteral("SELECT 条形码, 书名 FROM 图书目录 WHERE %1 ORDER BY ID LIMIT 1")
                              .arg(dialect.sameCode(QStringLiteral("条形码"))),
                          {code});
            if (copy->next()) {
                result.seen.known = true;
                result.seen.barcode = textOf(copy->value(0));
                result.seen.title = textOf(copy->value(1));
            }
        }
        // With the scan, in its own statement, what the shelf should hold of
        // the barcode at this moment: its copies not on loan. A copy lent or
        // taken back later does not change it.
        {
            Sql::Kept stored = Sql::kept(
                m_db,
                QStringLiteral(
                    "INSERT INTO 盘点扫描 (盘点ID, 条形码, 扫描时间, 已识别, 应在架) VALUES (?, ?, ?, ?, "
                    "(SELECT COUNT(*) FROM 图书目录 WHERE %1 AND %2)) RETURNING 应在架")
                    .arg(dialect.sameCode(QStringLiteral("条形码")), onShelf(QString())),
                {id, code, now(), result.seen.known ? 1 : 0, code});
            if (!stored->next())
                throw DatabaseError(stored->lastError().text());
            result.seen.onShelf = stored->value(0).toLongLong();
        }
        transaction.commit();
    }
    // Read after the commit: the scans of every desk count.
    Sql::Kept seen = Sql::kept(m_db,
                               QStringLiteral("SELECT COUNT(*) FROM 盘点扫描 WHERE 盘点ID = ? AND %1")
                                   .arg(dialect.sameCode(QStringLiteral("条形码"))),
                               {id, code});
    result.seen.seen = seen->next() ? seen->value(0).toLongLong() : 0;
    return result;
}

qint64 Stocktake::onShelfNow() const {
    // Kept, as the totals: the panel reads both after every scan. The copies
    // not on loan are counted in the index of 出借时间 alone, and the lost
    // ones among them are taken off, found by their keys in the index of 标记
    // (so asked, SQLite keeps to that index also where its statistics hold
    // nothing but Null marks): one condition over both columns would read
    // every row of the catalogue.
    const QString notLent = QStringLiteral("NOT ") + Dialect::holdsDay(QStringLiteral("出借时间"));
    Sql::Kept q = Sql::kept(m_db, QStringLiteral("SELECT (SELECT COUNT(*) FROM 图书目录 WHERE %1) - "
                                                 "(SELECT COUNT(*) FROM 图书目录 WHERE ID IN (SELECT ID FROM "
                                                 "图书目录 WHERE %2) AND %1)")
                                      .arg(notLent, CopyState::isLost()));
    return q->next() ? q->value(0).toLongLong() : 0;
}

Stocktake::Totals Stocktake::totals(qint64 id) const {
    Totals totals;
    {
        Sql::Kept q = Sql::kept(
            m_db,
            QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CASE WHEN 已识别 = 0 THEN 1 ELSE 0 END), 0) "
                           "FROM 盘点扫描 WHERE 盘点ID = ?"),
            {id});
        if (q->next()) {
            totals.scans = q->value(0).toLongLong();
            totals.unknownScans = q->value(1).toLongLong();
        }
    }
    totals.onShelf = onShelfNow();
    return totals;
}

const Columns::Table<Stocktake::Column>& Stocktake::columns(View view) {
    using enum Column;
    using Columns::Align;
    using Columns::Cell;
    // clang-format off
    static const Columns::Table<Column> byBarcode{
        // id       heading                                 twips  export  cell             format   align
        {Barcode,    QT_TRANSLATE_NOOP("Columns", "条形码"), 1800,  0,      Cell::FixedText, nullptr, Align::Centre},
        {Title,      QT_TRANSLATE_NOOP("Columns", "书名"),   2800,  0,      Cell::FixedText, nullptr, Align::Centre},
        {OnShelf,    QT_TRANSLATE_NOOP("Columns", "应在架"),  900,  0,      Cell::Number,    nullptr, Align::Centre},
        {Seen,       QT_TRANSLATE_NOOP("Columns", "已扫描"),  900,  0,      Cell::Number,    nullptr, Align::Centre},
        {Difference, QT_TRANSLATE_NOOP("Columns", "差异"),    900,  0,      Cell::Number,    nullptr, Align::Centre},
    };
    static const Columns::Table<Column> unknown{
        {Barcode,    QT_TRANSLATE_NOOP("Columns", "条形码"), 2800,  0,      Cell::FixedText, nullptr, Align::Centre},
        {Seen,       QT_TRANSLATE_NOOP("Columns", "已扫描"),  900,  0,      Cell::Number,    nullptr, Align::Centre},
    };
    // clang-format on
    return view == View::Unknown ? unknown : byBarcode;
}

Stocktake::Statement Stocktake::view(View view, qint64 id) const {
    const Dialect dialect = Dialect::of(m_db);
    switch (view) {
    case View::Unknown:
        return {
            QStringLiteral("SELECT MIN(盘点扫描.条形码) AS 条形码, COUNT(*) AS 已扫描 FROM 盘点扫描 "
                           "WHERE 盘点扫描.盘点ID = ? AND NOT EXISTS (SELECT 1 FROM 图书目录 WHERE %1 = %2) "
                           "GROUP BY %2 ORDER BY 1")
                .arg(dialect.codeKey(QStringLiteral("图书目录.条形码")),
                     dialect.codeKey(QStringLiteral("盘点扫描.条形码"))),
            {id}};
    case View::Missing:
        return {byBarcode(dialect) + QStringLiteral("WHERE g.已扫描 < g.应在架 ORDER BY g.条形码"), {id}};
    case View::Surplus:
        return {byBarcode(dialect) + QStringLiteral("WHERE g.已扫描 > g.应在架 ORDER BY g.条形码"), {id}};
    case View::All:
        break;
    }
    return {byBarcode(dialect) + QStringLiteral("WHERE g.应在架 > 0 OR g.已扫描 > 0 ORDER BY g.条形码"),
            {id}};
}

QList<Stocktake::Row> Stocktake::rows(View which, qint64 id) const {
    const Statement statement = view(which, id);
    QSqlQuery q = Sql::run(m_db, statement.text, statement.values);
    const Columns::Table<Column>& list = columns(which);
    // A column the view does not have reads as nothing.
    const int barcode = list.at(Column::Barcode);
    const int title = list.at(Column::Title);
    const int onShelf = list.at(Column::OnShelf);
    const int seen = list.at(Column::Seen);
    const auto value = [&q](int position) { return position < 0 ? QVariant() : q.value(position); };
    QList<Row> rows;
    while (q.next()) {
        Row row;
        row.barcode = textOf(value(barcode));
        row.title = textOf(value(title));
        row.onShelf = value(onShelf).toLongLong();
        row.seen = value(seen).toLongLong();
        rows << row;
    }
    return rows;
}

QList<CopyMarks::Missing> Stocktake::missing(qint64 id) const {
    QList<CopyMarks::Missing> list;
    for (const Row& row : rows(View::Missing, id))
        list << CopyMarks::Missing{row.barcode, -row.difference()};
    return list;
}

CopyMarks::MarkedLost Stocktake::markMissingLost(qint64 id, const QList<CopyMarks::Missing>& shown) {
    // While it is open a copy not yet scanned is missing too. Once ended, a
    // stocktake stays ended: this check holds through the marking.
    const QVariant ended = Sql::scalar(m_db, QStringLiteral("SELECT 结束时间 FROM 盘点 WHERE ID = ?"), {id});
    if (textOf(ended).isEmpty()) {
        CopyMarks::MarkedLost refused;
        static_cast<Verdict&>(refused) = Verdict::refuse(Messages::stocktakeStillOpen());
        return refused;
    }
    return CopyMarks(m_db).markMissingLost(
        shown, [&] { return missing(id); }, Messages::logLostAtStocktake(id));
}

QString Stocktake::shownTime(const QString& stored) {
    const QDateTime time = QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return time.isValid() ? time.toString(QStringLiteral("yyyy-M-d H:mm")) : stored;
}
