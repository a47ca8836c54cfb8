#include "app/Form1.h"

#include "app/WheelPaging.h"
#include "cards/CardPanel.h"
#include "catalogue/CataloguePanel.h"
#include "catalogue/ImportNotice.h"
#include "circulation/DeskPanel.h"
#include "circulation/OverduePanel.h"
#include "queries/QueryPanel.h"
#include "queries/StatisticsPanel.h"
#include "readers/ReaderPanel.h"
#include "stocktake/StocktakePanel.h"
#include "ui/BusyNotice.h"
#include "ui/Controls.h"
#include "ui/Layout.h"
#include "ui/MessageService.h"

#include <QAction>
#include <QActionGroup>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QWindow>

static void loadResources() {
    Q_INIT_RESOURCE(resources);
}

Form1::Form1(const PanelContext& context, MessageService* messages, QWidget* parent)
    : QMainWindow(parent), m_context(context) {
    loadResources(); // the picture and the icon live in the GUI library
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("FolivantV1.6"));
    setWindowIcon(QIcon(QStringLiteral(":/folivant.png")));
    // The window opens at its 界面缩放 on the screen it opens on, the primary one.
    const QScreen* primary = QGuiApplication::primaryScreen();
    Layout::setScale(
        Layout::scaleFor(m_context.settings.scalePercent, primary ? primary->devicePixelRatio() : 1));
    setFont(Layout::songti(9));
    if (!messages) {
        m_ownMessages = std::make_unique<MessageBoxService>(this);
        messages = m_ownMessages.get();
    }
    m_context.messages = messages;

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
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

    // The tools' panels lie beneath the four panels: each of the four menu
    // commands shows its panel above them.
    m_overdue = new OverduePanel(m_context, client);
    m_stocktake = new StocktakePanel(m_context, client);
    m_cards = new CardPanel(m_context, client);
    m_statistics = new StatisticsPanel(m_context, client);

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

    m_frame18 = new ImportNotice(client);
    m_frame2->setImportNotice(m_frame18);
    connect(m_frame18->okButton(), &QPushButton::clicked, m_frame2, &CataloguePanel::Command19_Click);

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

    // 馆务, after the four commands: the library's own tools.
    const Command tools[] = {
        {"chaoqicuihuan", "超期催还", &Form1::chaoqicuihuan_Click},
        {"tushupandian", "图书盘点", &Form1::tushupandian_Click},
        {"dayinjieyuezheng", "打印借阅证", &Form1::dayinjieyuezheng_Click},
        {"jieyuetongji", "借阅统计", &Form1::jieyuetongji_Click},
    };
    QMenu* guanwu = menuBar()->addMenu(QStringLiteral("馆务"));
    guanwu->menuAction()->setObjectName(QStringLiteral("guanwu"));
    for (const Command& command : tools) {
        QAction* action = guanwu->addAction(QString::fromUtf8(command.caption));
        action->setObjectName(QString::fromLatin1(command.name));
        connect(action, &QAction::triggered, this, command.handler);
    }
    connect(m_overdue, &OverduePanel::loanPeriodChanged, this, [this](int days) {
        m_frame4->setLoanPeriod(days);
        m_statistics->setLoanPeriod(days);
    });

    // The panels from the bottom of the stacking order up, each with the box
    // that takes the keys when the panel is shown and the focus is elsewhere.
    m_panels = {{m_overdue, m_overdue->periodBox()}, {m_stocktake, m_stocktake->scanBox()},
                {m_cards, m_cards->libraryBox()},    {m_statistics, m_statistics->firstDayBox()},
                {m_frame2, m_frame2->box(0)},        {m_frame4, m_frame4->scanBox()},
                {m_frame9, m_frame9->nameBox()},     {m_frame11, m_frame11->personBox()}};

    addScaleMenu();
    WheelPaging::attach(this);
    fitWindow(true);
}

Form1::~Form1() = default;

void Form1::addScaleMenu() {
    // After the commands: a menu of its own, not a command.
    QMenu* menu = menuBar()->addMenu(QStringLiteral("界面缩放"));
    menu->menuAction()->setObjectName(QStringLiteral("jiemiansuofang"));
    auto* choices = new QActionGroup(menu);
    const auto choice = [&](int percent, const QString& caption, const QString& name) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        action->setData(percent);
        action->setCheckable(true);
        choices->addAction(action);
        return action;
    };
    QAction* desktop = choice(0, QString(), QStringLiteral("gensuizhuomian"));
    menu->addSeparator();
    for (int percent = Settings::smallestScalePercent; percent <= Settings::largestScalePercent;
         percent += 25)
        choice(percent, QStringLiteral("%1%").arg(percent), QStringLiteral("suofang%1").arg(percent));
    const auto showChoice = [this, menu, desktop] {
        desktop->setText(QStringLiteral("跟随桌面（%1%）").arg(qRound(screen()->devicePixelRatio() * 100)));
        for (QAction* action : menu->actions())
            action->setChecked(action->isCheckable() &&
                               action->data().toInt() == m_context.settings.scalePercent);
    };
    showChoice();
    connect(menu, &QMenu::aboutToShow, this, showChoice);
    connect(choices, &QActionGroup::triggered, this,
            [this](QAction* action) { chooseScale(action->data().toInt()); });
}

