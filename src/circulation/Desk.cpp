#include "circulation/Desk.h"

#include "common/Messages.h"
#include "data/CopyState.h"
#include "data/Database.h"
#include "data/DatabaseError.h"
#include "data/Dates.h"
#include "data/Dialect.h"
#include "data/RowLocks.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace {

using Sql::textOf;

// "" rather than Null: the copy has been lent before and is in again.
const QString returnedCard = QString::fromLatin1("");

Desk::Result refused(Desk::Outcome outcome, const QString& message) {
    return {Verdict::refuse(message), outcome, {}};
}

// No copy carries the barcode, or none is out with the reader any more.
Desk::Result unknownBook() {
    return refused(Desk::Outcome::UnknownBook, Messages::noSuchBook());
}

Desk::Result readerGone(const Desk::Reader& reader) {
    return refused(Desk::Outcome::ReaderGone, Messages::currentReaderGone(reader.card, reader.name));
}

// The reader of a scan by card alone: whoever holds it.
Desk::Reader holderOf(const QString& card) {
    return Desk::Reader{card, {}, {}, 0};
}

} // namespace

Desk::Desk(QSqlDatabase db) : m_db(std::move(db)) {}

std::optional<Desk::Reader> Desk::findReader(const QString& card) const {
    QSqlQuery q = Sql::run(m_db,
                           QStringLiteral("SELECT 阅览证, 姓名, 性别, ID FROM 用户数据 WHERE %1 ORDER BY ID")
                               .arg(Dialect::sameCode(QStringLiteral("阅览证"))),
                           {card});
    if (!q.next())
        return std::nullopt;
    return Reader{textOf(q.value(0)), textOf(q.value(1)), textOf(q.value(2)), q.value(3).toLongLong()};
}

std::optional<QString> Desk::heldCard(const Reader& reader) const {
    // One row by the card's index, or by the key; on PostgreSQL share-locked,
    // so a card change waits for this lend or return, or this one for it.
    QString statement = QStringLiteral("SELECT 阅览证 FROM 用户数据 WHERE %1")
                            .arg(Dialect::sameCode(QStringLiteral("阅览证")));
    QVariantList values{reader.card};
    if (reader.id != 0) {
        statement += QStringLiteral(" AND ID = ?");
        values << reader.id;
    }
    QSqlQuery q = Sql::run(m_db, statement + QStringLiteral(" LIMIT 1") + RowLocks::forShare(m_db), values);
    if (!q.next())
        return std::nullopt;
    return textOf(q.value(0));
}

Desk::Action Desk::decide(const QString& barcode, const QString& readerCard) const {
    const QString sameBarcode = Dialect::sameCode(QStringLiteral("条形码"));
    if (!Sql::scalar(m_db, QStringLiteral("SELECT 1 FROM 图书目录 WHERE %1 LIMIT 1").arg(sameBarcode),
                     {barcode})
             .isValid())
        return Action::UnknownBook;
    if (Sql::scalar(m_db,
                    QStringLiteral("SELECT 1 FROM 图书目录 WHERE %1 AND %2 LIMIT 1")
                        .arg(sameBarcode, Dialect::sameCode(QStringLiteral("阅览证"))),
                    {barcode, readerCard})
            .isValid())
        return Action::Return;
    return Action::Lend;
}

Desk::Scan Desk::scanBarcode(const QString& barcode, const Reader& reader,
                             const std::function<void(Action)>& chosen) {
    const Action action = decide(barcode, reader.card);
    if (action == Action::UnknownBook)
        return {unknownBook(), action};
    if (chosen)
        chosen(action);
    return {action == Action::Return ? ReturnBook(barcode, reader) : LendBook(barcode, reader), action};
}

Desk::Scan Desk::scanBarcode(const QString& barcode, const QString& readerCard,
                             const std::function<void(Action)>& chosen) {
    return scanBarcode(barcode, holderOf(readerCard), chosen);
}

