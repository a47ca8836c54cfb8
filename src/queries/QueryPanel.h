#pragma once

#include "queries/LoanQueries.h"
#include "ui/PanelContext.h"

#include <QDate>
#include <QGroupBox>

class DataGrid;
class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;

// Frame11, the query panel: loans by date range, title or person, the stock
// lists and the deletion of returned loans. The two calendars are items of
// the main window that this panel shows and reads.
class QueryPanel : public QGroupBox {
    Q_OBJECT
public:
    QueryPanel(const PanelContext& context, QCalendarWidget* calendar1, QCalendarWidget* calendar2,
               QWidget* parent);

    DataGrid* grid() const { return m_grid; }
    // Text10, where a card is scanned or a name typed: the panel's first box.
    QLineEdit* personBox() const { return m_text10; }

    // The query asked for last (one of the six kinds, or empty before the
    // first), and the days last picked in the two calendars.
    QString queryKind() const { return m_queryKind; }
    QDate startDate() const { return m_startDate; }
    QDate endDate() const { return m_endDate; }

    void Command15_Click();             // shows Calendar1
    void Command16_Click();             // shows Calendar2
    void Calendar1_Click(QDate day);    // picks the start day
    void Calendar2_Click(QDate day);    // picks the end day
    void Command17_Click();             // loans lent within the two days
    void Text9_KeyPress(int keyAscii);  // every key: title search asked for; Enter runs it
    void Command11_Click();             // all books
    void Command8_Click();              // books in stock
    void Command9_Click();              // books lent
    void Text10_KeyPress(int keyAscii); // every key: person search asked for; Enter runs it
    void Command18_Click();             // deletes the history of returned loans
    void Command10_Click();             // exports the result of the kind asked for last

    void ExportBookList(const LoanQueries::Statement& statement);
    void ExportLoanRecords(const LoanQueries::Statement& statement);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LoanQueries::Inputs inputs() const;
    bool daysChosen() const;
    // Binds the grid to the query of the kind asked for last and runs it.
    void runQuery();

    QString m_queryKind;
    QDate m_startDate;
    QDate m_endDate;

    PanelContext m_context;
    QCalendarWidget* m_calendar1;
    QCalendarWidget* m_calendar2;
    QPushButton* m_command18; // 已归还的借阅记录删除
    QPushButton* m_command17; // 确定
    QPushButton* m_command16; // 终止日期
    QPushButton* m_command15; // 起始日期
    QLabel* m_label36;        // start day
    QLabel* m_label37;        // end day
    QPushButton* m_command10; // 导出
    QLineEdit* m_text9;       // title fragment
    QLineEdit* m_text10;      // card number or name fragment
    QPushButton* m_command9;  // 出借书籍
    QPushButton* m_command8;  // 未出借书籍
    QPushButton* m_command11; // 所有书籍
    DataGrid* m_grid;
};
