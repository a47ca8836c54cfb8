/*
 * Shows and edits the lending rules: reader categories on the left and closed days on the right,
 * laid out from the table that controls() returns. The constructor builds the widgets from that
 * table, which binds boxes, grids and buttons to the members and slots named in its last column.
 * showRules reads the categories, their reader counts and the closed days in one guarded step, and
 * only then replaces m_categories, m_readers, m_weekly and m_closedRows, whose entries the grids
 * show as rows counted from 1. Each action checks what it can locally, asks its question, calls
 * RuleChanges inside guarded, informs of a refusal and reads the rules anew.
 */
#include "rules/RulesPanel.h"

#include "common/Dates.h"
#include "common/Messages.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <algorithm>

// The table is a function-local static, built on the first call and shared by every panel after
// that. The "in" column names the frame a control sits in. The use column either names a member to
// receive the widget, a slot for a button, both for a grid (its pointer and its click handler), or
// a slot with a weekday number for each weekday box.
const FormTable::Table& RulesPanel::controls() {
    using namespace FormTable;
    using P = RulesPanel;
    // Three fonts serve the whole table: plain text, bold buttons and the smaller hints under each
    // frame.
    constexpr Font text = songti(10.5);
    constexpr Font button = heiti(10.5, true);
    constexpr Font hint = songti(9);
    // clang-format off
    static const Table table{
        // name                 kind      in               left   top  width height caption   font    use
        {"rulesPanel",          Panel,    "",               120,    0, 11535, 5535},
        // The reader categories
        {"categoryFrame",       Frame,    "",               120,  120,  7335, 5295, QT_TRANSLATE_NOOP("RulesPanel", "读者类别")},
        {"categoryGrid",        Grid,     "categoryFrame",  120,  300,  7095, 2535, "",       {},     {&P::m_categoryGrid, &P::showClickedCategory}},
        {"categoryNameLabel",   Caption,  "categoryFrame",  120, 3030,   855,  255, QT_TRANSLATE_NOOP("RulesPanel", "名称"),     text},
        {"categoryName",        Box,      "categoryFrame", 1020, 2970,  1575,  345, "",       text,   &P::m_name},
        {"loanDaysLabel",       Caption,  "categoryFrame",  120, 3480,   855,  255, QT_TRANSLATE_NOOP("RulesPanel", "借期"),     text},
        {"loanDays",            Box,      "categoryFrame", 1020, 3420,   735,  345, "",       text,   &P::m_loanDays},
        {"loanDaysUnit",        Label,    "categoryFrame", 1800, 3480,   495,  255, QT_TRANSLATE_NOOP("RulesPanel", "天"),       text},
        {"renewalDaysLabel",    Caption,  "categoryFrame",  120, 3930,   855,  255, QT_TRANSLATE_NOOP("RulesPanel", "续借天数"), text},
        {"renewalDays",         Box,      "categoryFrame", 1020, 3870,   735,  345, "",       text,   &P::m_renewalDays},
        {"renewalDaysUnit",     Label,    "categoryFrame", 1800, 3930,   495,  255, QT_TRANSLATE_NOOP("RulesPanel", "天"),       text},
        {"mostCopiesLabel",     Caption,  "categoryFrame", 2760, 3030,   855,  255, QT_TRANSLATE_NOOP("RulesPanel", "最多册数"), text},
        {"mostCopies",          Box,      "categoryFrame", 3660, 2970,   735,  345, "",       text,   &P::m_mostCopies},
        {"mostCopiesUnit",      Label,    "categoryFrame", 4440, 3030,  2655,  255, QT_TRANSLATE_NOOP("RulesPanel", "册（留空为不限）"), text},
        {"mostRenewalsLabel",   Caption,  "categoryFrame", 2760, 3480,   855,  255, QT_TRANSLATE_NOOP("RulesPanel", "最多续借"), text},
        {"mostRenewals",        Box,      "categoryFrame", 3660, 3420,   735,  345, "",       text,   &P::m_mostRenewals},
        {"mostRenewalsUnit",    Label,    "categoryFrame", 4440, 3480,   495,  255, QT_TRANSLATE_NOOP("RulesPanel", "次"),       text},
        {"overdueBars",         CheckBox, "categoryFrame", 2760, 3885,  4335,  315, QT_TRANSLATE_NOOP("RulesPanel", "超期停借：有超期未还的书时不能再借"), text, &P::m_overdueBars},
        {"categoryHint",        Label,    "categoryFrame",  120, 4350,  7095,  255, QT_TRANSLATE_NOOP("RulesPanel", "借期、续借天数为 1 到 3650 天。改动只用于以后的借出和续借。"), hint},
        {"addCategory",         Button,   "categoryFrame",  120, 4740,   855,  375, QT_TRANSLATE_NOOP("RulesPanel", "新增"),     button, &P::addCategory},
        {"changeCategory",      Button,   "categoryFrame", 1080, 4740,   855,  375, QT_TRANSLATE_NOOP("RulesPanel", "修改"),     button, &P::changeCategory},
        {"removeCategory",      Button,   "categoryFrame", 2040, 4740,   855,  375, QT_TRANSLATE_NOOP("RulesPanel", "删除"),     button, &P::removeCategory},
        {"makeDefault",         Button,   "categoryFrame", 3000, 4740,  1215,  375, QT_TRANSLATE_NOOP("RulesPanel", "设为默认"), button, &P::makeDefault},
        // The closed days
        {"closedFrame",         Frame,    "",              7560,  120,  3855, 5295, QT_TRANSLATE_NOOP("RulesPanel", "闭馆日")},
        {"weekdaysLabel",       Label,    "closedFrame",    120,  330,  3615,  255, QT_TRANSLATE_NOOP("RulesPanel", "每周闭馆（点选即生效）："), text},
        {"closedMonday",        CheckBox, "closedFrame",    120,  630,   855,  315, QT_TRANSLATE_NOOP("RulesPanel", "周一"),     text,   {&P::toggleWeekday, 1}},
        {"closedTuesday",       CheckBox, "closedFrame",    990,  630,   855,  315, QT_TRANSLATE_NOOP("RulesPanel", "周二"),     text,   {&P::toggleWeekday, 2}},
        {"closedWednesday",     CheckBox, "closedFrame",   1860,  630,   855,  315, QT_TRANSLATE_NOOP("RulesPanel", "周三"),     text,   {&P::toggleWeekday, 3}},
        {"closedThursday",      CheckBox, "closedFrame",   2730,  630,   855,  315, QT_TRANSLATE_NOOP("RulesPanel", "周四"),     text,   {&P::toggleWeekday, 4}},
        {"closedFriday",        CheckBox, "closedFrame",    120,  960,   855,  315, QT_TRANSLATE_NOOP("RulesPanel", "周五"),     text,   {&P::toggleWeekday, 5}},
        {"closedSaturday",      CheckBox, "closedFrame",    990,  960,   855,  315, QT_TRANSLATE_NOOP("RulesPanel", "周六"),     text,   {&P::toggleWeekday, 6}},
        {"closedSunday",        CheckBox, "closedFrame",   1860,  960,   855,  315, QT_TRANSLATE_NOOP("RulesPanel", "周日"),     text,   {&P::toggleWeekday, 7}},
        {"closedDaysLabel",     Label,    "closedFrame",    120, 1380,  3615,  255, QT_TRANSLATE_NOOP("RulesPanel", "假期和临时闭馆的日子："), text},
        {"closedDaysGrid",      Grid,     "closedFrame",    120, 1650,  3615, 1875, "",       {},     {&P::m_closedGrid, &P::showClickedClosedDays}},
        {"closedFromLabel",     Caption,  "closedFrame",    120, 3690,   255,  255, QT_TRANSLATE_NOOP("RulesPanel", "从"),       text},
        {"closedFrom",          DateBox,  "closedFrame",    420, 3630,  1455,  345, "",       text,   &P::m_from},
        {"closedToLabel",       Caption,  "closedFrame",   1980, 3690,   255,  255, QT_TRANSLATE_NOOP("RulesPanel", "到"),       text},
        {"closedTo",            DateBox,  "closedFrame",   2280, 3630,  1455,  345, "",       text,   &P::m_to},
        {"addClosedDays",       Button,   "closedFrame",    120, 4110,   855,  375, QT_TRANSLATE_NOOP("RulesPanel", "添加"),     button, &P::addClosedDays},
        {"removeClosedDays",    Button,   "closedFrame",   1080, 4110,   855,  375, QT_TRANSLATE_NOOP("RulesPanel", "删除"),     button, &P::removeClosedDays},
        {"closedHint",          Label,    "closedFrame",    120, 4590,  3615,  555, QT_TRANSLATE_NOOP("RulesPanel", "一天闭馆时“从”“到”选同一天。添加后，落在闭馆日的应还日期顺延到下一个开馆日；删除闭馆日不会改回。"), hint},
    };
    // clang-format on
    return table;
}

