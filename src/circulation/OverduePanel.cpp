/*
 * Shows today's overdue list in a grid and acts on it: export, reminder slips printed or saved as
 * PDF, and finding the rows of a scanned code. showList reads through readList and keeps the loans
 * in m_loans in the grid's row order, which findCode depends on. The export and slip actions each
 * read the list again instead of using m_loans, so they show the database as it is when they run,
 * even if the grid is stale.
 */
#include "circulation/OverduePanel.h"

#include "circulation/ReminderSlips.h"
#include "common/Dates.h"
#include "common/Messages.h"
#include "db/Dialect.h"
#include "folder/Workbooks.h"
#include "ui/DataGrid.h"
#include "ui/ExportRun.h"
#include "ui/Guard.h"
#include "ui/Layout.h"
#include "ui/MessageService.h"
#include "ui/ScanGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>

// Each entry names a control, its kind, the frame it sits in, its place and size, caption and
// font, and the member or slot it is tied to, which FormTable::build wires up.
const FormTable::Table& OverduePanel::controls() {
    using namespace FormTable;
    using P = OverduePanel;
    constexpr Font text = songti(10.5);
    // clang-format off
    static const Table table{
        // name             kind          in             left   top  width height caption       font  use
        {"overduePanel",    Panel,        "",             120,    0, 11535, 5535},
        {"overdueGrid",     Grid,         "",             120,  240, 11295, 4515, "",           {},   &P::m_grid},
        {"overdueBar",      Frame,        "",             120, 4800, 11295,  615},
        {"overdueSummary",  Label,        "overdueBar",   120,  200,  6735,  255, "",           text, &P::m_summary},
        {"printSlips",      ColourButton, "overdueBar",  6960,  135,  1455,  375, QT_TRANSLATE_NOOP("OverduePanel", "打印催还单"), {},   &P::printSlips},
        {"saveSlipsPdf",    Button,       "overdueBar",  8520,  135,  1215,  375, QT_TRANSLATE_NOOP("OverduePanel", "存为PDF"),    {},   &P::saveSlipsPdf},
        {"overdueExport",   ColourButton, "overdueBar", 10440,  135,   735,  375, QT_TRANSLATE_NOOP("OverduePanel", "导出"),       {},   &P::exportList},
    };
    // clang-format on
    return table;
}

OverduePanel::OverduePanel(const PanelContext& context, QWidget* parent)
    : QGroupBox(parent), m_context(context) {
    FormTable::build(this, controls());
    // The grid needs the columns of Overdue before showRows, because cells() gives values in that
    // same column order.
    m_grid->setColumns(Overdue::columns());
    // The rows of a card or barcode scanned are chosen, as the cards' reader grid shows them.
    QPalette palette = m_grid->palette();
    // Both the Active and Inactive groups get the highlight, so the rows chosen by a scan stay
    // marked after focus leaves the grid.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, Layout::fromWindowsColor(Layout::highlightColor));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    m_grid->setPalette(palette);
    // Every scan made on this panel goes to findCode and not to any other handler.
    ScanGuard::useScans(this, [this](const QString& code) { findCode(code); });
}

std::optional<QList<Overdue::Loan>> OverduePanel::readList() {
    QList<Overdue::Loan> loans;
    // When guarded reports a failure, the reason has already been shown through the messages, so
    // the caller only has to stop.
    if (!guarded(*m_context.messages, [&] { loans = Overdue::list(m_context.db, Dates::today()); }))
        return std::nullopt;
    return loans;
}

void OverduePanel::showList() {
    const std::optional<QList<Overdue::Loan>> loans = readList();
    if (!loans)
        return;
    // m_loans is replaced together with the grid rows, so a row's position in the grid is its
    // index in m_loans.
    m_loans = *loans;
    QList<GridRows::Row> rows;
    rows.reserve(loans->size());
    for (const Overdue::Loan& loan : *loans)
        rows << Overdue::cells(loan);
    m_grid->showRows(std::move(rows));
    // byReader folds card codes the way the desk compares them, so two cards that differ only in
    // ASCII letter case count as one reader in the summary.
    const qsizetype readers = Overdue::byReader(*loans).size();
    m_summary->setText(Messages::overdueSummary(loans->size(), readers));
}

