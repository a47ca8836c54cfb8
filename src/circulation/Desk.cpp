#include "circulation/Desk.h"

#include "circulation/Overdue.h"
#include "common/Dates.h"
#include "common/Messages.h"
#include "db/DatabaseError.h"
#include "db/Dialect.h"
#include "db/Sql.h"
#include "log/OperationLog.h"
#include "rules/CopyMarks.h"
#include "rules/CopyState.h"
#include "rules/LendingRules.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace {

using Sql::textOf;

// "" rather than Null: the copy has been lent before and is in again.
const QString returnedCard = QString::fromLatin1("");

Desk::Result refused(Desk::Outcome outcome, const QString& message) {
    Desk::Result result;
    static_cast<Verdict&>(result) = Verdict::refuse(message);
    result.outcome = outcome;
    return result;
}

// No copy carries the barcode, or none is out with the reader any more.
Desk::Result unknownBook() {
    return refused(Desk::Outcome::UnknownBook, Messages::noSuchBook());
}

Desk::Result readerGone(const Desk::Reader& reader) {
    return refused(Desk::Outcome::ReaderGone, Messages::currentReaderGone(reader.card, reader.name));
}

// The reader's key for the log, when the desk knows it.
QVariant readerKey(const Desk::Reader& reader) {
    return reader.id != 0 ? QVariant(reader.id) : QVariant();
}

// The kind of action an undo takes back.
OperationLog::Kind undoneKind(Desk::Outcome outcome) {
    switch (outcome) {
    case Desk::Outcome::Lent:
        return OperationLog::Kind::Lend;
    case Desk::Outcome::Returned:
        return OperationLog::Kind::Return;
    case Desk::Outcome::Renewed:
        return OperationLog::Kind::Renew;
    default:
        return OperationLog::Kind::Lost;
    }
}

// How often a lend or return picks a copy again after other desks claimed
// the one it picked. Each retry means another desk lent or took back a copy,
// so this bound is never met by desks at work; it keeps a fault from
// spinning inside a write transaction that every other desk waits for.
constexpr int claimAttempts = 1000;

// What the server's lend and return statements give their log row from the
// change: the loan's key, the copy's key and its barcode as stored, and for
// a return the reader's card as the reader's row holds it (a lend binds the
// card it read with the reader's terms).
OperationLog::Taken lentTaken() {
    return {.loanKey = QStringLiteral("新.ID"),
            .bookKey = QStringLiteral("新.书藉ID"),
            .barcode = QStringLiteral("新.条形码"),
            .card = QString()};
}
OperationLog::Taken returnedTaken() {
    return {.loanKey = QStringLiteral("还一.ID"),
            .bookKey = QStringLiteral("占.ID"),
            .barcode = QStringLiteral("占.条形码"),
            .card = QStringLiteral("读.阅览证")};
}

// The reader of a scan by card alone: whoever holds it.
Desk::Reader holderOf(const QString& card) {
    Desk::Reader reader;
    reader.card = card;
    return reader;
}

} // namespace

