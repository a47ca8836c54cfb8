#include "circulation/Desk.h"

#include "common/Dates.h"
#include "common/Messages.h"
#include "db/DatabaseError.h"
#include "db/Dialect.h"
#include "db/Sql.h"
#include "rules/CopyState.h"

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

// How often a lend or return picks a copy again after other desks claimed
// the one it picked. Each retry means another desk lent or took back a copy,
// so this bound is never met by desks at work; it keeps a fault from
// spinning inside a write transaction that every other desk waits for.
constexpr int claimAttempts = 1000;

// The reader of a scan by card alone: whoever holds it.
Desk::Reader holderOf(const QString& card) {
    return Desk::Reader{card, {}, {}, 0};
}

} // namespace

// The desk's statements in one engine's dialect. Each is kept on the desk's
// connection (Sql::kept) and looks its rows up through an index on what it
// compares: codes through the code indexes, copies and loans by key.
struct Desk::Statements {
    explicit Statements(const Dialect& dialect) {
        const QString sameBarcode = dialect.sameCode(QStringLiteral("条形码"));
        const QString sameCard = dialect.sameCode(QStringLiteral("阅览证"));
        reader =
            QStringLiteral("SELECT 阅览证, 姓名, 性别, ID FROM 用户数据 WHERE %1 ORDER BY ID").arg(sameCard);
        // One row by the card's index, or by the key; on PostgreSQL
        // share-locked, so a card change waits for this lend or return, or
        // this one for it.
        heldCard = QStringLiteral("SELECT 阅览证 FROM 用户数据 WHERE %1 LIMIT 1").arg(sameCard) +
                   dialect.holdRowsRead();
        heldCardOfRow =
            QStringLiteral("SELECT 阅览证 FROM 用户数据 WHERE %1 AND ID = ? LIMIT 1").arg(sameCard) +
            dialect.holdRowsRead();
        // Null: no copy carries the barcode; 1: the reader holds one of them.
        held = QStringLiteral("SELECT MAX(CASE WHEN %1 THEN 1 ELSE 0 END) FROM 图书目录 WHERE %2")
                   .arg(sameCard, sameBarcode);
        // Every copy of the barcode, copies out first by card number
        // descending, then returned (""), then never lent (Null); the last
        // column says whether the copy is free by the rule its claim uses.
        copiesToLend =
            QStringLiteral("SELECT 图书目录.阅览证, 用户数据.姓名, 图书目录.条形码, 图书目录.出借时间, "
                           "图书目录.书名, 图书目录.金额, 图书目录.ID, CASE WHEN %4 THEN 1 ELSE 0 END "
                           "FROM 图书目录 LEFT JOIN 用户数据 ON %1 "
                           "WHERE %2 "
                           "ORDER BY %3, 图书目录.ID")
                .arg(dialect.sameCodes(QStringLiteral("图书目录.阅览证"), QStringLiteral("用户数据.阅览证")),
                     dialect.sameCode(QStringLiteral("图书目录.条形码")),
                     dialect.descNullsLast(QStringLiteral("图书目录.阅览证")),
                     CopyState::isFree(QStringLiteral("图书目录.阅览证")));
        copiesToReturn = QStringLiteral("SELECT ID, 条形码, 书名, 金额, 出借时间, 阅览证 FROM 图书目录 "
                                        "WHERE %1 AND %2 ORDER BY ID")
                             .arg(sameBarcode, sameCard);
        openLoanOfCopy = QStringLiteral("UPDATE 借阅记录 SET 入库时间 = ? "
                                        "WHERE 书藉ID = ? AND %1 AND 入库时间 IS NULL")
                             .arg(sameCard);
        openLoanWithoutKey =
            QStringLiteral("SELECT ID FROM 借阅记录 WHERE %1 AND %2 AND 出借时间 = ? "
                           "AND 入库时间 IS NULL AND (书藉ID IS NULL OR NOT EXISTS (SELECT 1 FROM 图书目录 "
                           "WHERE 图书目录.ID = 借阅记录.书藉ID AND 图书目录.出借时间 IS NOT NULL)) "
                           "ORDER BY ID LIMIT 1")
                .arg(sameBarcode, sameCard);
        loans =
            QStringLiteral(
                "SELECT 图书目录.条形码, 图书目录.书名, 图书目录.金额, 借阅记录.出借时间, 借阅记录.入库时间 "
                "FROM 图书目录 INNER JOIN (借阅记录 LEFT JOIN 用户数据 ON %1) "
                "ON 图书目录.ID = 借阅记录.书藉ID "
                "WHERE %2 ORDER BY %3, 借阅记录.出借时间 DESC, 借阅记录.ID DESC")
                .arg(dialect.sameCodes(QStringLiteral("借阅记录.阅览证"), QStringLiteral("用户数据.阅览证")),
                     dialect.sameCode(QStringLiteral("借阅记录.阅览证")),
                     dialect.ascNullsFirst(QStringLiteral("借阅记录.入库时间")));
    }

