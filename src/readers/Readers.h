#pragma once

#include "common/Verdict.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <optional>

// The rules of the register of readers (用户数据): adding a reader with a
// card number of five characters that no other reader holds, changing the
// reader of a grid row while that reader has no book out, and clearing the
// register together with the loan history. No widgets: the reader panel
// reads its boxes, calls these and shows what they return. Every write is
// one transaction.
class Readers {
public:
    // The fields the entry form edits.
    struct Reader {
        QString card;    // 阅览证
        QString name;    // 姓名
        QString sex;     // 性别
        QString phone;   // 联系电话
        QString address; // 地址
    };

    enum class Outcome {
        Done,
        BadCard,       // the card number is not five characters
        DuplicateCard, // another reader holds the card number; message names them
        BooksOut,      // the reader to change still has books out
        NoReader,      // the row to change names no stored reader
    };

    // Done, or refused for the reason `outcome` names with the message to
    // show (none when the row names no stored reader).
    struct Result : Verdict {
        Outcome outcome = Outcome::Done;
        static Result refuse(Outcome why, QString text = {}) {
            return {Verdict::refuse(std::move(text)), why};
        }
    };

    explicit Readers(QSqlDatabase db);

    // The reader grid: every reader, newest first.
    static QString gridStatement();

    // Any five characters make a card number; only the length counts.
    static bool isCard(const QString& card) { return card.size() == 5; }

    // The name of the reader who holds the card number (exact, case-sensitive),
    // or nothing when no reader holds it.
    std::optional<QString> CheckReaderDuplicate(const QString& card) const;

    // Adds the reader as number (readers stored) + 1.
    Result add(const Reader& reader);

    // Changes the reader whose 序号 is `number`, shown in the grid with the
    // card number `oldCard`. Its 序号 stays. Refused while copies are out
    // under the old card, whatever field is being changed.
    Result change(const QString& number, const QString& oldCard, const Reader& reader);

    // Deletes every reader and every loan record, after a copy of the
    // database (Backups::beforeDeleting; no copy, no deletion). Returns
    // false, deleting nothing, when the register is already empty.
    bool clear();

private:
    QSqlDatabase m_db;
    mutable std::optional<QSqlQuery> m_duplicateLookup;
};
