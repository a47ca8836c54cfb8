#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The library's lending rules: the reader categories with their periods and
// limits, the days the library is closed, and the due days that follow from
// them. The rules live in the database (读者类别, 闭馆日, 馆务设置), shared by
// every desk on it; this is the one place that turns them into days, for
// the desk, the overdue list, the statistics and the imports alike.

// A reader category (读者类别).
struct ReaderCategory {
    qint64 id = 0;
    QString name;
    int loanDays = 30;             // 借期
    std::optional<int> mostCopies; // 最多册数; none: no limit
    int mostRenewals = 2;          // 最多续借: renewals of one loan
    int renewalDays = 30;          // 续借天数: the days a renewal adds
    bool overdueBars = false;      // 超期停借: a reader with an overdue book may not borrow
    bool isDefault = false;        // holds every reader who has no category

    static constexpr int longestPeriod = 3650;
    // A loan period or the days of a renewal: 1 to 3650.
    static constexpr bool isPeriod(int days) { return days >= 1 && days <= longestPeriod; }
};

// The days the library is closed: weekdays closed every week, and single
// days and ranges of days.
class ClosedDays {
public:
    struct Day {
        qint64 id = 0;
        int weekday = 0; // 1 Monday to 7 Sunday, closed every week; 0 for a range of days
        QDate from;      // a range: its first and last day (the same for one day)
        QDate to;
        bool contains(QDate day) const;
    };

    ClosedDays() = default;
    explicit ClosedDays(QList<Day> days) : m_days(std::move(days)) {}

    const QList<Day>& days() const { return m_days; }
    bool isEmpty() const { return m_days.isEmpty(); }
    bool isClosed(QDate day) const;
    // The first day on or after `day` that is open; `day` itself when no day is
    // open within ten years (every weekday closed).
    QDate openFrom(QDate day) const;

private:
    QList<Day> m_days;
};

namespace LendingRules {

// A book lent on `lentOn` is due `loanDays` later, moved forward past closed days.
QDate dueDay(QDate lentOn, int loanDays, const ClosedDays& closed);

// A renewal on `today` of a loan due on `due`: the later of the two, plus the
// days of a renewal, moved forward past closed days.
QDate renewedDueDay(QDate due, QDate today, int renewalDays, const ClosedDays& closed);

// --- What the database holds (each read throws DatabaseError) ---

// Every category, the default first, then by name.
QList<ReaderCategory> categories(const QSqlDatabase& db);
// The category that holds every reader who has none.
ReaderCategory defaultCategory(const QSqlDatabase& db);
// The category of the reader holding `card` (the default for one without);
// nothing when no reader holds the card.
std::optional<ReaderCategory> categoryOfReader(const QSqlDatabase& db, const QString& card);
ClosedDays closedDays(const QSqlDatabase& db);
// The version of the rules, raised by every change of a category or a
// closed day, so that a desk can tell that what it read is still current.
qint64 version(const QSqlDatabase& db);
// The library's name, printed on the reader cards.
QString libraryName(const QSqlDatabase& db);

// The SQL pieces of the rules, for statements that read them with other
// rows. A category row of the reader's category, or of the default one for
// a reader who has none: `categoryJoin` joins 读者类别 as 类别 and
// 默认类别 to 用户数据, and categoryValue("借期") reads one of its columns.
QString categoryJoin();
QString categoryValue(const QString& column);
// The 规则版本 row of 馆务设置, joined as 规则: a lend holds it (shared)
// while it ends, so that a closed day added meanwhile waits for the lend
// and then moves its loan too.
QString versionJoin();

// Raises the version of the rules, inside the caller's transaction, after a
// change of a category or a closed day.
void raiseVersion(const QSqlDatabase& db);

// Keeps `name` as the library's name (馆务设置 '馆名'), in a transaction of
// its own, for every desk on the database, logged as a change of the rules
// with the name before; the name it has already is left alone. Throws
// DatabaseError.
void setLibraryName(const QSqlDatabase& db, const QString& name);

// Gives every loan, and every copy out, that has a lend day and no due day
// the due day of a loan made then in the default category, past closed
// days; inside the caller's transaction. For loans brought in from the old
// program's database, which knew no due days. Throws DatabaseError.
void giveMissingDueDays(const QSqlDatabase& db);

} // namespace LendingRules

// Closed days read once and read again only when the rules' version moves:
// the desk learns the version with the reader it checks inside each lend.
class ClosedDaysCache {
public:
    const ClosedDays& at(const QSqlDatabase& db, qint64 version);

private:
    qint64 m_version = -1;
    ClosedDays m_days;
};
