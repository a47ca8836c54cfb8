/*
 * Keeps the catalogue table 图书目录, adding, changing and deleting copies, each inside one
 * transaction that also writes an operations-log row before it commits. Change and delete reread
 * the row under a lock and go ahead only if its barcode, title, price and owner still equal what
 * the desk showed; otherwise changedMeanwhile refuses before anything is written. 序号 runs without
 * gaps: add takes the next number, and delete shifts every later number down by one, both after
 * serialising numbering on the table. Titles are stored wrapped in 《》, which withTitleMarks adds
 * and withoutTitleMarks strips.
 */
#include "catalogue/Catalogue.h"

#include "common/Dates.h"
#include "common/Messages.h"
#include "db/Dialect.h"
#include "db/Sql.h"
#include "log/OperationLog.h"
#include "rules/Clearing.h"
#include "rules/CopyState.h"
#include "rules/Numbering.h"
#include "rules/ReaderCard.h"

#include <QSqlQuery>

namespace {

using Sql::textOf;

// An empty box is stored as empty text, never as Null.
QString stored(const QString& text) {
    // A null QString bound as a value would be stored as Null; an empty literal stores empty text
    // instead.
    return text.isNull() ? QStringLiteral("") : text;
}

QString table() {
    return QStringLiteral("图书目录");
}

const QChar openMark(0x300A);  // 《
const QChar closeMark(0x300B); // 》

// The record `id` as stored now, with whether it is out and to which card,
// locked until the transaction ends; nothing when it is gone.
struct StoredCopy {
    Catalogue::Record record;
    QString entered; // 录入日期 as stored
    bool out = false;
    QString card;
};

std::optional<StoredCopy> lockedRecord(const QSqlDatabase& db, qint64 id) {
    // The CASE turns CopyState's condition into 1 or 0 for the out flag, and the dialect's clause
    // appended after WHERE locks the row.
    QSqlQuery q =
        Sql::run(db,
                 QStringLiteral("SELECT 序号, 条形码, 书名, 金额, 所有者, CASE WHEN %1 THEN 1 ELSE 0 "
                                "END, 阅览证, 录入日期 FROM 图书目录 WHERE ID = ?%2")
                     .arg(CopyState::isOut(), Dialect::of(db).holdRowsChanged()),
                 {id});
    if (!q.next())
        return std::nullopt;
    StoredCopy copy;
    copy.record.id = id;
    copy.record.number = q.value(0).toInt();
    copy.record.barcode = textOf(q.value(1));
    copy.record.title = textOf(q.value(2));
    copy.record.price = textOf(q.value(3));
    copy.record.owner = textOf(q.value(4));
    copy.out = q.value(5).toInt() == 1;
    copy.card = textOf(q.value(6));
    copy.entered = textOf(q.value(7));
    return copy;
}

// A record's values as its rows of the operations log give them.
QString loggedValues(const Catalogue::Record& record, const QString& entered) {
    return Messages::logValues({{QStringLiteral("序号"), QString::number(record.number)},
                                {QStringLiteral("条形码"), record.barcode},
                                {QStringLiteral("书名"), record.title},
                                {QStringLiteral("金额"), record.price},
                                {QStringLiteral("所有者"), record.owner},
                                {QStringLiteral("录入日期"), entered}});
}

// Refused with nothing written: the record shown is gone or changed.
template <class Result> Result changedMeanwhile(const Catalogue::Record& shown) {
    // Only the RowVerdict part is set, and the result's other fields keep their defaults, so
    // Result must derive from RowVerdict.
    Result result;
    static_cast<RowVerdict&>(result) =
        RowVerdict::changed(Messages::copyChangedMeanwhile(shown.title, shown.barcode));
    return result;
}

} // namespace

Catalogue::Catalogue(QSqlDatabase db) : m_db(std::move(db)) {}

