#include "circulation/DeskPanel.h"

#include "circulation/Overdue.h"
#include "common/Dates.h"
#include "common/Messages.h"
#include "rules/ReaderCard.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"
#include "ui/Pause.h"

#include <QLabel>
#include <QLineEdit>

const FormTable::Table& DeskPanel::controls() {
    using namespace FormTable;
    using P = DeskPanel;
    constexpr Font scan = songti(12);
    constexpr Font hint = songti(9, true);
    constexpr Font word = songti(24, true);
    constexpr Font mark = songti(21.75, true);
    // clang-format off
    static const Table table{
        // name          kind        in         left   top  width height caption       font  use
        {"Frame4",       Panel,      "",         120,    0, 11535, 5535},
        // The scan line
        {"Frame5",       Frame,      "",         120,  120, 11295,  975, "",           {},   &P::m_scanLine},
        {"Label3",       Caption,    "Frame5",   240,  240,  1575,  495, QT_TRANSLATE_NOOP("DeskPanel", "阅览证和书籍条  形码通用扫描框")},
        {"Text3",        CodeBox,    "Frame5",  1920,  240,  2775,  405, "",           scan, {&P::m_scanBox, &P::onScan}},
        {"Label33",      Label,      "Frame5",  2280,  675,  2175,  255, QT_TRANSLATE_NOOP("DeskPanel", "手工输入以回车键确认"), hint},
        {"Label27",      Label,      "Frame5",  5400,  285,   975,  375, QT_TRANSLATE_NOOP("DeskPanel", "阅览证：")},
        {"Label28",      Label,      "Frame5",  6480,  285,  1575,  375, "",           {},   &P::m_readerCard},
        {"Label19",      Label,      "Frame5",  8280,  285,   735,  375, QT_TRANSLATE_NOOP("DeskPanel", "姓名：")},
        {"Label5",       Label,      "Frame5",  9000,  285,   855,  375, "",           {},   &P::m_readerName},
        {"Label6",       Label,      "Frame5",  9960,  285,   735,  375, QT_TRANSLATE_NOOP("DeskPanel", "性别：")},
        {"Label7",       Label,      "Frame5", 10680,  285,   495,  375, "",           {},   &P::m_readerSex},
        // Why nobody is current, when a reader was cleared.
        {"deskReaderState", Label,   "Frame5",  5400,  675,  5775,  255, "",           hint.inRed(), &P::m_readerState},
        // The book last lent or taken back
        {"Frame6",       Frame,      "",         120, 1080,  3255, 2775, "",           {},   &P::m_bookDetails},
        {"Label10",      Label,      "Frame6",   120,  360,  1200,  375, QT_TRANSLATE_NOOP("DeskPanel", "条形码：")},
        {"Label11",      Label,      "Frame6",  1320,  360,  1695,  375, "",           {},   &P::m_barcode},
        {"Label8",       Label,      "Frame6",   120,  780,  1200,  375, QT_TRANSLATE_NOOP("DeskPanel", "书  名：")},
        {"Label9",       Label,      "Frame6",  1320,  780,  1695,  375, "",           {},   &P::m_title},
        {"Label12",      Label,      "Frame6",   120, 1200,  1200,  375, QT_TRANSLATE_NOOP("DeskPanel", "金  额：")},
        {"Label13",      Label,      "Frame6",  1320, 1200,   975,  375, "",           {},   &P::m_price},
        {"Label14",      Label,      "Frame6",   120, 1620,  1200,  375, QT_TRANSLATE_NOOP("DeskPanel", "出借日期：")},
        {"Label15",      Label,      "Frame6",  1320, 1620,  1695,  375, "",           {},   &P::m_lentOn},
        {"Label16",      Label,      "Frame6",   120, 2040,  1200,  375, QT_TRANSLATE_NOOP("DeskPanel", "入库日期：")},
        {"Label17",      Label,      "Frame6",  1320, 2040,  1695,  375, "",           {},   &P::m_returnedOn},
        // The operation indicator. The word is wider than the layout's 1215, which holds two of
        // its 24-point characters and not the three of 未识别; still clear of the two marks.
        {"Frame7",       Frame,      "",         120, 3840,  3255, 1575, "",           {},   &P::m_operation},
        {"Label18",      Label,      "Frame7",   840,  480,  1575,  495, "",           word, &P::m_operationWord},
        {"Label25",      Label,      "Frame7",   240,  840,   495,  495, QT_TRANSLATE_NOOP("DeskPanel", "左"),         mark, &P::m_lendMark},
        {"Label26",      Label,      "Frame7",  2520,  840,   495,  495, QT_TRANSLATE_NOOP("DeskPanel", "右"),         mark, &P::m_returnMark},
        // The reader's loans
        {"Frame8",       Frame,      "",        3480, 1080,  7935, 4335, "",           {},   &P::m_loansFrame},
        {"MSHFlexGrid2", Grid,       "Frame8",     0,  120,  7935, 4230, "",           {},   &P::m_grid},
    };
    // clang-format on
    return table;
}

