/*
 * Prints reader cards and book barcode labels, either to a printer or to a PDF. controls() lays
 * out the form, binds its boxes, radio buttons and grid to members, and binds its buttons to
 * printCards or printLabels with an Output. open() reads the library's name and loads the reader
 * grid. printCards gathers cards by the checked radio option (range, grid selection or all), saves
 * an edited library name first, and hands painting to output(), which asks for a printer or a file
 * and reports pages and left-out items. Scanned cards select grid rows through chooseByCard.
 */
#include "cards/CardPanel.h"

#include "common/Messages.h"
#include "db/Dialect.h"
#include "rules/LendingRules.h"
#include "rules/ReaderCard.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/Layout.h"
#include "ui/MessageService.h"
#include "ui/ScanGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>

namespace {

// Where the grid shows the card.
int cardColumn() {
    // This is the column of the same column set that loadGrid gives the grid, so chooseByCard and
    // chosenCards read the cell that shows the card.
    return ReaderCards::gridColumns().at(ReaderCards::GridColumn::Card);
}

} // namespace

// The last field of a row is either the member the built control is stored in, or a method with
// the Output it is called with.
const FormTable::Table& CardPanel::controls() {
    using namespace FormTable;
    using enum Output;
    using P = CardPanel;
    constexpr Font button = heiti(10.5, true);
    constexpr Font box = songti(12);
    constexpr Font hint = songti(9);
    constexpr Font caption = songti(9, true);
    // clang-format off
    static const Table table{
        // name                kind          in             left   top  width height caption      font     use
        {"CardPanel",          Panel,        "",             120,    0, 11535, 5535},
        // Reader cards
        {"cardsFrame",         Frame,        "",             120,  120,  4455, 3255, QT_TRANSLATE_NOOP("CardPanel", "借阅证")},
        {"libraryNameLabel",   Caption,      "cardsFrame",   120,  360,   855,  375, QT_TRANSLATE_NOOP("CardPanel", "馆名："),    box},
        {"libraryName",        Box,          "cardsFrame",   960,  300,  3375,  405, "",          box,     &P::m_library},
        {"allReaders",         Radio,        "cardsFrame",   120,  840,  1455,  330, QT_TRANSLATE_NOOP("CardPanel", "全部读者"),  {},      &P::m_allReaders},
        {"chosenReaders",      Radio,        "cardsFrame",   120, 1200,  2775,  330, QT_TRANSLATE_NOOP("CardPanel", "右边读者表中选中的读者"), {},      &P::m_chosenReaders},
        {"readerRange",        Radio,        "cardsFrame",   120, 1560,  1095,  330, QT_TRANSLATE_NOOP("CardPanel", "序号从"),    {},      &P::m_readerRange},
        {"readersFrom",        Box,          "cardsFrame",  1200, 1530,  1095,  375, "",          box,     &P::m_readersFrom},
        {"readersToLabel",     Label,        "cardsFrame",  2400, 1590,   375,  330, QT_TRANSLATE_NOOP("CardPanel", "到")},
        {"readersTo",          Box,          "cardsFrame",  2760, 1530,  1095,  375, "",          box,     &P::m_readersTo},
        {"printCards",         ColourButton, "cardsFrame",   120, 2100,  1095,  375, QT_TRANSLATE_NOOP("CardPanel", "打印"),      button,  {&P::printCards, Printer}},
        {"cardsToPdf",         ColourButton, "cardsFrame",  1320, 2100,  1455,  375, QT_TRANSLATE_NOOP("CardPanel", "保存为PDF"), button,  {&P::printCards, Pdf}},
        {"cardsHint",          Label,        "cardsFrame",   120, 2640,  4200,  495, QT_TRANSLATE_NOOP("CardPanel", "卡片 85.6×54 毫米，每张A4纸10张，沿页边的裁切线裁开。"), hint},
        // Book labels
        {"labelsFrame",        Frame,        "",             120, 3480,  4455, 1935, QT_TRANSLATE_NOOP("CardPanel", "书籍条形码标签")},
        {"labelsHint",         Label,        "labelsFrame",  120,  360,  4200,  495, QT_TRANSLATE_NOOP("CardPanel", "条形码不是ISBN的书籍（如 B-0001），印在A4标签纸上，每页3×8张。"), hint},
        {"labelsFromLabel",    Label,        "labelsFrame",  120,  900,  1095,  330, QT_TRANSLATE_NOOP("CardPanel", "序号从")},
        {"labelsFrom",         Box,          "labelsFrame", 1200,  840,  1095,  375, "",          box,     &P::m_labelsFrom},
        {"labelsToLabel",      Label,        "labelsFrame", 2400,  900,   375,  330, QT_TRANSLATE_NOOP("CardPanel", "到")},
        {"labelsTo",           Box,          "labelsFrame", 2760,  840,  1095,  375, "",          box,     &P::m_labelsTo},
        {"printLabels",        ColourButton, "labelsFrame",  120, 1380,  1095,  375, QT_TRANSLATE_NOOP("CardPanel", "打印"),      button,  {&P::printLabels, Printer}},
        {"labelsToPdf",        ColourButton, "labelsFrame", 1320, 1380,  1455,  375, QT_TRANSLATE_NOOP("CardPanel", "保存为PDF"), button,  {&P::printLabels, Pdf}},
        // The readers to choose from: a click chooses a row, another lets it go.
        {"cardReadersCaption", Label,        "",            4680,  150,  6735,  255, QT_TRANSLATE_NOOP("CardPanel", "读者表（点击一行选中，再点击取消）"), caption},
        {"cardReaders",        Grid,         "",            4680,  420,  6735, 4995, "",          {},      &P::m_grid},
    };
    // clang-format on
    return table;
}