Desk::Result Desk::LendBook(const QString& barcode, const QString& readerCard) {
    return LendBook(barcode, holderOf(readerCard));
}

Desk::Result Desk::ReturnBook(const QString& barcode, const QString& readerCard) {
    return ReturnBook(barcode, holderOf(readerCard));
}

Desk::Result Desk::LendBook(const QString& barcode, const Reader& reader) {
    Transaction transaction(m_db);
    const std::optional<QString> card = heldCard(reader);
    if (!card)
        return readerGone(reader);
    const QDate today = Dates::today();
    const QString day = Dates::toStored(today);
    const QString sameBarcode = Dialect::sameCode(QStringLiteral("图书目录.条形码"));
    Result result;
    // The first free copy: returned copies ("") before those never lent
    // (Null). Locked on PostgreSQL: a copy another desk claims meanwhile is
    // passed over once that desk is done.
    QSqlQuery free = Sql::run(
        m_db,
        QStringLiteral("SELECT ID, 条形码, 书名, 金额 FROM 图书目录 WHERE %1 AND %2 "
                       "ORDER BY %3, ID LIMIT 1")
                .arg(sameBarcode, CopyState::isFree(), Dialect::descNullsLast(QStringLiteral("阅览证"))) +
            RowLocks::forUpdate(m_db),
        {barcode});
    if (!free.next()) {
        free.finish();
        // Every copy is out: name the holders, copies by card number descending.
        QSqlQuery copies =
            Sql::run(m_db,
                     QStringLiteral("SELECT 图书目录.阅览证, 用户数据.姓名, 图书目录.书名 "
                                    "FROM 图书目录 LEFT JOIN 用户数据 ON 图书目录.阅览证 = 用户数据.阅览证 "
                                    "WHERE %1 ORDER BY %2, 图书目录.ID")
                         .arg(sameBarcode, Dialect::descNullsLast(QStringLiteral("图书目录.阅览证"))),
                     {barcode});
        QStringList holders;
        QString title;
        while (copies.next()) {
            holders << textOf(copies.value(0)) + QLatin1Char('(') + textOf(copies.value(1)) +
                           QLatin1Char(')') + QLatin1Char(' ');
            title = textOf(copies.value(2));
        }
        if (holders.isEmpty())
            return unknownBook(); // deleted meanwhile
        return refused(Outcome::AllOut, Messages::allCopiesOut(title, holders.join(QString())));
    }
    result.copy.id = free.value(0).toLongLong();
    result.copy.barcode = textOf(free.value(1));
    result.copy.title = textOf(free.value(2));
    result.copy.price = textOf(free.value(3));
    free.finish();
    // The claim holds while the copy is free by the same rule as the choice;
    // the copy is locked (or the database held), so it always does.
    const QSqlQuery claim =
        Sql::run(m_db,
                 QStringLiteral("UPDATE 图书目录 SET 阅览证 = ?, 出借时间 = ? WHERE ID = ? AND ") +
                     CopyState::isFree(),
                 {*card, day, result.copy.id});
    if (claim.numRowsAffected() != 1)
        throw DatabaseError(QStringLiteral("书藉ID %1 在借出时已不再空闲。").arg(result.copy.id));
    // The loan carries the barcode as the copy holds it, and the card as the reader's row does.
    Sql::run(m_db,
             QStringLiteral("INSERT INTO 借阅记录 (阅览证, 条形码, 出借时间, 书藉ID) VALUES (?, ?, ?, ?)"),
             {*card, result.copy.barcode, day, result.copy.id});
    transaction.commit();

    result.outcome = Outcome::Lent;
    result.copy.lentOn = today;
    return result;
}

