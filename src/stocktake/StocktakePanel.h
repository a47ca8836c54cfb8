#pragma once

#include "stocktake/Stocktake.h"
#include "ui/FormTable.h"
#include "ui/PanelContext.h"

#include <QGroupBox>
#include <optional>

class DataGrid;
class QLabel;
class QLineEdit;
class QPushButton;

// 图书盘点: starting and ending the stocktake, the scan box (each barcode
// scanned counts one copy seen), the last barcode with its copies seen
// against those that should be on the shelf, the totals, and the result
// by barcode in the grid with its export. A code no copy carries is counted
// and shown in red, never refused with a message: the librarian scanning
// does not look at the screen. Once the stocktake has ended, the copies it
// found missing can be marked lost.
class StocktakePanel : public QGroupBox {
    Q_OBJECT
public:
    StocktakePanel(const PanelContext& context, QWidget* parent);

    // Shown by the menu command: reads the stocktake anew, puts the focus
    // into the scan box.
    void open();

    void startStocktake(); // 开始盘点
    void endStocktake();   // 结束盘点
    // Enter in the scan box: counts the code typed.
    void onScan();
    void showView(Stocktake::View view);
    // 标记遗失, with the missing list shown after the stocktake ended: marks
    // its copies lost, after one question.
    void markMissingLost();
    void exportResult(); // 导出

    QLineEdit* scanBox() const { return m_scanBox; }
    DataGrid* grid() const { return m_grid; }
    std::optional<Stocktake::Session> session() const { return m_session; }

    // The panel's controls and where they sit.
    static const FormTable::Table& controls();

private:
    void readState();
    void showSession();
    void showTotals();
    void showSeen(const Stocktake::Seen& seen);
    void readyForScans();

    PanelContext m_context;
    Stocktake m_stocktake;
    std::optional<Stocktake::Session> m_session;
    std::optional<Stocktake::View> m_view; // the view the grid shows

    QLabel* m_state;
    QPushButton* m_start;
    QPushButton* m_end;
    QLineEdit* m_scanBox;
    QLabel* m_lastBarcode;
    QLabel* m_lastTitle;
    QLabel* m_lastCounts;
    QLabel* m_totalScans;
    QLabel* m_totalUnknown;
    QLabel* m_totalOnShelf;
    QLabel* m_gridCaption;
    QPushButton* m_markLost;
    DataGrid* m_grid;
};
