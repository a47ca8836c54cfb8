#pragma once

#include "common/Columns.h"
#include "common/Verdict.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// What the reader cards and the book labels print, read from the database.
// A card carries the reader's card number as a Code 128 barcode; the desk
// takes a scanned code of five characters for a card and any other for a
// book, so only a card number of exactly five typable characters is
// printed, and a book label only for a barcode that is not five long: a
// printed code can never be taken for the other kind.
namespace ReaderCards {

// The readers' grid of the cards panel: every reader in 序号 order, in the
// columns of gridColumns().
enum class GridColumn { Number, Card, Name, Sex };
const Columns::Table<GridColumn>& gridColumns();
QString gridStatement();

struct Card {
    QString card; // 阅览证
    QString name; // 姓名, empty for Null
};

struct Label {
    QString barcode; // 条形码
    QString title;   // 书名, as stored
};

struct NumberRange {
    qint64 first = 0;
    qint64 last = 0;
};

// "N" and "M" typed into two boxes, or "N-M" as one text: whole numbers
// from 1, the first not above the last. None otherwise.
std::optional<NumberRange> range(const QString& first, const QString& last);
std::optional<NumberRange> range(const QString& text);

// Readers by 序号.
QList<Card> allReaders(const QSqlDatabase& db);
QList<Card> readersInRange(const QSqlDatabase& db, NumberRange range);

struct [[nodiscard]] Chosen : Verdict {
    QList<Card> cards;
};
// The readers holding the card numbers chosen in a grid, as stored now;
// refused when any of them is held by no reader any more.
Chosen readersWithCards(const QSqlDatabase& db, const QStringList& cards);

// The copies numbered within the range whose barcode is not an ISBN.
QList<Label> labelsInRange(const QSqlDatabase& db, NumberRange range);

// An ISBN-13 (978 or 979, check digit right) or an ISBN-10 (check digit or
// X right), with or without hyphens and blanks: the publisher printed it.
bool isIsbn(const QString& barcode);

// Whether a card (or a label) can be printed with its barcode.
bool printableCard(const QString& card);
bool printableLabel(const QString& barcode);

} // namespace ReaderCards
