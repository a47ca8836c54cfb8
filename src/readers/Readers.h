#pragma once

#include "common/Columns.h"
#include "common/Verdict.h"
#include "rules/Clearing.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <optional>

// The rules of the register of readers (用户数据): adding a reader with a
// card number of five characters that no other reader holds, changing the
// reader of a grid row (its card only while that reader has no book out),
// and clearing the register together with the loan history while no book
// is out. No widgets: the reader panel reads its boxes, calls these and
// shows what they return. Every write is one transaction.
class Readers {
public:
    // The fields the entry form edits.
    struct Reader {
        QString card;    // 阅览证
        QString name;    // 姓名
        QString sex;     // 性别
        QString phone;   // 联系电话
        QString address; // 地址
        // 类别ID: the reader's category; none for the default one, whichever it is.
        std::optional<qint64> category = std::nullopt;
    };

    // A reader as a grid row showed it: the key and the fields shown.
    struct Shown {
        qint64 id = 0;
        Reader reader;
    };

    enum class Outcome {
        Done,
        BadCard,          // the card number is not five characters
        DuplicateCard,    // another reader holds the card number; message names them
        BooksOut,         // the reader to change still has books out
        ChangedMeanwhile, // the reader shown is gone or changed (changedMeanwhile is set)
        CategoryGone,     // the category chosen was removed meanwhile
    };

    // Done, or refused for the reason `outcome` names with the message to show.
    struct [[nodiscard]] Result : RowVerdict {
        Outcome outcome = Outcome::Done;
        static Result refuse(Outcome why, QString text = {}) {
            return {{Verdict::refuse(std::move(text)), why == Outcome::ChangedMeanwhile}, why};
        }
    };

    explicit Readers(QSqlDatabase db);

    // The reader grid: every reader, newest first. After the columns of
    // gridColumns() come the reader's key, ID, and category, 类别ID
    // (gridKeyColumns).
    enum class GridColumn { Number, Card, Name, Sex, Phone, Address };
    static const Columns::Table<GridColumn>& gridColumns();
    static QString gridStatement();
    static constexpr int gridKeyColumns = 2;

    // The name of the reader who holds the card number (exact, case-sensitive),
    // or nothing when no reader holds it.
    std::optional<QString> holderOfCard(const QString& card) const;

    // Adds the reader with the next number (Numbering::next), in the
    // category chosen, which must still be there.
    Result add(const Reader& reader);

    // Changes the reader `shown` (found by its key) to `reader`; its 序号
    // stays. Refused, with nothing written, when the reader is gone or is no
    // longer what `shown` holds, and when the card is to change (any
    // character of it, letter case too) while copies are out under the card
    // stored; the other fields change while copies are out. A category
    // newly chosen must still be there.
    Result change(const Shown& shown, const Reader& reader);

    // The copies out (CopyState): while there is one, the register is not cleared.
    qint64 copiesOut() const;

    // Deletes every reader and every loan record, after a copy of the
    // database (Backups::beforeDeleting; no copy, no deletion). Refused,
    // deleting nothing, while a copy is out (its loan would name a card no
    // reader holds); nothing cleared when the register is already empty.
    ClearResult clear();

private:
    // Whether the category chosen is still there, held until the
    // transaction ends so that it cannot be removed meanwhile.
    bool categoryKept(const std::optional<qint64>& category) const;

    QSqlDatabase m_db;
};
