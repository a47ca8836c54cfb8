#include "circulation/DeskPanel.h"

#include "common/Messages.h"
#include "data/Dates.h"
#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/Layout.h"
#include "ui/MessageService.h"
#include "ui/Pause.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {
const QList<int> loansWidths{1800, 2300, 600, 1300, 1300};
}

DeskPanel::DeskPanel(const PanelContext& context, QWidget* parent)
    : QGroupBox(parent), m_context(context), m_desk(context.db) {
    using namespace Controls;
    setObjectName(QStringLiteral("Frame4"));
    setAutoFillBackground(true);
    Layout::place(this, 120, 0, 11535, 5535);

    // Scan line
    m_frame5 = frame(this, QStringLiteral("Frame5"), QString(), 120, 120, 11295, 975);
    QLabel* label3 = label(m_frame5, QStringLiteral("Label3"),
                           QStringLiteral("阅览证和书籍条  形码通用扫描框"), 240, 240, 1575, 495);
    m_text3 = lineEdit(m_frame5, QStringLiteral("Text3"), 1920, 240, 2775, 405, Layout::songti(12));
    scannerInput(m_text3);
    labelFor(label3, m_text3);
    label(m_frame5, QStringLiteral("Label33"), QStringLiteral("手工输入以回车键确认"), 2280, 675, 2175, 255,
          Layout::songti(9, true));
    label(m_frame5, QStringLiteral("Label27"), QStringLiteral("阅览证："), 5400, 285, 975, 375);
    m_label28 = label(m_frame5, QStringLiteral("Label28"), QString(), 6480, 285, 1575, 375);
    label(m_frame5, QStringLiteral("Label19"), QStringLiteral("姓名："), 8280, 285, 735, 375);
    m_label5 = label(m_frame5, QStringLiteral("Label5"), QString(), 9000, 285, 855, 375);
    label(m_frame5, QStringLiteral("Label6"), QStringLiteral("性别："), 9960, 285, 735, 375);
    m_label7 = label(m_frame5, QStringLiteral("Label7"), QString(), 10680, 285, 495, 375);

    // Book details
    m_frame6 = frame(this, QStringLiteral("Frame6"), QString(), 120, 1080, 3255, 2775);
    struct Detail {
        const char* caption;
        const char* captionName;
        const char* valueName;
        int top;
        int width;
        QLabel** value;
    };
    const Detail details[] = {
        {"条形码：", "Label10", "Label11", 360, 1695, &m_label11},
        {"书  名：", "Label8", "Label9", 780, 1695, &m_label9},
        {"金  额：", "Label12", "Label13", 1200, 975, &m_label13},
        {"出借日期：", "Label14", "Label15", 1620, 1695, &m_label15},
        {"入库日期：", "Label16", "Label17", 2040, 1695, &m_label17},
    };
    for (const Detail& d : details) {
        label(m_frame6, QString::fromLatin1(d.captionName), QString::fromUtf8(d.caption), 120, d.top, 1200,
              375);
        *d.value = label(m_frame6, QString::fromLatin1(d.valueName), QString(), 1320, d.top, d.width, 375);
    }

    // Operation indicator
    m_frame7 = frame(this, QStringLiteral("Frame7"), QString(), 120, 3840, 3255, 1575);
    // Wider than the layout's 1215, which holds two of the 24-point characters
    // and not the three of 未识别; still clear of the two marks.
    m_label18 =
        label(m_frame7, QStringLiteral("Label18"), QString(), 840, 480, 1575, 495, Layout::songti(24, true));
    m_label25 = label(m_frame7, QStringLiteral("Label25"), QStringLiteral("左"), 240, 840, 495, 495,
                      Layout::songti(21.75, true));
    m_label26 = label(m_frame7, QStringLiteral("Label26"), QStringLiteral("右"), 2520, 840, 495, 495,
                      Layout::songti(21.75, true));
    m_label25->hide();
    m_label26->hide();

    // Loans grid
    m_frame8 = frame(this, QStringLiteral("Frame8"), QString(), 3480, 1080, 7935, 4335);
    m_grid = new DataGrid(QStringLiteral("MSHFlexGrid2"), m_frame8);
    Layout::place(m_grid, 0, 120, 7935, 4230);
    m_grid->setConnection(context.db);

    for (QGroupBox* part : {m_frame5, m_frame6, m_frame7, m_frame8})
        part->hide();
    m_text3->installEventFilter(this);
    hide();
}

