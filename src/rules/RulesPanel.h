#pragma once

#include "rules/LendingRules.h"
#include "rules/RuleChanges.h"
#include "ui/FormTable.h"
#include "ui/PanelContext.h"

#include <QGroupBox>
#include <QHash>
#include <QList>
#include <array>
#include <optional>

class DataGrid;
class QCheckBox;
class QDateEdit;
class QLineEdit;

// 借阅规则: the library's lending rules, shared by every desk on the
// database. On the left the reader categories: their grid, and boxes to edit
// the one chosen or a new one (新增, 修改, 删除, 设为默认). On the right the
// closed days: a box for each weekday closed every week, and the list of
// single days and ranges with 添加 and 删除. The rules themselves are
// RuleChanges'; the panel reads its boxes, asks its questions and shows what
// they return.
class RulesPanel : public QGroupBox {
    Q_OBJECT
public:
    RulesPanel(const PanelContext& context, QWidget* parent);

    DataGrid* categoryGrid() const { return m_categoryGrid; }
    DataGrid* closedDaysGrid() const { return m_closedGrid; }

    // Reads the rules anew and shows them (the menu command's part).
    void open();

    // A click on the category grid: the boxes show the category clicked.
    void showClickedCategory();
    void addCategory();    // 新增: the boxes as a new category
    void changeCategory(); // 修改: the category chosen becomes what the boxes hold
    void removeCategory(); // 删除 the category chosen, after a question
    void makeDefault();    // 设为默认: the category chosen holds the readers who have none
    // A click on a weekday's box: that weekday is closed every week from
    // now on, or no longer.
    void toggleWeekday(int weekday);
    // A click on the closed days' list: the day boxes show the row clicked.
    void showClickedClosedDays();
    void addClosedDays();    // 添加: the days from the first day box to the second
    void removeClosedDays(); // 删除 the row chosen of the list, after a question

    // The panel's controls and where they sit.
    static const FormTable::Table& controls();

private:
    // Reads the categories and the closed days and shows them, the
    // category of the key `chosen` current; false after saying why not.
    bool showRules(std::optional<qint64> chosen);
    // The key of the category of the grid's current row.
    std::optional<qint64> currentCategory() const;
    // The category of the grid's current row, as read; nothing after
    // saying that one is to be chosen.
    std::optional<ReaderCategory> chosenCategory();
    void addClosed(const ClosedDays::Day& day);
    void removeClosed(const ClosedDays::Day& shown);

    PanelContext m_context;
    RuleChanges m_changes;
    QList<ReaderCategory> m_categories;  // the rows of the category grid
    QHash<qint64, qint64> m_readers;     // the readers of each category shown
    QList<ClosedDays::Day> m_weekly;     // the weekdays closed every week, as read
    QList<ClosedDays::Day> m_closedRows; // the rows of the closed days' list
    DataGrid* m_categoryGrid;
    QLineEdit* m_name;
    QLineEdit* m_loanDays;
    QLineEdit* m_mostCopies;
    QLineEdit* m_mostRenewals;
    QLineEdit* m_renewalDays;
    QCheckBox* m_overdueBars;
    std::array<QCheckBox*, 7> m_weekdays{};
    DataGrid* m_closedGrid;
    QDateEdit* m_from;
    QDateEdit* m_to;
};
