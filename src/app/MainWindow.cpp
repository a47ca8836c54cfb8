#include "app/MainWindow.h"

#include "app/Help.h"
#include "app/WheelPaging.h"
#include "cards/CardPanel.h"
#include "catalogue/CataloguePanel.h"
#include "catalogue/ImportNotice.h"
#include "circulation/DeskPanel.h"
#include "circulation/OverduePanel.h"
#include "common/Messages.h"
#include "common/Version.h"
#include "log/LogPanel.h"
#include "log/OperationLog.h"
#include "queries/QueryPanel.h"
#include "queries/StatisticsPanel.h"
#include "readers/ReaderPanel.h"
#include "rules/RulesPanel.h"
#include "stocktake/StocktakePanel.h"
#include "ui/BusyNotice.h"
#include "ui/DataGrid.h"
#include "ui/Layout.h"
#include "ui/MessageService.h"
#include "ui/ScanGuard.h"

#include <QAction>
#include <QActionGroup>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QInputDialog>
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

const FormTable::Table& MainWindow::controls() {
    using namespace FormTable;
    using P = MainWindow;
    constexpr Font title = songti(35.25, true).inRed();
    // clang-format off
    static const Table table{
        // name       kind      in  left   top  width height caption          font   use
        {"Label29",   Label,    "", 1080, 4800,  7095,  975, "FolivantV1.0",  title},
        {"Image1",    Picture,  "",  120,  120, 11520, 5400, ":/picture.jpg"},
        {"Calendar1", Calendar, "", 1320, 2280,  2655, 2175, "",              {},    &P::m_startCalendar},
        {"Calendar2", Calendar, "", 1320, 2640,  2655, 2175, "",              {},    &P::m_endCalendar},
    };
    // clang-format on
    return table;
}