// The desk's statements in one engine's dialect. Each is kept on the desk's
// connection (Sql::kept) and looks its rows up through an index on what it
// compares: codes through the code indexes, copies and loans by key.
struct Desk::Statements {
    explicit Statements(const Dialect& dialect) {
        const QString sameBarcode = dialect.sameCode(QStringLiteral("条形码"));
        const QString sameCard = dialect.sameCode(QStringLiteral("阅览证"));
        // The reader with their category and the copies they hold.
        reader =
            QStringLiteral("SELECT 用户数据.阅览证, 用户数据.姓名, 用户数据.性别, 用户数据.ID, %1, %2, "
                           "(SELECT COUNT(*) FROM 图书目录 WHERE %3) "
                           "FROM 用户数据 %4 WHERE %5 ORDER BY 用户数据.ID")
                .arg(LendingRules::categoryValue(QStringLiteral("名称")),
                     LendingRules::categoryValue(QStringLiteral("最多册数")),
                     dialect.sameCodes(QStringLiteral("图书目录.阅览证"), QStringLiteral("用户数据.阅览证")),
                     LendingRules::categoryJoin(), dialect.sameCode(QStringLiteral("用户数据.阅览证")));
        // What a lend needs of the reader, by the card's index or the key,
        // with the rules' version; the reader's row held for the write, so
        // that lends to one reader at once take turns with the limit.
        const QString terms =
            QStringLiteral("SELECT 用户数据.阅览证, %1, %2, %3, 规则.值 FROM 用户数据 %4 %5 WHERE %6")
                .arg(LendingRules::categoryValue(QStringLiteral("借期")),
                     LendingRules::categoryValue(QStringLiteral("最多册数")),
                     LendingRules::categoryValue(QStringLiteral("超期停借")), LendingRules::categoryJoin(),
                     LendingRules::versionJoin(), dialect.sameCode(QStringLiteral("用户数据.阅览证")));
        const QString holdReader = dialect.holdRowsChangedOf(QStringLiteral("用户数据")) +
                                   dialect.holdRowsReadOf(QStringLiteral("规则"));
        lendTerms = terms + QStringLiteral(" LIMIT 1") + holdReader;
        lendTermsOfRow = terms + QStringLiteral(" AND 用户数据.ID = ? LIMIT 1") + holdReader;
        copiesHeld = QStringLiteral("SELECT COUNT(*) FROM 图书目录 WHERE %1").arg(sameCard);
        overdueHeld =
            QStringLiteral("SELECT 1 FROM 图书目录 WHERE %1 AND 应还日期 > '' AND 应还日期 < ? LIMIT 1")
                .arg(sameCard);
        // The loan of the desk's row, by its key. Not held: a renewal and a
        // lost mark change the copy first and then the loan, in the order of
        // a return, so that no two desks wait for each other in a circle;
        // the loan's update then holds only while it is still as read.
        openLoan = QStringLiteral(
            "SELECT 借阅记录.阅览证, 借阅记录.书藉ID, 借阅记录.入库时间, 借阅记录.应还日期, "
            "借阅记录.续借次数, 借阅记录.条形码, 图书目录.书名, 图书目录.金额, "
            "借阅记录.出借时间 FROM 借阅记录 LEFT JOIN 图书目录 ON 图书目录.ID = 借阅记录.书藉ID "
            "WHERE 借阅记录.ID = ?");
        dueOfCopy = QStringLiteral("UPDATE 图书目录 SET 应还日期 = ? WHERE ID = ? AND %1").arg(sameCard);
        lostCopy = QStringLiteral("UPDATE 图书目录 SET 阅览证 = '', 出借时间 = NULL, 应还日期 = NULL, "
                                  "标记 = '遗失', 标记日期 = ? WHERE ID = ? AND %1")
                       .arg(sameCard);
        // One row by the card's index, or by the key; on PostgreSQL
        // share-locked, so a card change waits for this lend or return, or
        // this one for it.
        heldCard = QStringLiteral("SELECT 阅览证 FROM 用户数据 WHERE %1 LIMIT 1").arg(sameCard) +
                   dialect.holdRowsRead();
        heldCardOfRow =
            QStringLiteral("SELECT 阅览证 FROM 用户数据 WHERE %1 AND ID = ? LIMIT 1").arg(sameCard) +
            dialect.holdRowsRead();
        // Every copy of the barcode, copies out first by card number
        // descending, then returned (""), then never lent (Null), with the
        // holders' names; the last columns say whether the copy may be lent
        // by the rule its claim uses (free and unmarked), its mark, and
        // whether it is out to the card bound first.
        const QString lendable =
            CopyState::isLendable(QStringLiteral("图书目录.阅览证"), QStringLiteral("图书目录.标记"));
        const QString heldByCard = dialect.sameCode(QStringLiteral("图书目录.阅览证"));
        const QString lendOrder =
            dialect.descNullsLast(QStringLiteral("图书目录.阅览证")) + QStringLiteral(", 图书目录.ID");
        copies =
            QStringLiteral("SELECT 图书目录.阅览证, 用户数据.姓名, 图书目录.条形码, 图书目录.出借时间, "
                           "图书目录.书名, 图书目录.金额, 图书目录.ID, CASE WHEN %1 THEN 1 ELSE 0 END, "
                           "图书目录.标记, CASE WHEN %2 THEN 1 ELSE 0 END "
                           "FROM 图书目录 LEFT JOIN 用户数据 ON %3 WHERE %4 ORDER BY %5")
                .arg(lendable, heldByCard,
                     dialect.sameCodes(QStringLiteral("图书目录.阅览证"), QStringLiteral("用户数据.阅览证")),
                     sameBarcode, lendOrder);
        // The copy a scan acts on: the reader's first copy by key, or else
        // the copy a lend would pick (free or not); none when no copy
        // carries the barcode.
        firstCopy =
            QStringLiteral("SELECT 图书目录.ID, 图书目录.阅览证, 图书目录.出借时间, "
                           "CASE WHEN %1 THEN 1 ELSE 0 END AS 可借, CASE WHEN %2 THEN 1 ELSE 0 END AS 所持 "
                           "FROM 图书目录 WHERE %3 "
                           "ORDER BY 所持 DESC, CASE WHEN %2 THEN 图书目录.ID END, 可借 DESC, %4 LIMIT 1")
                .arg(lendable, heldByCard, sameBarcode, lendOrder);
        // A claim holds while the copy is as read: for a lend free by the
        // same rule as the choice, for a return out to the holder since the
        // day read; and while it still carries the scanned barcode (it was
        // read before the transaction). It gives the copy as it is now.
        const QString lendClaim =
            QStringLiteral("UPDATE 图书目录 SET 阅览证 = ?, 出借时间 = ?, 应还日期 = ? WHERE ID = ? AND ") +
            CopyState::isLendable() + QStringLiteral(" AND ") + sameBarcode;
        const auto returnClaimOf = [&](const QString& lentOn) {
            return QStringLiteral("UPDATE 图书目录 SET 阅览证 = ?, 出借时间 = NULL, 应还日期 = NULL "
                                  "WHERE ID = ? AND 阅览证 = ? AND 出借时间 %1 AND %2")
                .arg(lentOn, sameBarcode);
        };
        const QString returnClaim = returnClaimOf(QStringLiteral("= ?"));
        const QString undatedReturnClaim = returnClaimOf(QStringLiteral("IS NULL"));
        const QString claimed = QStringLiteral(" RETURNING 条形码, 书名, 金额");
        claimToLend = lendClaim + claimed;
        claimToReturn = returnClaim + claimed;
        claimUndatedToReturn = undatedReturnClaim + claimed;
        // The new loan, with its key (撤销 deletes it by the key).
        newLoan =
            QStringLiteral("INSERT INTO 借阅记录 (阅览证, 条形码, 出借时间, 书藉ID, 应还日期, 续借次数) "
                           "VALUES (?, ?, ?, ?, ?, 0)") +
            dialect.returningKey();
        returnsKey = !dialect.returningKey().isEmpty();
        // Where the engine can (a server, where each statement is a round
        // trip), one statement claims the copy, writes the loan and its log
        // row; the copy as it is now and the loan's key come back, or no row
        // when the claim did not hold, and then nothing is written.
        logFolds = OperationLog::foldsIntoChange(dialect);
        if (logFolds)
            claimAndLend =
                QStringLiteral(
                    "WITH 占 AS (%1 RETURNING ID, 条形码, 书名, 金额), "
                    "新 AS (INSERT INTO 借阅记录 (阅览证, 条形码, 出借时间, 书藉ID, 应还日期, 续借次数) "
                    "SELECT ?, 占.条形码, ?, 占.ID, ?, 0 FROM 占 RETURNING ID, 条形码, 书藉ID), 记 AS (%2) "
                    "SELECT 占.条形码, 占.书名, 占.金额, 新.ID FROM 占 CROSS JOIN 新")
                    .arg(lendClaim, OperationLog::insertFrom(dialect, QStringLiteral("新"), lentTaken()));
        // The copy out first, by key: its holder, or, with none out, a title to name.
        holderOfBarcode = QStringLiteral("SELECT 阅览证, 书名 FROM 图书目录 WHERE %1 "
                                         "ORDER BY CASE WHEN %2 THEN 0 ELSE 1 END, ID LIMIT 1")
                              .arg(sameBarcode, CopyState::isOut());
        copiesToReturn = QStringLiteral("SELECT ID, 出借时间, 阅览证 FROM 图书目录 "
                                        "WHERE %1 AND %2 ORDER BY ID")
                             .arg(sameBarcode, sameCard);
        // The copy's open loan closed, with its key.
        openLoanOfCopy = QStringLiteral("UPDATE 借阅记录 SET 入库时间 = ? "
                                        "WHERE 书藉ID = ? AND %1 AND 入库时间 IS NULL RETURNING ID")
                             .arg(sameCard);
        // On the server, one statement holds the reader's row as heldCard
        // does, claims the copy back, closes its open loan and, when it
        // closed one, writes the return's log row. It gives the copy as it is
        // now, the loan's key (Null: none closed) and the reader's card; the
        // copy's columns are Null when the claim did not hold, and no row
        // comes back when no reader holds the card (and then nothing is
        // written either).
        const auto claimAndReturn = [&](const QString& heldBy, const QString& claim) {
            return QStringLiteral(
                       "WITH 读 AS (%1), "
                       "占 AS (%2 AND EXISTS (SELECT 1 FROM 读) RETURNING ID, 条形码, 书名, 金额), "
                       "还 AS (UPDATE 借阅记录 SET 入库时间 = ? FROM 读 "
                       "WHERE 借阅记录.书藉ID = (SELECT ID FROM 占) AND %3 AND 借阅记录.入库时间 IS NULL "
                       "RETURNING 借阅记录.ID), 记 AS (%4) "
                       "SELECT 占.条形码, 占.书名, 占.金额, (SELECT MIN(ID) FROM 还), 读.阅览证, 占.ID "
                       "FROM 读 LEFT JOIN 占 ON TRUE")
                .arg(heldBy, claim,
                     dialect.sameCodes(QStringLiteral("借阅记录.阅览证"), QStringLiteral("读.阅览证")),
                     OperationLog::insertFrom(
                         dialect,
                         QStringLiteral("(SELECT MIN(ID) AS ID FROM 还) AS 还一 CROSS JOIN 占 CROSS JOIN 读 "
                                        "WHERE 还一.ID IS NOT NULL"),
                         returnedTaken()));
        };
        if (logFolds)
            for (const bool ofRow : {false, true}) {
                const QString& heldBy = ofRow ? heldCardOfRow : heldCard;
                claimAndReturnDated[ofRow] = claimAndReturn(heldBy, returnClaim);
                claimAndReturnUndated[ofRow] = claimAndReturn(heldBy, undatedReturnClaim);
            }
        openLoanWithoutKey =
            QStringLiteral("SELECT ID FROM 借阅记录 WHERE %1 AND %2 AND 出借时间 = ? "
                           "AND 入库时间 IS NULL AND (书藉ID IS NULL OR NOT EXISTS (SELECT 1 FROM 图书目录 "
                           "WHERE 图书目录.ID = 借阅记录.书藉ID AND 图书目录.出借时间 IS NOT NULL)) "
                           "ORDER BY ID LIMIT 1")
                .arg(sameBarcode, sameCard);
        loans =
            QStringLiteral(
                "SELECT 图书目录.条形码, 图书目录.书名, 图书目录.金额, 借阅记录.出借时间, 借阅记录.入库时间, "
                "借阅记录.应还日期, 借阅记录.续借次数, 借阅记录.ID "
                "FROM 图书目录 INNER JOIN (借阅记录 LEFT JOIN 用户数据 ON %1) "
                "ON 图书目录.ID = 借阅记录.书藉ID "
                "WHERE %2 ORDER BY %3, 借阅记录.出借时间 DESC, 借阅记录.ID DESC")
                .arg(dialect.sameCodes(QStringLiteral("借阅记录.阅览证"), QStringLiteral("用户数据.阅览证")),
                     dialect.sameCode(QStringLiteral("借阅记录.阅览证")),
                     dialect.ascNullsFirst(QStringLiteral("借阅记录.入库时间")));
    }

