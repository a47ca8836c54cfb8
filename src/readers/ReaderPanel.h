#pragma once

#include "readers/Readers.h"
#include "ui/FormTable.h"
#include "ui/PanelContext.h"

#include <QGroupBox>
#include <optional>

class DataGrid;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// Frame9, the reader panel: the register of readers and the entry form.
//
// The form's names of what is here (the controls keep them as objectName):
//   m_card, m_name, m_sex, m_phone, m_address   Text4, Text5, Text6, Text7, Text8
//   m_grid                                      MSHFlexGrid3
//   (every box selects its text on entry)       Text4_GotFocus .. Text8_GotFocus
//   showClickedReader                           MSHFlexGrid3_Click
//   addReader, changeReader                     Command3_Click (新增), Command4_Click (修改)
//   clearReaders                                Command6_Click (清空)
//   importReaders, exportReaders                Command13_Click (导入), Command20_Click (导出)
// Beside them, m_category: the reader's category (读者类别), 默认 for none.
class ReaderPanel : public QGroupBox {
    Q_OBJECT
public:
    ReaderPanel(const PanelContext& context, QWidget* parent);

    QLineEdit* nameBox() const { return m_name; }
    DataGrid* grid() const { return m_grid; }

    // The reader grid bound to every reader, newest first (the menu command's part).
    void loadGrid();

    void showClickedReader();
    void addReader();
    void changeReader();
    void clearReaders();
    void importReaders();
    void exportReaders();

    // The panel's controls and where they sit.
    static const FormTable::Table& controls();

protected:
    // Each box selects all of its text when it gets the focus, so typing replaces it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Readers::Reader typedReader() const;
    // After an add or an import: every box empty, the category 默认, the
    // cursor in the name box.
    void emptyBoxes();
    // The category list read anew, the category chosen kept when it is still there.
    void loadCategories();
    void showCategory(const std::optional<qint64>& category);
    // The category of the grid's row, as read with it.
    std::optional<qint64> categoryOfRow(int row) const;

    PanelContext m_context;
    Readers m_readers;
    QLineEdit* m_card;
    QLineEdit* m_name;
    QLineEdit* m_sex;
    QLineEdit* m_phone;
    QPlainTextEdit* m_address;
    QComboBox* m_category;
    DataGrid* m_grid;
};
