#include "app/Form1.h"

#include "app/WheelPaging.h"
#include "cards/CardPanel.h"
#include "catalogue/CataloguePanel.h"
#include "circulation/DeskPanel.h"
#include "queries/QueryPanel.h"
#include "readers/ReaderPanel.h"
#include "stocktake/StocktakePanel.h"
#include "ui/BusyNotice.h"
#include "ui/Controls.h"
#include "ui/Layout.h"
#include "ui/MessageService.h"

#include <QAction>
#include <QCalendarWidget>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

static void loadResources() {
    Q_INIT_RESOURCE(resources);
}

Form1::Form1(const PanelContext& context, MessageService* messages, QWidget* parent)
    : QMainWindow(parent), m_context(context) {
    loadResources(); // the picture and the icon live in the GUI library
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("FolivantV1.6"));
    setWindowIcon(QIcon(QStringLiteral(":/folivant.png")));
    setFont(Layout::songti(9));
    if (!messages) {
        m_ownMessages = std::make_unique<MessageBoxService>(this);
        messages = m_ownMessages.get();
    }
    m_context.messages = messages;

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(Layout::twips(11760), Layout::twips(5640));
    setCentralWidget(client);

    // Created from the bottom of the stacking order up: a later sibling covers an earlier one.
    m_label29 = Controls::label(client, QStringLiteral("Label29"), QStringLiteral("FolivantV1.0"), 1080, 4800,
                                7095, 975, Layout::songti(35.25, true));
    Layout::setTextColor(m_label29, Layout::fromWindowsColor(Layout::redText));
    m_image1 = new QLabel(client);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setPixmap(QPixmap(QStringLiteral(":/picture.jpg")));
    m_image1->setScaledContents(true);
    Layout::place(m_image1, 120, 120, 11520, 5400);
    m_image1->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_frame16 = new BusyNotice(client); // placed now, raised below
    m_context.busy = m_frame16;
    m_frame2 = new CataloguePanel(m_context, client);
    m_frame4 = new DeskPanel(m_context, client);
    m_frame9 = new ReaderPanel(m_context, client);

    m_calendar1 = Controls::monthCalendar(client, QStringLiteral("Calendar1"), 1320, 2280, 2655, 2175);
    m_calendar2 = Controls::monthCalendar(client, QStringLiteral("Calendar2"), 1320, 2640, 2655, 2175);
    m_calendar1->hide();
    m_calendar2->hide();
    m_frame11 = new QueryPanel(m_context, m_calendar1, m_calendar2, client);

    m_frame18 = Controls::frame(client, QStringLiteral("Frame18"), QStringLiteral("特别说明："), 1680, 1440,
                                7935, 1695);
    Layout::setBackground(m_frame18, palette().color(QPalette::Window));
    QPushButton* command19 = Controls::button(m_frame18, QStringLiteral("Command19"), QStringLiteral("确定"),
                                              6960, 1200, 735, 375, Layout::songti(12, true));
    QLabel* label38 = Controls::label(
        m_frame18, QStringLiteral("Label38"),
        QStringLiteral(
            "    批量导入说明：导入文件位于EXE文件的所在文件夹下的“书籍批量录入.xls”，其中“第5列”的“数量”"
            "指同一条形码书的本数，不填表示1本。"),
        360, 360, 7455, 1095, Layout::songti(15));
    Layout::setTextColor(label38, Layout::fromWindowsColor(Layout::redText));
    m_frame18->hide();
    m_frame2->setImportNotice(m_frame18);
    connect(command19, &QPushButton::clicked, m_frame2, &CataloguePanel::Command19_Click);

    // Top of the stacking order down: Frame18, Calendar2, Calendar1, Frame16,
    // Frame11, Frame9, Frame4, Frame2, Image1, Label29.
    m_frame2->raise();
    m_frame4->raise();
    m_frame9->raise();
    m_frame11->raise();
    m_frame16->raise();
    m_calendar1->raise();
    m_calendar2->raise();
    m_frame18->raise();

    struct Command {
        const char* name;
        const char* caption;
        void (Form1::*handler)();
    };
    const Command commands[] = {
        {"jieyuerenyuanluru", "借阅人员录入", &Form1::jieyuerenyuanluru_Click},
        {"tushuluru", "图书录入", &Form1::tushuluru_Click},
        {"jieyueqingkuang", "借阅记录查询", &Form1::jieyueqingkuang_Click},
        {"tushuchujie", "图书出借/归还", &Form1::tushuchujie_Click},
    };
    for (const Command& command : commands) {
        QAction* action = menuBar()->addAction(QString::fromUtf8(command.caption));
        action->setObjectName(QString::fromLatin1(command.name));
        connect(action, &QAction::triggered, this, command.handler);
    }

    // 馆务, after the four commands: the library's own tools. Their panels
    // lie in the place of the four, above them and beneath the notices; any
    // of the four commands hides them again.
    m_stocktakePanel = new StocktakePanel(m_context, client);
    m_cardPanel = new CardPanel(m_context, client);
    m_toolPanels = {m_stocktakePanel, m_cardPanel};
    for (QWidget* panel : m_toolPanels)
        panel->stackUnder(m_frame16);
    for (QAction* original : menuBar()->actions())
        connect(original, &QAction::triggered, this, [this] {
            for (QWidget* panel : m_toolPanels)
                panel->hide();
        });
    const Command tools[] = {
        {"tushupandian", "图书盘点", &Form1::tushupandian_Click},
        {"dayinjieyuezheng", "打印借阅证", &Form1::dayinjieyuezheng_Click},
    };
    QMenu* guanwu = menuBar()->addMenu(QStringLiteral("馆务"));
    guanwu->menuAction()->setObjectName(QStringLiteral("guanwu"));
    for (const Command& command : tools) {
        QAction* action = guanwu->addAction(QString::fromUtf8(command.caption));
        action->setObjectName(QString::fromLatin1(command.name));
        connect(action, &QAction::triggered, this, command.handler);
    }

    WheelPaging::attach(this);

    adjustSize();
    setFixedSize(size());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

Form1::~Form1() = default;

void Form1::jieyuerenyuanluru_Click() {
    m_frame2->hide();
    m_frame4->hide();
    m_frame11->hide();
    m_frame9->show();
    m_frame9->nameBox()->setFocus();
    m_frame9->loadGrid();
}

void Form1::tushuluru_Click() {
    m_frame9->hide();
    m_frame11->hide();
    m_frame2->show();
    m_frame4->hide();
    m_frame2->loadGrid();
}

void Form1::jieyueqingkuang_Click() {
    m_frame11->show();
}

void Form1::tushuchujie_Click() {
    m_frame2->show();
    m_frame9->hide();
    m_frame4->show();
    m_frame4->showParts();
    m_frame11->hide();
    m_frame4->scanBox()->setFocus();
}

void Form1::showToolPanel(QWidget* panel) {
    for (QWidget* other : {static_cast<QWidget*>(m_frame2), static_cast<QWidget*>(m_frame4),
                           static_cast<QWidget*>(m_frame9), static_cast<QWidget*>(m_frame11)})
        other->hide();
    for (QWidget* tool : m_toolPanels)
        tool->setVisible(tool == panel);
}

void Form1::tushupandian_Click() {
    showToolPanel(m_stocktakePanel);
    m_stocktakePanel->open();
}

void Form1::dayinjieyuezheng_Click() {
    showToolPanel(m_cardPanel);
    m_cardPanel->open();
}