    QString reader;
    QString lendTerms;
    QString lendTermsOfRow;
    QString copiesHeld;
    QString overdueHeld;
    QString openLoan;
    QString dueOfCopy;
    QString lostCopy;
    QString heldCard;
    QString heldCardOfRow;
    QString copies;
    QString firstCopy;
    QString claimToLend;
    QString claimToReturn;
    QString claimUndatedToReturn;
    QString copiesToReturn;
    QString holderOfBarcode;
    QString newLoan;
    QString claimAndLend;
    // By the card alone [0] or by the card and the reader's key [1].
    QString claimAndReturnDated[2];
    QString claimAndReturnUndated[2];
    bool returnsKey = false;
    bool logFolds = false;
    QString openLoanOfCopy;
    QString openLoanWithoutKey;
    QString loans;
    // The same in every dialect.
    const QString closeLoan = QStringLiteral("UPDATE 借阅记录 SET 入库时间 = ? WHERE ID = ?");
    // A renewal and a lost mark hold only while the loan is open and as read.
    const QString renewLoan =
        QStringLiteral("UPDATE 借阅记录 SET 应还日期 = ?, 续借次数 = ? WHERE ID = ? AND 入库时间 IS NULL "
                       "AND COALESCE(续借次数, 0) = ? AND COALESCE(应还日期, '') = ?");
    const QString closeLostLoan =
        QStringLiteral("UPDATE 借阅记录 SET 入库时间 = ?, 结果 = '遗失' WHERE ID = ? AND 入库时间 IS NULL "
                       "AND COALESCE(续借次数, 0) = ? AND COALESCE(应还日期, '') = ?");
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
    Reader reader;
    reader.card = textOf(q->value(0));
    reader.name = textOf(q->value(1));
    reader.sex = textOf(q->value(2));
    reader.id = q->value(3).toLongLong();
    reader.category = textOf(q->value(4));
    if (!q->value(5).isNull())
        reader.mostCopies = q->value(5).toInt();
    reader.held = q->value(6).toInt();
    return reader;
}