MainWindow::MainWindow(const PanelContext& context, MessageService* messages, QWidget* parent)
    : QMainWindow(parent), m_context(context) {
    loadResources(); // the picture and the icon live in the GUI library
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Version::windowTitle());
    setWindowIcon(QIcon(QStringLiteral(":/folivant.png")));
    // The window opens at its 界面缩放 on the screen it opens on, the primary one.
    const QScreen* primary = QGuiApplication::primaryScreen();
    Layout::setScale(
        Layout::scaleFor(m_context.settings.scalePercent, primary ? primary->devicePixelRatio() : 1));
    setFont(Layout::songti(9));
    // Scans are told from typing in every window, panel and message box.
    ScanGuard::install();
    if (!messages) {
        m_ownMessages = std::make_unique<MessageBoxService>(this);
        messages = m_ownMessages.get();
    }
    m_context.messages = messages;

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    // Created from the bottom of the stacking order up, a later sibling above an
    // earlier one: the picture and its caption beneath the panels; the
    // calendars are raised above them below.
    FormTable::build(client, controls(), this);
    m_startCalendar->hide();
    m_endCalendar->hide();

    // The tools' panels lie beneath the four panels: each of the four menu
    // commands shows its panel above them.
    m_overdue = new OverduePanel(m_context, client);
    m_stocktake = new StocktakePanel(m_context, client);
    m_cards = new CardPanel(m_context, client);
    m_statistics = new StatisticsPanel(m_context, client);
    m_rules = new RulesPanel(m_context, client);
    m_log = new LogPanel(m_context, client);

    m_busy = new BusyNotice(client); // placed now, raised below
    m_context.busy = m_busy;
    m_catalogue = new CataloguePanel(m_context, client);
    m_desk = new DeskPanel(m_context, client);
    m_readers = new ReaderPanel(m_context, client);
    m_queries = new QueryPanel(m_context, m_startCalendar, m_endCalendar, client);

    m_importNotice = new ImportNotice(client);
    m_catalogue->setImportNotice(m_importNotice);
    connect(m_importNotice->okButton(), &QPushButton::clicked, m_catalogue, &CataloguePanel::importBooks);

    // Top of the stacking order down: Frame18, Calendar2, Calendar1, Frame16,
    // Frame11, Frame9, Frame4, Frame2, the tools' panels, Image1, Label29.
    m_catalogue->raise();
    m_desk->raise();
    m_readers->raise();
    m_queries->raise();
    m_busy->raise();
    m_startCalendar->raise();
    m_endCalendar->raise();
    m_importNotice->raise();

    struct Command {
        const char* name;
        const char* caption;
        void (MainWindow::*handler)();
    };
    const Command commands[] = {
        {"jieyuerenyuanluru", QT_TRANSLATE_NOOP("MainWindow", "借阅人员录入"), &MainWindow::openReaders},
        {"tushuluru", QT_TRANSLATE_NOOP("MainWindow", "图书录入"), &MainWindow::openCatalogue},
        {"jieyueqingkuang", QT_TRANSLATE_NOOP("MainWindow", "借阅记录查询"), &MainWindow::openQueries},
        {"tushuchujie", QT_TRANSLATE_NOOP("MainWindow", "图书出借/归还"), &MainWindow::openDesk},
    };
    for (const Command& command : commands) {
        QAction* action = menuBar()->addAction(tr(command.caption));
        action->setObjectName(QString::fromLatin1(command.name));
        connect(action, &QAction::triggered, this, command.handler);
    }

    // 馆务, after the four commands: the library's own tools.
    const Command tools[] = {
        {"chaoqicuihuan", QT_TRANSLATE_NOOP("MainWindow", "超期催还"), &MainWindow::openOverdue},
        {"tushupandian", QT_TRANSLATE_NOOP("MainWindow", "图书盘点"), &MainWindow::openStocktake},
        {"dayinjieyuezheng", QT_TRANSLATE_NOOP("MainWindow", "打印借阅证"), &MainWindow::openCards},
        {"jieyuetongji", QT_TRANSLATE_NOOP("MainWindow", "借阅统计"), &MainWindow::openStatistics},
        {"jieyueguize", QT_TRANSLATE_NOOP("MainWindow", "借阅规则"), &MainWindow::openRules},
        {"caozuorizhi", QT_TRANSLATE_NOOP("MainWindow", "操作日志"), &MainWindow::openLog},
    };
    QMenu* guanwu = menuBar()->addMenu(tr("馆务"));
    guanwu->menuAction()->setObjectName(QStringLiteral("guanwu"));
    for (const Command& command : tools) {
        QAction* action = guanwu->addAction(tr(command.caption));
        action->setObjectName(QString::fromLatin1(command.name));
        connect(action, &QAction::triggered, this, command.handler);
    }

    // The panels from the bottom of the stacking order up, each with the
    // control that takes the keys when the panel is shown and the focus is
    // elsewhere. On the tools' panels that is where a scan does no harm: the
    // grid, where the overdue list, the reader cards and the log use a code scanned,
    // never a box of settings or days.
    m_panels = {{m_overdue, m_overdue->grid()},           {m_stocktake, m_stocktake->scanBox()},
                {m_cards, m_cards->readerGrid()},         {m_statistics, m_statistics->titlesGrid()},
                {m_rules, m_rules->categoryGrid()},       {m_log, m_log->grid()},
                {m_catalogue, m_catalogue->barcodeBox()}, {m_desk, m_desk->scanBox()},
                {m_readers, m_readers->nameBox()},        {m_queries, m_queries->personBox()}};

    addScaleMenu();
    addLibrarianMenu();

    // 帮助, after the others: the manual and 关于.
    const Command help[] = {
        {"shiyongshuoming", QT_TRANSLATE_NOOP("MainWindow", "使用说明"), &MainWindow::openManual},
        {"guanyu", QT_TRANSLATE_NOOP("MainWindow", "关于"), &MainWindow::showAbout},
    };
    QMenu* bangzhu = menuBar()->addMenu(tr("帮助"));
    bangzhu->menuAction()->setObjectName(QStringLiteral("bangzhu"));
    for (const Command& command : help) {
        QAction* action = bangzhu->addAction(tr(command.caption));
        action->setObjectName(QString::fromLatin1(command.name));
        connect(action, &QAction::triggered, this, command.handler);
    }

    WheelPaging::attach(this);
    fitWindow(true);
}

MainWindow::~MainWindow() = default;

void MainWindow::addScaleMenu() {
    // After the commands: a menu of its own, not a command.
    QMenu* menu = menuBar()->addMenu(tr("界面缩放"));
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
        desktop->setText(tr("跟随桌面（%1%）").arg(qRound(screen()->devicePixelRatio() * 100)));
        for (QAction* action : menu->actions())
            action->setChecked(action->isCheckable() &&
                               action->data().toInt() == m_context.settings.scalePercent);
    };
    showChoice();
    connect(menu, &QMenu::aboutToShow, this, showChoice);
    connect(choices, &QActionGroup::triggered, this,
            [this](QAction* action) { chooseScale(action->data().toInt()); });
}

