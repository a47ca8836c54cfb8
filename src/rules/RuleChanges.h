#pragma once

#include "common/Columns.h"
#include "common/Verdict.h"
#include "rules/LendingRules.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>

// The changes of the library's lending rules, as the 借阅规则 panel makes
// them: reader categories added, changed, removed and made the default;
// days closed every week, single days and ranges of days added and removed;
// and the library's name. No widgets: the panel reads its boxes, calls these
// and shows what they return.
//
// Every change is one transaction. It first raises the rules' version: that
// update holds the version's row until the change ends, so that changes made
// at several desks at once run one after another, each reading what the one
// before it wrote. A change of what the panel showed (a category, a closed
// day) finds it by its key and goes ahead only while it is still as shown.
// A change appends its row 修改规则 to the operations log, saying what it
// changed with the values before and after.
class RuleChanges {
public:
    // The most a category may allow: copies held at once and renewals of a loan.
    static constexpr int mostCopiesLimit = 999;
    static constexpr int mostRenewalsLimit = 99;
    // The longest range of closed days that can be added at once.
    static constexpr int longestClosedRange = 366;

    explicit RuleChanges(QSqlDatabase db);

    // --- Reader categories ---

    // A category as its boxes hold it.
    struct Typed {
        QString name;
        QString loanDays;
        QString mostCopies; // empty: no limit
        QString mostRenewals;
        QString renewalDays;
        bool overdueBars = false;
    };
    struct [[nodiscard]] Read : Verdict {
        ReaderCategory category;
    };
    // The category the boxes give (no key, not the default), or refused
    // naming the first box whose text is out of its range. Numbers are whole
    // numbers of ASCII or full-width digits, blanks around them aside.
    static Read read(const Typed& typed);
    // Whether a category's values are in their ranges (its name given).
    static Verdict check(const ReaderCategory& category);

    struct [[nodiscard]] CategoryAdded : RowVerdict {
        qint64 id = 0; // the new category's key
    };
    // Adds the category (never as the default). Refused when its values are
    // out of range or another category has its name.
    CategoryAdded addCategory(const ReaderCategory& category);
    // Changes the category `shown` (found by its key, still as shown) to
    // `changed`: its name and numbers; whether it is the default stays.
    RowVerdict changeCategory(const ReaderCategory& shown, const ReaderCategory& changed);
    // Removes the category `shown`; refused for the default one and for a
    // category that readers hold (the message says how many).
    RowVerdict removeCategory(const ReaderCategory& shown);
    // Makes `shown` the default category: readers without a category follow it.
    RowVerdict makeDefault(const ReaderCategory& shown);

    // The readers of each category by its key: those it holds and, for the
    // default one, those who have none.
    QHash<qint64, qint64> readersByCategory() const;
    // The readers who have no category (they follow the default one).
    qint64 readersWithoutCategory() const;

    // --- Closed days ---

    // A closed day to add: a weekday closed every week (weekday 1..7), or
    // the days from `from` to `to` (the same for one day).
    static ClosedDays::Day weekday(int weekday);
    static ClosedDays::Day days(QDate from, QDate to);
    // The closed day as the panel and its messages name it.
    static QString describe(const ClosedDays::Day& day);

    // Whether the closed day can be added: a weekday 1..7 that would leave
    // one day of the week open, or days in order and no longer than a year.
    static Verdict check(const ClosedDays::Day& day);
    // The open loans due on a day that `day` closes: the ones its addition
    // would move (asked before the addition, which counts again).
    qint64 loansToMove(const ClosedDays::Day& day) const;

    struct [[nodiscard]] Added : RowVerdict {
        qint64 movedLoans = 0;
    };
    // Adds the closed day, and moves the open loans due on a day it closes
    // (借阅记录.应还日期 of the loans not returned and 图书目录.应还日期 of the
    // copies out) to the next open day. Refused when every day of it is
    // closed already, or when it would close every day of the week.
    Added addClosedDay(const ClosedDays::Day& day);
    // Removes the closed day `shown` (found by its key, still as shown);
    // the loans moved when it was added stay as they are.
    RowVerdict removeClosedDay(const ClosedDays::Day& shown);

    // --- The panel's lists ---

    enum class CategoryColumn {
        Name,
        LoanDays,
        MostCopies,
        MostRenewals,
        RenewalDays,
        OverdueBars,
        IsDefault,
        Readers
    };
    static const Columns::Table<CategoryColumn>& categoryColumns();
    static QVector<QVariant> categoryCells(const ReaderCategory& category, qint64 readers);

    enum class ClosedDayColumn { First, Last, Days };
    static const Columns::Table<ClosedDayColumn>& closedDayColumns();
    static QVector<QVariant> closedDayCells(const ClosedDays::Day& day);

private:
    // The category of the key as stored, held against other changes until
    // the transaction ends; refused unless it is still `shown`.
    RowVerdict stillAsShown(const ReaderCategory& shown) const;
    // Another category than `except` with the name.
    bool nameTaken(const QString& name, qint64 except) const;
    // The open loans (and copies out) due on each stored day that `day`
    // closes: day → loans.
    QHash<QString, qint64> dueOn(const ClosedDays::Day& day) const;

    QSqlDatabase m_db;
};