void OverduePanel::exportList() {
    // The export is refused while its workbook is open, and the user is told why.
    if (Workbooks::isExportWorkbookOpen(m_context.dataDir)) {
        m_context.messages->inform(Messages::exportWorkbookOpen());
        return;
    }
    // Today's date is read once, so the rows and the day in the title block cannot fall on two
    // different dates around midnight.
    const QDate today = Dates::today();
    ExportRun::runList(
        m_context, [&](const QSqlDatabase& db) { return Overdue::list(db, today); },
        [&](spreadsheet::ExportWorkbook& workbook, const QList<Overdue::Loan>& loans) {
            Overdue::write(workbook, loans, today);
        },
        Messages::exportEnd());
}

std::optional<QList<Overdue::Loan>> OverduePanel::loansForSlips() {
    std::optional<QList<Overdue::Loan>> loans = readList();
    // A failed read already returns nothing and has been reported; only an empty list needs its
    // own message here.
    if (loans && loans->isEmpty()) {
        m_context.messages->inform(Messages::noOverdueToPrint());
        return std::nullopt;
    }
    return loans;
}

void OverduePanel::printSlips() {
    const std::optional<QList<Overdue::Loan>> loans = loansForSlips();
    if (!loans)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QCoreApplication::translate("OverduePanel", "图书催还单"));
    // The slip layout is set before the dialog opens, so it is the default the user sees and may
    // change.
    printer.setPageLayout(ReminderSlips::pageLayout()); // the dialog may change it
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QCoreApplication::translate("OverduePanel", "打印催还单"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The list is not empty, so there is at least one reader; 0 pages means painting could not
    // begin on the printer.
    if (ReminderSlips::paint(printer, Overdue::byReader(*loans), Dates::today()) == 0)
        m_context.messages->inform(Messages::cannotPrint(printer.printerName()));
}

void OverduePanel::saveSlipsPdf() {
    const std::optional<QList<Overdue::Loan>> loans = loansForSlips();
    if (!loans)
        return;
    const QDate today = Dates::today();
    const QString suggested =
        QDir(m_context.dataDir).filePath(QStringLiteral("催还单-%1.pdf").arg(Dates::toDisplay(today)));
    QString path = QFileDialog::getSaveFileName(
        this, QCoreApplication::translate("OverduePanel", "催还单存为PDF"), suggested,
        QCoreApplication::translate("OverduePanel", "PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    // A name typed without the extension gets ".pdf" added; any letter case of the extension is
    // accepted as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    if (ReminderSlips::savePdf(path, Overdue::byReader(*loans), today))
        m_context.messages->inform(Messages::slipsSaved(path));
    else
        m_context.messages->inform(Messages::cannotWriteFile(path));
}

void OverduePanel::findCode(const QString& code) {
    // Cards and barcodes are compared after folding, so a scan matches whatever its letter case.
    const QString wanted = Dialect::foldedCode(code);
    QItemSelection found;
    // first holds one more than the position of the first matching row, so 0 can mean that nothing
    // matched.
    int first = 0;
    qsizetype count = 0;
    for (int i = 0; i < m_loans.size(); ++i) {
        const Overdue::Loan& loan = m_loans[i];
        if (Dialect::foldedCode(loan.card) != wanted && Dialect::foldedCode(loan.barcode) != wanted)
            continue;
        const QModelIndex row = m_grid->model()->index(i, 0);
        found.select(row, row);
        ++count;
        if (first == 0)
            first = i + 1;
    }
    // ClearAndSelect with an empty selection also clears an earlier choice when nothing matches.
    m_grid->selectionModel()->select(found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (first == 0) {
        ScanGuard::showNotice(m_grid, Messages::noOverdueOfCode(code));
        return;
    }
    m_grid->selectRow(first);
    ScanGuard::showNotice(m_grid, Messages::overdueOfCode(code, count));
}