RulesPanel::RulesPanel(const PanelContext& context, QWidget* parent)
    : QGroupBox(parent), m_context(context), m_changes(context.db) {
    // build fills the member pointers named in the table, so every member widget is set from here
    // on and the grids can take their columns.
    FormTable::build(this, controls());
    m_categoryGrid->setColumns(RuleChanges::categoryColumns());
    m_closedGrid->setColumns(RuleChanges::closedDayColumns());
    // These names must match the weekday rows of the table, in order from Monday to Sunday,
    // because index i of m_weekdays stands for weekday i + 1 in toggleWeekday and showRules.
    const char* weekdays[] = {"closedMonday", "closedTuesday",  "closedWednesday", "closedThursday",
                              "closedFriday", "closedSaturday", "closedSunday"};
    for (std::size_t i = 0; i < m_weekdays.size(); ++i)
        m_weekdays[i] = findChild<QCheckBox*>(QString::fromLatin1(weekdays[i]));
    // Both day boxes start on today, so that adding at once closes just today.
    const QDate today = Dates::today();
    m_from->setDate(today);
    m_to->setDate(today);
    // A first day after the last moves the last along: one day is the usual choice.
    connect(m_from, &QDateEdit::dateChanged, this, [this](QDate from) {
        // Only the last day follows the first; a last day set before the first stays, and
        // RuleChanges::check judges the order when the days are added.
        if (m_to->date() < from)
            m_to->setDate(from);
    });
}