CardPanel::CardPanel(const PanelContext& context, QWidget* parent) : QGroupBox(parent), m_context(context) {
    // build creates the controls and fills the members named in controls(). Every member used
    // below is set only after this call.
    FormTable::build(this, controls());
    m_readersFrom->setAccessibleName(QCoreApplication::translate("CardPanel", "读者序号从"));
    m_readersTo->setAccessibleName(QCoreApplication::translate("CardPanel", "读者序号到"));
    // All readers is the choice until something else is picked.
    m_allReaders->setChecked(true);
    m_labelsFrom->setAccessibleName(QCoreApplication::translate("CardPanel", "书籍序号从"));
    m_labelsTo->setAccessibleName(QCoreApplication::translate("CardPanel", "书籍序号到"));

    m_grid->setConnection(context.db);
    // MultiSelection lets each click add or drop a row, as the caption above the grid says. Whole
    // rows are selected, so chosenCards can read selectedRows.
    m_grid->setSelectionMode(QAbstractItemView::MultiSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    QPalette palette = m_grid->palette();
    // The inactive group gets the same highlight, so chosen rows still show once focus leaves the
    // grid.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, Layout::fromWindowsColor(Layout::highlightColor));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    m_grid->setPalette(palette);

    // Typing a number chooses the range.
    connect(m_readersFrom, &QLineEdit::textEdited, m_readerRange,
            [this] { m_readerRange->setChecked(true); });
    connect(m_readersTo, &QLineEdit::textEdited, m_readerRange, [this] { m_readerRange->setChecked(true); });
    // Choosing a reader in the grid chooses the chosen readers.
    connect(m_grid, &DataGrid::clicked, m_chosenReaders, [this] { m_chosenReaders->setChecked(true); });
    // A card scanned on the panel chooses its reader as a click does.
    ScanGuard::useScans(this, [this](const QString& code) { chooseByCard(code); });
}

void CardPanel::open() {
    // The library's name as the database holds it now: another desk may have changed it.
    if (guarded(*m_context.messages, [&] { m_shownLibrary = LendingRules::libraryName(m_context.db); }))
        m_library->setText(m_shownLibrary);
    // The grid is reloaded whether or not the name could be read.
    loadGrid();
}

void CardPanel::loadGrid() {
    guarded(*m_context.messages, [&] {
        m_grid->setStatement(ReaderCards::gridStatement());
        m_grid->setColumns(ReaderCards::gridColumns());
        m_grid->refresh();
    });
    // Nobody is chosen after a reading: rows may have moved.
    m_grid->selectionModel()->clearSelection();
}

void CardPanel::chooseByCard(const QString& code) {
    if (!ReaderCard::isCard(code)) {
        ScanGuard::showNotice(m_grid, Messages::scanIsNoCard(code));
        return;
    }
    // The scanned code and each stored card are both passed through Dialect::foldedCode, so a
    // match follows that folding rather than exact text.
    const QString wanted = Dialect::foldedCode(code);
    int found = 0;
    QString card; // as stored
    const int cardShown = cardColumn();
    guarded(*m_context.messages, [&] {
        const int rows = m_grid->rowCountAll();
        // Grid rows for text() start at 1. The first match stops the loop, leaving card as stored
        // in that row.
        for (int row = 1; row <= rows && found == 0; ++row) {
            card = m_grid->text(row, cardShown);
            if (Dialect::foldedCode(card) == wanted)
                found = row;
        }
    });
    if (found == 0) {
        ScanGuard::showNotice(m_grid, Messages::noReaderWithCard(code));
        return;
    }
    // Chosen, and kept chosen when it was: a scan picks, it does not let go.
    const QModelIndex row = m_grid->model()->index(found - 1, 0);
    m_grid->selectionModel()->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_grid->scrollTo(row);
    m_chosenReaders->setChecked(true);
    // The notice names the card as stored, which can differ from the scanned text that matched it
    // after folding.
    ScanGuard::showNotice(m_grid, Messages::readerChosenByCard(card));
}

QStringList CardPanel::chosenCards() const {
    // selectedRows promises no order. Sorting prints the cards in grid order, whatever order they
    // were clicked in.
    QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    const int cardShown = cardColumn();
    QStringList cards;
    for (const QModelIndex& index : rows)
        cards << m_grid->text(index.row() + 1, cardShown);
    return cards;
}

// Fills cards by the checked radio, tested in the order range, chosen, all. It returns false when
// printing must stop: a bad range, no reader chosen, chosen cards not accepted, or a failed read.
bool CardPanel::gatherCards(QList<ReaderCards::Card>& cards) {
    MessageService& messages = *m_context.messages;
    if (m_readerRange->isChecked()) {
        const std::optional<ReaderCards::NumberRange> range =
            ReaderCards::range(m_readersFrom->text(), m_readersTo->text());
        if (!range) {
            messages.inform(Messages::badNumberRange());
            return false;
        }
        return guarded(messages, [&] { cards = ReaderCards::readersInRange(m_context.db, *range); });
    }
    if (m_chosenReaders->isChecked()) {
        const QStringList chosen = chosenCards();
        if (chosen.isEmpty()) {
            messages.inform(Messages::noReaderChosen());
            return false;
        }
        ReaderCards::Chosen found;
        if (!guarded(messages, [&] { found = ReaderCards::readersWithCards(m_context.db, chosen); }))
            return false;
        // When readersWithCards does not accept the chosen cards, its message is shown and the
        // grid is reloaded. Reloading clears the selection, so the choice is made again from
        // current rows.
        if (!found.done()) {
            messages.inform(found.message);
            loadGrid();
            return false;
        }
        cards = found.cards;
        return true;
    }
    // Neither range nor chosen is checked, so every reader is taken.
    return guarded(messages, [&] { cards = ReaderCards::allReaders(m_context.db); });
}

void CardPanel::printCards(Output where) {
    const QString library = m_library->text().trimmed();
    // The trimmed box text is compared with the name last read or saved, so an unchanged box
    // writes nothing.
    if (library != m_shownLibrary) {
        // The library's from now on, on every desk. Printed all the same: the
        // name is on the cards even when it can't be kept.
        if (guarded(*m_context.messages, [&] { LendingRules::setLibraryName(m_context.db, library); }))
            m_shownLibrary = library;
    }
    QList<ReaderCards::Card> cards;
    // Gathering comes after the save, so a failed gather still keeps the new name.
    if (!gatherCards(cards))
        return;
    if (cards.isEmpty()) {
        m_context.messages->inform(Messages::nothingToPrint());
        return;
    }
    // The lambdas capture cards and library by reference. output calls them before it returns, so
    // both are still alive. true passes cards as true to leftOutMessage.
    output(
        where, QCoreApplication::translate("CardPanel", "打印借阅证"), QStringLiteral("借阅证.pdf"), true,
        [&](QPagedPaintDevice& device) { return CardSheets::paintCards(device, cards, library); },
        [&](const QString& path) { return CardSheets::cardsToPdf(path, cards, library); });
}

void CardPanel::printLabels(Output where) {
    MessageService& messages = *m_context.messages;
    const std::optional<ReaderCards::NumberRange> range =
        ReaderCards::range(m_labelsFrom->text(), m_labelsTo->text());
    // The same range rule as for reader cards applies, with the same message when the boxes don't
    // make a range.
    if (!range) {
        messages.inform(Messages::badNumberRange());
        return;
    }
    QList<ReaderCards::Label> labels;
    if (!guarded(messages, [&] { labels = ReaderCards::labelsInRange(m_context.db, *range); }))
        return;
    if (labels.isEmpty()) {
        messages.inform(Messages::nothingToPrint());
        return;
    }
    // false is passed to leftOutMessage as cards, because these are book labels.
    output(
        where, QCoreApplication::translate("CardPanel", "打印书籍标签"), QStringLiteral("书籍标签.pdf"),
        false, [&](QPagedPaintDevice& device) { return CardSheets::paintLabels(device, labels); },
        [&](const QString& path) { return CardSheets::labelsToPdf(path, labels); });
}

// The shared end of both print commands. where picks a PDF file or a printer, paint or toPdf does
// the drawing, and the result is told through messages.
void CardPanel::output(Output where, const QString& title, const QString& fileName, bool cards,
                       const std::function<CardSheets::Printed(QPagedPaintDevice&)>& paint,
                       const std::function<CardSheets::Printed(const QString&)>& toPdf) {
    MessageService& messages = *m_context.messages;
    CardSheets::Printed printed;
    QString path;
    if (where == Output::Pdf) {
        // The dialog opens in the data folder with the suggested file name, and
        // DontUseNativeDialog selects Qt's own dialog.
        path = QFileDialog::getSaveFileName(this, title, QDir(m_context.dataDir).filePath(fileName),
                                            QCoreApplication::translate("CardPanel", "PDF 文件 (*.pdf)"),
                                            nullptr, QFileDialog::DontUseNativeDialog);
        // A cancelled file dialog gives an empty path: nothing is written and nothing is said.
        if (path.isEmpty())
            return;
        // For example, a typed 借阅证 becomes 借阅证.pdf, while a name ending in .PDF is kept as it is.
        if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            path += QStringLiteral(".pdf");
        printed = toPdf(path);
    } else {
        // A4 portrait in full-page mode, so the painter's origin is the paper's corner rather than
        // the printable margin.
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setFullPage(true);
        printer.setDocName(title);
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(title);
        // A cancelled print dialog returns without painting or a message.
        if (dialog.exec() != QDialog::Accepted)
            return;
        printed = paint(printer);
    }
    // On failure the message is shown, followed by what was left out when leftOutMessage has
    // something to say.
    if (!printed.done()) {
        const QString leftOut = CardSheets::leftOutMessage(printed, cards);
        messages.inform(leftOut.isEmpty() ? printed.message : printed.message + QLatin1Char('\n') + leftOut);
        return;
    }
    // Only a PDF gets the written-file message with its page count. A printer run says something
    // only when items were left out.
    QString done = path.isEmpty() ? QString() : Messages::pdfWritten(path, printed.pages);
    const QString leftOut = CardSheets::leftOutMessage(printed, cards);
    if (!leftOut.isEmpty())
        done = done.isEmpty() ? leftOut : done + QLatin1Char('\n') + leftOut;
    if (!done.isEmpty())
        messages.inform(done);
}