void Form1::chooseScale(int percent) {
    m_context.settings.scalePercent = percent;
    applyScale();
    const Verdict saved = Settings::saveScalePercent(m_context.dataDir, percent);
    if (!saved.done())
        m_context.messages->inform(saved.message);
}

void Form1::applyScale() {
    const double scale = Layout::scaleFor(m_context.settings.scalePercent, screen()->devicePixelRatio());
    if (qFuzzyCompare(scale, Layout::scale()))
        return;
    Layout::rescale(this, scale);
    fitWindow(false);
}

void Form1::fitWindow(bool opening) {
    centralWidget()->setFixedSize(Layout::twips(11760), Layout::twips(5640));
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    layout()->invalidate(); // the menu bar's height follows its font
    const QPoint centre = opening ? screen()->availableGeometry().center() : frameGeometry().center();
    setFixedSize(layout()->totalSizeHint());
    // Centred where it was, with its top left, the menu bar, on the screen:
    // the scale can always be chosen again, however large the window.
    const QRect screenArea = screen()->availableGeometry();
    QRect frame(QPoint(), frameGeometry().size());
    frame.moveCenter(centre);
    frame.moveRight(qMin(frame.right(), screenArea.right()));
    frame.moveBottom(qMin(frame.bottom(), screenArea.bottom()));
    frame.moveLeft(qMax(frame.left(), screenArea.left()));
    frame.moveTop(qMax(frame.top(), screenArea.top()));
    move(frame.topLeft());
}

void Form1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_followsScreen && windowHandle()) {
        // A window moved to a screen of another pixel ratio keeps its 界面缩放.
        connect(windowHandle(), &QWindow::screenChanged, this, &Form1::applyScale);
        m_followsScreen = true;
    }
}

void Form1::jieyuerenyuanluru_Click() {
    const QPointer<QWidget> focus = focusWidget();
    m_frame2->hide();
    m_frame4->hide();
    m_frame11->hide();
    m_frame9->show();
    m_frame9->nameBox()->setFocus();
    keysTo(m_frame9, focus);
    m_frame9->loadGrid();
}

void Form1::tushuluru_Click() {
    const QPointer<QWidget> focus = focusWidget();
    m_frame9->hide();
    m_frame11->hide();
    m_frame2->show();
    m_frame4->hide();
    keysTo(m_frame2, focus);
    m_frame2->loadGrid();
}

void Form1::jieyueqingkuang_Click() {
    const QPointer<QWidget> focus = focusWidget();
    m_frame11->show();
    keysTo(m_frame11, focus);
}

void Form1::tushuchujie_Click() {
    const QPointer<QWidget> focus = focusWidget();
    m_frame2->show();
    m_frame9->hide();
    m_frame4->show();
    m_frame4->showParts();
    m_frame11->hide();
    m_frame4->scanBox()->setFocus();
    keysTo(m_frame4, focus);
}

void Form1::keysTo(QWidget* panel, const QWidget* focusBefore) {
    // A panel beneath the one shown is covered whole: hidden, it keeps its
    // contents and can neither hold the keyboard nor be reached by Tab.
    QWidget* entry = nullptr;
    for (const auto& [frame, firstBox] : m_panels) {
        if (frame == panel)
            entry = firstBox;
        else
            frame->hide();
    }
    // Where the focus went when a panel holding it was hidden is no choice of
    // the librarian's (it may be a button such as 已归还的借阅记录删除).
    const bool stays = focusBefore && focusBefore == focusWidget() && panel->isAncestorOf(focusBefore);
    if (entry && !stays)
        entry->setFocus(Qt::OtherFocusReason);
}

void Form1::chaoqicuihuan_Click() {
    const QPointer<QWidget> focus = focusWidget();
    m_overdue->show();
    keysTo(m_overdue, focus);
    m_overdue->showList();
}

void Form1::jieyuetongji_Click() {
    const QPointer<QWidget> focus = focusWidget();
    m_statistics->show();
    keysTo(m_statistics, focus);
    m_statistics->showFigures();
}

void Form1::tushupandian_Click() {
    const QPointer<QWidget> focus = focusWidget();
    m_stocktake->show();
    keysTo(m_stocktake, focus);
    m_stocktake->open();
}

void Form1::dayinjieyuezheng_Click() {
    const QPointer<QWidget> focus = focusWidget();
    m_cards->show();
    keysTo(m_cards, focus);
    m_cards->open();
}