void RulesPanel::open() {
    // The current category's key is taken before the grid is filled anew, so the same category
    // stays chosen if it still exists.
    showRules(currentCategory());
}

std::optional<qint64> RulesPanel::currentCategory() const {
    // Grid rows count from 1, and row 0 stands for no row (showRules highlights 0 for none), so
    // row r shows m_categories[r - 1].
    const int row = m_categoryGrid->currentRow();
    if (row < 1 || row > m_categories.size())
        return std::nullopt;
    return m_categories[row - 1].id;
}

bool RulesPanel::showRules(std::optional<qint64> chosen) {
    QList<ReaderCategory> categories;
    QHash<qint64, qint64> readers;
    ClosedDays closed;
    // Everything is read into locals first: when guarded fails, it has already said why, and the
    // members and grids keep what they showed before.
    if (!guarded(*m_context.messages, Messages::actionReadRules(), [&] {
            categories = LendingRules::categories(m_context.db);
            readers = m_changes.readersByCategory();
            closed = LendingRules::closedDays(m_context.db);
        }))
        return false;

    m_categories = categories;
    m_readers = readers;
    QList<GridRows::Row> rows;
    // Stays 0 when `chosen` is empty or no longer among the categories. For example, a chosen key
    // that is the third category read gives current 3, and row 3 is selected.
    int current = 0;
    for (const ReaderCategory& category : categories) {
        rows << RuleChanges::categoryCells(category, readers.value(category.id));
        if (chosen && category.id == *chosen)
            current = int(rows.size());
    }
    // The current index is cleared before the rows change, so an old row number cannot point into
    // the new rows.
    m_categoryGrid->setCurrentIndex(QModelIndex());
    m_categoryGrid->showRows(std::move(rows));
    m_categoryGrid->highlightRow(current);
    if (current > 0)
        m_categoryGrid->selectRow(current);

    // A day with a nonzero weekday is closed every week and is shown only by its box; every other
    // day becomes a row of the list.
    m_weekly.clear();
    m_closedRows.clear();
    for (const ClosedDays::Day& day : closed.days())
        (day.weekday != 0 ? m_weekly : m_closedRows) << day;
    // Sorted by first day, so list row r is m_closedRows[r - 1], which showClickedClosedDays and
    // removeClosedDays rely on.
    std::sort(m_closedRows.begin(), m_closedRows.end(),
              [](const ClosedDays::Day& a, const ClosedDays::Day& b) { return a.from < b.from; });
    // Box i is checked exactly when a stored weekly day has weekday i + 1; a box with no stored
    // day is unchecked.
    for (std::size_t i = 0; i < m_weekdays.size(); ++i)
        m_weekdays[i]->setChecked(
            std::any_of(m_weekly.begin(), m_weekly.end(),
                        [i](const ClosedDays::Day& day) { return day.weekday == int(i) + 1; }));
    QList<GridRows::Row> closedRows;
    for (const ClosedDays::Day& day : m_closedRows)
        closedRows << RuleChanges::closedDayCells(day);
    m_closedGrid->setCurrentIndex(QModelIndex());
    m_closedGrid->showRows(std::move(closedRows));
    m_closedGrid->highlightRow(0);
    return true;
}

