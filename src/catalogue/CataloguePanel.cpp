#include "catalogue/CataloguePanel.h"

#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/Layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CataloguePanel::CataloguePanel(const PanelContext& context, QWidget* parent)
    : QGroupBox(QStringLiteral("图书录入窗口"), parent), m_context(context) {
    using namespace Controls;
    setObjectName(QStringLiteral("Frame2"));
    setAutoFillBackground(true);
    Layout::place(this, -120, -240, 12135, 6015);

    QGroupBox* frame1 = frame(this, QStringLiteral("Frame1"), QStringLiteral("图书资料"), 240, 4440, 11535, 1335);
    frame1->setFont(Layout::songti(10.5));
    const QFont buttonFont = Layout::heiti(10.5, true);
    m_command14 = button(frame1, QStringLiteral("Command14"), QStringLiteral("导出"), 10200, 870, 735, 375, buttonFont);
    m_command12 = button(frame1, QStringLiteral("Command12"), QStringLiteral("导入"), 9360, 870, 735, 375, buttonFont);
    m_command7 = button(frame1, QStringLiteral("Command7"), QStringLiteral("清空"), 8520, 870, 735, 375, buttonFont);
    m_command5 = button(frame1, QStringLiteral("Command5"), QStringLiteral("删除"), 7680, 870, 735, 375, buttonFont);
    m_command2 = button(frame1, QStringLiteral("Command2"), QStringLiteral("修改"), 6840, 870, 735, 375, buttonFont);
    m_command1 = button(frame1, QStringLiteral("Command1"), QStringLiteral("新增"), 5880, 870, 735, 375, buttonFont);
    colourButton(m_command14);
    colourButton(m_command12);

    const QFont standard = font().resolve(QFont());
    m_text1[3] = lineEdit(frame1, QStringLiteral("Text1(3)"), 3960, 900, 1575, 320, standard);
    m_text1[3]->setText(QStringLiteral("图书室"));
    m_text1[2] = lineEdit(frame1, QStringLiteral("Text1(2)"), 840, 900, 1575, 320, standard);
    m_text1[1] = lineEdit(frame1, QStringLiteral("Text1(1)"), 3720, 420, 6495, 320, standard);
    m_text1[0] = lineEdit(frame1, QStringLiteral("Text1(0)"), 840, 420, 2055, 320, standard);
    const QFont labelFont = Layout::songti(10.5);
    labelFor(label(frame1, QStringLiteral("Label1(3)"), QStringLiteral("所有者"), 3120, 960, 975, 255, labelFont),
             m_text1[3]);
    labelFor(label(frame1, QStringLiteral("Label1(2)"), QStringLiteral("金  额"), 120, 960, 735, 255, labelFont),
             m_text1[2]);
    labelFor(label(frame1, QStringLiteral("Label1(1)"), QStringLiteral("书名"), 3120, 480, 495, 375, labelFont),
             m_text1[1]);
    labelFor(label(frame1, QStringLiteral("Label1(0)"), QStringLiteral("条形码"), 120, 480, 735, 375, labelFont),
             m_text1[0]);

    m_grid = new DataGrid(QStringLiteral("MSHFlexGrid1"), this);
    Layout::place(m_grid, 240, 360, 11535, 3975);
    m_grid->setConnection(context.db);

    QWidget::setTabOrder(m_text1[0], m_text1[1]);
    QWidget::setTabOrder(m_text1[1], m_text1[2]);
    QWidget::setTabOrder(m_text1[2], m_text1[3]);
    QWidget::setTabOrder(m_text1[3], m_command1);
    QWidget::setTabOrder(m_command1, m_command2);
    QWidget::setTabOrder(m_command2, m_command5);
    QWidget::setTabOrder(m_command5, m_command7);
    QWidget::setTabOrder(m_command7, m_command12);
    QWidget::setTabOrder(m_command12, m_command14);
    hide();
}
