#pragma once

#include "ui/PanelContext.h"

#include <QMainWindow>
#include <memory>

class BusyNotice;
class CardPanel;
class CataloguePanel;
class DeskPanel;
class MessageService;
class QAction;
class QCalendarWidget;
class QGroupBox;
class QLabel;
class QueryPanel;
class ReaderPanel;
class StocktakePanel;

// The one window of the program: a menu bar of four commands over four
// panels stacked at one place, the two notices above them and the picture
// beneath them.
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
    void tushupandian_Click();     // 图书盘点
    void dayinjieyuezheng_Click(); // 打印借阅证

    CataloguePanel* cataloguePanel() const { return m_frame2; }
    DeskPanel* deskPanel() const { return m_frame4; }
    ReaderPanel* readerPanel() const { return m_frame9; }
    QueryPanel* queryPanel() const { return m_frame11; }
    StocktakePanel* stocktakePanel() const { return m_stocktakePanel; }
    CardPanel* cardPanel() const { return m_cardPanel; }
    BusyNotice* busyNotice() const { return m_frame16; }
    QGroupBox* importNotice() const { return m_frame18; }
    MessageService& messages() const { return *m_context.messages; }

private:
    // Shows one panel of the 馆务 menu in the place of the four panels.
    void showToolPanel(QWidget* panel);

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
    QGroupBox* m_frame18;
    StocktakePanel* m_stocktakePanel;
    CardPanel* m_cardPanel;
    QList<QWidget*> m_toolPanels;
};