std::optional<ReaderCategory> RulesPanel::chosenCategory() {
    // Same bounds as currentCategory, but a missing choice is told to the user. The copy returned
    // is the category as last read, the `shown` that RuleChanges compares with what is stored.
    const int row = m_categoryGrid->currentRow();
    if (row < 1 || row > m_categories.size()) {
        m_context.messages->inform(Messages::chooseCategory());
        return std::nullopt;
    }
    return m_categories[row - 1];
}

void RulesPanel::showClickedCategory() {
    const int row = m_categoryGrid->currentRow();
    if (row < 1 || row > m_categories.size())
        return;
    const ReaderCategory& category = m_categories[row - 1];
    m_name->setText(category.name);
    m_loanDays->setText(QString::number(category.loanDays));
    // A category without a limit leaves the box empty, the way RuleChanges::Typed reads an empty
    // box as no limit.
    m_mostCopies->setText(category.mostCopies ? QString::number(*category.mostCopies) : QString());
    m_mostRenewals->setText(QString::number(category.mostRenewals));
    m_renewalDays->setText(QString::number(category.renewalDays));
    m_overdueBars->setChecked(category.overdueBars);
    // The boxes now hold this row, and the highlight says which.
    m_categoryGrid->highlightRow(row);
}

namespace {

RuleChanges::Read typedCategory(const QLineEdit* name, const QLineEdit* loanDays, const QLineEdit* mostCopies,
                                const QLineEdit* mostRenewals, const QLineEdit* renewalDays,
                                const QCheckBox* overdueBars) {
    // The braces fill RuleChanges::Typed in its field order, so the texts must be passed as name,
    // loan days, most copies, most renewals, renewal days, then the check box.
    return RuleChanges::read({name->text(), loanDays->text(), mostCopies->text(), mostRenewals->text(),
                              renewalDays->text(), overdueBars->isChecked()});
}

} // namespace

void RulesPanel::addCategory() {
    MessageService& messages = *m_context.messages;
    // The boxes are judged before the database is touched, so a range refusal needs no
    // transaction.
    const RuleChanges::Read typed =
        typedCategory(m_name, m_loanDays, m_mostCopies, m_mostRenewals, m_renewalDays, m_overdueBars);
    if (!typed.done()) {
        messages.inform(typed.message);
        return;
    }
    guarded(messages, Messages::actionAddCategory(), [&] {
        const RuleChanges::CategoryAdded added = m_changes.addCategory(typed.category);
        if (!added.done()) {
            messages.inform(added.message);
            return;
        }
        // showRules leaves the boxes alone, so they still show what was typed while the new row is
        // selected.
        showRules(added.id); // the new category chosen, its boxes as typed
    });
}

void RulesPanel::changeCategory() {
    MessageService& messages = *m_context.messages;
    // The grid's choice is taken before the boxes are read; without a chosen row nothing is read.
    const std::optional<ReaderCategory> shown = chosenCategory();
    if (!shown)
        return;
    const RuleChanges::Read typed =
        typedCategory(m_name, m_loanDays, m_mostCopies, m_mostRenewals, m_renewalDays, m_overdueBars);
    if (!typed.done()) {
        messages.inform(typed.message);
        return;
    }
    guarded(messages, Messages::actionChangeCategory(), [&] {
        const RowVerdict changed = m_changes.changeCategory(*shown, typed.category);
        if (!changed.done())
            messages.inform(changed.message);
        // Anew in any case: after a change by another desk no row is current.
        showRules(changed.changedMeanwhile ? std::nullopt : std::optional<qint64>(shown->id));
    });
}

void RulesPanel::removeCategory() {
    MessageService& messages = *m_context.messages;
    const std::optional<ReaderCategory> shown = chosenCategory();
    if (!shown)
        return;
    // What the grid shows is refused before the question; the removal asks again.
    if (shown->isDefault) {
        messages.inform(Messages::defaultCategoryNotRemoved(shown->name));
        return;
    }
    if (const qint64 readers = m_readers.value(shown->id); readers > 0) {
        messages.inform(Messages::categoryHeldByReaders(shown->name, readers));
        return;
    }
    if (!messages.ask(Messages::removeCategoryQuestion(shown->name)))
        return;
    guarded(messages, Messages::actionRemoveCategory(), [&] {
        const RowVerdict removed = m_changes.removeCategory(*shown);
        if (!removed.done())
            messages.inform(removed.message);
        // After a removal, or a change made meanwhile, no row stays chosen; after any other
        // refusal the same category stays chosen.
        showRules(removed.done() || removed.changedMeanwhile ? std::nullopt
                                                             : std::optional<qint64>(shown->id));
    });
}

