#pragma once

#include "common/Columns.h"
#include "common/Verdict.h"
#include "db/Dialect.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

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
    };

    // The copy shown in the book details after a lend or a return.
    struct Copy {
        qint64 id = 0;
        QString barcode;
        QString title;
        QString price;
        QDate lentOn;
        QDate returnedOn; // returns only
    };

    enum class Outcome {
        Lent,        // copy holds the copy lent
        Returned,    // copy holds the copy taken back
        AllOut,      // every copy is out with other readers; message says who holds them
        UnknownBook, // no copy carries the barcode
        ReaderGone,  // the reader no longer holds the card (changed or deleted meanwhile)
    };

    // Done (lent or returned), or refused with the message to show.
    struct [[nodiscard]] Result : Verdict {
        Outcome outcome = Outcome::UnknownBook;
        Copy copy;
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
    // never lent) or, when none is free, names the holders.
    Result LendBook(const QString& barcode, const Reader& reader);
    Result LendBook(const QString& barcode, const QString& readerCard);

    // Takes back a copy with the barcode that the reader holds and closes its
    // open loan: the one that carries the copy's key, or, for a loan written
    // without the key, the one of the same barcode, reader and lend day. With
    // no open loan at all the copy is taken back all the same.
    Result ReturnBook(const QString& barcode, const Reader& reader);
    Result ReturnBook(const QString& barcode, const QString& readerCard);

    // The reader's loans as the loans grid shows them: open loans first,
    // newest lending first, then returned loans by return day; the columns
    // of loanColumns() in their order.
    enum class LoanColumn { Barcode, Title, Price, LentOn, ReturnedOn };
    static const Columns::Table<LoanColumn>& loanColumns();
    static QString loansStatement(const Dialect& dialect);
    static QVariantList loansValues(const QString& readerCard) { return {readerCard}; }

private:
    // The card as the reader's row holds it, locked until the transaction
    // ends; nothing when the reader no longer holds `reader.card`.
    std::optional<QString> heldCard(const Reader& reader) const;

    struct Statements;
    // The desk's statements in the dialect, written once.
    static const Statements& statements(const Dialect& dialect);

    QSqlDatabase m_db;
    const Statements* m_statements; // in the dialect of m_db
};