std::optional<Desk::Terms> Desk::lendTerms(const Reader& reader) const {
    Sql::Kept q = reader.id != 0 ? Sql::kept(m_db, m_statements->lendTermsOfRow, {reader.card, reader.id})
                                 : Sql::kept(m_db, m_statements->lendTerms, {reader.card});
    if (!q->next())
        return std::nullopt;
    Terms terms;
    terms.card = textOf(q->value(0));
    terms.loanDays = q->value(1).toInt();
    if (!q->value(2).isNull())
        terms.mostCopies = q->value(2).toInt();
    terms.overdueBars = q->value(3).toInt() != 0;
    terms.rulesVersion = q->value(4).toLongLong();
    return terms;
}

std::optional<Desk::Result> Desk::barred(const Terms& terms, const Reader& reader) const {
    if (terms.mostCopies) {
        int held = 0;
        {
            Sql::Kept q = Sql::kept(m_db, m_statements->copiesHeld, {terms.card});
            held = q->next() ? q->value(0).toInt() : 0;
        }
        if (held >= *terms.mostCopies)
            return refused(Outcome::OverLimit,
                           Messages::readerAtLimit(terms.card, reader.name, held, *terms.mostCopies));
    }
    if (terms.overdueBars) {
        Sql::Kept q =
            Sql::kept(m_db, m_statements->overdueHeld, {terms.card, Dates::toStored(Dates::today())});
        if (q->next())
            return refused(Outcome::OverdueBarred, Messages::readerHasOverdueBook(terms.card, reader.name));
    }
    return std::nullopt;
}

std::optional<QString> Desk::heldCard(const Reader& reader) const {
    Sql::Kept q = reader.id != 0 ? Sql::kept(m_db, m_statements->heldCardOfRow, {reader.card, reader.id})
                                 : Sql::kept(m_db, m_statements->heldCard, {reader.card});
    if (!q->next())
        return std::nullopt;
    return textOf(q->value(0));
}

QList<Desk::CopyRow> Desk::readCopies(const QString& barcode, const QString& readerCard) const {
    QList<CopyRow> rows;
    Sql::Kept q = Sql::kept(m_db, m_statements->copies, {readerCard, barcode});
    while (q->next()) {
        CopyRow& copy = rows.emplace_back();
        copy.card = q->value(0);
        copy.holderName = textOf(q->value(1));
        copy.barcode = textOf(q->value(2));
        copy.lentOn = q->value(3);
        copy.title = textOf(q->value(4));
        copy.price = textOf(q->value(5));
        copy.id = q->value(6).toLongLong();
        copy.lendable = q->value(7).toInt() == 1;
        copy.mark = q->value(8);
        copy.heldByReader = q->value(9).toInt() == 1;
    }
    return rows;
}

std::optional<Desk::CopyRow> Desk::firstCopy(const QString& barcode, const QString& readerCard) const {
    // The reader's card is bound twice: in the list and in the order.
    Sql::Kept q = Sql::kept(m_db, m_statements->firstCopy, {readerCard, barcode, readerCard});
    if (!q->next())
        return std::nullopt;
    CopyRow copy;
    copy.id = q->value(0).toLongLong();
    copy.card = q->value(1);
    copy.lentOn = q->value(2);
    copy.lendable = q->value(3).toInt() == 1;
    copy.heldByReader = q->value(4).toInt() == 1;
    return copy;
}

Desk::Action Desk::actionOf(const std::optional<CopyRow>& first) {
    if (!first)
        return Action::UnknownBook;
    return first->heldByReader ? Action::Return : Action::Lend;
}

Desk::Action Desk::decide(const QString& barcode, const QString& readerCard) const {
    return actionOf(firstCopy(barcode, readerCard));
}