    QString reader;
    QString heldCard;
    QString heldCardOfRow;
    QString held;
    QString copiesToLend;
    QString copiesToReturn;
    QString openLoanOfCopy;
    QString openLoanWithoutKey;
    QString loans;
    // The same in every dialect. The claim holds while the copy is free by
    // the same rule as the choice.
    const QString claimToLend =
        QStringLiteral("UPDATE 图书目录 SET 阅览证 = ?, 出借时间 = ? WHERE ID = ? AND ") +
        CopyState::isFree();
    const QString newLoan =
        QStringLiteral("INSERT INTO 借阅记录 (阅览证, 条形码, 出借时间, 书藉ID) VALUES (?, ?, ?, ?)");
    const QString claimToReturn = QStringLiteral(
        "UPDATE 图书目录 SET 阅览证 = ?, 出借时间 = NULL WHERE ID = ? AND 阅览证 = ? AND 出借时间 = ?");
    const QString claimUndatedToReturn = QStringLiteral(
        "UPDATE 图书目录 SET 阅览证 = ?, 出借时间 = NULL WHERE ID = ? AND 阅览证 = ? AND 出借时间 IS NULL");
    const QString closeLoan = QStringLiteral("UPDATE 借阅记录 SET 入库时间 = ? WHERE ID = ?");
};

const Desk::Statements& Desk::statements(const Dialect& dialect) {
    static const PerEngine<Statements> all([](const Dialect& each) { return Statements(each); });
    return all[dialect];
}

Desk::Desk(QSqlDatabase db) : m_db(std::move(db)), m_statements(&statements(Dialect::of(m_db))) {}

std::optional<Desk::Reader> Desk::findReader(const QString& card) const {
    Sql::Kept q = Sql::kept(m_db, m_statements->reader, {card});
    if (!q->next())
        return std::nullopt;
    return Reader{textOf(q->value(0)), textOf(q->value(1)), textOf(q->value(2)), q->value(3).toLongLong()};
}

std::optional<QString> Desk::heldCard(const Reader& reader) const {
    Sql::Kept q = reader.id != 0 ? Sql::kept(m_db, m_statements->heldCardOfRow, {reader.card, reader.id})
                                 : Sql::kept(m_db, m_statements->heldCard, {reader.card});
    if (!q->next())
        return std::nullopt;
    return textOf(q->value(0));
}

