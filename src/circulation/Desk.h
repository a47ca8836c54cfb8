#pragma once

#include "common/Columns.h"
#include "common/Verdict.h"
#include "db/Dialect.h"
#include "rules/LendingRules.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>
#include <variant>

// The rules of the lending desk: who the scanned card belongs to, whether a
// scanned barcode is lent or taken back, and the lending and returning
// themselves. No widgets: the desk panel reads the scan box, calls these and
// shows what they return. Every write is one transaction.
class Desk {
public:
    struct Reader {
        QString card;
        QString name;
        QString sex;
        qint64 id = 0; // the reader's key; 0 for whichever reader holds the card
        // As the card's scan found them: the reader's category, the most
        // copies it lets a reader hold (none: no limit) and the copies held.
        QString category;
        std::optional<int> mostCopies;
        int held = 0;
    };

    // The copy shown in the book details after a lend or a return.
    struct Copy {
        qint64 id = 0;
        QString barcode;
        QString title;
        QString price;
        QDate lentOn;
        QDate returnedOn; // returns only
        QDate dueOn;      // lends and renewals
    };

    enum class Outcome {
        Lent,          // copy holds the copy lent
        Returned,      // copy holds the copy taken back
        AllOut,        // every copy is out with other readers; message says who holds them
        UnknownBook,   // no copy carries the barcode
        ReaderGone,    // the reader no longer holds the card (changed or deleted meanwhile)
        OverLimit,     // the reader holds the most copies their category allows
        OverdueBarred, // the reader's category bars a reader with an overdue book
        Unavailable,   // every copy not on loan is lost or damaged; lostCopy names a lost one
        Renewed,       // copy holds the copy, with its new due day
        MarkedLost,    // copy holds the copy marked lost, its loan closed
        LoanChanged,   // the loan is not what the desk showed any more (returned, renewed, another reader's)
        NoRenewals,    // the loan's renewals are used up
        OnShelf,       // returning only: no copy of the barcode is out
    };

    // Done, or refused with the message to show.
    struct [[nodiscard]] Result : Verdict {
        Outcome outcome = Outcome::UnknownBook;
        Copy copy;
        qint64 lostCopy = 0; // Unavailable: a lost copy of the barcode, 0 when none
        // What was done, for 撤销: the reader's card as stored, the loan's
        // key (lends), the copy's card before a lend (Null or ""), the due
        // day and renewals before a renewal.
        QString card;
        qint64 loanId = 0;
        QVariant cardBefore;
        QDate dueBefore;
        int renewalsBefore = 0;
        int renewals = 0;
    };

    // A loan as the loans grid showed it: its key, and the due day and
    // renewals the librarian saw.
    struct SeenLoan {
        qint64 id = 0;
        QDate dueOn;
        int renewals = 0;
    };

    // What the desk does with a code of a length other than five.
    enum class Action { Lend, Return, UnknownBook };

    // A scanned barcode: the action the desk chose, and what came of it.
    struct [[nodiscard]] Scan : Result {
        Action action = Action::UnknownBook;
    };

    explicit Desk(QSqlDatabase db);

    std::optional<Reader> findReader(const QString& card) const;

    // Return when the reader holds a copy with the barcode, lend otherwise.
    Action decide(const QString& barcode, const QString& readerCard) const;

    // The whole scan of a barcode for the current reader: decide, then lend or
    // return. `chosen`, when given, is told the action before it is carried
    // out, so that a failure on the way can be named after it.
    Scan scanBarcode(const QString& barcode, const Reader& reader,
                     const std::function<void(Action)>& chosen = {});
    // The same for whichever reader holds the card.
    Scan scanBarcode(const QString& barcode, const QString& readerCard,
                     const std::function<void(Action)>& chosen = {});

    // A lend and a return first make sure, inside their transaction, that the
    // reader (the one of that key, when given) still holds the card, and keep
    // the reader's row locked until they end, so that a card change cannot
    // cross them. When not: ReaderGone, with the message, and nothing written.

    // Lends the first free copy (CopyState; returned copies first, then those
    // never lent; never a lost or damaged one) or, when none is free, names
    // the holders. The loan falls due after the period of the reader's
    // category, past the closed days. Refused, with nothing written, when
    // the reader holds the most copies the category allows, or has an
    // overdue book and the category bars it; both counted inside the
    // transaction, with the reader's row held for the write, so that two
    // desks lending to one reader at once cannot both pass the limit.
    Result LendBook(const QString& barcode, const Reader& reader);
    Result LendBook(const QString& barcode, const QString& readerCard);

    // Takes back a copy with the barcode that the reader holds and closes its
    // open loan: the one that carries the copy's key, or, for a loan written
    // without the key, the one of the same barcode, reader and lend day. With
    // no open loan at all the copy is taken back all the same.
    Result ReturnBook(const QString& barcode, const Reader& reader);
    Result ReturnBook(const QString& barcode, const QString& readerCard);

