/*
 * Holds the rules for the reader register 用户数据, called by the reader panel and, for holderOfCard,
 * by the import. add and change each open a Transaction and serialise on the table's numbering, so
 * their card checks see every concurrent add or change. They then run their checks, write the row
 * and an OperationLog entry, and commit; each refusal returns before the commit. A null 类别ID
 * stands for the default category and travels as an empty std::optional, converted by categoryOf
 * and categoryValue. clear hands the table and a copies-out re-check to clearWithLoans.
 */
#include "readers/Readers.h"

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
// The table name used for serialising, numbering and clearing.
QString table() {
    return QStringLiteral("用户数据");
}
std::optional<qint64> categoryOf(const QVariant& value) {
    return value.isNull() ? std::nullopt : std::optional<qint64>(value.toLongLong());
}

QVariant categoryValue(const std::optional<qint64>& category) {
    // No category is bound as a null of integer type rather than as an untyped QVariant.
    return category ? QVariant(*category) : QVariant(QMetaType(QMetaType::LongLong));
}

// A category as the operations log names it: by its name.
QString categoryName(const QSqlDatabase& db, const std::optional<qint64>& category) {
    // The log names the default category by a fixed text, because no category row stands for it.
    if (!category)
        return Messages::logDefaultCategory();
    return textOf(Sql::scalar(db, QStringLiteral("SELECT 名称 FROM 读者类别 WHERE ID = ?"), {*category}));
}

} // namespace

Readers::Readers(QSqlDatabase db) : m_db(std::move(db)) {}

// Only the six shown columns; ID and 类别ID, the gridKeyColumns, follow them in gridStatement and
// have no heading.
const Columns::Table<Readers::GridColumn>& Readers::gridColumns() {
    using enum GridColumn;
    using Columns::Cell;
    // clang-format off
    static const Columns::Table<GridColumn> table{
        // id    heading                                   twips  export  cell
        {Number,  QT_TRANSLATE_NOOP("Columns", "序号"),      600,  0,      Cell::Integer},
        {Card,    QT_TRANSLATE_NOOP("Columns", "阅览证"),   1000,  0,      Cell::Text},
        {Name,    QT_TRANSLATE_NOOP("Columns", "姓名"),     1000,  0,      Cell::Text},
        {Sex,     QT_TRANSLATE_NOOP("Columns", "性别"),      600,  0,      Cell::Text},
        {Phone,   QT_TRANSLATE_NOOP("Columns", "联系电话"), 1400,  0,      Cell::Text},
        {Address, QT_TRANSLATE_NOOP("Columns", "地址"),     3200,  0,      Cell::Text},
    };
    // clang-format on
    return table;
}

QString Readers::gridStatement() {
    // ID and 类别ID come last, so the panel finds them at columnCountShown() and one after it; ORDER
    // BY ID DESC puts the newest reader first.
    return QStringLiteral(
        "SELECT 用户数据.序号, 用户数据.阅览证, 用户数据.姓名, 用户数据.性别, 用户数据.联系电话, "
        "用户数据.地址, 用户数据.ID, 用户数据.类别ID FROM 用户数据 ORDER BY ID DESC");
}

// When several readers share the card, the highest 序号 wins, and among equal numbers the lowest ID.
// For example, holders numbered 4 and 9 give the name of the one numbered 9.
std::optional<QString> Readers::holderOfCard(const QString& card) const {
    // Kept: the import asks this for every row of its file. The handle lets
    // go of the row at the end, so no read snapshot stays between lookups.
    Sql::Kept q =
        Sql::kept(m_db,
                  QStringLiteral("SELECT 姓名 FROM 用户数据 WHERE %1 ORDER BY 序号 DESC, ID LIMIT 1")
                      .arg(Dialect::of(m_db).sameCode(QStringLiteral("阅览证"))),
                  {card});
    std::optional<QString> holder;
    // No row means that no reader holds the card.
    if (q->next())
        holder = textOf(q->value(0));
    return holder;
}

Readers::Result Readers::add(const Reader& reader) {
    // The format check needs no database, so it runs before the transaction opens.
    if (!ReaderCard::isCard(reader.card))
        return Result::refuse(Outcome::BadCard, Messages::badReaderCard());
    Transaction transaction(m_db);
    // One add at a time: the card check and the number see every other add.
    transaction.serialiseNumbering(table());
    // Checked after the serialising, so two desks adding the same card cannot both find it free.
    if (const std::optional<QString> holder = holderOfCard(reader.card))
        return Result::refuse(Outcome::DuplicateCard, Messages::duplicateReaderCard(*holder));
    // The category row is held from here to the commit, so it cannot be removed between this check
    // and the insert.
    if (!categoryKept(reader.category))
        return Result::refuse(Outcome::CategoryGone, Messages::readerCategoryGone());
    // Numbered after the serialising, so concurrent adds do not take the same number.
    const qint64 number = Numbering::next(m_db, table());
    const qint64 id =
        Sql::insert(m_db,
                    QStringLiteral("INSERT INTO 用户数据 (序号, 姓名, 阅览证, 性别, 联系电话, 地址, 类别ID) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {number, reader.name, reader.card, reader.sex, reader.phone, reader.address,
                     categoryValue(reader.category)});
    // Logged in the same transaction, with the category given by name rather than by ID.
    OperationLog::write(m_db, OperationLog::Entry(OperationLog::Kind::ReaderAdded)
                                  .reader(reader.card, id)
                                  .says(Messages::logValues(
                                      {{QStringLiteral("序号"), QString::number(number)},
                                       {QStringLiteral("阅览证"), reader.card},
                                       {QStringLiteral("姓名"), reader.name},
                                       {QStringLiteral("性别"), reader.sex},
                                       {QStringLiteral("联系电话"), reader.phone},
                                       {QStringLiteral("地址"), reader.address},
                                       {QStringLiteral("类别"), categoryName(m_db, reader.category)}})));
    transaction.commit();
    // A default Result is Done.
    return {};
}

