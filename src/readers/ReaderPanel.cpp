#include "readers/ReaderPanel.h"

#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/Layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

ReaderPanel::ReaderPanel(const PanelContext& context, QWidget* parent) : QGroupBox(parent), m_context(context) {
    using namespace Controls;
    setObjectName(QStringLiteral("Frame9"));
    setAutoFillBackground(true);
    Layout::place(this, 120, 0, 11535, 5535);

    QGroupBox* frame10 = frame(this, QStringLiteral("Frame10"), QString(), 120, 120, 2895, 5295);
    const QFont buttonFont = Layout::heiti(10.5, true);
    m_command20 = button(frame10, QStringLiteral("Command20"), QStringLiteral("导出"), 120, 4680, 735, 375, buttonFont);
    m_command13 = button(frame10, QStringLiteral("Command13"), QStringLiteral("导入"), 120, 4200, 735, 375, buttonFont);
    m_command6 = button(frame10, QStringLiteral("Command6"), QStringLiteral("清空"), 120, 3720, 735, 375, buttonFont);
    m_command4 = button(frame10, QStringLiteral("Command4"), QStringLiteral("修改"), 120, 3240, 735, 375, buttonFont);
    colourButton(m_command20);
    colourButton(m_command13);

    const QFont boxFont = Layout::songti(12);
    m_text4 = lineEdit(frame10, QStringLiteral("Text4"), 960, 720, 1815, 405, boxFont);
    m_text5 = lineEdit(frame10, QStringLiteral("Text5"), 960, 240, 1815, 405, boxFont);
    m_text6 = lineEdit(frame10, QStringLiteral("Text6"), 960, 1200, 1815, 405, boxFont);
    m_text7 = lineEdit(frame10, QStringLiteral("Text7"), 960, 1680, 1815, 405, boxFont);
    m_text8 = multiLineEdit(frame10, QStringLiteral("Text8"), 960, 2160, 1815, 3045, boxFont);
    for (QLineEdit* box : {m_text4, m_text5, m_text6, m_text7})
        scannerInput(box);
    m_command3 = button(frame10, QStringLiteral("Command3"), QStringLiteral("新增"), 120, 2760, 735, 375, buttonFont);

    labelFor(label(frame10, QStringLiteral("Label20"), QStringLiteral("阅览证"), 120, 840, 855, 255, boxFont), m_text4);
    labelFor(label(frame10, QStringLiteral("Label21"), QStringLiteral("姓  名"), 120, 360, 855, 255, boxFont), m_text5);
    labelFor(label(frame10, QStringLiteral("Label22"), QStringLiteral("性  别"), 120, 1320, 855, 255, boxFont), m_text6);
    labelFor(label(frame10, QStringLiteral("Label23"), QStringLiteral("电  话"), 120, 1800, 855, 255, boxFont), m_text7);
    labelFor(label(frame10, QStringLiteral("Label24"), QStringLiteral("住  址"), 120, 2280, 855, 255, boxFont), m_text8);

    m_grid = new DataGrid(QStringLiteral("MSHFlexGrid3"), this);
    Layout::place(m_grid, 3120, 240, 8295, 5130);
    m_grid->setConnection(context.db);

    QWidget::setTabOrder(m_text5, m_text4);
    QWidget::setTabOrder(m_text4, m_text6);
    QWidget::setTabOrder(m_text6, m_text7);
    QWidget::setTabOrder(m_text7, m_text8);
    QWidget::setTabOrder(m_text8, m_command3);
    QWidget::setTabOrder(m_command3, m_command4);
    QWidget::setTabOrder(m_command4, m_command6);
    QWidget::setTabOrder(m_command6, m_command13);
    QWidget::setTabOrder(m_command13, m_command20);
    hide();
}