Desk::Scan Desk::scanBarcode(const QString& barcode, const Reader& reader,
                             const std::function<void(Action)>& chosen) {
    // The read that decides also names the copy the lend or return claims.
    const std::optional<CopyRow> first = firstCopy(barcode, reader.card);
    const Action action = actionOf(first);
    if (action == Action::UnknownBook)
        return {unknownBook(), action};
    if (chosen)
        chosen(action);
    return {action == Action::Return ? giveBack(barcode, reader, &*first) : lend(barcode, reader, &*first),
            action};
}

Desk::Scan Desk::scanBarcode(const QString& barcode, const QString& readerCard,
                             const std::function<void(Action)>& chosen) {
    return scanBarcode(barcode, holderOf(readerCard), chosen);
}

Desk::Scan Desk::returnFromHolder(const QString& barcode) {
    QString holder;
    QString title;
    {
        Sql::Kept q = Sql::kept(m_db, m_statements->holderOfBarcode, {barcode});
        if (!q->next())
            return {unknownBook(), Action::UnknownBook};
        holder = textOf(q->value(0));
        title = textOf(q->value(1));
    }
    if (holder.isEmpty())
        return {refused(Outcome::OnShelf, Messages::returnOnlyBookOnShelf(title, barcode)), Action::Return};
    // The return checks again, inside its transaction, that the copy is out to the holder.
    return {ReturnBook(barcode, holderOf(holder)), Action::Return};
}

Desk::Result Desk::LendBook(const QString& barcode, const QString& readerCard) {
    return LendBook(barcode, holderOf(readerCard));
}

Desk::Result Desk::ReturnBook(const QString& barcode, const QString& readerCard) {
    return ReturnBook(barcode, holderOf(readerCard));
}

Desk::Result Desk::LendBook(const QString& barcode, const Reader& reader) {
    return lend(barcode, reader, nullptr);
}

Desk::Result Desk::lend(const QString& barcode, const Reader& reader, const CopyRow* seen) {
    Transaction transaction(m_db);
    const std::optional<Terms> terms = lendTerms(reader);
    if (!terms)
        return readerGone(reader);
    if (std::optional<Result> refusal = barred(*terms, reader))
        return *refusal;
    const QString* card = &terms->card;
    const QDate today = Dates::today();
    const QString day = Dates::toStored(today);
    const QDate due = LendingRules::dueDay(today, terms->loanDays, m_closed.at(m_db, terms->rulesVersion));
    const QString dueDay = Dates::toStored(due);
    Result result;
    OperationLog::Entry logged =
        OperationLog::Entry(OperationLog::Kind::Lend).reader(*card, readerKey(reader));
    // Pick the first free copy and claim it with an update that holds only
    // while the copy is still free by the same rule: another desk may have
    // claimed it between the two, and then the next free copy is picked. On
    // SQLite the write transaction holds the database, so a claim of a copy
    // read inside it always holds; each retry means another desk lent a copy.
    for (int attempt = 1;; ++attempt) {
        QStringList holders;
        QString title;
        bool found = false;
        bool marked = false;
        // The copy the scan chose, while it was free; otherwise every copy, read now.
        const QList<CopyRow> copies =
            seen && seen->lendable ? QList<CopyRow>{*seen} : readCopies(barcode, *card);
        for (const CopyRow& copy : copies) {
            if (!copy.lendable && !textOf(copy.mark).isEmpty() && textOf(copy.card).isEmpty()) {
                // On the shelf but lost or damaged: not lent.
                marked = true;
                title = copy.title;
                if (result.lostCopy == 0 && CopyMarks::markOf(copy.mark) == CopyMarks::Mark::Lost)
                    result.lostCopy = copy.id;
                result.copy.barcode = copy.barcode;
                continue;
            }
            if (copy.lendable) {
                found = true;
                result.cardBefore = copy.card;
                result.copy.id = copy.id;
                break;
            }
            holders << Messages::holder(textOf(copy.card), copy.holderName);
            title = copy.title;
        }
        seen = nullptr;
        if (!found) {
            if (marked) {
                Result unavailable =
                    refused(Outcome::Unavailable, Messages::noCopyLendable(title, result.copy.barcode));
                unavailable.lostCopy = result.lostCopy;
                unavailable.copy.barcode = result.copy.barcode;
                unavailable.copy.title = title;
                return unavailable;
            }
            if (holders.isEmpty())
                return unknownBook(); // deleted meanwhile
            return refused(Outcome::AllOut, Messages::allCopiesOut(title, holders.join(QString())));
        }
        // The loan carries the barcode as the copy holds it, and the card as the reader's row does.
        QVariantList claim{*card, day, dueDay, result.copy.id, barcode};
        if (m_statements->logFolds)
            claim << *card << day << dueDay << OperationLog::valuesOf(m_db, logged, lentTaken());
        Sql::Kept claimed = Sql::kept(
            m_db, m_statements->logFolds ? m_statements->claimAndLend : m_statements->claimToLend, claim);
        if (claimed->next()) {
            result.copy.barcode = textOf(claimed->value(0));
            result.copy.title = textOf(claimed->value(1));
            result.copy.price = textOf(claimed->value(2));
            if (m_statements->logFolds)
                result.loanId = claimed->value(3).toLongLong();
            break;
        }
        if (attempt == claimAttempts)
            throw DatabaseError(Messages::copyKeptChanging(result.copy.id));
    }
    if (!m_statements->logFolds) {
        {
            Sql::Kept loan = Sql::kept(m_db, m_statements->newLoan,
                                       {*card, result.copy.barcode, day, result.copy.id, dueDay});
            if (m_statements->returnsKey)
                result.loanId = loan->next() ? loan->value(0).toLongLong() : 0;
            else
                result.loanId = loan->lastInsertId().toLongLong();
        }
        OperationLog::write(m_db, logged.book(result.copy.id, result.copy.barcode).loan(result.loanId));
    }
    transaction.commit();

    result.outcome = Outcome::Lent;
    result.card = *card;
    result.lostCopy = 0;
    result.copy.lentOn = today;
    result.copy.dueOn = due;
    return result;
}

