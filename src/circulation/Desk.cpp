#include "circulation/Desk.h"

#include "common/Messages.h"
#include "data/Database.h"
#include "data/DatabaseError.h"
#include "data/Dates.h"
#include "data/Dialect.h"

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

} // namespace

Desk::Desk(QSqlDatabase db) : m_db(std::move(db)) {}

std::optional<Desk::Reader> Desk::findReader(const QString& card) const {
    QSqlQuery q = Sql::run(m_db,
                           QStringLiteral("SELECT 阅览证, 姓名, 性别 FROM 用户数据 WHERE %1 ORDER BY ID")
                               .arg(Dialect::of(m_db).sameCode(QStringLiteral("阅览证"))),
                           {card});
    if (!q.next())
        return std::nullopt;
    return Reader{textOf(q.value(0)), textOf(q.value(1)), textOf(q.value(2))};
}

Desk::Action Desk::decide(const QString& barcode, const QString& readerCard) const {
    const Dialect dialect = Dialect::of(m_db);
    const QString sameBarcode = dialect.sameCode(QStringLiteral("条形码"));
    if (!Sql::scalar(m_db, QStringLiteral("SELECT 1 FROM 图书目录 WHERE %1 LIMIT 1").arg(sameBarcode),
                     {barcode})
             .isValid())
        return Action::UnknownBook;
    if (Sql::scalar(m_db,
                    QStringLiteral("SELECT 1 FROM 图书目录 WHERE %1 AND %2 LIMIT 1")
                        .arg(sameBarcode, dialect.sameCode(QStringLiteral("阅览证"))),
                    {barcode, readerCard})
            .isValid())
        return Action::Return;
    return Action::Lend;
}

Desk::Scan Desk::scanBarcode(const QString& barcode, const QString& readerCard,
                             const std::function<void(Action)>& chosen) {
    const Action action = decide(barcode, readerCard);
    if (action == Action::UnknownBook)
        return {unknownBook(), action};
    if (chosen)
        chosen(action);
    return {action == Action::Return ? ReturnBook(barcode, readerCard) : LendBook(barcode, readerCard),
            action};
}

Desk::Result Desk::LendBook(const QString& barcode, const QString& readerCard) {
    Transaction transaction(m_db);
    const Dialect dialect = Dialect::of(m_db);
    const QDate today = Dates::today();
    const QString day = Dates::toStored(today);
    Result result;
    // Pick the first free copy and claim it with an update that holds only
    // while the copy is still free: another desk may have claimed it between
    // the two, and then the next free copy is picked.
    for (;;) {
        QSqlQuery copies = Sql::run(
            m_db,
            QStringLiteral("SELECT 图书目录.阅览证, 用户数据.姓名, 图书目录.条形码, 图书目录.出借时间, "
                           "图书目录.书名, 图书目录.金额, 图书目录.ID "
                           "FROM 图书目录 LEFT JOIN 用户数据 ON 图书目录.阅览证 = 用户数据.阅览证 "
                           "WHERE %1 "
                           "ORDER BY %2, 图书目录.ID")
                .arg(dialect.sameCode(QStringLiteral("图书目录.条形码")),
                     dialect.descNullsLast(QStringLiteral("图书目录.阅览证"))),
            {barcode});
        QStringList holders;
        QString title;
        bool found = false;
        while (copies.next()) {
            const QVariant card = copies.value(0);
            if (card.isNull() || card.toString().isEmpty()) {
                found = true;
                result.copy.id = copies.value(6).toLongLong();
                result.copy.barcode = textOf(copies.value(2));
                result.copy.title = textOf(copies.value(4));
                result.copy.price = textOf(copies.value(5));
                break;
            }
            holders << textOf(card) + QLatin1Char('(') + textOf(copies.value(1)) + QLatin1Char(')') +
                           QLatin1Char(' ');
            title = textOf(copies.value(4));
        }
        copies.finish();

        if (!found) {
            if (holders.isEmpty())
                return unknownBook();
            return refused(Outcome::AllOut, Messages::allCopiesOut(title, holders.join(QString())));
        }
        const QSqlQuery claim = Sql::run(m_db,
                                         QStringLiteral("UPDATE 图书目录 SET 阅览证 = ?, 出借时间 = ? "
                                                        "WHERE ID = ? AND (阅览证 IS NULL OR 阅览证 = '')"),
                                         {readerCard, day, result.copy.id});
        if (claim.numRowsAffected() == 1)
            break;
    }
    // The loan carries the barcode as the copy holds it.
    Sql::run(m_db,
             QStringLiteral("INSERT INTO 借阅记录 (阅览证, 条形码, 出借时间, 书藉ID) VALUES (?, ?, ?, ?)"),
             {readerCard, result.copy.barcode, day, result.copy.id});
    transaction.commit();

    result.outcome = Outcome::Lent;
    result.copy.lentOn = today;
    return result;
}

