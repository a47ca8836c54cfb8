#pragma once

#include "circulation/Overdue.h"
#include "ui/FormTable.h"
#include "ui/PanelContext.h"

#include <QGroupBox>
#include <optional>

class DataGrid;
class QLabel;
class QSpinBox;

// 超期催还: the books kept past the loan period with their readers, most
// overdue first; the loan period, kept in the settings; the export of the
// list, and the reminder slips printed or saved as PDF.
class OverduePanel : public QGroupBox {
    Q_OBJECT
public:
    OverduePanel(const PanelContext& context, QWidget* parent);

    DataGrid* grid() const { return m_grid; }
    int loanPeriod() const { return m_period; }
    QSpinBox* periodBox() const { return m_periodBox; }

    // Reads the list anew for the loan period in force and shows it.
    void showList();

    // 确定: the period in the box becomes the loan period; one out of range
    // is refused with its message.
    void applyPeriod();
    void exportList();   // 导出
    void printSlips();   // 打印催还单: through the print dialog
    void saveSlipsPdf(); // 存为PDF
    // A card or barcode scanned on the panel: its rows of the list are chosen.
    void findCode(const QString& code);

    // The panel's controls and where they sit.
    static const FormTable::Table& controls();

Q_SIGNALS:
    // The loan period was changed on the panel.
    void loanPeriodChanged(int days);

private:
    // The overdue books of today, read anew; nothing when the read failed (said).
    std::optional<QList<Overdue::Loan>> readList();
    // The list for the slips; nothing after saying why (it could not be
    // read, or no book is overdue).
    std::optional<QList<Overdue::Loan>> loansForSlips();

    PanelContext m_context;
    int m_period;
    QList<Overdue::Loan> m_loans; // the rows of the grid
    QSpinBox* m_periodBox;
    QLabel* m_summary;
    DataGrid* m_grid;
};
