#pragma once

#include "circulation/Overdue.h"
#include "ui/FormTable.h"
#include "ui/PanelContext.h"

#include <QGroupBox>
#include <optional>

class DataGrid;
class QLabel;

// 超期催还: the books kept past their due day with their readers, most
// overdue first; the export of the list, and the reminder slips printed or
// saved as PDF.
class OverduePanel : public QGroupBox {
    Q_OBJECT
public:
    OverduePanel(const PanelContext& context, QWidget* parent);

    DataGrid* grid() const { return m_grid; }

    // Reads the list of today anew and shows it.
    void showList();

    void exportList();   // 导出
    void printSlips();   // 打印催还单: through the print dialog
    void saveSlipsPdf(); // 存为PDF
    // A card or barcode scanned on the panel: its rows of the list are chosen.
    void findCode(const QString& code);

    // The panel's controls and where they sit.
    static const FormTable::Table& controls();

private:
    // The overdue books of today, read anew; nothing when the read failed (said).
    std::optional<QList<Overdue::Loan>> readList();
    // The list for the slips; nothing after saying why (it could not be
    // read, or no book is overdue).
    std::optional<QList<Overdue::Loan>> loansForSlips();

    PanelContext m_context;
    QList<Overdue::Loan> m_loans; // the rows of the grid
    QLabel* m_summary;
    DataGrid* m_grid;
};
