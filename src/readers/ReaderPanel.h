#pragma once

#include "readers/Readers.h"
#include "ui/PanelContext.h"

#include <QGroupBox>

class DataGrid;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Frame9, the reader panel: the register of readers and the entry form.
class ReaderPanel : public QGroupBox {
    Q_OBJECT
public:
    ReaderPanel(const PanelContext& context, QWidget* parent);

    QLineEdit* nameBox() const { return m_text5; }
    DataGrid* grid() const { return m_grid; }

    // The reader grid bound to every reader, newest first (the menu command's part).
    void loadGrid();

    // Each box selects all of its text when it gets the focus, so typing replaces it.
    void Text4_GotFocus();
    void Text5_GotFocus();
    void Text6_GotFocus();
    void Text7_GotFocus();
    void Text8_GotFocus();
    void MSHFlexGrid3_Click();
    void Command3_Click();  // 新增
    void Command4_Click();  // 修改
    void Command6_Click();  // 清空
    void Command13_Click(); // 导入
    void Command20_Click(); // 导出

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Readers::Reader typedReader() const;
    // After an add or an import: every box empty, the cursor in the name box.
    void emptyBoxes();

    PanelContext m_context;
    Readers m_readers;
    QLineEdit* m_text4;       // 阅览证
    QLineEdit* m_text5;       // 姓名
    QLineEdit* m_text6;       // 性别
    QLineEdit* m_text7;       // 联系电话
    QPlainTextEdit* m_text8;  // 地址
    QPushButton* m_command3;  // 新增
    QPushButton* m_command4;  // 修改
    QPushButton* m_command6;  // 清空
    QPushButton* m_command13; // 导入
    QPushButton* m_command20; // 导出
    DataGrid* m_grid;
};