Desk::Result Desk::ReturnBook(const QString& barcode, const QString& readerCard) {
    Transaction transaction(m_db);
    const Dialect dialect = Dialect::of(m_db);
    Result result;
    // Find a copy the reader holds and take it back with an update that holds
    // only while the copy is still out to the reader: another desk may have
    // taken it back in between.
    for (;;) {
        QSqlQuery copies = Sql::run(
            m_db,
            QStringLiteral("SELECT ID, 条形码, 书名, 金额, 出借时间, 阅览证 FROM 图书目录 "
                           "WHERE %1 AND %2 ORDER BY ID")
                .arg(dialect.sameCode(QStringLiteral("条形码")), dialect.sameCode(QStringLiteral("阅览证"))),
            {barcode, readerCard});
        if (!copies.next())
            return unknownBook();
        result.copy.id = copies.value(0).toLongLong();
        result.copy.barcode = textOf(copies.value(1));
        result.copy.title = textOf(copies.value(2));
        result.copy.price = textOf(copies.value(3));
        const QVariant lentOn = copies.value(4);
        const QVariant holder = copies.value(5);
        result.copy.lentOn = Dates::fromStored(lentOn);
        copies.finish();
        const QSqlQuery claim = Sql::run(
            m_db,
            QStringLiteral(
                "UPDATE 图书目录 SET 阅览证 = ?, 出借时间 = NULL WHERE ID = ? AND 阅览证 = ? AND %1")
                .arg(lentOn.isNull() ? QStringLiteral("出借时间 IS NULL") : QStringLiteral("出借时间 = ?")),
            lentOn.isNull() ? QVariantList{returnedCard, result.copy.id, holder}
                            : QVariantList{returnedCard, result.copy.id, holder, lentOn});
        if (claim.numRowsAffected() == 1)
            break;
    }

    const QDate today = Dates::today();
    const QString returnDay = Dates::toStored(today);
    // The open loan of this copy, found by the copy's key: the barcode may
    // have been changed since the lending, the key never is.
    QSqlQuery closed = Sql::run(m_db,
                                QStringLiteral("UPDATE 借阅记录 SET 入库时间 = ? "
                                               "WHERE 书藉ID = ? AND %1 AND 入库时间 IS NULL")
                                    .arg(dialect.sameCode(QStringLiteral("阅览证"))),
                                {returnDay, result.copy.id, readerCard});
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
                .arg(dialect.sameCode(QStringLiteral("条形码")), dialect.sameCode(QStringLiteral("阅览证"))),
            {barcode, readerCard, Dates::toStored(result.copy.lentOn)});
        if (loan.isValid())
            Sql::run(m_db, QStringLiteral("UPDATE 借阅记录 SET 入库时间 = ? WHERE ID = ?"),
                     {returnDay, loan});
    }
    transaction.commit();

    result.outcome = Outcome::Returned;
    result.copy.returnedOn = today;
    return result;
}

QString Desk::loansStatement(const Dialect& dialect) {
    return QStringLiteral(
               "SELECT 图书目录.条形码, 图书目录.书名, 图书目录.金额, 借阅记录.出借时间, 借阅记录.入库时间 "
               "FROM 图书目录 INNER JOIN (借阅记录 LEFT JOIN 用户数据 ON 借阅记录.阅览证 = 用户数据.阅览证) "
               "ON 图书目录.ID = 借阅记录.书藉ID "
               "WHERE ") +
           dialect.sameCode(QStringLiteral("借阅记录.阅览证")) + QStringLiteral(" ORDER BY ") +
           dialect.ascNullsFirst(QStringLiteral("借阅记录.入库时间")) +
           QStringLiteral(", 借阅记录.出借时间 DESC, 借阅记录.ID DESC");
}
