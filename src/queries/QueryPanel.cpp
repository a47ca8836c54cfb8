#include "queries/QueryPanel.h"

#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/Layout.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QueryPanel::QueryPanel(const PanelContext& context, QCalendarWidget* calendar1, QCalendarWidget* calendar2,
                       QWidget* parent)
    : QGroupBox(parent), m_context(context), m_calendar1(calendar1), m_calendar2(calendar2) {
    using namespace Controls;
    setObjectName(QStringLiteral("Frame11"));
    setAutoFillBackground(true);
    Layout::place(this, 120, 0, 11535, 5535);

    m_command18 = button(this, QStringLiteral("Command18"), QStringLiteral("已归还的借阅记录删除"), 8280, 4960, 2175, 375);
    colourButton(m_command18);

    QGroupBox* frame17 = frame(this, QStringLiteral("Frame17"), QStringLiteral("按日期查询借阅记录"), 120, 3960, 2055, 1415);
    m_command17 = button(frame17, QStringLiteral("Command17"), QStringLiteral("确定"), 1320, 1080, 615, 255);
    m_command16 = button(frame17, QStringLiteral("Command16"), QStringLiteral("终止日期 "), 120, 600, 885, 300);
    m_command15 = button(frame17, QStringLiteral("Command15"), QStringLiteral("起始日期"), 120, 240, 885, 300);
    m_label37 = label(frame17, QStringLiteral("Label37"), QString(), 1080, 600, 855, 255);
    m_label36 = label(frame17, QStringLiteral("Label36"), QString(), 1080, 240, 855, 255);
    for (QLabel* day : {m_label36, m_label37}) {
        QPalette palette = day->palette();
        palette.setColor(QPalette::Window, palette.color(QPalette::Base));
        day->setPalette(palette);
        day->setAutoFillBackground(true);
    }

    frame(this, QStringLiteral("Frame15"), QString(), 2250, 4880, 5895, 495);
    m_command10 = button(this, QStringLiteral("Command10"), QStringLiteral("导出"), 10560, 4960, 735, 375);
    colourButton(m_command10);

    QGroupBox* frame12 = frame(this, QStringLiteral("Frame12"), QStringLiteral("按书名模糊查找"), 120, 2760, 2055, 1165);
    m_text9 = lineEdit(frame12, QStringLiteral("Text9"), 120, 240, 1815, 615);
    m_text9->setAccessibleName(QStringLiteral("按书名模糊查找"));
    label(frame12, QStringLiteral("Label32"), QStringLiteral("以回车键确认"), 360, 890, 1335, 255, Layout::songti(9, true));

    QGroupBox* frame14 = frame(this, QStringLiteral("Frame14"), QStringLiteral("个人借阅模糊查找"), 120, 1560, 2055, 1125);
    m_text10 = lineEdit(frame14, QStringLiteral("Text10"), 160, 480, 1695, 345, Layout::songti(12));
    scannerInput(m_text10);
    label(frame14, QStringLiteral("Label30"), QStringLiteral("以回车键确认"), 360, 840, 1335, 255, Layout::songti(9, true));
    labelFor(label(frame14, QStringLiteral("Label31"), QStringLiteral("请输入阅览证号或姓名"), 120, 240, 1815, 375),
             m_text10);

    QGroupBox* frame13 = frame(this, QStringLiteral("Frame13"), QStringLiteral("书籍出借情况"), 120, 240, 2055, 1245);
    const QFont listFont = Layout::songti(10.5);
    m_command9 = button(frame13, QStringLiteral("Command9"), QStringLiteral("出借书籍"), 120, 550, 1815, 320, listFont);
    m_command8 = button(frame13, QStringLiteral("Command8"), QStringLiteral("未出借书籍"), 120, 860, 1815, 320, listFont);
    m_command11 = button(frame13, QStringLiteral("Command11"), QStringLiteral("所有书籍"), 120, 240, 1815, 320, listFont);

    m_grid = new DataGrid(QStringLiteral("MSHFlexGrid4"), this);
    Layout::place(m_grid, 2235, 360, 9135, 4515);
    m_grid->setConnection(context.db);
    hide();
}
