#pragma once

#include "app/Help.h"               // complete, for the users of manualWindow()
#include "catalogue/ImportNotice.h" // complete, for the users of importNotice()
#include "ui/FormTable.h"
#include "ui/PanelContext.h"

#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QPointer>
#include <memory>

class BusyNotice;
class CardPanel;
class CataloguePanel;
class DeskPanel;
class LogPanel;
class MessageService;
class OverduePanel;
class QAction;
class QCalendarWidget;
class QMenu;
class QueryPanel;
class ReaderPanel;
class RulesPanel;
class StatisticsPanel;
class StocktakePanel;

// The one window of the program: a menu bar of four commands over four
// panels stacked at one place, the two notices above them and the picture
// beneath them; then the menu 馆务 of the library's own tools, whose panels
// lie at the same place beneath the four, 界面缩放 and 帮助.
//
// The form's names of what is here (the controls keep them as objectName):
//   m_catalogue, m_desk, m_readers, m_queries    Frame2, Frame4, Frame9, Frame11
//   m_busy, m_importNotice                       Frame16, Frame18
//   m_startCalendar, m_endCalendar               Calendar1, Calendar2
//   openReaders                                  jieyuerenyuanluru_Click (借阅人员录入)
//   openCatalogue                                tushuluru_Click (图书录入)
//   openQueries                                  jieyueqingkuang_Click (借阅记录查询)
//   openDesk                                     tushuchujie_Click (图书出借/归还)
//   openOverdue                                  chaoqicuihuan_Click (超期催还)
//   openStocktake                                tushupandian_Click (图书盘点)
//   openCards                                    dayinjieyuezheng_Click (打印借阅证)
//   openStatistics                               jieyuetongji_Click (借阅统计)
//   openRules                                    jieyueguize (借阅规则), a tool of this system's own
//   openLog                                      caozuorizhi (操作日志), a tool of this system's own
//   openManual, showAbout                        shiyongshuoming_Click, guanyu_Click (帮助)
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // messages: where the window's messages go; a message box service of
    // the window's own when null.
    MainWindow(const PanelContext& context, MessageService* messages = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The window's own controls (the picture, its caption and the two
    // calendars of the query panel) and where they sit.
    static const FormTable::Table& controls();

    // The menu commands: each shows its panel alone.
    void openReaders();
    void openCatalogue();
    void openQueries();
    void openDesk();
    // 馆务
    void openOverdue();
    void openStocktake();
    void openCards();
    void openStatistics();
    void openRules();
    void openLog();

    // 帮助: the manual in a window beside this one, and 关于 as a message.
    void openManual();
    void showAbout();
    ManualWindow* manualWindow() const { return m_manual; }

    // 界面缩放: lays the window out at `percent` of the form's size (0: at the
    // desktop's own scale) and keeps the choice in folivant.ini.
    void chooseScale(int percent);

    CataloguePanel* cataloguePanel() const { return m_catalogue; }
    DeskPanel* deskPanel() const { return m_desk; }
    ReaderPanel* readerPanel() const { return m_readers; }
    QueryPanel* queryPanel() const { return m_queries; }
    OverduePanel* overduePanel() const { return m_overdue; }
    StocktakePanel* stocktakePanel() const { return m_stocktake; }
    CardPanel* cardPanel() const { return m_cards; }
    StatisticsPanel* statisticsPanel() const { return m_statistics; }
    RulesPanel* rulesPanel() const { return m_rules; }
    LogPanel* logPanel() const { return m_log; }
    BusyNotice* busyNotice() const { return m_busy; }
    ImportNotice* importNotice() const { return m_importNotice; }
    MessageService& messages() const { return *m_context.messages; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addScaleMenu();
    void addLibrarianMenu();
    void showLibrarian();
    void chooseLibrarian();
    // Lays the window out at its 界面缩放 on the screen it is on.
    void applyScale();
    // Sizes the window to its client area and menu bar, on the screen.
    void fitWindow(bool opening);

    // After a menu command has shown `panel`: the keys go only to what the
    // librarian sees. The other panels are hidden, and the focus goes to the
    // panel's first box unless it was on the panel before the command.
    void keysTo(QWidget* panel, const QWidget* focusBefore);

    std::unique_ptr<MessageService> m_ownMessages;
    PanelContext m_context;
    CataloguePanel* m_catalogue;
    DeskPanel* m_desk;
    ReaderPanel* m_readers;
    QueryPanel* m_queries;
    BusyNotice* m_busy;
    QCalendarWidget* m_startCalendar;
    QCalendarWidget* m_endCalendar;
    ImportNotice* m_importNotice;
    OverduePanel* m_overdue;
    StocktakePanel* m_stocktake;
    CardPanel* m_cards;
    StatisticsPanel* m_statistics;
    RulesPanel* m_rules;
    LogPanel* m_log;
    QMenu* m_librarianMenu = nullptr;          // 值班: the librarian on duty
    QPointer<ManualWindow> m_manual;           // made when first opened
    QList<QPair<QWidget*, QWidget*>> m_panels; // each panel with its first box
    bool m_followsScreen = false;
};
