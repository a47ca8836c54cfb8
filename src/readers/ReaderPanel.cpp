#include "readers/ReaderPanel.h"

#include "common/Messages.h"
#include "data/Database.h"
#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/Layout.h"
#include "ui/MessageService.h"
#include "ui/Pause.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {
const QList<int> gridWidths{600, 1000, 1000, 600, 1400, 3200};
}

ReaderPanel::ReaderPanel(const PanelContext& context, QWidget* parent)
    : QGroupBox(parent), m_context(context), m_readers(context.db) {
    using namespace Controls;
    setObjectName(QStringLiteral("Frame9"));
    setAutoFillBackground(true);
    Layout::place(this, 120, 0, 11535, 5535);

    QGroupBox* frame10 = frame(this, QStringLiteral("Frame10"), QString(), 120, 120, 2895, 5295);
    const QFont buttonFont = Layout::heiti(10.5, true);
    m_command20 =
        button(frame10, QStringLiteral("Command20"), QStringLiteral("导出"), 120, 4680, 735, 375, buttonFont);
    m_command13 =
        button(frame10, QStringLiteral("Command13"), QStringLiteral("导入"), 120, 4200, 735, 375, buttonFont);
    m_command6 =
        button(frame10, QStringLiteral("Command6"), QStringLiteral("清空"), 120, 3720, 735, 375, buttonFont);
    m_command4 =
        button(frame10, QStringLiteral("Command4"), QStringLiteral("修改"), 120, 3240, 735, 375, buttonFont);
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
    m_command3 =
        button(frame10, QStringLiteral("Command3"), QStringLiteral("新增"), 120, 2760, 735, 375, buttonFont);

    labelFor(label(frame10, QStringLiteral("Label20"), QStringLiteral("阅览证"), 120, 840, 855, 255, boxFont),
             m_text4);
    labelFor(label(frame10, QStringLiteral("Label21"), QStringLiteral("姓  名"), 120, 360, 855, 255, boxFont),
             m_text5);
    labelFor(
        label(frame10, QStringLiteral("Label22"), QStringLiteral("性  别"), 120, 1320, 855, 255, boxFont),
        m_text6);
    labelFor(
        label(frame10, QStringLiteral("Label23"), QStringLiteral("电  话"), 120, 1800, 855, 255, boxFont),
        m_text7);
    labelFor(
        label(frame10, QStringLiteral("Label24"), QStringLiteral("住  址"), 120, 2280, 855, 255, boxFont),
        m_text8);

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

    for (QWidget* box :
         {static_cast<QWidget*>(m_text4), static_cast<QWidget*>(m_text5), static_cast<QWidget*>(m_text6),
          static_cast<QWidget*>(m_text7), static_cast<QWidget*>(m_text8)})
        box->installEventFilter(this);
    connect(m_grid, &DataGrid::clicked, this, &ReaderPanel::MSHFlexGrid3_Click);
    connect(m_command3, &QPushButton::clicked, this, &ReaderPanel::Command3_Click);
    connect(m_command4, &QPushButton::clicked, this, &ReaderPanel::Command4_Click);
    connect(m_command6, &QPushButton::clicked, this, &ReaderPanel::Command6_Click);
    connect(m_command13, &QPushButton::clicked, this, &ReaderPanel::Command13_Click);
    connect(m_command20, &QPushButton::clicked, this, &ReaderPanel::Command20_Click);
    hide();
}

