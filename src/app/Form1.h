#pragma once

#include "catalogue/ImportNotice.h" // complete, for the users of importNotice()
#include "ui/PanelContext.h"

#include <QList>
#include <QMainWindow>
#include <QPair>
#include <memory>

class BusyNotice;
class CardPanel;
class CataloguePanel;
class DeskPanel;
class MessageService;
class OverduePanel;
class QAction;
class QCalendarWidget;
class QGroupBox;
class QLabel;
class QueryPanel;
class ReaderPanel;
class StatisticsPanel;
class StocktakePanel;

// The one window of the program: a menu bar of four commands over four
// panels stacked at one place, the two notices above them and the picture
// beneath them; then the menu 馆务 of the library's own tools, whose panels
// lie at the same place beneath the four.
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    // messages: where the window's messages go; a message box service of
    // the window's own when null.
    Form1(const PanelContext& context, MessageService* messages = nullptr, QWidget* parent = nullptr);
    ~Form1() override;

    void jieyuerenyuanluru_Click();
    void tushuluru_Click();
    void jieyueqingkuang_Click();
    void tushuchujie_Click();
    // 馆务
    void chaoqicuihuan_Click();    // 超期催还
    void tushupandian_Click();     // 图书盘点
    void dayinjieyuezheng_Click(); // 打印借阅证
    void jieyuetongji_Click();     // 借阅统计

    // 界面缩放: lays the window out at `percent` of the form's size (0: at the
    // desktop's own scale) and keeps the choice in folivant.ini.
    void chooseScale(int percent);

    CataloguePanel* cataloguePanel() const { return m_frame2; }
    DeskPanel* deskPanel() const { return m_frame4; }
    ReaderPanel* readerPanel() const { return m_frame9; }
    QueryPanel* queryPanel() const { return m_frame11; }
    OverduePanel* overduePanel() const { return m_overdue; }
    StocktakePanel* stocktakePanel() const { return m_stocktake; }
    CardPanel* cardPanel() const { return m_cards; }
    StatisticsPanel* statisticsPanel() const { return m_statistics; }
    BusyNotice* busyNotice() const { return m_frame16; }
    ImportNotice* importNotice() const { return m_frame18; }
    MessageService& messages() const { return *m_context.messages; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addScaleMenu();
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
    QLabel* m_label29;
    QLabel* m_image1;
    CataloguePanel* m_frame2;
    DeskPanel* m_frame4;
    ReaderPanel* m_frame9;
    QueryPanel* m_frame11;
    BusyNotice* m_frame16;
    QCalendarWidget* m_calendar1;
    QCalendarWidget* m_calendar2;
    ImportNotice* m_frame18;
    OverduePanel* m_overdue;
    StocktakePanel* m_stocktake;
    CardPanel* m_cards;
    StatisticsPanel* m_statistics;
    QList<QPair<QWidget*, QWidget*>> m_panels; // each panel with its first box
    bool m_followsScreen = false;
};
