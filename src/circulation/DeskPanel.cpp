#include "circulation/DeskPanel.h"

#include "common/Dates.h"
#include "common/Messages.h"
#include "db/Sql.h"
#include "rules/CopyMarks.h"
#include "rules/ReaderCard.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"
#include "ui/Pause.h"
#include "ui/ScanGuard.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

const FormTable::Table& DeskPanel::controls() {
    using namespace FormTable;
    using P = DeskPanel;
    constexpr Font scan = songti(12);
    constexpr Font hint = songti(9, true);
    constexpr Font word = songti(24, true);
    constexpr Font mark = songti(21.75, true);
    constexpr Font button = heiti(10.5, true);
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
        // The current reader's category and the copies held against its limit (shown while a reader is current).
        {"deskReaderCategory", Label, "Frame5", 5400,  675,  5775,  255, "",           hint, &P::m_readerCategory},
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
        {"deskDueCaption", Label,    "Frame6",   120, 2400,  1200,  330, QT_TRANSLATE_NOOP("DeskPanel", "应还日期：")},
        {"deskDueOn",    Label,      "Frame6",  1320, 2400,  1695,  330, "",           {},   &P::m_dueOn},
        // The operation indicator. The word is wider than the layout's 1215, which holds two of
        // its 24-point characters and not the three of 未识别; still clear of the two marks.
        {"Frame7",       Frame,      "",         120, 3840,  3255, 1575, "",           {},   &P::m_operation},
        {"Label18",      Label,      "Frame7",   840,  480,  1575,  495, "",           word, &P::m_operationWord},
        {"Label25",      Label,      "Frame7",   240,  840,   495,  495, QT_TRANSLATE_NOOP("DeskPanel", "左"),         mark, &P::m_lendMark},
        {"Label26",      Label,      "Frame7",  2520,  840,   495,  495, QT_TRANSLATE_NOOP("DeskPanel", "右"),         mark, &P::m_returnMark},
        // The book just taken back came back damaged.
        {"deskDamaged",  Button,     "Frame7",  1020, 1080,  1215,  375, QT_TRANSLATE_NOOP("DeskPanel", "损坏"),       button, {&P::m_damaged, &P::markDamaged}},
        // The reader's loans, and what is done to the loan chosen in them
        {"Frame8",       Frame,      "",        3480, 1080,  7935, 4335, "",           {},   &P::m_loansFrame},
        {"MSHFlexGrid2", Grid,       "Frame8",     0,  120,  7935, 3750, "",           {},   {&P::m_grid, &P::chooseLoan}},
        {"deskRenew",    Button,     "Frame8",   120, 3915,  1455,  375, QT_TRANSLATE_NOOP("DeskPanel", "续借 (F6)"),  button, {&P::m_renew, &P::renewLoan}},
        {"deskLost",     Button,     "Frame8",  1695, 3915,  1215,  375, QT_TRANSLATE_NOOP("DeskPanel", "遗失"),       button, {&P::m_lost, &P::markLost}},
        // Returning a pile from the return box: every book scanned goes back, whoever holds it.
        {"deskUndo",     Button,     "Frame8",  3030, 3915,  1215,  375, QT_TRANSLATE_NOOP("DeskPanel", "撤销"),       button, {&P::m_undo, &P::undoLast}},
        {"deskReturnOnly", CheckBox, "Frame8",  4365, 3945,  1215,  315, QT_TRANSLATE_NOOP("DeskPanel", "只还书"),     button, {&P::m_returnOnlyBox, &P::toggleReturnOnly}},
        {"deskReturnOnlyShown", Label, "Frame8", 5640, 3960,  2175,  315, QT_TRANSLATE_NOOP("DeskPanel", "只还书中：不借书"), heiti(10.5, true).inRed(), &P::m_returnOnlyShown},
    };
    // clang-format on
    return table;
}

DeskPanel::DeskPanel(const PanelContext& context, QWidget* parent)
    : QGroupBox(parent), m_context(context), m_desk(context.db),
      m_repeats(context.settings.repeatGuardMilliseconds) {
    FormTable::build(this, controls());
    m_lendMark->hide();
    m_returnMark->hide();
    m_damaged->setEnabled(false);
    m_returnOnlyShown->hide(); // off when the program starts
    m_clock.start();
    // The loans are read again after every lend and return the desk writes.
    m_grid->readThrough(context.db);
    m_grid->readScreenfulFirst();
    m_grid->setColumns(Desk::loanColumns());
    m_grid->gridModel()->setRedRows(
        [](const GridRows::Row& loan) { return Desk::isOverdue(QVariantList(loan), Dates::today()); });
    // F6, which a scanner never types, wherever the focus is on the desk.
    auto* renew = new QShortcut(QKeySequence(Qt::Key_F6), this);
    renew->setContext(Qt::WidgetWithChildrenShortcut);
    connect(renew, &QShortcut::activated, this, &DeskPanel::renewLoan);
    // Ctrl+Z while the desk is shown: 撤销 (in the scan box too, see eventFilter).
    auto* undo = new QShortcut(QKeySequence::Undo, this);
    undo->setContext(Qt::WidgetWithChildrenShortcut);
    connect(undo, &QShortcut::activated, this, &DeskPanel::undoLast);
    m_scanBox->installEventFilter(this);
    for (QGroupBox* part : {m_scanLine, m_bookDetails, m_operation, m_loansFrame})
        part->hide();
}