bool ReaderPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        void (ReaderPanel::*handler)() = nullptr;
        if (watched == m_text4)
            handler = &ReaderPanel::Text4_GotFocus;
        else if (watched == m_text5)
            handler = &ReaderPanel::Text5_GotFocus;
        else if (watched == m_text6)
            handler = &ReaderPanel::Text6_GotFocus;
        else if (watched == m_text7)
            handler = &ReaderPanel::Text7_GotFocus;
        else if (watched == m_text8)
            handler = &ReaderPanel::Text8_GotFocus;
        if (handler) {
            (this->*handler)();
            // A click places the cursor after the focus arrives: select again once it has.
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
                QTimer::singleShot(0, this, handler);
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

void ReaderPanel::emptyBoxes() {
    m_text4->clear();
    m_text5->clear();
    m_text6->clear();
    m_text7->clear();
    m_text8->clear();
    m_text5->setFocus();
}

void ReaderPanel::Text4_GotFocus() {
    m_text4->selectAll();
}
void ReaderPanel::Text5_GotFocus() {
    m_text5->selectAll();
}
void ReaderPanel::Text6_GotFocus() {
    m_text6->selectAll();
}
void ReaderPanel::Text7_GotFocus() {
    m_text7->selectAll();
}
void ReaderPanel::Text8_GotFocus() {
    m_text8->selectAll();
}

void ReaderPanel::loadGrid() {
    guarded(*m_context.messages, [&] {
        m_grid->setStatement(Readers::gridStatement());
        m_grid->setKeyColumns(Readers::gridKeyColumns);
        m_grid->setColumnWidthsTwips(gridWidths);
        m_grid->refresh();
    });
}

Readers::Reader ReaderPanel::typedReader() const {
    return {m_text4->text(), m_text5->text(), m_text6->text(), m_text7->text(), m_text8->toPlainText()};
}

void ReaderPanel::MSHFlexGrid3_Click() {
    guarded(*m_context.messages, [&] {
        m_grid->refresh();
        const int row = m_grid->currentRow();
        if (row == 0)
            return;
        m_text4->setText(m_grid->text(row, 1));
        m_text5->setText(m_grid->text(row, 2));
        m_text6->setText(m_grid->text(row, 3));
        m_text7->setText(m_grid->text(row, 4));
        m_text8->setPlainText(m_grid->text(row, 5));
        m_grid->highlightRow(row);
    });
}

void ReaderPanel::Command3_Click() {
    MessageService& messages = *m_context.messages;
    QString action = QStringLiteral("新增借阅人员");
    guarded(messages, action, [&] {
        const Readers::Result result = m_readers.add(typedReader());
        action = QStringLiteral("读取借阅人员"); // written: what can fail now is the re-reading
        if (!result.done()) {
            messages.inform(result.message);
            return;
        }
        Pause::wait(m_context.settings.pauseMilliseconds);
        m_grid->refresh();
        emptyBoxes();
    });
}

void ReaderPanel::Command4_Click() {
    MessageService& messages = *m_context.messages;
    QString action = QStringLiteral("修改借阅人员");
    guarded(messages, action, [&] {
        const int row = m_grid->currentRow();
        if (row == 0)
            return; // no reader row to change
        // The reader the row shows, found again by its key.
        Readers::Shown shown;
        shown.id = m_grid->value(row, m_grid->columnCountShown()).toLongLong();
        shown.reader = {Sql::textOf(m_grid->value(row, 1)), Sql::textOf(m_grid->value(row, 2)),
                        Sql::textOf(m_grid->value(row, 3)), Sql::textOf(m_grid->value(row, 4)),
                        Sql::textOf(m_grid->value(row, 5))};
        const Readers::Result result = m_readers.change(shown, typedReader());
        action = QStringLiteral("读取借阅人员"); // written: what can fail now is the re-reading
        if (!result.done()) {
            messages.inform(result.message);
            if (result.outcome == Readers::Outcome::ChangedMeanwhile) {
                // The list anew, and no row current until one is picked again.
                m_grid->setCurrentIndex(QModelIndex());
                m_grid->refresh();
            }
            return;
        }
        Pause::wait(m_context.settings.pauseMilliseconds);
        m_grid->refresh();
        m_grid->highlightRow(m_grid->currentRow());
    });
}

void ReaderPanel::Command6_Click() {
    MessageService& messages = *m_context.messages;
    QString action = QStringLiteral("清空借阅人员");
    guarded(messages, action, [&] {
        // While copies are out the register stays: their loans would name
        // cards no reader holds. Asked again inside the clearing itself.
        if (const qint64 out = m_readers.copiesOut(); out > 0) {
            messages.inform(Messages::readersNotClearedCopiesOut(out));
            return;
        }
        if (messages.ask(Messages::clearReadersQuestion())) {
            const ClearResult cleared = m_readers.clear();
            if (!cleared.done()) {
                messages.inform(cleared.message);
                return;
            }
            if (!cleared.cleared)
                return; // an empty register: nothing to delete, nothing to show anew
            action = QStringLiteral("读取借阅人员"); // written: what can fail now is the re-reading
        }
        Pause::wait(m_context.settings.pauseMilliseconds);
        m_grid->refresh();
    });
}