DeskPanel::DeskPanel(const PanelContext& context, QWidget* parent)
    : QGroupBox(parent), m_context(context), m_desk(context.db),
      m_loanPeriod(context.settings.loanPeriodDays) {
    FormTable::build(this, controls());
    m_lendMark->hide();
    m_returnMark->hide();
    m_grid->setConnection(context.db);
    const Columns::Table<Desk::LoanColumn>& columns = Desk::loanColumns();
    m_grid->setColumns(columns);
    const int lentOn = columns.at(Desk::LoanColumn::LentOn);
    const int returnedOn = columns.at(Desk::LoanColumn::ReturnedOn);
    m_grid->gridModel()->setRedRows([this, lentOn, returnedOn](const GridRows::Row& loan) {
        return Overdue::isOverdueLoan(loan.value(lentOn), loan.value(returnedOn), Dates::today(),
                                      m_loanPeriod);
    });
    for (QGroupBox* part : {m_scanLine, m_bookDetails, m_operation, m_loansFrame})
        part->hide();
}

void DeskPanel::showParts() {
    for (QGroupBox* part : {m_scanLine, m_bookDetails, m_operation, m_loansFrame})
        part->show();
}

void DeskPanel::setLoanPeriod(int days) {
    m_loanPeriod = days;
    m_grid->viewport()->update();
}

void DeskPanel::clearScanBox() {
    m_scanBox->clear();
    m_scanBox->setFocus();
}

void DeskPanel::loadLoans(const QString& readerCard) {
    m_grid->setStatement(Desk::loansStatement(Dialect::of(m_context.db)), Desk::loansValues(readerCard));
    m_grid->refresh();
}

void DeskPanel::onScan() {
    MessageService& messages = *m_context.messages;
    const QString code = m_scanBox->text();
    m_action = ReaderCard::isCard(code) ? Messages::actionFindCard() : Messages::actionFindBook();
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
    if (ReaderCard::isCard(code)) {
        const std::optional<Desk::Reader> reader = m_desk.findReader(code);
        if (!reader) {
            // The reader shown before is current no longer: the next book
            // must not go to a reader who may have left the desk.
            clearReader(Messages::unknownCardNoReader(code));
            messages.inform(Messages::noSuchReaderCard());
            m_scanBox->clear();
            return;
        }
        // The reader becomes current once the loans are read: a failure
        // keeps the previous reader, as a failed lookup does.
        loadLoans(reader->card);
        m_currentReader = *reader; // the card as stored, whatever the case typed
        m_readerName->setText(reader->name);
        m_readerSex->setText(reader->sex);
        m_readerCard->setText(m_currentReader.card);
        m_readerState->clear();
        clearScanBox();
        return;
    }
    if (m_currentReader.card.isEmpty()) {
        messages.inform(Messages::noCurrentReader());
        clearScanBox();
        return;
    }
    m_bookPending = true;
    for (QLabel* value : {m_barcode, m_title, m_lentOn, m_price, m_returnedOn})
        value->clear();
    const Desk::Scan done = m_desk.scanBarcode(code, m_currentReader, [&](Desk::Action action) {
        m_action = action == Desk::Action::Lend ? Messages::actionLend() : Messages::actionReturn();
    });
    m_bookPending = false;
    m_action = Messages::actionReadLoans();
    showScan(done);
}

void DeskPanel::afterFailure() {
    // A lending or return that failed has been rolled back: the indicator and
    // the book details must not show it as done.
    if (m_bookPending) {
        m_operationWord->clear();
        m_lendMark->hide();
        m_returnMark->hide();
        for (QLabel* value : {m_barcode, m_title, m_lentOn, m_price, m_returnedOn})
            value->clear();
    }
    // Ready for the next scan, as after every other scan.
    clearScanBox();
}

void DeskPanel::showCopy(const Desk::Copy& copy) {
    m_barcode->setText(copy.barcode);
    m_title->setText(copy.title);
    m_lentOn->setText(Dates::toDisplay(copy.lentOn));
    m_price->setText(copy.price);
}

// The operation word and its mark, what was lent or taken back, and the
// reader's loans anew; or the refusal.
void DeskPanel::showScan(const Desk::Scan& scan) {
    if (scan.outcome == Desk::Outcome::ReaderGone) {
        // Nothing was lent or taken back, and the reader shown is no longer who holds the card.
        m_operationWord->clear();
        m_lendMark->hide();
        m_returnMark->hide();
        clearReader(Messages::noReaderAtDesk());
        m_context.messages->inform(scan.message);
        clearScanBox();
        return;
    }
    switch (scan.action) {
    case Desk::Action::Lend:
        m_operationWord->setText(scan.done() ? Messages::wordLent() : Messages::wordNotRecognised());
        m_lendMark->setVisible(scan.done());
        m_returnMark->hide();
        break;
    case Desk::Action::Return:
        // A copy no longer out when it came to be taken back keeps the word.
        m_operationWord->setText(Messages::wordReturned());
        m_lendMark->hide();
        m_returnMark->show();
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
        m_returnedOn->setText(Dates::toDisplay(scan.copy.returnedOn));
    Pause::wait(m_context.settings.pauseMilliseconds);
    loadLoans(m_currentReader.card);
    clearScanBox();
}

void DeskPanel::clearReader(const QString& why) {
    m_currentReader = {};
    for (QLabel* shown : {m_readerCard, m_readerName, m_readerSex})
        shown->clear();
    m_readerState->setText(why);
    m_grid->gridModel()->clear();
}