const Columns::Table<Catalogue::GridColumn>& Catalogue::gridColumns() {
    using enum GridColumn;
    using Columns::Cell;
    // clang-format off
    static const Columns::Table<GridColumn> table{
        // id    heading                                   twips  export  cell
        {Number,  QT_TRANSLATE_NOOP("Columns", "序号"),      800,  0,      Cell::Integer},
        {Barcode, QT_TRANSLATE_NOOP("Columns", "条形码"),   2500,  0,      Cell::Text},
        {Title,   QT_TRANSLATE_NOOP("Columns", "书名"),     3280,  0,      Cell::Text},
        {Price,   QT_TRANSLATE_NOOP("Columns", "金额"),      800,  0,      Cell::Amount},
        {Owner,   QT_TRANSLATE_NOOP("Columns", "所有者"),      0,  0,      Cell::Text}, // the grid's default width
        {Entered, QT_TRANSLATE_NOOP("Columns", "录入日期"), 2600,  0,      Cell::Day},
        {Mark,    QT_TRANSLATE_NOOP("Columns", "标记"),      700,  0,      Cell::Text},
    };
    // clang-format on
    return table;
}

QString Catalogue::gridStatement() {
    // Newest numbers come first; ID is selected after the seven columns of gridColumns().
    return QStringLiteral(
        "SELECT 图书目录.序号, 图书目录.条形码, 图书目录.书名, 图书目录.金额, 图书目录.所有者,"
        "图书目录.录入日期, 图书目录.标记, 图书目录.ID FROM 图书目录 ORDER BY 图书目录.序号 DESC");
}

QString Catalogue::withTitleMarks(const QString& title) {
    return openMark + title + closeMark;
}

QString Catalogue::withoutTitleMarks(const QString& title) {
    // Every 《 and 》 is removed, wherever it stands in the title, not only at its ends.
    QString bare = title;
    bare.remove(openMark);
    bare.remove(closeMark);
    return bare;
}

QString Catalogue::gridCountStatement() {
    return QStringLiteral("SELECT COUNT(*) FROM 图书目录");
}

int Catalogue::count() const {
    return Sql::scalar(m_db, gridCountStatement()).toInt();
}

// 序号 and the entry date are not compared, because a deletion elsewhere renumbers copies and that
// must not count as a change to the copy shown.
bool Catalogue::sameAsShown(const Record& stored, const Record& shown) {
    return stored.barcode == shown.barcode && stored.title == shown.title && stored.price == shown.price &&
           stored.owner == shown.owner;
}

Catalogue::AddResult Catalogue::add(const Entry& entry) {
    // These refusals return before the transaction starts, so nothing is written.
    if (ReaderCard::isCard(entry.barcode))
        return {Verdict::refuse(Messages::barcodeLikeReaderCard())};
    for (const QString* box : {&entry.barcode, &entry.title, &entry.price, &entry.owner}) {
        if (box->isEmpty())
            return {Verdict::refuse(Messages::incompleteEntry())};
    }
    AddResult result;
    Transaction transaction(m_db);
    // Serialised before the count and Numbering::next are read, so both are taken within the same
    // serialised transaction as the insert.
    transaction.serialiseNumbering(table());
    const int before = count();
    Record added;
    added.number = int(Numbering::next(m_db, table()));
    added.barcode = stored(entry.barcode);
    added.title = withTitleMarks(entry.title);
    added.price = stored(entry.price);
    added.owner = stored(entry.owner);
    const QString today = Dates::toStored(Dates::today());
    added.id = Sql::insert(
        m_db,
        QStringLiteral(
            "INSERT INTO 图书目录 (序号, 条形码, 书名, 金额, 所有者, 录入日期) VALUES (?, ?, ?, ?, ?, ?)"),
        {added.number, added.barcode, added.title, added.price, added.owner, today});
    OperationLog::write(m_db, OperationLog::Entry(OperationLog::Kind::BookAdded)
                                  .book(added.id, added.barcode)
                                  .says(loggedValues(added, today)));
    transaction.commit();
    result.number = added.number;
    // The count read before the insert, plus the new copy, without a second query.
    result.count = before + 1;
    return result;
}

std::optional<Catalogue::Record> Catalogue::findBarcode(const QString& barcode) const {
    QSqlQuery q = Sql::run(m_db,
                           QStringLiteral("SELECT ID, 序号, 条形码, 书名, 金额, 所有者 FROM 图书目录 "
                                          "WHERE %1 ORDER BY ID LIMIT 1")
                               .arg(Dialect::of(m_db).sameCode(QStringLiteral("条形码"))),
                           {barcode});
    if (!q.next())
        return std::nullopt;
    Record record;
    record.id = q.value(0).toLongLong();
    record.number = q.value(1).toInt();
    record.barcode = textOf(q.value(2));
    record.title = textOf(q.value(3));
    record.price = textOf(q.value(4));
    record.owner = textOf(q.value(5));
    return record;
}

