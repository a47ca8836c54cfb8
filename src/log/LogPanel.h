#pragma once

#include "log/LogQuery.h"
#include "ui/FormTable.h"
#include "ui/PanelContext.h"

#include <QGroupBox>

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

// 操作日志: the operations log, newest first, in a column table read a page
// at a time, narrowed by the filters on top (the days, a barcode, a card, a
// desk's name, a librarian, a kind of operation) when 查询 is clicked or
// Enter is pressed in a box; 导出 writes the rows asked for into the export
// workbook. A barcode or card scanned anywhere on the panel but in its boxes
// fills the box of its kind and is searched for at once.
class LogPanel : public QGroupBox {
    Q_OBJECT
public:
    LogPanel(const PanelContext& context, QWidget* parent);

    DataGrid* grid() const { return m_grid; }

    // Shows the rows the filters ask for (the menu command's part: the
    // newest rows, read anew, when nothing is asked for).
    void open();
    void search();     // 查询
    void exportRows(); // 导出
    // A card or barcode scanned on the panel outside its boxes.
    void useScan(const QString& code);

    // The filters as the boxes hold them.
    LogQuery::Filter filter() const;

    // The panel's controls and where they sit.
    static const FormTable::Table& controls();

private:
    PanelContext m_context;
    QCheckBox* m_byDays;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QComboBox* m_kind;
    QLineEdit* m_desk;
    QLineEdit* m_librarian;
    QLineEdit* m_barcode;
    QLineEdit* m_card;
    DataGrid* m_grid;
};
