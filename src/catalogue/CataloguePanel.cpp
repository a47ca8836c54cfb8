#include "catalogue/CataloguePanel.h"

#include "common/Messages.h"
#include "data/Database.h"
#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/Layout.h"
#include "ui/MessageService.h"
#include "ui/Pause.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CataloguePanel::CataloguePanel(const PanelContext& context, QWidget* parent)
    : QGroupBox(QStringLiteral("图书录入窗口"), parent), m_context(context), m_catalogue(context.db),
      m_endProgram([this] { window()->close(); }) {
    using namespace Controls;
    setObjectName(QStringLiteral("Frame2"));
    setAutoFillBackground(true);
    Layout::place(this, -120, -240, 12135, 6015);

    QGroupBox* frame1 =
        frame(this, QStringLiteral("Frame1"), QStringLiteral("图书资料"), 240, 4440, 11535, 1335);
    frame1->setFont(Layout::songti(10.5));
    const QFont buttonFont = Layout::heiti(10.5, true);
    m_command14 =
        button(frame1, QStringLiteral("Command14"), QStringLiteral("导出"), 10200, 870, 735, 375, buttonFont);
    m_command12 =
        button(frame1, QStringLiteral("Command12"), QStringLiteral("导入"), 9360, 870, 735, 375, buttonFont);
    m_command7 =
        button(frame1, QStringLiteral("Command7"), QStringLiteral("清空"), 8520, 870, 735, 375, buttonFont);
    m_command5 =
        button(frame1, QStringLiteral("Command5"), QStringLiteral("删除"), 7680, 870, 735, 375, buttonFont);
    m_command2 =
        button(frame1, QStringLiteral("Command2"), QStringLiteral("修改"), 6840, 870, 735, 375, buttonFont);
    m_command1 =
        button(frame1, QStringLiteral("Command1"), QStringLiteral("新增"), 5880, 870, 735, 375, buttonFont);
    colourButton(m_command14);
    colourButton(m_command12);

    const QFont standard = font().resolve(QFont());
    m_text1[3] = lineEdit(frame1, QStringLiteral("Text1(3)"), 3960, 900, 1575, 320, standard);
    m_text1[3]->setText(QStringLiteral("图书室"));
    m_text1[2] = lineEdit(frame1, QStringLiteral("Text1(2)"), 840, 900, 1575, 320, standard);
    m_text1[1] = lineEdit(frame1, QStringLiteral("Text1(1)"), 3720, 420, 6495, 320, standard);
    m_text1[0] = lineEdit(frame1, QStringLiteral("Text1(0)"), 840, 420, 2055, 320, standard);
    const QFont labelFont = Layout::songti(10.5);
    labelFor(
        label(frame1, QStringLiteral("Label1(3)"), QStringLiteral("所有者"), 3120, 960, 975, 255, labelFont),
        m_text1[3]);
    labelFor(
        label(frame1, QStringLiteral("Label1(2)"), QStringLiteral("金  额"), 120, 960, 735, 255, labelFont),
        m_text1[2]);
    labelFor(
        label(frame1, QStringLiteral("Label1(1)"), QStringLiteral("书名"), 3120, 480, 495, 375, labelFont),
        m_text1[1]);
    labelFor(
        label(frame1, QStringLiteral("Label1(0)"), QStringLiteral("条形码"), 120, 480, 735, 375, labelFont),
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

    for (QLineEdit* box : m_text1)
        box->installEventFilter(this);
    connect(m_grid, &QAbstractItemView::clicked, this, [this] { MSHFlexGrid1_Click(); });
    connect(m_command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(m_command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(m_command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(m_command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(m_command12, &QPushButton::clicked, this, [this] { Command12_Click(); });
    connect(m_command14, &QPushButton::clicked, this, [this] { Command14_Click(); });
    hide();
}

bool CataloguePanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            for (int index = 0; index < 4; ++index) {
                if (watched != m_text1[index])
                    continue;
                int keyAscii = 13;
                Text1_KeyPress(index, keyAscii);
                if (keyAscii == 0)
                    return true; // cancelled: the key never reaches the box
            }
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

Catalogue::Entry CataloguePanel::entry() const {
    return {m_text1[0]->text(), m_text1[1]->text(), m_text1[2]->text(), m_text1[3]->text()};
}

Catalogue::Record CataloguePanel::shownRecord(int row) const {
    using Sql::textOf;
    Catalogue::Record shown;
    shown.id = m_grid->value(row, m_grid->columnCountShown()).toLongLong();
    shown.number = m_grid->value(row, 0).toInt();
    shown.barcode = textOf(m_grid->value(row, 1));
    shown.title = textOf(m_grid->value(row, 2));
    shown.price = textOf(m_grid->value(row, 3));
    shown.owner = textOf(m_grid->value(row, 4));
    return shown;
}

void CataloguePanel::showChangedMeanwhile(const QString& message) {
    m_context.messages->inform(message);
    m_grid->setCurrentIndex(QModelIndex());
    requery();
}

void CataloguePanel::fillBoxesFromRow(int row) {
    m_text1[0]->setText(m_grid->text(row, 1));
    m_text1[1]->setText(Catalogue::withoutTitleMarks(m_grid->text(row, 2)));
    m_text1[2]->setText(m_grid->text(row, 3));
    m_text1[3]->setText(m_grid->text(row, 4));
}

void CataloguePanel::selectAndHighlight(int row) {
    m_grid->selectRow(row);
    m_grid->highlightRow(row);
}

void CataloguePanel::pause() {
    Pause::wait(m_context.settings.pauseMilliseconds);
}

void CataloguePanel::requeryForNewSelection() {
    // The row selected next replaces the current one: the grid need not read
    // down to the old current row again.
    m_grid->setCurrentIndex(QModelIndex());
    m_grid->refresh();
}

void CataloguePanel::requery() {
    const int top = m_grid->rowAt(0) + 1; // data row at the top of the view, 0 for none
    m_grid->refresh();
    if (top > 1 && m_grid->hasRow(top))
        m_grid->scrollTo(m_grid->model()->index(top - 1, 0), QAbstractItemView::PositionAtTop);
}

void CataloguePanel::loadGrid() {
    guarded(*m_context.messages, [&] {
        m_grid->setStatement(Catalogue::gridStatement());
        m_grid->setCountStatement(Catalogue::gridCountStatement());
        m_grid->setKeyColumns(Catalogue::gridKeyColumns);
        // 所有者 (column 4) keeps the grid's default width.
        const int defaultWidth = m_grid->horizontalHeader()->defaultSectionSize() * 15;
        m_grid->setColumnWidthsTwips({800, 2500, 3280, 800, defaultWidth, 2600});
        requeryForNewSelection();
        if (m_grid->hasRow(1))
            selectAndHighlight(1);
    });
}

void CataloguePanel::Text1_KeyPress(int index, int& keyAscii) {
    if (index != 0 || keyAscii != 13)
        return;
    keyAscii = 0;
    MessageService& messages = *m_context.messages;
    guarded(messages, [&] {
        const std::optional<Catalogue::Record> record = m_catalogue.findBarcode(m_text1[0]->text());
        if (!record)
            return;
        m_text1[0]->setText(record->barcode);
        m_text1[1]->setText(Catalogue::withoutTitleMarks(record->title));
        m_text1[2]->setText(record->price);
        m_text1[3]->setText(record->owner);
        requeryForNewSelection();
        // Newest first: the copy numbered n is n rows above the last one.
        selectAndHighlight(m_grid->rowCountAll() - record->number + 1);
        messages.inform(Messages::barcodeFound());
    });
}

void CataloguePanel::MSHFlexGrid1_Click() {
    guarded(*m_context.messages, [&] {
        requery();
        const int row = m_grid->currentRow();
        if (row == 0)
            return;
        fillBoxesFromRow(row);
        m_grid->highlightRow(row);
    });
}

void CataloguePanel::Command1_Click() {
    MessageService& messages = *m_context.messages;
    QString action = QStringLiteral("新增图书");
    guarded(messages, action, [&] {
        const Catalogue::AddResult result = m_catalogue.add(entry());
        action = QStringLiteral("读取图书目录"); // written: what can fail now is the re-reading
        if (!result.done()) {
            messages.inform(result.message);
            return;
        }
        for (int index = 0; index < 3; ++index)
            m_text1[index]->clear();
        pause();
        requeryForNewSelection();
        selectAndHighlight(1);
        m_text1[0]->setFocus();
        if (result.needsRestart()) {
            messages.inform(Messages::restartNeeded());
            if (m_endProgram)
                m_endProgram();
        }
    });
}

void CataloguePanel::Command2_Click() {
    MessageService& messages = *m_context.messages;
    QString action = QStringLiteral("修改图书");
    guarded(messages, action, [&] {
        const int row = m_grid->currentRow();
        if (row == 0)
            return; // no record to change
        const Catalogue::ChangeResult result = m_catalogue.change(shownRecord(row), entry());
        action = QStringLiteral("读取图书目录"); // written: what can fail now is the re-reading
        if (result.changedMeanwhile) {
            showChangedMeanwhile(result.message);
            return;
        }
        if (!result.done()) {
            messages.inform(result.message);
            return;
        }
        pause();
        requery();
        m_grid->highlightRow(m_grid->currentRow());
    });
}

void CataloguePanel::Command5_Click() {
    QString action = QStringLiteral("删除图书");
    guarded(*m_context.messages, action, [&] {
        const int row = m_grid->currentRow();
        if (row == 0)
            return; // no record to delete
        // Whatever comes of it, Enter pressed again out of habit must not
        // delete the next row: the focus leaves the button for the grid.
        m_grid->setFocus();
        const Catalogue::DeleteResult result = m_catalogue.remove(shownRecord(row));
        action = QStringLiteral("读取图书目录"); // written: what can fail now is the re-reading
        if (result.changedMeanwhile) {
            showChangedMeanwhile(result.message);
            return;
        }
        if (!result.done()) { // out on loan: to be returned first
            m_context.messages->inform(result.message);
            return;
        }
        pause();
        requeryForNewSelection();
        if (result.remaining == 0)
            return; // the last record went: an empty grid, the boxes as they were
        // The record that now carries the deleted number; the new newest when the newest went.
        const int shown = qBound(1, result.remaining - result.number + 1, result.remaining);
        selectAndHighlight(shown);
        fillBoxesFromRow(shown);
    });
}

void CataloguePanel::Command7_Click() {
    MessageService& messages = *m_context.messages;
    QString action = QStringLiteral("清空图书目录");
    guarded(messages, action, [&] {
        if (!messages.ask(Messages::clearCatalogueQuestion())) {
            pause();
            requery();
            return;
        }
        if (!m_catalogue.clear())
            return; // an empty catalogue: nothing deleted, the loan records left alone
        action = QStringLiteral("读取图书目录"); // written: what can fail now is the re-reading
        pause();
        requery();
    });
}
