#pragma once

#include "ui/PanelContext.h"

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

private:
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