void RulesPanel::makeDefault() {
    MessageService& messages = *m_context.messages;
    const std::optional<ReaderCategory> shown = chosenCategory();
    if (!shown)
        return;
    if (shown->isDefault) {
        messages.inform(Messages::categoryIsDefaultAlready(shown->name));
        return;
    }
    guarded(messages, Messages::actionMakeDefaultCategory(), [&] {
        // Counted inside guarded because it reads the database. With 12 readers lacking a category
        // the question names 12; declining returns before any change and before reading anew,
        // while 0 readers asks nothing.
        const qint64 readers = m_changes.readersWithoutCategory();
        if (readers > 0 && !messages.ask(Messages::makeDefaultQuestion(shown->name, readers)))
            return;
        const RowVerdict made = m_changes.makeDefault(*shown);
        if (!made.done())
            messages.inform(made.message);
        showRules(made.changedMeanwhile ? std::nullopt : std::optional<qint64>(shown->id));
    });
}

void RulesPanel::toggleWeekday(int weekday) {
    // Weekday 1 (Monday) is index 0. By the time this runs the click has already flipped the box,
    // so isChecked gives the state asked for.
    QCheckBox* box = m_weekdays[std::size_t(weekday - 1)];
    const bool closing = box->isChecked();
    // The box shows what is stored until the change is made.
    box->setChecked(!closing);
    if (closing) {
        addClosed(RuleChanges::weekday(weekday));
        return;
    }
    // Reopening passes the stored weekly day, with its key, as `shown`. If m_weekly holds none for
    // this weekday, nothing is removed.
    for (const ClosedDays::Day& day : m_weekly)
        if (day.weekday == weekday) {
            removeClosed(day);
            return;
        }
}

void RulesPanel::showClickedClosedDays() {
    const int row = m_closedGrid->currentRow();
    if (row < 1 || row > m_closedRows.size())
        return;
    const ClosedDays::Day& day = m_closedRows[row - 1];
    m_from->setDate(day.from);
    // A single closed day has no valid last day, so both boxes show its first day.
    m_to->setDate(day.to.isValid() ? day.to : day.from);
    m_closedGrid->highlightRow(row);
}

void RulesPanel::addClosedDays() {
    // The days run from the first box to the second, inclusive; a single day has the same date in
    // both.
    addClosed(RuleChanges::days(m_from->date(), m_to->date()));
}

void RulesPanel::removeClosedDays() {
    const int row = m_closedGrid->currentRow();
    // Same 1-based row bounds as the category grid; without a row the user is told to choose one.
    if (row < 1 || row > m_closedRows.size()) {
        m_context.messages->inform(Messages::chooseClosedDay());
        return;
    }
    removeClosed(m_closedRows[row - 1]);
}

void RulesPanel::addClosed(const ClosedDays::Day& day) {
    MessageService& messages = *m_context.messages;
    // The static check (weekday range, order, length, one open weekday) runs before any question
    // or transaction.
    if (const Verdict checked = RuleChanges::check(day); !checked.done()) {
        messages.inform(checked.message);
        return;
    }
    guarded(messages, Messages::actionAddClosedDay(), [&] {
        // The loans to move are counted for the question and moved by the
        // addition, which counts them again as they are then.
        const qint64 loans = m_changes.loansToMove(day);
        if (loans > 0 && !messages.ask(Messages::moveLoansQuestion(RuleChanges::describe(day), loans)))
            return;
        const RuleChanges::Added added = m_changes.addClosedDay(day);
        if (!added.done())
            messages.inform(added.message);
        // The argument is evaluated before showRules clears the grid's current row, so the
        // category chosen before stays chosen after the closed days change.
        showRules(currentCategory());
    });
}

void RulesPanel::removeClosed(const ClosedDays::Day& shown) {
    MessageService& messages = *m_context.messages;
    // The question comes first and outside guarded; a declined question leaves everything as it
    // is.
    if (!messages.ask(Messages::removeClosedDayQuestion(RuleChanges::describe(shown))))
        return;
    guarded(messages, Messages::actionRemoveClosedDay(), [&] {
        const RowVerdict removed = m_changes.removeClosedDay(shown);
        if (!removed.done())
            messages.inform(removed.message);
        // The rules are read anew even after a refusal, so the list shows what is stored,
        // including a row removed by another desk.
        showRules(currentCategory());
    });
}