Catalogue::ChangeResult Catalogue::change(const Record& shown, const Entry& entry) {
    if (ReaderCard::isCard(entry.barcode))
        return {Verdict::refuse(Messages::barcodeLikeReaderCard())};
    Transaction transaction(m_db);
    // Read and locked inside the transaction, so the comparison and the update see the same row.
    const std::optional<StoredCopy> current = lockedRecord(m_db, shown.id);
    if (!current || !sameAsShown(current->record, shown))
        return changedMeanwhile<ChangeResult>(shown);
    const Record& before = current->record;
    const QString barcode = stored(entry.barcode);
    const QString title = withTitleMarks(entry.title);
    const QString today = Dates::toStored(Dates::today());
    // An edit also restamps 录入日期 with today; the log gives the old and new value of each field,
    // the date included.
    Sql::run(m_db,
             QStringLiteral(
                 "UPDATE 图书目录 SET 条形码 = ?, 书名 = ?, 金额 = ?, 所有者 = ?, 录入日期 = ? WHERE ID = ?"),
             {barcode, title, stored(entry.price), stored(entry.owner), today, shown.id});
    // The log names the copy by its new barcode.
    OperationLog::write(m_db, OperationLog::Entry(OperationLog::Kind::BookChanged)
                                  .book(shown.id, barcode)
                                  .says(OperationLog::changesText(
                                      {{QStringLiteral("条形码"), before.barcode, barcode},
                                       {QStringLiteral("书名"), before.title, title},
                                       {QStringLiteral("金额"), before.price, stored(entry.price)},
                                       {QStringLiteral("所有者"), before.owner, stored(entry.owner)},
                                       {QStringLiteral("录入日期"), current->entered, today}})));
    transaction.commit();
    return {};
}

Catalogue::DeleteResult Catalogue::remove(const Record& shown) {
    Transaction transaction(m_db);
    // Serialised because deleting a copy renumbers every copy after it.
    transaction.serialiseNumbering(table());
    const std::optional<StoredCopy> record = lockedRecord(m_db, shown.id);
    if (!record || !sameAsShown(record->record, shown))
        return changedMeanwhile<DeleteResult>(shown);
    if (record->out) {
        // A copy out is returned first: its loan would point at nothing.
        const QVariant name = Sql::scalar(m_db,
                                          QStringLiteral("SELECT 姓名 FROM 用户数据 WHERE %1 LIMIT 1")
                                              .arg(Dialect::of(m_db).sameCode(QStringLiteral("阅览证"))),
                                          {record->card});
        // The refusal names the copy, the card it is out on, and the name found for that card.
        DeleteResult refused;
        static_cast<Verdict&>(refused) = Verdict::refuse(Messages::copyOutNotDeleted(
            record->record.title, record->record.barcode, record->card, textOf(name)));
        return refused;
    }
    DeleteResult result;
    result.number = record->record.number;
    Sql::run(m_db, QStringLiteral("DELETE FROM 图书目录 WHERE ID = ?"), {shown.id});
    // Closes the gap: deleting 序号 5 of 1 to 8 turns 6, 7 and 8 into 5, 6 and 7.
    Sql::run(m_db, QStringLiteral("UPDATE 图书目录 SET 序号 = 序号 - 1 WHERE 序号 > ?"), {result.number});
    // Logged with the values as they were stored before the deletion, the original 录入日期 included.
    OperationLog::write(m_db, OperationLog::Entry(OperationLog::Kind::BookDeleted)
                                  .book(shown.id, record->record.barcode)
                                  .says(loggedValues(record->record, record->entered)));
    // Counted inside the transaction after the delete, so it gives the copies left once this
    // deletion is done.
    result.remaining = count();
    transaction.commit();
    return result;
}

ClearResult Catalogue::clear() {
    // Handled entirely by clearWithLoans, given this table, its log kind and its key string.
    return clearWithLoans(m_db, table(), OperationLog::Kind::BooksCleared, QStringLiteral("clear-catalogue"));
}