Readers::Result Readers::change(const Shown& shown, const Reader& reader) {
    if (!ReaderCard::isCard(reader.card))
        return Result::refuse(Outcome::BadCard, Messages::badReaderCard());

    Transaction transaction(m_db);
    // One change or add at a time: the card check sees every other one.
    transaction.serialiseNumbering(table());
    // The reader as stored now, locked against lends and returns on the card
    // until this change ends: they wait, then find the card as it is then.
    QSqlQuery q = Sql::run(
        m_db,
        QStringLiteral("SELECT 阅览证, 姓名, 性别, 联系电话, 地址, 类别ID FROM 用户数据 WHERE ID = ?") +
            Dialect::of(m_db).holdRowsChanged(),
        {shown.id});
    // The stored row must match the grid row field by field, category included. A phone changed at
    // another desk after the grid was read refuses the change with ChangedMeanwhile, and so does a
    // deleted reader, for which next() is false.
    if (!q.next() || textOf(q.value(0)) != shown.reader.card || textOf(q.value(1)) != shown.reader.name ||
        textOf(q.value(2)) != shown.reader.sex || textOf(q.value(3)) != shown.reader.phone ||
        textOf(q.value(4)) != shown.reader.address || categoryOf(q.value(5)) != shown.reader.category)
        return Result::refuse(Outcome::ChangedMeanwhile,
                              Messages::readerChangedMeanwhile(shown.reader.card, shown.reader.name));
    // Values from the held row, kept as the log's before side.
    const QString storedCard = textOf(q.value(0));
    const std::optional<qint64> storedCategory = categoryOf(q.value(5));
    const Reader before{storedCard,         textOf(q.value(1)), textOf(q.value(2)),
                        textOf(q.value(3)), textOf(q.value(4)), storedCategory};
    // Released before the further statements below.
    q.finish();
    // A card that folds to the stored one skips the holder lookup, which would otherwise find this
    // same reader and refuse.
    if (Dialect::foldedCode(storedCard) != Dialect::foldedCode(reader.card)) {
        if (const std::optional<QString> holder = holderOfCard(reader.card))
            return Result::refuse(Outcome::DuplicateCard, Messages::duplicateReaderCard(*holder));
    }
    // A copy out carries its reader's card (an empty card marks a copy taken
    // back), so the card stays as stored, to the letter, while one is out;
    // the other fields change.
    if (reader.card != storedCard && !storedCard.isEmpty() &&
        Sql::scalar(m_db,
                    QStringLiteral("SELECT 1 FROM 图书目录 WHERE %1 LIMIT 1")
                        .arg(Dialect::of(m_db).sameCode(QStringLiteral("阅览证"))),
                    {storedCard})
            .isValid())
        return Result::refuse(Outcome::BooksOut, Messages::readerHasBooksOut(storedCard));
    // Only a newly chosen category is held and checked; an unchanged one is written back as it is.
    if (reader.category != storedCategory && !categoryKept(reader.category))
        return Result::refuse(Outcome::CategoryGone, Messages::readerCategoryGone());
    // 序号 is not in the SET list, so the reader keeps its number.
    Sql::run(m_db,
             QStringLiteral(
                 "UPDATE 用户数据 SET 姓名 = ?, 阅览证 = ?, 性别 = ?, 联系电话 = ?, 地址 = ?, 类别ID = ? "
                 "WHERE ID = ?"),
             {reader.name, reader.card, reader.sex, reader.phone, reader.address,
              categoryValue(reader.category), shown.id});
    // Category names for the log; the second lookup is skipped when the category did not change.
    const QString categoryBefore = categoryName(m_db, before.category);
    const QString categoryAfter =
        reader.category == before.category ? categoryBefore : categoryName(m_db, reader.category);
    OperationLog::write(m_db, OperationLog::Entry(OperationLog::Kind::ReaderChanged)
                                  .reader(reader.card, shown.id)
                                  .says(OperationLog::changesText(
                                      {{QStringLiteral("阅览证"), before.card, reader.card},
                                       {QStringLiteral("姓名"), before.name, reader.name},
                                       {QStringLiteral("性别"), before.sex, reader.sex},
                                       {QStringLiteral("联系电话"), before.phone, reader.phone},
                                       {QStringLiteral("地址"), before.address, reader.address},
                                       {QStringLiteral("类别"), categoryBefore, categoryAfter}})));
    transaction.commit();
    return {};
}

bool Readers::categoryKept(const std::optional<qint64>& category) const {
    // No category means the default one, which always counts as kept.
    if (!category)
        return true;
    // Held for share: the removal of the category waits for this change,
    // then counts the reader it gave the category to.
    return Sql::scalar(m_db,
                       QStringLiteral("SELECT ID FROM 读者类别 WHERE ID = ?") +
                           Dialect::of(m_db).holdRowsRead(),
                       {*category})
        .isValid();
}

qint64 Readers::copiesOut() const {
    // CopyState::isOut supplies the condition for a copy that is out.
    return Sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM 图书目录 WHERE ") + CopyState::isOut())
        .toLongLong();
}

ClearResult Readers::clear() {
    return clearWithLoans(
        m_db, table(), OperationLog::Kind::ReadersCleared, QStringLiteral("clear-readers"), [this] {
            const qint64 out = copiesOut();
            return out == 0 ? Verdict::ok() : Verdict::refuse(Messages::readersNotClearedCopiesOut(out));
        });
}
