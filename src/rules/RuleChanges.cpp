/*
 * Checks and stores changes to the lending rules, for reader categories and for closed days.
 * read() parses typed input, and check() tests every category or day again before any write. Each
 * write opens its own transaction and raises the rules' version first, so that changes from other
 * desks wait their turn. It then rereads the shown row to refuse a stale edit, writes, logs a
 * RulesChanged row and commits. Adding a closed day also moves open loans and copies out that fall
 * due on it to the next open day. The column tables and cell builders lay out the panel's two
 * lists.
 */
#include "rules/RuleChanges.h"

#include "common/Dates.h"
#include "common/Messages.h"
#include "db/Dialect.h"
#include "db/Sql.h"
#include "log/OperationLog.h"
#include "rules/CopyState.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlQuery>
#include <optional>

namespace {

using Sql::textOf;

// A loan is open while its 入库时间 holds no day.
const QString openLoan = QStringLiteral("(入库时间 IS NULL OR 入库时间 = '')");

// A whole number as typed: ASCII or full-width digits, blanks around them
// aside; nothing for anything else (a sign, a point, letters, more digits
// than any limit has).
std::optional<int> wholeNumber(const QString& text) {
    // More than nine digits is refused before toInt, so every accepted value is below 10^9 and
    // fits in an int.
    QString digits = text.trimmed();
    if (digits.isEmpty() || digits.size() > 9)
        return std::nullopt;
    for (QChar& c : digits) {
        // Full-width digits U+FF10 to U+FF19 map onto '0' to '9', so a full-width "30" reads as
        // 30.
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
            c = QChar(u'0' + (c.unicode() - 0xFF10));
        // Any other character rejects the whole text, including a sign, a point or a blank between
        // digits, since only the ends were trimmed.
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return digits.toInt();
}

// The heading is found through the column's position in categoryColumns(), so refusals and log
// rows name fields exactly as the list does.
QString heading(RuleChanges::CategoryColumn column) {
    const Columns::Table<RuleChanges::CategoryColumn>& columns = RuleChanges::categoryColumns();
    return columns[columns.at(column)].title();
}

Verdict numberBad(RuleChanges::CategoryColumn column, const QString& given, int first, int last) {
    return Verdict::refuse(Messages::categoryNumberBad(heading(column), given, first, last));
}

// A typed null of Int, bound where an integer column such as 最多册数 or 星期 gets no value.
QVariant nullNumber() {
    return QVariant(QMetaType(QMetaType::Int));
}

// A category's rules as the panel's list shows them, each under its heading,
// its name aside: the fields of its rows of the operations log.
QList<OperationLog::Change> categoryFields(const ReaderCategory& before, const ReaderCategory& after) {
    using enum RuleChanges::CategoryColumn;
    // The reader count is passed as 0 because only rule columns are read. The cells are indexed by
    // position in categoryColumns(), so categoryCells must keep the table's order.
    const QVector<QVariant> old = RuleChanges::categoryCells(before, 0);
    const QVector<QVariant> now = RuleChanges::categoryCells(after, 0);
    QList<OperationLog::Change> fields;
    for (const RuleChanges::CategoryColumn column :
         {LoanDays, MostCopies, MostRenewals, RenewalDays, OverdueBars}) {
        const int at = RuleChanges::categoryColumns().at(column);
        // Values are compared as display text, so an unlimited 最多册数 is logged with the same
        // translated word the list shows.
        fields.append({heading(column), old.at(at).toString(), now.at(at).toString()});
    }
    return fields;
}

// Passing one category as both before and after yields each field's value once, for the add and
// remove log lines.
QString categoryValues(const ReaderCategory& category) {
    QList<std::pair<QString, QString>> values;
    for (const OperationLog::Change& field : categoryFields(category, category))
        values.append({field.field, field.after});
    return Messages::logValues(values);
}

void logRules(const QSqlDatabase& db, const QString& said) {
    OperationLog::write(db, OperationLog::Entry(OperationLog::Kind::RulesChanged).says(said));
}

} // namespace

RuleChanges::RuleChanges(QSqlDatabase db) : m_db(std::move(db)) {}

// --- Reader categories ---

RuleChanges::Read RuleChanges::read(const Typed& typed) {
    using enum CategoryColumn;
    // read() stops at the first bad field and leaves that field's refusal as the verdict. The
    // category keeps the fields read so far and defaults for the rest.
    Read result;
    ReaderCategory& category = result.category;
    category.name = typed.name.trimmed();
    if (category.name.isEmpty()) {
        static_cast<Verdict&>(result) = Verdict::refuse(Messages::categoryNameEmpty());
        return result;
    }
    // Writes into `into` only when the value lies within [first, last]. For example, loan days "0"
    // fails against 1 to 3650 and leaves the default 30.
    const auto number = [&result](const QString& text, CategoryColumn column, int first, int last,
                                  int& into) {
        const std::optional<int> value = wholeNumber(text);
        if (!value || *value < first || *value > last) {
            static_cast<Verdict&>(result) = numberBad(column, text.trimmed(), first, last);
            return false;
        }
        into = *value;
        return true;
    };
    if (!number(typed.loanDays, LoanDays, 1, ReaderCategory::longestPeriod, category.loanDays))
        return result;
    // A blank limit means no limit and leaves mostCopies empty; any other text must be 1 to
    // mostCopiesLimit.
    if (!typed.mostCopies.trimmed().isEmpty()) {
        const std::optional<int> limit = wholeNumber(typed.mostCopies);
        if (!limit || *limit < 1 || *limit > mostCopiesLimit) {
            static_cast<Verdict&>(result) =
                Verdict::refuse(Messages::categoryLimitBad(typed.mostCopies.trimmed(), mostCopiesLimit));
            return result;
        }
        category.mostCopies = *limit;
    }
    // Renewals may be 0, unlike the two periods, which start at 1.
    if (!number(typed.mostRenewals, MostRenewals, 0, mostRenewalsLimit, category.mostRenewals))
        return result;
    if (!number(typed.renewalDays, RenewalDays, 1, ReaderCategory::longestPeriod, category.renewalDays))
        return result;
    category.overdueBars = typed.overdueBars;
    return result;
}

// Repeats read()'s ranges on an already built category, so addCategory and changeCategory refuse
// out-of-range values whatever built it.
Verdict RuleChanges::check(const ReaderCategory& category) {
    using enum CategoryColumn;
    if (category.name.trimmed().isEmpty())
        return Verdict::refuse(Messages::categoryNameEmpty());
    if (!ReaderCategory::isPeriod(category.loanDays))
        return numberBad(LoanDays, QString::number(category.loanDays), 1, ReaderCategory::longestPeriod);
    if (category.mostCopies && (*category.mostCopies < 1 || *category.mostCopies > mostCopiesLimit))
        return Verdict::refuse(
            Messages::categoryLimitBad(QString::number(*category.mostCopies), mostCopiesLimit));
    if (category.mostRenewals < 0 || category.mostRenewals > mostRenewalsLimit)
        return numberBad(MostRenewals, QString::number(category.mostRenewals), 0, mostRenewalsLimit);
    if (!ReaderCategory::isPeriod(category.renewalDays))
        return numberBad(RenewalDays, QString::number(category.renewalDays), 1,
                         ReaderCategory::longestPeriod);
    return Verdict::ok();
}

// addCategory passes 0 for `except`, so every row whose ID is not 0 counts against the name.
bool RuleChanges::nameTaken(const QString& name, qint64 except) const {
    return Sql::scalar(m_db, QStringLiteral("SELECT 1 FROM 读者类别 WHERE 名称 = ? AND ID <> ?"),
                       {name, except})
        .isValid();
}

RowVerdict RuleChanges::stillAsShown(const ReaderCategory& shown) const {
    // Reads the row with the dialect's holdRowsChanged clause and compares every stored column
    // with what was shown; a missing row counts as changed.
    QSqlQuery row = Sql::run(m_db,
                             QStringLiteral("SELECT 名称, 借期, 最多册数, 最多续借, 续借天数, 超期停借, 默认 "
                                            "FROM 读者类别 WHERE ID = ?") +
                                 Dialect::of(m_db).holdRowsChanged(),
                             {shown.id});
    // A NULL 最多册数 compares as no limit. 超期停借 counts any nonzero value as set, while 默认 must be
    // exactly 1.
    const bool same =
        row.next() && textOf(row.value(0)) == shown.name && row.value(1).toInt() == shown.loanDays &&
        (row.value(2).isNull() ? std::optional<int>() : std::optional<int>(row.value(2).toInt())) ==
            shown.mostCopies &&
        row.value(3).toInt() == shown.mostRenewals && row.value(4).toInt() == shown.renewalDays &&
        (row.value(5).toInt() != 0) == shown.overdueBars && (row.value(6).toInt() == 1) == shown.isDefault;
    if (!same)
        return RowVerdict::changed(Messages::categoryChangedMeanwhile(shown.name));
    return {};
}

RuleChanges::CategoryAdded RuleChanges::addCategory(const ReaderCategory& category) {
    CategoryAdded added;
    // Checked before the transaction opens, so a bad category never raises the version.
    if (Verdict checked = check(category); !checked.done()) {
        static_cast<Verdict&>(added) = std::move(checked);
        return added;
    }
    const QString name = category.name.trimmed();
    Transaction transaction(m_db);
    LendingRules::raiseVersion(m_db); // first: holds the rules against other desks' changes
    // The name is tested after the version is raised, so two desks adding one name meet in turn
    // and the second sees the first's row.
    if (nameTaken(name, 0)) {
        static_cast<Verdict&>(added) = Verdict::refuse(Messages::categoryNameTaken(name));
        return added;
    }
    // 默认 is stored as NULL, so a new category is never the default; only makeDefault sets it.
    added.id = Sql::insert(
        m_db,
        QStringLiteral("INSERT INTO 读者类别 (名称, 借期, 最多册数, 最多续借, 续借天数, 超期停借, 默认) "
                       "VALUES (?, ?, ?, ?, ?, ?, NULL)"),
        {name, category.loanDays, category.mostCopies ? QVariant(*category.mostCopies) : nullNumber(),
         category.mostRenewals, category.renewalDays, category.overdueBars ? 1 : 0});
    logRules(m_db, Messages::logCategoryAdded(name, categoryValues(category)));
    transaction.commit();
    return added;
}

RowVerdict RuleChanges::changeCategory(const ReaderCategory& shown, const ReaderCategory& changed) {
    if (const Verdict checked = check(changed); !checked.done())
        return {checked};
    const QString name = changed.name.trimmed();
    Transaction transaction(m_db);
    // The version is raised before stillAsShown, so once the shown row checks out, no other change
    // of the rules can come in before commit.
    LendingRules::raiseVersion(m_db);
    if (RowVerdict same = stillAsShown(shown); !same.done())
        return same;
    if (nameTaken(name, shown.id))
        return {Verdict::refuse(Messages::categoryNameTaken(name))};
    Sql::run(
        m_db,
        QStringLiteral("UPDATE 读者类别 SET 名称 = ?, 借期 = ?, 最多册数 = ?, 最多续借 = ?, 续借天数 = ?, "
                       "超期停借 = ? WHERE ID = ?"),
        {name, changed.loanDays, changed.mostCopies ? QVariant(*changed.mostCopies) : nullNumber(),
         changed.mostRenewals, changed.renewalDays, changed.overdueBars ? 1 : 0, shown.id});
    // The log lists the name's old and new value first, then each rule field's value before and
    // after, as the list shows them.
    QList<OperationLog::Change> changes{{heading(CategoryColumn::Name), shown.name, name}};
    changes.append(categoryFields(shown, changed));
    logRules(m_db, Messages::logCategoryChanged(shown.name, OperationLog::changesText(changes)));
    transaction.commit();
    return {};
}

RowVerdict RuleChanges::removeCategory(const ReaderCategory& shown) {
    Transaction transaction(m_db);
    LendingRules::raiseVersion(m_db);
    if (RowVerdict same = stillAsShown(shown); !same.done())
        return same;
    // The default is never removed, since every reader without a category takes its rules.
    if (shown.isDefault)
        return {Verdict::refuse(Messages::defaultCategoryNotRemoved(shown.name))};
    // Read after the row is held: a reader given the category meanwhile
    // holds it for share until its change ends, and is counted here.
    const qint64 readers =
        Sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM 用户数据 WHERE 类别ID = ?"), {shown.id})
            .toLongLong();
    // Only readers who name this category block removal; readers with no category are not counted
    // here.
    if (readers > 0)
        return {Verdict::refuse(Messages::categoryHeldByReaders(shown.name, readers))};
    Sql::run(m_db, QStringLiteral("DELETE FROM 读者类别 WHERE ID = ?"), {shown.id});
    logRules(m_db, Messages::logCategoryRemoved(shown.name, categoryValues(shown)));
    transaction.commit();
    return {};
}

RowVerdict RuleChanges::makeDefault(const ReaderCategory& shown) {
    Transaction transaction(m_db);
    LendingRules::raiseVersion(m_db);
    if (RowVerdict same = stillAsShown(shown); !same.done())
        return same;
    if (shown.isDefault)
        return {Verdict::refuse(Messages::categoryIsDefaultAlready(shown.name))};
    // Read before the clear so that the log can name the previous default.
    const QString before =
        textOf(Sql::scalar(m_db, QStringLiteral("SELECT 名称 FROM 读者类别 WHERE 默认 = 1")));
    // One default at a time (a unique index): the old one lets go first.
    Sql::run(m_db, QStringLiteral("UPDATE 读者类别 SET 默认 = NULL WHERE 默认 = 1"));
    Sql::run(m_db, QStringLiteral("UPDATE 读者类别 SET 默认 = 1 WHERE ID = ?"), {shown.id});
    logRules(m_db, Messages::logDefaultCategoryChanged(before, shown.name));
    transaction.commit();
    return {};
}

// Groups readers on their effective category through categoryJoin, so readers with no 类别ID count
// under the default category's ID.
QHash<qint64, qint64> RuleChanges::readersByCategory() const {
    QSqlQuery rows = Sql::run(
        m_db, QStringLiteral("SELECT %1, COUNT(*) FROM 用户数据 %2 GROUP BY %1")
                  .arg(LendingRules::categoryValue(QStringLiteral("ID")), LendingRules::categoryJoin()));
    QHash<qint64, qint64> readers;
    while (rows.next())
        readers.insert(rows.value(0).toLongLong(), rows.value(1).toLongLong());
    return readers;
}

// The readers that the default holds only because they have no category of their own.
qint64 RuleChanges::readersWithoutCategory() const {
    return Sql::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM 用户数据 WHERE 类别ID IS NULL"))
        .toLongLong();
}

// --- Closed days ---

ClosedDays::Day RuleChanges::weekday(int weekday) {
    ClosedDays::Day day;
    day.weekday = weekday;
    return day;
}

// A single closed day has `from` equal to `to`.
ClosedDays::Day RuleChanges::days(QDate from, QDate to) {
    ClosedDays::Day day;
    day.from = from;
    day.to = to;
    return day;
}

// A weekday entry names its weekday. A range with an invalid end, or an end equal to its start,
// shows one day; any other range shows both ends.
QString RuleChanges::describe(const ClosedDays::Day& day) {
    if (day.weekday != 0)
        return Messages::closedWeekday(day.weekday);
    if (!day.to.isValid() || day.to == day.from)
        return Dates::toDisplay(day.from);
    return Messages::closedRange(Dates::toDisplay(day.from), Dates::toDisplay(day.to));
}

// A weekday outside 1 to 7 is refused without a message. A range needs two valid days, in order,
// spanning at most longestClosedRange days.
Verdict RuleChanges::check(const ClosedDays::Day& day) {
    if (day.weekday != 0)
        return day.weekday >= 1 && day.weekday <= 7 ? Verdict::ok() : Verdict::refuse();
    if (!day.from.isValid() || !day.to.isValid())
        return Verdict::refuse();
    if (day.from > day.to)
        return Verdict::refuse(
            Messages::closedRangeBackwards(Dates::toDisplay(day.from), Dates::toDisplay(day.to)));
    // Both ends count: 1 to 3 March is 3 days.
    const qint64 length = day.from.daysTo(day.to) + 1;
    if (length > longestClosedRange)
        return Verdict::refuse(Messages::closedRangeTooLong(length, longestClosedRange));
    return Verdict::ok();
}

namespace {

// The open loans (借阅记录) or the copies out (图书目录) due on each stored
// day that `day` closes: the stored day's text, as it is stored, and how many.
QHash<QString, qint64> dueOnDays(const QSqlDatabase& db, const QString& table, const QString& open,
                                 const ClosedDays::Day& day) {
    // For a weekday the SQL selects every open row that holds a due day, and contains() below
    // picks that weekday's groups; for a range the SQL narrows the rows first.
    QString statement = QStringLiteral("SELECT 应还日期, COUNT(*) FROM %1 WHERE %2 AND %3")
                            .arg(table, open, Dialect::holdsDay(QStringLiteral("应还日期")));
    QVariantList values;
    if (day.weekday == 0) {
        statement += QStringLiteral(" AND ") + Dialect::dayRange(QStringLiteral("应还日期"));
        values = Dialect::dayRangeValues(day.from, day.to);
    }
    QSqlQuery rows = Sql::run(db, statement + QStringLiteral(" GROUP BY 应还日期"), values);
    QHash<QString, qint64> due;
    while (rows.next())
        if (day.contains(Dates::fromStored(rows.value(0))))
            due.insert(rows.value(0).toString(), rows.value(1).toLongLong());
    return due;
}

const QString loansTable = QStringLiteral("借阅记录");
const QString copiesTable = QStringLiteral("图书目录");

} // namespace

// An invalid day counts 0 rather than raising an error. Only loans are counted here, not copies
// out.
qint64 RuleChanges::loansToMove(const ClosedDays::Day& day) const {
    if (!check(day).done())
        return 0;
    qint64 loans = 0;
    for (const qint64 count : dueOnDays(m_db, loansTable, openLoan, day))
        loans += count;
    return loans;
}

RuleChanges::Added RuleChanges::addClosedDay(const ClosedDays::Day& day) {
    Added added;
    const auto refuse = [&added](Verdict why) {
        static_cast<Verdict&>(added) = std::move(why);
        return added;
    };
    if (Verdict checked = check(day); !checked.done())
        return refuse(std::move(checked));
    Transaction transaction(m_db);
    LendingRules::raiseVersion(m_db);
    // Read after the version is raised, so no other desk can add or remove a closed day before
    // this commit.
    const ClosedDays before = LendingRules::closedDays(m_db);
    if (day.weekday != 0) {
        QSet<int> weekdays;
        for (const ClosedDays::Day& closed : before.days())
            if (closed.weekday != 0)
                weekdays << closed.weekday;
        // The same weekday entered twice is refused.
        if (weekdays.contains(day.weekday))
            return refuse(Verdict::refuse(Messages::daysClosedAlready(describe(day))));
        // Six weekdays already closed means this one would close all seven, and openFrom would
        // have no open day to move loans to.
        if (weekdays.size() == 6)
            return refuse(Verdict::refuse(Messages::everyWeekdayClosed()));
    } else {
        // A range is refused only when every day in it is already closed; a range that partly
        // overlaps closed days is stored whole.
        bool open = false;
        for (QDate d = day.from; d <= day.to && !open; d = d.addDays(1))
            open = !before.isClosed(d);
        if (!open)
            return refuse(Verdict::refuse(Messages::daysClosedAlready(describe(day))));
    }
    // A weekday is stored with NULL dates, and a range with a NULL weekday.
    Sql::run(m_db, QStringLiteral("INSERT INTO 闭馆日 (星期, 开始日, 结束日) VALUES (?, ?, ?)"),
             day.weekday != 0
                 ? QVariantList{day.weekday, QVariant(QMetaType(QMetaType::QString)),
                                QVariant(QMetaType(QMetaType::QString))}
                 : QVariantList{nullNumber(), Dates::toStored(day.from), Dates::toStored(day.to)});

    // What falls due on a day now closed moves to the next open day.
    QList<ClosedDays::Day> all = before.days();
    all << day;
    // `after` includes the new day, so openFrom skips it along with every older closed day. A loan
    // due on a newly closed Monday, with Tuesday closed already, moves to Wednesday.
    const ClosedDays after(all);
    const auto move = [&](const QString& table, const QString& open) {
        qint64 moved = 0;
        const QHash<QString, qint64> due = dueOnDays(m_db, table, open, day);
        for (auto it = due.constBegin(); it != due.constEnd(); ++it) {
            const QDate from = Dates::fromStored(it.key());
            const QDate to = after.openFrom(from);
            // openFrom gives back the same day only when nothing opens within ten years; such rows
            // keep their due day.
            if (to == from)
                continue;
            // Matches on the stored text and the open condition, so only that group's loans or
            // copies out still out change.
            QSqlQuery update = Sql::run(
                m_db, QStringLiteral("UPDATE %1 SET 应还日期 = ? WHERE 应还日期 = ? AND %2").arg(table, open),
                {Dates::toStored(to), it.key()});
            moved += update.numRowsAffected();
        }
        return moved;
    };
    // Only moved loans are counted for the result and the log; copies out move to match but are
    // not counted.
    added.movedLoans = move(loansTable, openLoan);
    move(copiesTable, CopyState::isOut());
    logRules(m_db, Messages::logClosedDayAdded(describe(day), added.movedLoans));
    transaction.commit();
    return added;
}

// Removing a closed day moves nothing back: loans already shifted keep their later due day.
RowVerdict RuleChanges::removeClosedDay(const ClosedDays::Day& shown) {
    Transaction transaction(m_db);
    LendingRules::raiseVersion(m_db);
    QSqlQuery row = Sql::run(m_db,
                             QStringLiteral("SELECT 星期, 开始日, 结束日 FROM 闭馆日 WHERE ID = ?") +
                                 Dialect::of(m_db).holdRowsChanged(),
                             {shown.id});
    // A weekday entry compares its weekday only, while a range also compares both stored days.
    const bool same = row.next() && row.value(0).toInt() == shown.weekday &&
                      (shown.weekday != 0 || (Dates::fromStored(row.value(1)) == shown.from &&
                                              Dates::fromStored(row.value(2)) == shown.to));
    if (!same)
        return RowVerdict::changed(Messages::closedDayChangedMeanwhile(describe(shown)));
    // Tells the driver no more rows will be read from the select before the DELETE runs on the
    // same row.
    row.finish();
    Sql::run(m_db, QStringLiteral("DELETE FROM 闭馆日 WHERE ID = ?"), {shown.id});
    logRules(m_db, Messages::logClosedDayRemoved(describe(shown)));
    transaction.commit();
    return {};
}

// --- The panel's lists ---

const Columns::Table<RuleChanges::CategoryColumn>& RuleChanges::categoryColumns() {
    using enum CategoryColumn;
    using Columns::Cell;
    // clang-format off
    static const Columns::Table<CategoryColumn> table{
        // id         heading                                   twips  export  cell
        {Name,         QT_TRANSLATE_NOOP("Columns", "名称"),     1335,  0,      Cell::Text},
        {LoanDays,     QT_TRANSLATE_NOOP("Columns", "借期"),      615,  0,      Cell::Integer},
        {MostCopies,   QT_TRANSLATE_NOOP("Columns", "最多册数"),  855,  0,      Cell::FixedText},
        {MostRenewals, QT_TRANSLATE_NOOP("Columns", "最多续借"),  855,  0,      Cell::Integer},
        {RenewalDays,  QT_TRANSLATE_NOOP("Columns", "续借天数"),  855,  0,      Cell::Integer},
        {OverdueBars,  QT_TRANSLATE_NOOP("Columns", "超期停借"),  855,  0,      Cell::FixedText},
        {IsDefault,    QT_TRANSLATE_NOOP("Columns", "默认"),      495,  0,      Cell::FixedText},
        {Readers,      QT_TRANSLATE_NOOP("Columns", "读者数"),    735,  0,      Cell::Number},
    };
    // clang-format on
    return table;
}

// The cells follow categoryColumns' order. 最多册数, 超期停借 and 默认 become translated words, with 不限 for
// no limit.
QVector<QVariant> RuleChanges::categoryCells(const ReaderCategory& category, qint64 readers) {
    const auto word = [](const char* text) { return QCoreApplication::translate("RuleChanges", text); };
    return {category.name,
            category.loanDays,
            category.mostCopies ? QString::number(*category.mostCopies)
                                : word(QT_TRANSLATE_NOOP("RuleChanges", "不限")),
            category.mostRenewals,
            category.renewalDays,
            category.overdueBars ? word(QT_TRANSLATE_NOOP("RuleChanges", "是"))
                                 : word(QT_TRANSLATE_NOOP("RuleChanges", "否")),
            category.isDefault ? word(QT_TRANSLATE_NOOP("RuleChanges", "默认")) : QString(),
            readers};
}

const Columns::Table<RuleChanges::ClosedDayColumn>& RuleChanges::closedDayColumns() {
    using enum ClosedDayColumn;
    using Columns::Cell;
    // clang-format off
    static const Columns::Table<ClosedDayColumn> table{
        // id   heading                                  twips  export  cell
        {First,  QT_TRANSLATE_NOOP("Columns", "起始日"),  1215,  0,      Cell::Day},
        {Last,   QT_TRANSLATE_NOOP("Columns", "终止日"),  1215,  0,      Cell::Day},
        {Days,   QT_TRANSLATE_NOOP("Columns", "天数"),     735,  0,      Cell::Number},
    };
    // clang-format on
    return table;
}

QVector<QVariant> RuleChanges::closedDayCells(const ClosedDays::Day& day) {
    // An entry with no valid end shows `from` as both ends and counts 1 day; 1 to 3 March shows 3.
    const QDate last = day.to.isValid() ? day.to : day.from;
    return {Dates::toStored(day.from), Dates::toStored(last), day.from.daysTo(last) + 1};
}