void MainWindow::addLibrarianMenu() {
    // The librarian on duty, whom the operations log names for every write
    // of this desk: shown in the menu bar, changed from it.
    m_librarianMenu = menuBar()->addMenu(QString());
    m_librarianMenu->menuAction()->setObjectName(QStringLiteral("zhiban"));
    QAction* change = m_librarianMenu->addAction(tr("更换值班馆员…"));
    change->setObjectName(QStringLiteral("genghuanzhiban"));
    connect(change, &QAction::triggered, this, &MainWindow::chooseLibrarian);
    showLibrarian();
}

void MainWindow::showLibrarian() {
    m_librarianMenu->setTitle(tr("值班：%1").arg(OperationLog::identity().librarian));
}

void MainWindow::chooseLibrarian() {
    bool chosen = false;
    const QString name = QInputDialog::getText(this, tr("值班馆员"), Messages::librarianQuestion(),
                                               QLineEdit::Normal, OperationLog::identity().librarian, &chosen)
                             .trimmed();
    if (!chosen)
        return;
    const QString failure = OperationLog::setLibrarian(m_context.dataDir, name);
    showLibrarian();
    if (!failure.isEmpty())
        m_context.messages->inform(Messages::librarianNotKept(OperationLog::identity().librarian, failure));
}

void MainWindow::chooseScale(int percent) {
    m_context.settings.scalePercent = percent;
    applyScale();
    const Verdict saved = Settings::saveScalePercent(m_context.dataDir, percent);
    if (!saved.done())
        m_context.messages->inform(saved.message);
}

void MainWindow::applyScale() {
    const double scale = Layout::scaleFor(m_context.settings.scalePercent, screen()->devicePixelRatio());
    if (qFuzzyCompare(scale, Layout::scale()))
        return;
    Layout::rescale(this, scale);
    fitWindow(false);
}

void MainWindow::fitWindow(bool opening) {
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

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_followsScreen && windowHandle()) {
        // A window moved to a screen of another pixel ratio keeps its 界面缩放.
        connect(windowHandle(), &QWindow::screenChanged, this, &MainWindow::applyScale);
        m_followsScreen = true;
    }
}

void MainWindow::openReaders() {
    const QPointer<QWidget> focus = focusWidget();
    m_catalogue->hide();
    m_desk->hide();
    m_queries->hide();
    m_readers->show();
    m_readers->nameBox()->setFocus();
    keysTo(m_readers, focus);
    m_readers->loadGrid();
}

void MainWindow::openCatalogue() {
    const QPointer<QWidget> focus = focusWidget();
    m_readers->hide();
    m_queries->hide();
    m_catalogue->show();
    m_desk->hide();
    keysTo(m_catalogue, focus);
    m_catalogue->loadGrid();
}

void MainWindow::openQueries() {
    const QPointer<QWidget> focus = focusWidget();
    m_queries->show();
    keysTo(m_queries, focus);
}

void MainWindow::openDesk() {
    const QPointer<QWidget> focus = focusWidget();
    m_catalogue->show();
    m_readers->hide();
    m_desk->show();
    m_desk->showParts();
    m_queries->hide();
    m_desk->scanBox()->setFocus();
    keysTo(m_desk, focus);
}

void MainWindow::keysTo(QWidget* panel, const QWidget* focusBefore) {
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

void MainWindow::openOverdue() {
    const QPointer<QWidget> focus = focusWidget();
    m_overdue->show();
    keysTo(m_overdue, focus);
    m_overdue->showList();
}

void MainWindow::openStatistics() {
    const QPointer<QWidget> focus = focusWidget();
    m_statistics->show();
    keysTo(m_statistics, focus);
    m_statistics->showFigures();
}

void MainWindow::openRules() {
    const QPointer<QWidget> focus = focusWidget();
    m_rules->show();
    keysTo(m_rules, focus);
    m_rules->open();
}

void MainWindow::openLog() {
    const QPointer<QWidget> focus = focusWidget();
    m_log->show();
    keysTo(m_log, focus);
    m_log->open();
}

void MainWindow::openStocktake() {
    const QPointer<QWidget> focus = focusWidget();
    m_stocktake->show();
    keysTo(m_stocktake, focus);
    m_stocktake->open();
}

void MainWindow::openCards() {
    const QPointer<QWidget> focus = focusWidget();
    m_cards->show();
    keysTo(m_cards, focus);
    m_cards->open();
}

void MainWindow::openManual() {
    // One manual window, brought to the front when it is open already.
    if (!m_manual)
        m_manual = new ManualWindow(this);
    m_manual->show();
    m_manual->raise();
    m_manual->activateWindow();
}

void MainWindow::showAbout() {
    m_context.messages->inform(Help::about(m_context));
}