Desk::Result Desk::ReturnBook(const QString& barcode, const Reader& reader) {
    Transaction transaction(m_db);
    const std::optional<QString> card = heldCard(reader);
    if (!card)
        return readerGone(reader);
    Result result;
    // A copy the reader holds, locked on PostgreSQL: one another desk takes
    // back meanwhile is passed over once that desk is done.
    QSqlQuery copy = Sql::run(m_db,
                              QStringLiteral("SELECT ID, 条形码, 书名, 金额, 出借时间 FROM 图书目录 "
                                             "WHERE %1 AND %2 ORDER BY ID LIMIT 1")
                                      .arg(Dialect::sameCode(QStringLiteral("条形码")),
                                           Dialect::sameCode(QStringLiteral("阅览证"))) +
                                  RowLocks::forUpdate(m_db),
                              {barcode, *card});
    if (!copy.next())
        return unknownBook();
    result.copy.id = copy.value(0).toLongLong();
    result.copy.barcode = textOf(copy.value(1));
    result.copy.title = textOf(copy.value(2));
    result.copy.price = textOf(copy.value(3));
    result.copy.lentOn = Dates::fromStored(copy.value(4));
    copy.finish();
    Sql::run(m_db, QStringLiteral("UPDATE 图书目录 SET 阅览证 = ?, 出借时间 = NULL WHERE ID = ?"),
             {returnedCard, result.copy.id});

    const QDate today = Dates::today();
    const QString returnDay = Dates::toStored(today);
    // The open loan of this copy, found by the copy's key: the barcode may
    // have been changed since the lending, the key never is.
    QSqlQuery closed = Sql::run(m_db,
                                QStringLiteral("UPDATE 借阅记录 SET 入库时间 = ? "
                                               "WHERE 书藉ID = ? AND %1 AND 入库时间 IS NULL")
                                    .arg(Dialect::sameCode(QStringLiteral("阅览证"))),
                                {returnDay, result.copy.id, *card});
    // A loan written without the copy's key is found by barcode, reader and
    // lend day, as it was written; a loan that carries the key of another
    // copy still out belongs to that copy and is left alone.
    if (closed.numRowsAffected() == 0 && result.copy.lentOn.isValid()) {
        const QVariant loan = Sql::scalar(
            m_db,
            QStringLiteral("SELECT ID FROM 借阅记录 WHERE %1 AND %2 AND 出借时间 = ? "
                           "AND 入库时间 IS NULL AND (书藉ID IS NULL OR NOT EXISTS (SELECT 1 FROM 图书目录 "
                           "WHERE 图书目录.ID = 借阅记录.书藉ID AND 图书目录.出借时间 IS NOT NULL)) "
                           "ORDER BY ID LIMIT 1")
                .arg(Dialect::sameCode(QStringLiteral("条形码")),
                     Dialect::sameCode(QStringLiteral("阅览证"))),
            {barcode, *card, Dates::toStored(result.copy.lentOn)});
        if (loan.isValid())
            Sql::run(m_db, QStringLiteral("UPDATE 借阅记录 SET 入库时间 = ? WHERE ID = ?"),
                     {returnDay, loan});
    }
    transaction.commit();

    result.outcome = Outcome::Returned;
    result.copy.returnedOn = today;
    return result;
}

QString Desk::loansStatement() {
    return QStringLiteral(
               "SELECT 图书目录.条形码, 图书目录.书名, 图书目录.金额, 借阅记录.出借时间, 借阅记录.入库时间 "
               "FROM 图书目录 INNER JOIN (借阅记录 LEFT JOIN 用户数据 ON 借阅记录.阅览证 = 用户数据.阅览证) "
               "ON 图书目录.ID = 借阅记录.书藉ID "
               "WHERE ") +
           Dialect::sameCode(QStringLiteral("借阅记录.阅览证")) + QStringLiteral(" ORDER BY ") +
           Dialect::ascNullsFirst(QStringLiteral("借阅记录.入库时间")) +
           QStringLiteral(", 借阅记录.出借时间 DESC, 借阅记录.ID DESC");
}