void DeskPanel::showParts() {
    for (QGroupBox* part : {m_scanLine, m_bookDetails, m_operation, m_loansFrame})
        part->show();
}

void DeskPanel::clearScanBox() {
    m_scanBox->clear();
    m_scanBox->setFocus();
}

void DeskPanel::loadLoans(const QString& readerCard) {
    m_grid->setStatement(Desk::loansStatement(Dialect::of(m_context.db)), Desk::loansValues(readerCard));
    m_grid->refresh();
    m_chosenLoan = 0;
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
    if (ReaderCard::isCard(code) && m_returnOnly) {
        ScanGuard::showNotice(m_scanBox, Messages::returnOnlyCardIgnored(code));
        m_scanBox->clear();
        return;
    }
    if (!ReaderCard::isCard(code) && m_repeats.isRepeat(code, m_clock.elapsed())) {
        // The same barcode read again a moment after it lent or returned a
        // book: a scanner that read twice, not a second action.
        ScanGuard::showNotice(m_scanBox, Messages::repeatedReadIgnored(code));
        m_scanBox->clear();
        return;
    }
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
        showCategory(*reader);
        clearScanBox();
        return;
    }
    if (m_returnOnly) {
        returnFromHolder(code);
        return;
    }
    if (m_currentReader.card.isEmpty()) {
        messages.inform(Messages::noCurrentReader());
        clearScanBox();
        return;
    }
    m_bookPending = true;
    clearBook();
    const Desk::Scan done = m_desk.scanBarcode(code, m_currentReader, [&](Desk::Action action) {
        m_action = action == Desk::Action::Lend ? Messages::actionLend() : Messages::actionReturn();
    });
    m_bookPending = false;
    m_action = Messages::actionReadLoans();
    showScan(done);
    if (done.done()) {
        m_repeats.wrote(code, m_clock.elapsed()); // the desk is ready again now
        remember(done);
    }
}

// 只还书: the book back from whoever holds it; nothing lent, the current
// reader (if any) left as they were.
void DeskPanel::returnFromHolder(const QString& code) {
    m_action = Messages::actionReturn();
    m_bookPending = true;
    clearBook();
    const Desk::Scan done = m_desk.returnFromHolder(code);
    m_bookPending = false;
    if (done.outcome == Desk::Outcome::OnShelf) {
        ScanGuard::showNotice(m_scanBox, done.message);
        m_scanBox->clear();
        return;
    }
    if (!done.done()) {
        m_context.messages->inform(done.message);
        clearScanBox();
        return;
    }
    m_operationWord->setText(Messages::wordReturned());
    m_lendMark->hide();
    m_returnMark->show();
    showCopy(done.copy);
    m_returnedOn->setText(Dates::toDisplay(done.copy.returnedOn));
    m_justReturned = done.copy.id;
    m_damaged->setEnabled(true);
    Pause::wait(m_context.settings.pauseMilliseconds);
    m_action = Messages::actionReadLoans();
    if (!m_currentReader.card.isEmpty())
        loadLoans(m_currentReader.card);
    clearScanBox();
    m_repeats.wrote(code, m_clock.elapsed());
    remember(done);
}

void DeskPanel::remember(const Desk::Result& done) {
    m_undoable.append(done);
    if (m_undoable.size() > undoDepth)
        m_undoable.removeFirst();
}

