#pragma once

#include "queries/LoanQueries.h"
#include "ui/FormTable.h"
#include "ui/PanelContext.h"

#include <QDate>
#include <QGroupBox>
#include <optional>

class DataGrid;
class QCalendarWidget;
class QLabel;
class QLineEdit;

// Frame11, the query panel: loans by date range, title or person, the stock
// lists and the deletion of returned loans. The two calendars are items of
// the main window that this panel shows and reads.
//
// The form's names of what is here (the controls keep them as objectName):
//   m_startCalendar, m_endCalendar      Calendar1, Calendar2 (the main window's)
//   m_startDay, m_endDay                Label36, Label37
//   m_titleBox, m_personBox             Text9, Text10
//   m_grid                              MSHFlexGrid4
//   showStartCalendar, pickStartDay     Command15_Click (起始日期), Calendar1_Click
//   showEndCalendar, pickEndDay         Command16_Click (终止日期), Calendar2_Click
//   queryByDays                         Command17_Click (确定)
//   onTitleKey, onPersonKey             Text9_KeyPress, Text10_KeyPress
//   listAllBooks, listBooksInStock      Command11_Click (所有书籍), Command8_Click (未出借书籍)
//   listLentBooks                       Command9_Click (出借书籍)
//   listLostBooks                       遗失图书, in Frame15
//   deleteReturnedLoans                 Command18_Click (已归还的借阅记录删除)
//   exportResult                        Command10_Click (导出)
class QueryPanel : public QGroupBox {
    Q_OBJECT
public:
    QueryPanel(const PanelContext& context, QCalendarWidget* startCalendar, QCalendarWidget* endCalendar,
               QWidget* parent);

    DataGrid* grid() const { return m_grid; }
    // Text10, where a card is scanned or a name typed: the panel's first box.
    QLineEdit* personBox() const { return m_personBox; }

    // The query asked for last (none before the first), its caption (empty
    // before the first), and the days last picked in the two calendars.
    std::optional<LoanQueries::Kind> kind() const { return m_queryKind; }
    QString queryKind() const { return m_queryKind ? LoanQueries::caption(*m_queryKind) : QString(); }
    QDate startDate() const { return m_startDate; }
    QDate endDate() const { return m_endDate; }

    void showStartCalendar();
    void showEndCalendar();
    void pickStartDay(QDate day);
    void pickEndDay(QDate day);
    void queryByDays(); // loans lent within the two days
    // A key typed in the title box (the character, or Qt::Key_Return for
    // Enter): the title search is asked for; Enter runs it.
    void onTitleKey(int key);
    void listAllBooks();
    void listBooksInStock();
    void listLentBooks();
    // Every copy marked lost, with who lost it and when.
    void listLostBooks();
    // A key typed in the person box, as onTitleKey.
    void onPersonKey(int key);
    void deleteReturnedLoans(); // the history of returned loans
    void exportResult();        // the result of the kind asked for last

    void exportBookList(const LoanQueries::Statement& statement);
    void exportLoanRecords(const LoanQueries::Statement& statement);

    // The panel's controls and where they sit.
    static const FormTable::Table& controls();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LoanQueries::Inputs inputs() const;
    bool daysChosen() const;
    // Binds the grid to the query of the kind asked for last and runs it.
    void runQuery();

    std::optional<LoanQueries::Kind> m_queryKind;
    QDate m_startDate;
    QDate m_endDate;

    PanelContext m_context;
    QCalendarWidget* m_startCalendar;
    QCalendarWidget* m_endCalendar;
    QLabel* m_startDay;
    QLabel* m_endDay;
    QLineEdit* m_titleBox;  // a fragment of a title
    QLineEdit* m_personBox; // a card number or a fragment of a name
    DataGrid* m_grid;
};