Desk::Action Desk::decide(const QString& barcode, const QString& readerCard) const {
    Sql::Kept q = Sql::kept(m_db, m_statements->held, {readerCard, barcode});
    const QVariant held = q->next() ? q->value(0) : QVariant();
    if (held.isNull())
        return Action::UnknownBook;
    return held.toInt() == 1 ? Action::Return : Action::Lend;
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
    Result result;
    // Pick the first free copy and claim it with an update that holds only
    // while the copy is still free by the same rule: another desk may have
    // claimed it between the two, and then the next free copy is picked. On
    // SQLite the write transaction holds the database, so the claim always
    // holds; each retry means another desk lent a copy.
    for (int attempt = 1;; ++attempt) {
        QStringList holders;
        QString title;
        bool found = false;
        {
            Sql::Kept copies = Sql::kept(m_db, m_statements->copiesToLend, {barcode});
            while (copies->next()) {
                if (copies->value(7).toInt() == 1) {
                    found = true;
                    result.copy.id = copies->value(6).toLongLong();
                    result.copy.barcode = textOf(copies->value(2));
                    result.copy.title = textOf(copies->value(4));
                    result.copy.price = textOf(copies->value(5));
                    break;
                }
                holders << Messages::holder(textOf(copies->value(0)), textOf(copies->value(1)));
                title = textOf(copies->value(4));
            }
        }
        if (!found) {
            if (holders.isEmpty())
                return unknownBook(); // deleted meanwhile
            return refused(Outcome::AllOut, Messages::allCopiesOut(title, holders.join(QString())));
        }
        if (Sql::kept(m_db, m_statements->claimToLend, {*card, day, result.copy.id})->numRowsAffected() == 1)
            break;
        if (attempt == claimAttempts)
            throw DatabaseError(Messages::copyKeptChanging(result.copy.id));
    }
    // The loan carries the barcode as the copy holds it, and the card as the reader's row does.
    Sql::kept(m_db, m_statements->newLoan, {*card, result.copy.barcode, day, result.copy.id});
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
    // Find a copy the reader holds and take it back with an update that holds
    // only while the copy is still out to the reader: another desk may have
    // taken it back in between.
    for (int attempt = 1;; ++attempt) {
        QVariant lentOn;
        QVariant holder;
        {
            Sql::Kept copies = Sql::kept(m_db, m_statements->copiesToReturn, {barcode, *card});
            if (!copies->next())
                return unknownBook();
            result.copy.id = copies->value(0).toLongLong();
            result.copy.barcode = textOf(copies->value(1));
            result.copy.title = textOf(copies->value(2));
            result.copy.price = textOf(copies->value(3));
            lentOn = copies->value(4);
            holder = copies->value(5);
        }
        result.copy.lentOn = Dates::fromStored(lentOn);
        const bool claimed = (lentOn.isNull() ? Sql::kept(m_db, m_statements->claimUndatedToReturn,
                                                          {returnedCard, result.copy.id, holder})
                                              : Sql::kept(m_db, m_statements->claimToReturn,
                                                          {returnedCard, result.copy.id, holder, lentOn}))
                                 ->numRowsAffected() == 1;
        if (claimed)
            break;
        if (attempt == claimAttempts)
            throw DatabaseError(Messages::copyKeptChanging(result.copy.id));
    }

    const QDate today = Dates::today();
    const QString returnDay = Dates::toStored(today);
    // The open loan of this copy, found by the copy's key: the barcode may
    // have been changed since the lending, the key never is.
    const bool closed =
        Sql::kept(m_db, m_statements->openLoanOfCopy, {returnDay, result.copy.id, *card})->numRowsAffected() >
        0;
    // A loan written without the copy's key is found by barcode, reader and
    // lend day, as it was written; a loan that carries the key of another
    // copy still out belongs to that copy and is left alone.
    if (!closed && result.copy.lentOn.isValid()) {
        QVariant loan;
        {
            Sql::Kept found = Sql::kept(m_db, m_statements->openLoanWithoutKey,
                                        {barcode, *card, Dates::toStored(result.copy.lentOn)});
            if (found->next())
                loan = found->value(0);
        }
        if (loan.isValid())
            Sql::kept(m_db, m_statements->closeLoan, {returnDay, loan});
    }
    transaction.commit();

    result.outcome = Outcome::Returned;
    result.copy.returnedOn = today;
    return result;
}

const Columns::Table<Desk::LoanColumn>& Desk::loanColumns() {
    using enum LoanColumn;
    using Columns::Cell;
    // clang-format off
    static const Columns::Table<LoanColumn> table{
        // id       heading                                   twips  export  cell
        {Barcode,    QT_TRANSLATE_NOOP("Columns", "条形码"),   1800,  0,      Cell::Text},
        {Title,      QT_TRANSLATE_NOOP("Columns", "书名"),     2300,  0,      Cell::Text},
        {Price,      QT_TRANSLATE_NOOP("Columns", "金额"),      600,  0,      Cell::Amount},
        {LentOn,     QT_TRANSLATE_NOOP("Columns", "出借时间"), 1300,  0,      Cell::Day},
        {ReturnedOn, QT_TRANSLATE_NOOP("Columns", "入库时间"), 1300,  0,      Cell::Day},
    };
    // clang-format on
    return table;
}

QString Desk::loansStatement(const Dialect& dialect) {
    return statements(dialect).loans;
}
