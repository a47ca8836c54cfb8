#pragma once

#include "ui/PanelContext.h"

#include <QGroupBox>

class DataGrid;
class QLineEdit;
class QPushButton;

// Frame2, the catalogue panel: the list of copies and the entry form.
class CataloguePanel : public QGroupBox {
    Q_OBJECT
public:
    CataloguePanel(const PanelContext& context, QWidget* parent);

    QLineEdit* box(int index) const { return m_text1[index]; } // Text1(0) .. Text1(3)
    DataGrid* grid() const { return m_grid; }

private:
    PanelContext m_context;
    QLineEdit* m_text1[4];
    QPushButton* m_command1;  // 新增
    QPushButton* m_command2;  // 修改
    QPushButton* m_command5;  // 删除
    QPushButton* m_command7;  // 清空
    QPushButton* m_command12; // 导入
    QPushButton* m_command14; // 导出
    DataGrid* m_grid;
};
