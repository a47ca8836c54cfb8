/*
 * Reads what reader cards and book labels print from the tables 用户数据 and 图书目录, parses the 序号
 * ranges typed at the panel, and decides which codes may be printed as barcodes. Lists of readers
 * come from one statement builder, cards(), ordered by 序号 and then ID. Chosen readers are looked
 * up one at a time, so the result keeps the order of the chosen list.
 */
#include "cards/ReaderCards.h"

#include "cards/Barcode.h"
#include "common/Messages.h"
#include "db/Dialect.h"
#include "db/Sql.h"
#include "rules/ReaderCard.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace ReaderCards {

const Columns::Table<GridColumn>& gridColumns() {
    using enum GridColumn;
    using Columns::Cell;
    // clang-format off
    static const Columns::Table<GridColumn> table{
        // id   heading                                 twips  export  cell
        {Number, QT_TRANSLATE_NOOP("Columns", "序号"),    700,  0,      Cell::Integer},
        {Card,   QT_TRANSLATE_NOOP("Columns", "阅览证"), 1000,  0,      Cell::Text},
        {Name,   QT_TRANSLATE_NOOP("Columns", "姓名"),   1800,  0,      Cell::Text},
        {Sex,    QT_TRANSLATE_NOOP("Columns", "性别"),    600,  0,      Cell::Text},
    };
    // clang-format on
    return table;
}

// ID breaks ties between rows with the same 序号, the same order that cards() uses.
QString gridStatement() {
    return QStringLiteral("SELECT 序号, 阅览证, 姓名, 性别 FROM 用户数据 ORDER BY 序号, ID");
}

namespace {

using Sql::textOf;

std::optional<qint64> number(const QString& text) {
    // One to nine ASCII digits with optional blanks around them, so the value stays below 10⁹;
    // signs are refused here and 0 just below.
    static const QRegularExpression digits(QStringLiteral("^\\s*[0-9]{1,9}\\s*$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const qint64 value = text.trimmed().toLongLong();
    if (value < 1)
        return std::nullopt;
    return value;
}

// An empty `where` reads every reader; `values` bind to its placeholders in order.
QList<Card> cards(const QSqlDatabase& db, const QString& where, const QVariantList& values) {
    QSqlQuery q = Sql::run(db,
                           QStringLiteral("SELECT 阅览证, 姓名 FROM 用户数据 ") + where +
                               QStringLiteral(" ORDER BY 序号, ID"),
                           values);
    QList<Card> list;
    while (q.next())
        list.append({textOf(q.value(0)), textOf(q.value(1))});
    return list;
}

} // namespace

std::optional<NumberRange> range(const QString& first, const QString& last) {
    const std::optional<qint64> from = number(first);
    const std::optional<qint64> to = number(last);
    if (!from || !to || *from > *to)
        return std::nullopt;
    return NumberRange{*from, *to};
}

std::optional<NumberRange> range(const QString& text) {
    // Split at the first dash: "3-8" gives 3 to 8, while "-8", "3-" and "8-3" give none.
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return std::nullopt;
    return range(text.left(dash), text.mid(dash + 1));
}

QList<Card> allReaders(const QSqlDatabase& db) {
    return cards(db, QString(), {});
}

QList<Card> readersInRange(const QSqlDatabase& db, NumberRange range) {
    return cards(db, QStringLiteral("WHERE 序号 >= ? AND 序号 <= ?"), {range.first, range.last});
}

Chosen readersWithCards(const QSqlDatabase& db, const QStringList& chosen) {
    Chosen result;
    for (const QString& card : chosen) {
        // One lookup per chosen card. sameCode matches the way the dialect compares codes, and
        // ORDER BY ID LIMIT 1 takes the oldest row when several match. A single missing card
        // refuses the whole list.
        QSqlQuery q =
            Sql::run(db,
                     QStringLiteral("SELECT 阅览证, 姓名 FROM 用户数据 WHERE %1 ORDER BY ID LIMIT 1")
                         .arg(Dialect::of(db).sameCode(QStringLiteral("阅览证"))),
                     {card});
        // The card as shown: one changed only in letter case is another card now.
        if (!q.next() || textOf(q.value(0)) != card)
            return {Verdict::refuse(Messages::chosenReadersChanged()), {}};
        result.cards.append({textOf(q.value(0)), textOf(q.value(1))});
    }
    return result;
}

QList<Label> labelsInRange(const QSqlDatabase& db, NumberRange range) {
    QSqlQuery q = Sql::run(db,
                           QStringLiteral("SELECT 条形码, 书名 FROM 图书目录 WHERE 序号 >= ? AND 序号 <= ? "
                                          "ORDER BY 序号, ID"),
                           {range.first, range.last});
    QList<Label> list;
    while (q.next()) {
        const QString barcode = textOf(q.value(0));
        // Copies without a barcode and copies with an ISBN are skipped silently, not reported as
        // left out.
        if (!barcode.isEmpty() && !isIsbn(barcode))
            list.append({barcode, textOf(q.value(1))});
    }
    return list;
}

bool isIsbn(const QString& barcode) {
    QString digits = barcode;
    digits.remove(QLatin1Char('-')).remove(QLatin1Char(' '));
    const auto digitAt = [&](int i) { return digits.at(i).unicode() - '0'; };
    // isDigit alone also accepts digits of other scripts; the > '9' test keeps only ASCII 0–9,
    // which digitAt assumes.
    const auto allDigits = [&](int count) {
        for (int i = 0; i < count; ++i)
            if (!digits.at(i).isDigit() || digits.at(i).unicode() > '9')
                return false;
        return true;
    };
    // ISBN-13 weights alternate 1 and 3 over the first twelve digits: for 978000000000 the sum is
    // 9 + 21 + 8 = 38, so the check digit must be (10 − 8) % 10 = 2.
    if (digits.size() == 13 && allDigits(13) &&
        (digits.startsWith(QStringLiteral("978")) || digits.startsWith(QStringLiteral("979")))) {
        int sum = 0;
        for (int i = 0; i < 12; ++i)
            sum += digitAt(i) * (i % 2 == 0 ? 1 : 3);
        return (10 - sum % 10) % 10 == digitAt(12);
    }
    // ISBN-10 weights run from 10 down to 2, and the check digit counts once, with X as 10:
    // 123456789X sums to 210 + 10 = 220, a multiple of 11.
    if (digits.size() == 10 && allDigits(9)) {
        const QChar check = digits.at(9);
        int last = 0;
        if (check == QLatin1Char('X') || check == QLatin1Char('x'))
            last = 10;
        else if (check >= QLatin1Char('0') && check <= QLatin1Char('9'))
            last = check.unicode() - '0';
        else
            return false;
        int sum = last;
        for (int i = 0; i < 9; ++i)
            sum += digitAt(i) * (10 - i);
        return sum % 11 == 0;
    }
    return false;
}

bool printableCard(const QString& card) {
    return ReaderCard::isCard(card) && Barcode::typable(card);
}

// The opposite isCard tests keep a label from carrying a code that the desk takes for a card.
bool printableLabel(const QString& barcode) {
    return !ReaderCard::isCard(barcode) && Barcode::typable(barcode);
}

} // namespace ReaderCards