void DeskPanel::undoLast() {
    if (!m_loansFrame->isVisible())
        return;
    guarded(*m_context.messages, Messages::actionUndo(), [&] {
        if (m_undoable.isEmpty()) {
            ScanGuard::showNotice(m_scanBox, Messages::nothingToUndo());
            m_scanBox->clear();
            m_scanBox->setFocus();
            return;
        }
        // Taken off the list whatever comes of it: an action that can't be
        // undone now never can be.
        const Desk::Result last = m_undoable.takeLast();
        const Desk::Result undone = m_desk.undo(last);
        if (!undone.done()) {
            m_context.messages->inform(undone.message);
        } else {
            const Desk::Copy& copy = last.copy;
            QString said;
            int heldChange = 0;
            switch (last.outcome) {
            case Desk::Outcome::Lent:
                said = Messages::undoneLend(copy.title, copy.barcode, last.card);
                heldChange = -1;
                break;
            case Desk::Outcome::Returned:
                said = Messages::undoneReturn(copy.title, copy.barcode, last.card);
                heldChange = 1;
                break;
            case Desk::Outcome::Renewed:
                said = Messages::undoneRenewal(copy.title, copy.barcode, Dates::toDisplay(last.dueBefore));
                break;
            default:
                said = Messages::undoneLostMark(copy.title, copy.barcode);
                heldChange = 1;
                break;
            }
            m_operationWord->setText(Messages::wordUndone());
            m_lendMark->hide();
            m_returnMark->hide();
            clearBook();
            showCopy(copy);
            if (Dialect::foldedCode(last.card) != Dialect::foldedCode(m_currentReader.card))
                heldChange = 0;
            if (!m_currentReader.card.isEmpty())
                refreshReader(heldChange);
            ScanGuard::showNotice(m_scanBox, said);
            m_scanBox->clear();
            m_scanBox->setFocus();
            return;
        }
        if (!m_currentReader.card.isEmpty())
            refreshReader(0);
        clearScanBox();
    });
}

