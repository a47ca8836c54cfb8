#include "readers/Readers.h"

#include "common/Messages.h"
#include "data/Clearing.h"
#include "data/Database.h"
#include "data/Dialect.h"

#include <QSqlQuery>

namespace {
using Sql::textOf;
QString table() {
    return QStringLiteral("用户数据");
}
} // namespace

Readers::Readers(QSqlDatabase db) : m_db(std::move(db)) {}

QString Readers::gridStatement() {
    return QStringLiteral(
        "SELECT 用户数据.序号, 用户数据.阅览证, 用户数据.姓名, 用户数据.性别, 用户数据.联系电话, "
        "用户数据.地址 FROM 用户数据 ORDER BY ID DESC");
}

std::optional<QString> Readers::CheckReaderDuplicate(const QString& card) const {
    // Prepared once: the import asks this for every row of its file.
    if (!m_duplicateLookup)
        m_duplicateLookup = Sql::prepare(
            m_db, QStringLiteral("SELECT 姓名 FROM 用户数据 WHERE %1 ORDER BY 序号 DESC, ID LIMIT 1")
                      .arg(Dialect::of(m_db).sameCode(QStringLiteral("阅览证"))));
    QSqlQuery& q = *m_duplicateLookup;
    q.bindValue(0, card);
    Sql::exec(q);
    std::optional<QString> holder;
    if (q.next())
        holder = textOf(q.value(0));
    q.finish(); // holds no read snapshot between lookups
    return holder;
}

Readers::Result Readers::add(const Reader& reader) {
    if (!isCard(reader.card))
        return Result::refuse(Outcome::BadCard, Messages::badReaderCard());
    Transaction transaction(m_db);
    // One add at a time: the card check and the number see every other add.
    transaction.serialiseNumbering(table());
    if (const std::optional<QString> holder = CheckReaderDuplicate(reader.card))
        return Result::refuse(Outcome::DuplicateCard, Messages::duplicateReaderCard(*holder));
    const qlonglong stored = Sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM 用户数据")).toLongLong();
    Sql::run(m_db,
             QStringLiteral(
                 "INSERT INTO 用户数据 (序号, 姓名, 阅览证, 性别, 联系电话, 地址) VALUES (?, ?, ?, ?, ?, ?)"),
             {stored + 1, reader.name, reader.card, reader.sex, reader.phone, reader.address});
    transaction.commit();
    return {};
}

Readers::Result Readers::change(const QString& number, const QString& oldCard, const Reader& reader) {
    if (!isCard(reader.card))
        return Result::refuse(Outcome::BadCard, Messages::badReaderCard());
    bool isNumber = false;
    const qlonglong sequence = number.trimmed().toLongLong(&isNumber);
    if (!isNumber)
        return Result::refuse(Outcome::NoReader);

    Transaction transaction(m_db);
    transaction.serialiseNumbering(table());
    const QVariant id = Sql::scalar(
        m_db, QStringLiteral("SELECT ID FROM 用户数据 WHERE 序号 = ? ORDER BY ID LIMIT 1"), {sequence});
    if (!id.isValid())
        return Result::refuse(Outcome::NoReader);
    if (Dialect::foldedCode(oldCard) != Dialect::foldedCode(reader.card)) {
        if (const std::optional<QString> holder = CheckReaderDuplicate(reader.card))
            return Result::refuse(Outcome::DuplicateCard, Messages::duplicateReaderCard(*holder));
    }
    // A copy out carries its reader's card; an empty card marks a copy taken back.
    if (!oldCard.isEmpty() && Sql::scalar(m_db,
                                          QStringLiteral("SELECT 1 FROM 图书目录 WHERE %1 LIMIT 1")
                                              .arg(Dialect::of(m_db).sameCode(QStringLiteral("阅览证"))),
                                          {oldCard})
                                  .isValid())
        return Result::refuse(Outcome::BooksOut, Messages::readerHasBooksOut(oldCard));
    Sql::run(m_db,
             QStringLiteral(
                 "UPDATE 用户数据 SET 姓名 = ?, 阅览证 = ?, 性别 = ?, 联系电话 = ?, 地址 = ? WHERE ID = ?"),
             {reader.name, reader.card, reader.sex, reader.phone, reader.address, id});
    transaction.commit();
    return {};
}

bool Readers::clear() {
    return clearWithLoans(m_db, table(), QStringLiteral("clear-readers"));
}