void DeskPanel::showParts() {
    for (QGroupBox* part : {m_frame5, m_frame6, m_frame7, m_frame8})
        part->show();
}

bool DeskPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_text3 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Text3_KeyPress(13);
            return true; // Enter never reaches the box
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

void DeskPanel::clearScanBox() {
    m_text3->clear();
    m_text3->setFocus();
}

void DeskPanel::loadLoans(const QString& readerCard) {
    m_grid->setColumnWidthsTwips(loansWidths);
    m_grid->setStatement(Desk::loansStatement(Dialect::of(m_context.db)), Desk::loansValues(readerCard));
    m_grid->refresh();
}

void DeskPanel::Text3_KeyPress(int keyAscii) {
    if (keyAscii != 13)
        return;
    MessageService& messages = *m_context.messages;
    const QString code = m_text3->text();
    m_action = Desk::isReaderCard(code) ? QStringLiteral("查找阅览证") : QStringLiteral("查找书籍");
    m_bookPending = false;
    guarded(messages, m_action, [&] {
        try {
            scan(code);
        } catch (...) {
            afterFailure(); // before the message: the panel shows only what is true
            throw;
        }
    });
}

// One scan: a reader card, or a barcode lent or taken back for the current reader.
void DeskPanel::scan(const QString& code) {
    MessageService& messages = *m_context.messages;
    if (Desk::isReaderCard(code)) {
        const std::optional<Desk::Reader> reader = m_desk.findReader(code);
        if (!reader) {
            messages.inform(Messages::noSuchReaderCard());
            m_text3->clear();
            return;
        }
        // The reader becomes current once the loans are read: a failure
        // keeps the previous reader, as a failed lookup does.
        loadLoans(reader->card);
        m_currentReaderCard = reader->card; // as stored, whatever the case typed
        m_label5->setText(reader->name);
        m_label7->setText(reader->sex);
        m_label28->setText(m_currentReaderCard);
        clearScanBox();
        return;
    }
    if (m_currentReaderCard.isEmpty()) {
        messages.inform(Messages::noCurrentReader());
        clearScanBox();
        return;
    }
    m_bookPending = true;
    for (QLabel* value : {m_label11, m_label9, m_label15, m_label13, m_label17})
        value->clear();
    const Desk::Scan done = m_desk.scanBarcode(code, m_currentReaderCard, [&](Desk::Action action) {
        m_action = action == Desk::Action::Lend ? QStringLiteral("出借") : QStringLiteral("归还");
    });
    m_bookPending = false;
    m_action = QStringLiteral("读取借阅记录");
    showScan(done);
}

void DeskPanel::afterFailure() {
    // A lending or return that failed has been rolled back: the indicator and
    // the book details must not show it as done.
    if (m_bookPending) {
        m_label18->clear();
        m_label25->hide();
        m_label26->hide();
        for (QLabel* value : {m_label11, m_label9, m_label15, m_label13, m_label17})
            value->clear();
    }
    // Ready for the next scan, as after every other scan.
    clearScanBox();
}

void DeskPanel::showCopy(const Desk::Copy& copy) {
    m_label11->setText(copy.barcode);
    m_label9->setText(copy.title);
    m_label15->setText(Dates::toDisplay(copy.lentOn));
    m_label13->setText(copy.price);
}

// The operation word and its mark, what was lent or taken back, and the
// reader's loans anew; or the refusal.
void DeskPanel::showScan(const Desk::Scan& scan) {
    switch (scan.action) {
    case Desk::Action::Lend:
        m_label18->setText(scan.done() ? QStringLiteral("出借") : QStringLiteral("未识别"));
        m_label25->setVisible(scan.done());
        m_label26->hide();
        break;
    case Desk::Action::Return:
        // A copy no longer out when it came to be taken back keeps the word.
        m_label18->setText(QStringLiteral("入库"));
        m_label25->hide();
        m_label26->show();
        break;
    case Desk::Action::UnknownBook:
        break;
    }
    if (!scan.done()) {
        m_context.messages->inform(scan.message);
        clearScanBox();
        return;
    }
    showCopy(scan.copy);
    if (scan.outcome == Desk::Outcome::Returned)
        m_label17->setText(Dates::toDisplay(scan.copy.returnedOn));
    Pause::wait(m_context.settings.pauseMilliseconds);
    loadLoans(m_currentReaderCard);
    clearScanBox();
}