bool DeskPanel::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+Z in the scan box is the desk's 撤销, not the box's own undo.
    if (watched == m_scanBox &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo)) {
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            undoLast();
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

void DeskPanel::toggleReturnOnly() {
    m_returnOnly = m_returnOnlyBox->isChecked();
    m_returnOnlyShown->setVisible(m_returnOnly);
    clearScanBox();
}

void DeskPanel::afterFailure() {
    // A lending or return that failed has been rolled back: the indicator and
    // the book details must not show it as done.
    if (m_bookPending) {
        m_operationWord->clear();
        m_lendMark->hide();
        m_returnMark->hide();
        clearBook();
    }
    // Ready for the next scan, as after every other scan.
    clearScanBox();
}

void DeskPanel::clearBook() {
    for (QLabel* value : {m_barcode, m_title, m_lentOn, m_price, m_returnedOn, m_dueOn})
        value->clear();
    m_justReturned = 0;
    m_damaged->setEnabled(false);
}

void DeskPanel::showCopy(const Desk::Copy& copy) {
    m_barcode->setText(copy.barcode);
    m_title->setText(copy.title);
    m_lentOn->setText(Dates::toDisplay(copy.lentOn));
    m_price->setText(copy.price);
    m_dueOn->setText(Dates::toDisplay(copy.dueOn));
}

void DeskPanel::showCategory(const Desk::Reader& reader) {
    m_readerCategory->setText(
        Messages::readerCategoryShown(reader.category, reader.held, reader.mostCopies.value_or(-1)));
}

void DeskPanel::refreshReader(int heldChange) {
    // The count shown moves with this desk's own lends and returns, with no
    // statement more for each; the card's next scan reads it anew.
    m_currentReader.held = std::max(0, m_currentReader.held + heldChange);
    showCategory(m_currentReader);
    loadLoans(m_currentReader.card);
}

void DeskPanel::chooseLoan() {
    const int row = m_grid->currentRow();
    m_chosenLoan = row;
    m_grid->highlightRow(row);
}

std::optional<Desk::SeenLoan> DeskPanel::loanToActOn() const {
    const auto rowValues = [this](int row) {
        QVariantList values;
        for (int column = 0; column <= Desk::loanKeyColumn; ++column)
            values << m_grid->value(row, column);
        return values;
    };
    const int returnedOn = Desk::loanColumns().at(Desk::LoanColumn::ReturnedOn);
    const int barcode = Desk::loanColumns().at(Desk::LoanColumn::Barcode);
    if (m_chosenLoan > 0 && m_grid->hasRow(m_chosenLoan)) {
        const QVariantList row = rowValues(m_chosenLoan);
        if (Sql::textOf(row.value(returnedOn)).isEmpty())
            return Desk::seenLoan(row);
        return std::nullopt;
    }
    // None chosen: the open loan of the book shown last.
    if (m_barcode->text().isEmpty() || !m_returnedOn->text().isEmpty())
        return std::nullopt;
    for (int row = 1; m_grid->hasRow(row); ++row) {
        const QVariantList values = rowValues(row);
        if (!Sql::textOf(values.value(returnedOn)).isEmpty())
            break; // open loans come first
        if (Dialect::foldedCode(Sql::textOf(values.value(barcode))) == Dialect::foldedCode(m_barcode->text()))
            return Desk::seenLoan(values);
    }
    return std::nullopt;
}

// What came of a renewal or a lost mark: the indicator and the book, or the
// refusal; the loans grid anew either way.
void DeskPanel::showLoanAction(const Desk::Result& done, const QString& word) {
    if (done.outcome == Desk::Outcome::ReaderGone) {
        clearReader(Messages::noReaderAtDesk());
        m_context.messages->inform(done.message);
        clearScanBox();
        return;
    }
    if (done.done()) {
        remember(done);
        m_operationWord->setText(word);
        m_lendMark->hide();
        m_returnMark->hide();
        clearBook();
        showCopy(done.copy);
        if (done.outcome == Desk::Outcome::MarkedLost)
            m_returnedOn->setText(Dates::toDisplay(done.copy.returnedOn));
    } else {
        m_context.messages->inform(done.message);
    }
    refreshReader(done.outcome == Desk::Outcome::MarkedLost ? -1 : 0);
    clearScanBox();
}

std::optional<Desk::SeenLoan> DeskPanel::chosenLoan() {
    std::optional<Desk::SeenLoan> loan = loanToActOn();
    if (!loan) {
        m_context.messages->inform(Messages::noLoanChosen());
        clearScanBox();
    }
    return loan;
}

void DeskPanel::renewLoan() {
    if (m_currentReader.card.isEmpty() || !m_loansFrame->isVisible())
        return;
    guarded(*m_context.messages, Messages::actionRenew(), [&] {
        if (const std::optional<Desk::SeenLoan> loan = chosenLoan())
            showLoanAction(m_desk.renew(*loan, m_currentReader), Messages::wordRenewed());
    });
}

void DeskPanel::markLost() {
    if (m_currentReader.card.isEmpty())
        return;
    guarded(*m_context.messages, Messages::actionMarkLost(), [&] {
        const std::optional<Desk::SeenLoan> loan = chosenLoan();
        if (!loan)
            return;
        const int row = m_chosenLoan;
        const Columns::Table<Desk::LoanColumn>& columns = Desk::loanColumns();
        QString title = m_title->text();
        QString barcode = m_barcode->text();
        QString price = m_price->text();
        if (row > 0) {
            title = m_grid->text(row, columns.at(Desk::LoanColumn::Title));
            barcode = m_grid->text(row, columns.at(Desk::LoanColumn::Barcode));
            price = m_grid->text(row, columns.at(Desk::LoanColumn::Price));
        }
        if (!m_context.messages->ask(Messages::askLost(title, barcode, price))) {
            clearScanBox();
            return;
        }
        showLoanAction(m_desk.markLost(*loan, m_currentReader), Messages::wordLost());
    });
}

void DeskPanel::markDamaged() {
    guarded(*m_context.messages, Messages::actionMarkDamaged(), [&] {
        if (m_justReturned == 0) {
            m_context.messages->inform(Messages::noBookJustReturned());
            clearScanBox();
            return;
        }
        const Verdict marked = CopyMarks(m_context.db).damagedAtDesk(m_justReturned);
        if (!marked.done()) {
            m_context.messages->inform(marked.message);
        } else {
            m_operationWord->setText(Messages::wordDamaged());
            m_returnMark->hide();
            m_justReturned = 0;
            m_damaged->setEnabled(false);
        }
        clearScanBox();
    });
}

// Every copy of the barcode on the shelf is lost or damaged: the desk says
// so, and when one is lost, asks whether it has been found.
void DeskPanel::offerFound(const Desk::Scan& scan) {
    MessageService& messages = *m_context.messages;
    messages.inform(scan.message);
    if (scan.lostCopy != 0 && messages.ask(Messages::askFound(scan.copy.title, scan.copy.barcode))) {
        const Verdict found = CopyMarks(m_context.db).found(scan.lostCopy);
        messages.inform(found.done() ? Messages::copyFound(scan.copy.title, scan.copy.barcode)
                                     : found.message);
    }
    clearScanBox();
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
    if (scan.outcome == Desk::Outcome::Unavailable) {
        offerFound(scan);
        return;
    }
    if (!scan.done()) {
        m_context.messages->inform(scan.message);
        clearScanBox();
        return;
    }
    showCopy(scan.copy);
    if (scan.outcome == Desk::Outcome::Returned) {
        m_returnedOn->setText(Dates::toDisplay(scan.copy.returnedOn));
        m_justReturned = scan.copy.id;
        m_damaged->setEnabled(true);
    }
    Pause::wait(m_context.settings.pauseMilliseconds);
    refreshReader(scan.outcome == Desk::Outcome::Lent ? 1 : -1);
    clearScanBox();
}

void DeskPanel::clearReader(const QString& why) {
    m_currentReader = {};
    m_chosenLoan = 0;
    for (QLabel* shown : {m_readerCard, m_readerName, m_readerSex, m_readerCategory})
        shown->clear();
    m_readerState->setText(why);
    m_grid->gridModel()->clear();
}