    // 撤销: takes back a lend, a return, a renewal or a lost mark this desk
    // made (`done`, as its Result told, with its outcome), only while nothing
    // else has happened to that copy and that loan since, checked by key
    // inside the transaction; otherwise LoanChanged and nothing written. An
    // undone lend deletes its loan; an undone return reopens the loan and
    // puts the copy out to the reader again, past any limit; an undone
    // renewal restores the due day and the count; an undone lost mark
    // reopens the loan and takes the mark off.
    Result undo(const Result& done);

    // 只还书: takes back a copy of the barcode out to whoever holds it (the
    // holder of the first copy out, by key; then the copy and loan that
    // ReturnBook picks for that holder). Nothing is lent: with no copy out,
    // OnShelf (or UnknownBook), and nothing written.
    Scan returnFromHolder(const QString& barcode);

    // 续借: the loan falls due the category's renewal days after the later of
    // its due day and today, past the closed days, and counts one renewal
    // more. Refused, naming the book, when the renewals are used up, or when
    // the loan is no longer what the desk showed: returned, renewed or
    // changed by another desk, or not the reader's (LoanChanged).
    Result renew(const SeenLoan& loan, const Reader& reader);
    // 遗失: the copy of an open loan is lost. The loan is closed today with
    // the outcome 遗失 and the copy, marked lost, is no longer out; refused
    // as renew() is when the loan is not what the desk showed.
    Result markLost(const SeenLoan& loan, const Reader& reader);

    // The reader's loans as the loans grid shows them: open loans first,
    // newest lending first, then returned loans by return day; the columns
    // of loanColumns() in their order, then the loan's key (loanKeyColumn).
    enum class LoanColumn { Barcode, Title, Price, LentOn, ReturnedOn, DueOn, Renewals };
    static const Columns::Table<LoanColumn>& loanColumns();
    static constexpr int loanKeyColumn = 7;
    // The loan of a row of the loans grid, as it shows it.
    static SeenLoan seenLoan(const QVariantList& row);
    // Whether a row of the loans grid is an open loan past its due day.
    static bool isOverdue(const QVariantList& row, QDate today);
    static QString loansStatement(const Dialect& dialect);
    static QVariantList loansValues(const QString& readerCard) { return {readerCard}; }

private:
    // A copy of a scanned barcode as one read found it.
    struct CopyRow {
        qint64 id = 0;
        QVariant card; // as stored: Null never lent, "" returned
        QString holderName;
        QString barcode;
        QVariant lentOn;
        QString title;
        QString price;
        QVariant mark;
        bool lendable = false;     // free and unmarked, by the rule the claim uses
        bool heldByReader = false; // out to the card the read was made for
    };
    // Every copy of the barcode, in the order a lend picks them: copies out
    // first by card descending, then returned, then never lent.
    QList<CopyRow> readCopies(const QString& barcode, const QString& readerCard) const;
    // The copy a scan acts on: the reader's first copy of the barcode by
    // key, or else the first a lend picks; without its texts.
    std::optional<CopyRow> firstCopy(const QString& barcode, const QString& readerCard) const;
    static Action actionOf(const std::optional<CopyRow>& first);

    // A lend and a return. `seen`, when given, is the copy the scan chose
    // just before: the first try claims it without reading again, when it
    // was free (a lend) or out to the reader (a return); the claim holds
    // only while the copy is as read. Otherwise, and on a later try, the
    // copies are read inside the transaction.
    Result lend(const QString& barcode, const Reader& reader, const CopyRow* seen);
    Result giveBack(const QString& barcode, const Reader& reader, const CopyRow* seen);

    // The card as the reader's row holds it, locked until the transaction
    // ends; nothing when the reader no longer holds `reader.card`.
    std::optional<QString> heldCard(const Reader& reader) const;

    // What a lend needs of the reader, read with the lock on their row.
    struct Terms {
        QString card;
        int loanDays = 30;
        std::optional<int> mostCopies;
        bool overdueBars = false;
        qint64 rulesVersion = 0;
    };
    std::optional<Terms> lendTerms(const Reader& reader) const;
    // Why the reader may not borrow now, or nothing.
    std::optional<Result> barred(const Terms& terms, const Reader& reader) const;

    // The open loan of the desk's row, checked against what it showed, with
    // the reader's card as their row holds it (held until the transaction ends).
    struct OpenLoan {
        QString readerCard;
        QString card;
        qint64 copyId = 0;
        QString dueStored;
        int renewals = 0;
        Copy copy;
    };
    std::variant<OpenLoan, Result> openLoan(const SeenLoan& seen, const Reader& reader) const;

    struct Statements;
    // The desk's statements in the dialect, written once.
    static const Statements& statements(const Dialect& dialect);

    QSqlDatabase m_db;
    const Statements* m_statements; // in the dialect of m_db
    ClosedDaysCache m_closed;
};