Desk::Result Desk::ReturnBook(const QString& barcode, const Reader& reader) {
    return giveBack(barcode, reader, nullptr);
}

Desk::Result Desk::giveBack(const QString& barcode, const Reader& reader, const CopyRow* seen) {
    Transaction transaction(m_db);
    // On the server the claim's own statement holds the reader's row.
    std::optional<QString> card;
    if (!m_statements->logFolds) {
        card = heldCard(reader);
        if (!card)
            return readerGone(reader);
    }
    Result result;
    const QDate today = Dates::today();
    const QString returnDay = Dates::toStored(today);
    // The card the log row names is the reader's, as stored: on the server the
    // statement takes it from the reader's row.
    OperationLog::Entry logged =
        OperationLog::Entry(OperationLog::Kind::Return).reader(QString(), readerKey(reader));
    // Find a copy the reader holds and take it back with an update that holds
    // only while the copy is still out to the reader: another desk may have
    // taken it back in between.
    for (int attempt = 1;; ++attempt) {
        QVariant lentOn;
        QVariant holder;
        // The reader's first copy by key, as the scan read it or read now.
        if (seen && seen->heldByReader) {
            result.copy.id = seen->id;
            lentOn = seen->lentOn;
            holder = seen->card;
        } else {
            Sql::Kept copies = Sql::kept(m_db, m_statements->copiesToReturn, {barcode, reader.card});
            if (!copies->next())
                return unknownBook();
            result.copy.id = copies->value(0).toLongLong();
            lentOn = copies->value(1);
            holder = copies->value(2);
        }
        seen = nullptr;
        result.copy.lentOn = Dates::fromStored(lentOn);
        QVariantList claim;
        QString statement;
        if (m_statements->logFolds) {
            const bool ofRow = reader.id != 0;
            claim << reader.card;
            if (ofRow)
                claim << reader.id;
            statement = lentOn.isNull() ? m_statements->claimAndReturnUndated[ofRow]
                                        : m_statements->claimAndReturnDated[ofRow];
        } else {
            statement = lentOn.isNull() ? m_statements->claimUndatedToReturn : m_statements->claimToReturn;
        }
        claim << returnedCard << result.copy.id << holder;
        if (!lentOn.isNull())
            claim << lentOn;
        claim << barcode;
        if (m_statements->logFolds)
            claim << returnDay << OperationLog::valuesOf(m_db, logged, returnedTaken());
        Sql::Kept claimed = Sql::kept(m_db, statement, claim);
        const bool answered = claimed->next();
        if (m_statements->logFolds) {
            if (!answered)
                return readerGone(reader);
            card = textOf(claimed->value(4));
        }
        if (answered && (!m_statements->logFolds || !claimed->value(5).isNull())) {
            result.copy.barcode = textOf(claimed->value(0));
            result.copy.title = textOf(claimed->value(1));
            result.copy.price = textOf(claimed->value(2));
            if (m_statements->logFolds)
                result.loanId = claimed->value(3).toLongLong(); // 0: no open loan carries the copy's key
            break;
        }
        if (attempt == claimAttempts)
            throw DatabaseError(Messages::copyKeptChanging(result.copy.id));
    }
    logged.book(result.copy.id, result.copy.barcode).reader(*card, readerKey(reader));

    // The open loan of this copy, found by the copy's key: the barcode may
    // have been changed since the lending, the key never is. (On the server
    // the claim closed it.)
    if (!m_statements->logFolds) {
        Sql::Kept closed = Sql::kept(m_db, m_statements->openLoanOfCopy, {returnDay, result.copy.id, *card});
        if (closed->next())
            result.loanId = closed->value(0).toLongLong();
    }
    // A loan written without the copy's key is found by barcode, reader and
    // lend day, as it was written; a loan that carries the key of another
    // copy still out belongs to that copy and is left alone.
    if (result.loanId == 0 || !m_statements->logFolds) {
        if (result.loanId == 0 && result.copy.lentOn.isValid()) {
            QVariant loan;
            {
                Sql::Kept found = Sql::kept(m_db, m_statements->openLoanWithoutKey,
                                            {barcode, *card, Dates::toStored(result.copy.lentOn)});
                if (found->next())
                    loan = found->value(0);
            }
            if (loan.isValid()) {
                Sql::kept(m_db, m_statements->closeLoan, {returnDay, loan});
                result.loanId = loan.toLongLong();
            }
        }
        logged.loanId = result.loanId != 0 ? QVariant(result.loanId) : QVariant();
        OperationLog::write(m_db, logged);
    }
    transaction.commit();

    result.outcome = Outcome::Returned;
    result.card = *card;
    result.copy.returnedOn = today;
    return result;
}

std::variant<Desk::OpenLoan, Desk::Result> Desk::openLoan(const SeenLoan& seen, const Reader& reader) const {
    const std::optional<QString> card = heldCard(reader);
    if (!card)
        return readerGone(reader);
    OpenLoan loan;
    loan.readerCard = *card;
    QVariant returnedOn;
    {
        Sql::Kept q = Sql::kept(m_db, m_statements->openLoan, {seen.id});
        if (!q->next())
            return refused(Outcome::LoanChanged, Messages::loanGoneMeanwhile());
        loan.card = textOf(q->value(0));
        loan.copyId = q->value(1).toLongLong();
        returnedOn = q->value(2);
        loan.dueStored = textOf(q->value(3));
        loan.renewals = q->value(4).toInt();
        loan.copy.id = loan.copyId;
        loan.copy.barcode = textOf(q->value(5));
        loan.copy.title = textOf(q->value(6));
        loan.copy.price = textOf(q->value(7));
        loan.copy.lentOn = Dates::fromStored(q->value(8));
        loan.copy.dueOn = Dates::fromStored(q->value(3));
    }
    const Copy& copy = loan.copy;
    if (Dialect::foldedCode(loan.card) != Dialect::foldedCode(*card))
        return refused(Outcome::LoanChanged, Messages::loanOfAnotherReader(copy.title, copy.barcode));
    if (!textOf(returnedOn).isEmpty())
        return refused(Outcome::LoanChanged, Messages::loanReturnedMeanwhile(copy.title, copy.barcode));
    if (copy.dueOn != seen.dueOn || loan.renewals != seen.renewals)
        return refused(Outcome::LoanChanged, Messages::loanChangedMeanwhile(copy.title, copy.barcode));
    return loan;
}

Desk::Result Desk::renew(const SeenLoan& seen, const Reader& reader) {
    Transaction transaction(m_db);
    std::variant<OpenLoan, Result> found = openLoan(seen, reader);
    if (Result* refusal = std::get_if<Result>(&found))
        return *refusal;
    OpenLoan& loan = std::get<OpenLoan>(found);
    const QString* card = &loan.readerCard;
    const std::optional<ReaderCategory> category = LendingRules::categoryOfReader(m_db, *card);
    if (!category)
        return readerGone(reader);
    if (loan.renewals >= category->mostRenewals)
        return refused(Outcome::NoRenewals,
                       Messages::renewalsUsedUp(loan.copy.title, loan.copy.barcode, category->mostRenewals));
    const QDate today = Dates::today();
    const QDate due = LendingRules::renewedDueDay(loan.copy.dueOn, today, category->renewalDays,
                                                  m_closed.at(m_db, LendingRules::version(m_db)));
    const QString dueDay = Dates::toStored(due);
    // The copy, still out to the reader, carries the due day of its open loan.
    const bool renewed =
        Sql::kept(m_db, m_statements->dueOfCopy, {dueDay, loan.copyId, *card})->numRowsAffected() == 1 &&
        Sql::kept(m_db, m_statements->renewLoan,
                  {dueDay, loan.renewals + 1, seen.id, loan.renewals, loan.dueStored})
                ->numRowsAffected() == 1;
    if (!renewed)
        return refused(Outcome::LoanChanged,
                       Messages::loanChangedMeanwhile(loan.copy.title, loan.copy.barcode));
    OperationLog::write(m_db, OperationLog::Entry(OperationLog::Kind::Renew)
                                  .book(loan.copyId, loan.copy.barcode)
                                  .reader(*card, readerKey(reader))
                                  .loan(seen.id)
                                  .says(OperationLog::changesText(
                                      {{QStringLiteral("应还日期"), loan.dueStored, dueDay},
                                       {QStringLiteral("续借次数"), QString::number(loan.renewals),
                                        QString::number(loan.renewals + 1)}})));
    transaction.commit();
    Result result;
    result.outcome = Outcome::Renewed;
    result.copy = loan.copy;
    result.copy.dueOn = due;
    result.card = *card;
    result.loanId = seen.id;
    result.dueBefore = loan.copy.dueOn;
    result.renewalsBefore = loan.renewals;
    result.renewals = loan.renewals + 1;
    return result;
}

Desk::Result Desk::markLost(const SeenLoan& seen, const Reader& reader) {
    Transaction transaction(m_db);
    std::variant<OpenLoan, Result> found = openLoan(seen, reader);
    if (Result* refusal = std::get_if<Result>(&found))
        return *refusal;
    OpenLoan& loan = std::get<OpenLoan>(found);
    const QString* card = &loan.readerCard;
    const QDate today = Dates::today();
    const QString day = Dates::toStored(today);
    // The copy must still be out to the reader (a copy taken back or lent
    // again meanwhile is not lost), and the loan as read.
    const bool marked =
        Sql::kept(m_db, m_statements->lostCopy, {day, loan.copyId, *card})->numRowsAffected() == 1 &&
        Sql::kept(m_db, m_statements->closeLostLoan, {day, seen.id, loan.renewals, loan.dueStored})
                ->numRowsAffected() == 1;
    if (!marked)
        return refused(Outcome::LoanChanged,
                       Messages::loanChangedMeanwhile(loan.copy.title, loan.copy.barcode));
    OperationLog::write(m_db, OperationLog::Entry(OperationLog::Kind::Lost)
                                  .book(loan.copyId, loan.copy.barcode)
                                  .reader(*card, readerKey(reader))
                                  .loan(seen.id));
    transaction.commit();
    Result result;
    result.outcome = Outcome::MarkedLost;
    result.copy = loan.copy;
    result.copy.returnedOn = today;
    result.card = *card;
    result.loanId = seen.id;
    result.renewals = loan.renewals;
    return result;
}

Desk::Result Desk::undo(const Result& done) {
    Transaction transaction(m_db);
    const Copy& copy = done.copy;
    const QString lentOn = Dates::toStored(copy.lentOn);
    const QString due = Dates::toStored(copy.dueOn);
    const QString returnedOn = Dates::toStored(copy.returnedOn);
    const auto changed = [this](const QString& statement, const QVariantList& values) {
        return Sql::run(m_db, statement, values).numRowsAffected();
    };
    // Each takes the copy first and then the loan, as a return does; each
    // update holds only while its row is as this desk left it.
    bool undone = false;
    switch (done.outcome) {
    case Outcome::Lent:
        undone =
            changed(QStringLiteral("UPDATE 图书目录 SET 阅览证 = ?, 出借时间 = NULL, 应还日期 = NULL "
                                   "WHERE ID = ? AND 阅览证 = ? AND 出借时间 = ? AND 应还日期 = ?"),
                    {done.cardBefore, copy.id, done.card, lentOn, due}) == 1 &&
            changed(QStringLiteral("DELETE FROM 借阅记录 WHERE ID = ? AND 书藉ID = ? AND 入库时间 IS NULL "
                                   "AND COALESCE(续借次数, 0) = 0 AND 应还日期 = ?"),
                    {done.loanId, copy.id, due}) == 1;
        break;
    case Outcome::Returned: {
        // The loan the return closed is the copy's newest: of this reader,
        // lent that day and closed that day as a return.
        QVariant loan;
        QVariant loanDue;
        {
            QSqlQuery newest =
                Sql::run(m_db,
                         QStringLiteral("SELECT ID, 阅览证, 出借时间, 入库时间, 结果, 应还日期 FROM 借阅记录 "
                                        "WHERE 书藉ID = ? ORDER BY ID DESC LIMIT 1"),
                         {copy.id});
            if (newest.next() && textOf(newest.value(1)) == done.card && textOf(newest.value(2)) == lentOn &&
                textOf(newest.value(3)) == returnedOn && newest.value(4).isNull()) {
                loan = newest.value(0);
                loanDue = newest.value(5);
            }
        }
        undone =
            loan.isValid() &&
            changed(QStringLiteral("UPDATE 图书目录 SET 阅览证 = ?, 出借时间 = ?, 应还日期 = ? WHERE ID = ? "
                                   "AND 出借时间 IS NULL AND ") +
                        CopyState::isLendable(),
                    {done.card, lentOn, loanDue, copy.id}) == 1 &&
            changed(QStringLiteral("UPDATE 借阅记录 SET 入库时间 = NULL WHERE ID = ? AND 入库时间 = ?"),
                    {loan, returnedOn}) == 1;
        break;
    }
    case Outcome::Renewed: {
        const QString dueBefore = Dates::toStored(done.dueBefore);
        undone =
            changed(QStringLiteral(
                        "UPDATE 图书目录 SET 应还日期 = ? WHERE ID = ? AND 阅览证 = ? AND 应还日期 = ?"),
                    {dueBefore, copy.id, done.card, due}) == 1 &&
            changed(QStringLiteral(
                        "UPDATE 借阅记录 SET 应还日期 = ?, 续借次数 = ? WHERE ID = ? AND 入库时间 IS NULL "
                        "AND 续借次数 = ? AND 应还日期 = ?"),
                    {dueBefore, done.renewalsBefore, done.loanId, done.renewals, due}) == 1;
        break;
    }
    case Outcome::MarkedLost:
        undone =
            changed(QStringLiteral("UPDATE 图书目录 SET 阅览证 = ?, 出借时间 = ?, 应还日期 = ?, 标记 = NULL, "
                                   "标记日期 = NULL WHERE ID = ? AND 标记 = '遗失' AND 标记日期 = ? AND ") +
                        CopyState::isFree(),
                    {done.card, lentOn, due, copy.id, returnedOn}) == 1 &&
            changed(QStringLiteral("UPDATE 借阅记录 SET 入库时间 = NULL, 结果 = NULL WHERE ID = ? "
                                   "AND 结果 = '遗失' AND 入库时间 = ?"),
                    {done.loanId, returnedOn}) == 1;
        break;
    default:
        break;
    }
    if (!undone)
        return refused(Outcome::LoanChanged, Messages::undoRefused(copy.title, copy.barcode));
    OperationLog::write(m_db, OperationLog::Entry(OperationLog::Kind::Undo)
                                  .book(copy.id, copy.barcode)
                                  .reader(done.card)
                                  .loan(done.loanId != 0 ? QVariant(done.loanId) : QVariant())
                                  .says(OperationLog::wordOf(undoneKind(done.outcome))));
    transaction.commit();
    Result result = done;
    return result;
}

Desk::SeenLoan Desk::seenLoan(const QVariantList& row) {
    const Columns::Table<LoanColumn>& columns = loanColumns();
    SeenLoan loan;
    loan.id = row.value(loanKeyColumn).toLongLong();
    loan.dueOn = Dates::fromStored(row.value(columns.at(LoanColumn::DueOn)));
    loan.renewals = row.value(columns.at(LoanColumn::Renewals)).toInt();
    return loan;
}

bool Desk::isOverdue(const QVariantList& row, QDate today) {
    const Columns::Table<LoanColumn>& columns = loanColumns();
    return Overdue::isOverdueLoan(row.value(columns.at(LoanColumn::DueOn)),
                                  row.value(columns.at(LoanColumn::ReturnedOn)), today);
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
        {DueOn,      QT_TRANSLATE_NOOP("Columns", "应还日期"), 1300,  0,      Cell::Day},
        {Renewals,   QT_TRANSLATE_NOOP("Columns", "续借次数"),  900,  0,      Cell::Number},
    };
    // clang-format on
    return table;
}

QString Desk::loansStatement(const Dialect& dialect) {
    return statements(dialect).loans;
}
