/*
 * Runs a stocktake from one panel. FormTable::build makes the widgets from the controls table and
 * ties the buttons and the scan box to the member slots. The panel keeps two pieces of state.
 * m_session is the latest session read through m_stocktake, and m_view is the view the grid shows.
 * readState rereads m_session and redraws the session text and the totals, and the actions call
 * it, showTotals or showView afterwards so the labels follow the database. Database work runs
 * inside guarded with the context's messages. Most actions end by putting the focus back into the
 * scan box.
 */
#include "stocktake/StocktakePanel.h"

#include "common/Messages.h"
#include "folder/Workbooks.h"
#include "stocktake/StocktakeExport.h"
#include "ui/DataGrid.h"
#include "ui/ExportRun.h"
#include "ui/Guard.h"
#include "ui/Layout.h"
#include "ui/MessageService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Gives the grid caption's name for a view. View::All, and any value not listed here, falls
// through to 盘点结果.
QString viewName(Stocktake::View view) {
    switch (view) {
    case Stocktake::View::Missing:
        return QCoreApplication::translate("StocktakePanel", "缺失的书籍（已扫描少于应在架）");
    case Stocktake::View::Surplus:
        return QCoreApplication::translate("StocktakePanel", "多出的书籍（已扫描多于应在架）");
    case Stocktake::View::Unknown:
        return QCoreApplication::translate("StocktakePanel", "未识别的条形码");
    case Stocktake::View::All:
        break;
    }
    return QCoreApplication::translate("StocktakePanel", "盘点结果");
}

} // namespace

// Each row names a control, its kind, the row it sits in (empty for the panel itself), its place
// and size, its caption and font, and its use. The use is the member the control fills, a member
// with the slot it calls, or a slot with the view it passes. The table is built once and shared by
// every panel.
const FormTable::Table& StocktakePanel::controls() {
    using namespace FormTable;
    using enum Stocktake::View;
    using P = StocktakePanel;
    constexpr Font button = heiti(10.5, true);
    constexpr Font hint = songti(9, true);
    constexpr Font scan = songti(12);
    // clang-format off
    static const Table table{
        // name                         kind          in                    left   top  width height caption       font       use
        {"StocktakePanel",              Panel,        "",                    120,    0, 11535, 5535},
        // The stocktake under way
        {"stocktakeState",              Frame,        "",                    120,  120,  3480, 1155, QT_TRANSLATE_NOOP("StocktakePanel", "盘点")},
        {"stocktakeStateText",          Label,        "stocktakeState",      120,  330,  3240,  375, "",           {},        &P::m_state},
        {"startStocktake",              Button,       "stocktakeState",      120,  720,  1215,  375, QT_TRANSLATE_NOOP("StocktakePanel", "开始盘点"),   button,    {&P::m_start, &P::startStocktake}},
        {"endStocktake",                Button,       "stocktakeState",     1440,  720,  1215,  375, QT_TRANSLATE_NOOP("StocktakePanel", "结束盘点"),   button,    {&P::m_end, &P::endStocktake}},
        // The scan line
        {"stocktakeScanLine",           Frame,        "",                    120, 1320,  3480,  975},
        {"stocktakeScanLabel",          Caption,      "stocktakeScanLine",   120,  300,  1095,  375, QT_TRANSLATE_NOOP("StocktakePanel", "盘点扫描框")},
        {"stocktakeScanBox",            CodeBox,      "stocktakeScanLine",  1200,  240,  2160,  405, "",           scan,      {&P::m_scanBox, &P::onScan}},
        {"stocktakeScanHint",           Label,        "stocktakeScanLine",  1440,  690,  1935,  255, QT_TRANSLATE_NOOP("StocktakePanel", "手工输入以回车键确认"), hint},
        // The last barcode scanned
        {"stocktakeLast",               Frame,        "",                    120, 2400,  3480, 1515, QT_TRANSLATE_NOOP("StocktakePanel", "最近扫描")},
        {"stocktakeLastBarcodeCaption", Label,        "stocktakeLast",       120,  300,  1095,  375, QT_TRANSLATE_NOOP("StocktakePanel", "条形码：")},
        {"stocktakeLastBarcode",        Label,        "stocktakeLast",      1200,  360,  2160,  375, "",           {},        &P::m_lastBarcode},
        {"stocktakeLastTitleCaption",   Label,        "stocktakeLast",       120,  750,  1095,  375, QT_TRANSLATE_NOOP("StocktakePanel", "书  名：")},
        {"stocktakeLastTitle",          Label,        "stocktakeLast",      1200,  750,  2160,  375, "",           {},        &P::m_lastTitle},
        {"stocktakeLastCountsCaption",  Label,        "stocktakeLast",       120, 1140,  1095,  375, QT_TRANSLATE_NOOP("StocktakePanel", "本书：")},
        {"stocktakeLastCounts",         Label,        "stocktakeLast",      1200, 1140,  2160,  375, "",           {},        &P::m_lastCounts},
        // Totals
        {"stocktakeTotals",             Frame,        "",                    120, 3960,  3480, 1455, QT_TRANSLATE_NOOP("StocktakePanel", "合计")},
        {"stocktakeScansCaption",       Label,        "stocktakeTotals",     120,  330,  1095,  375, QT_TRANSLATE_NOOP("StocktakePanel", "已扫描：")},
        {"stocktakeScans",              Label,        "stocktakeTotals",    1200,  330,  2160,  375, "",           {},        &P::m_totalScans},
        {"stocktakeUnknownCaption",     Label,        "stocktakeTotals",     120,  690,  1095,  375, QT_TRANSLATE_NOOP("StocktakePanel", "未识别：")},
        {"stocktakeUnknown",            Label,        "stocktakeTotals",    1200,  690,  2160,  375, "",           redText(), &P::m_totalUnknown},
        {"stocktakeOnShelfCaption",     Label,        "stocktakeTotals",     120, 1080,  1095,  375, QT_TRANSLATE_NOOP("StocktakePanel", "应在架：")},
        {"stocktakeOnShelf",            Label,        "stocktakeTotals",    1200, 1050,  2160,  375, "",           {},        &P::m_totalOnShelf},
        // The result
        {"stocktakeGridCaption",        Label,        "",                   3720,  150,  7695,  255, "",           hint,      &P::m_gridCaption},
        {"stocktakeGrid",               Grid,         "",                   3720,  420,  7695, 4395, "",           {},        &P::m_grid},
        {"stocktakeAll",                Button,       "",                   3720, 4920,  1215,  375, QT_TRANSLATE_NOOP("StocktakePanel", "盘点结果"),   button,    {&P::showView, All}},
        {"stocktakeMissing",            Button,       "",                   5055, 4920,   855,  375, QT_TRANSLATE_NOOP("StocktakePanel", "缺失"),       button,    {&P::showView, Missing}},
        {"stocktakeSurplus",            Button,       "",                   6030, 4920,   855,  375, QT_TRANSLATE_NOOP("StocktakePanel", "多出"),       button,    {&P::showView, Surplus}},
        {"stocktakeUnknownCodes",       Button,       "",                   7005, 4920,   855,  375, QT_TRANSLATE_NOOP("StocktakePanel", "未识别"),     button,    {&P::showView, Unknown}},
        {"stocktakeMarkLost",           Button,       "",                   7980, 4920,  1215,  375, QT_TRANSLATE_NOOP("StocktakePanel", "标记遗失"),   button,    {&P::m_markLost, &P::markMissingLost}},
        {"stocktakeExport",             ColourButton, "",                  10680, 4920,   735,  375, QT_TRANSLATE_NOOP("StocktakePanel", "导出"),       button,    &P::exportResult},
    };
    // clang-format on
    return table;
}

// FormTable::build must run first, because it fills m_grid, m_markLost and the other members used
// next. The mark-lost button stays off until showView turns it on.
StocktakePanel::StocktakePanel(const PanelContext& context, QWidget* parent)
    : QGroupBox(parent), m_context(context), m_stocktake(context.db) {
    FormTable::build(this, controls());
    m_grid->setConnection(context.db);
    m_markLost->setEnabled(false);
}

// readState comes first so that the view shown below uses the current session. A view shown before
// is shown again with a fresh read time. Without one, the grid shows View::All only when there is
// a session. With neither, the grid is left as it was.
void StocktakePanel::open() {
    readState();
    if (m_view)
        showView(*m_view);
    else if (m_session)
        showView(Stocktake::View::All);
    readyForScans();
}

// Scans typed or read into the box count only while it has the focus, so the other slots call this
// when they finish.
void StocktakePanel::readyForScans() {
    m_scanBox->setFocus();
}

// The session text and the totals are redrawn whether or not reading the session succeeded.
void StocktakePanel::readState() {
    guarded(*m_context.messages, [&] { m_session = m_stocktake.latest(); });
    showSession();
    showTotals();
}

// Three cases: no session yet, a session still open (shows its start), or an ended one (shows
// start and end). 开始盘点 is enabled unless a session is open, and 结束盘点 only while one is open, so
// exactly one of the two is enabled.
void StocktakePanel::showSession() {
    const bool open = m_session && m_session->isOpen();
    if (!m_session)
        m_state->setText(Messages::noStocktakeYet());
    else if (open)
        m_state->setText(Messages::stocktakeOpenSince(Stocktake::shownTime(m_session->started)));
    else
        m_state->setText(Messages::lastStocktake(Stocktake::shownTime(m_session->started),
                                                 Stocktake::shownTime(m_session->ended)));
    m_start->setEnabled(!open);
    m_end->setEnabled(open);
}

// Totals starts default-constructed. Before any session only onShelf is filled, and the scan
// counts keep their defaults. If the guarded read fails, the function returns and the three labels
// keep their earlier text.
void StocktakePanel::showTotals() {
    Stocktake::Totals totals;
    // Before the first stocktake, the shelf as it is.
    if (!guarded(*m_context.messages, [&] {
            if (m_session)
                totals = m_stocktake.totals(m_session->id);
            else
                totals.onShelf = m_stocktake.onShelfNow();
        }))
        return;
    m_totalScans->setText(Messages::copiesCount(totals.scans));
    m_totalUnknown->setText(Messages::timesCount(totals.unknownScans));
    m_totalOnShelf->setText(Messages::copiesCount(totals.onShelf));
}

// The colour is set on all three labels before any text. A known code scanned after an unknown one
// therefore goes back from red to the window text colour. An unknown code shows the raw code typed
// and how often it has been seen. A known one shows its barcode, its title and its copies seen
// against those on the shelf.
void StocktakePanel::showSeen(const Stocktake::Seen& seen) {
    const QColor colour =
        seen.known ? palette().color(QPalette::WindowText) : Layout::fromWindowsColor(Layout::redText);
    for (QLabel* value : {m_lastBarcode, m_lastTitle, m_lastCounts})
        Layout::setTextColor(value, colour);
    if (!seen.known) {
        m_lastBarcode->setText(seen.code);
        m_lastTitle->setText(Messages::unknownBarcode());
        m_lastCounts->setText(Messages::unknownBarcodeScans(seen.seen));
        return;
    }
    m_lastBarcode->setText(seen.barcode);
    m_lastTitle->setText(seen.title);
    m_lastCounts->setText(Messages::barcodeScans(seen.seen, seen.onShelf));
}

// The box is read and cleared before any check, so it is empty for the next scan even when this
// one is refused. An empty entry returns without touching the focus. The grid is not refreshed per
// scan: its caption's read time tells how old it is, while the labels and totals are updated.
void StocktakePanel::onScan() {
    MessageService& messages = *m_context.messages;
    const QString code = m_scanBox->text();
    m_scanBox->clear();
    if (code.isEmpty())
        return; // an Enter alone counts nothing
    // Another desk may have started one since the panel read the state.
    if (!m_session || !m_session->isOpen())
        readState();
    // This check comes after a second read, so the message shows only when the database also has
    // no open session.
    if (!m_session || !m_session->isOpen()) {
        messages.inform(Messages::noOpenStocktake());
        readyForScans();
        return;
    }
    guarded(messages, Messages::actionStocktakeScan(), [&] {
        const Stocktake::Scanned scanned = m_stocktake.scan(m_session->id, code);
        // A scan the stocktake does not accept shows its message, and the panel rereads its state
        // so that it shows the session as the database now has it.
        if (!scanned.done()) {
            messages.inform(scanned.message);
            readState();
            return;
        }
        showSeen(scanned.seen);
        showTotals();
    });
    readyForScans();
}

// The last-scan labels are cleared, and the state is reread, even when starting fails. The grid
// then switches to View::All for whatever session is now the latest.
void StocktakePanel::startStocktake() {
    MessageService& messages = *m_context.messages;
    guarded(messages, Messages::actionStartStocktake(), [&] {
        const Stocktake::Started started = m_stocktake.start();
        if (!started.done())
            messages.inform(started.message);
    });
    for (QLabel* value : {m_lastBarcode, m_lastTitle, m_lastCounts})
        value->clear();
    readState();
    showView(Stocktake::View::All);
    readyForScans();
}

// Does nothing unless the panel's own state has an open session. If the question is declined, only
// the focus is restored. After ending, the current view is shown again, which can now turn on 标记遗失
// because the session is closed.
void StocktakePanel::endStocktake() {
    MessageService& messages = *m_context.messages;
    if (!m_session || !m_session->isOpen())
        return;
    if (messages.ask(Messages::endStocktakeQuestion())) {
        guarded(messages, Messages::actionEndStocktake(), [&] {
            const Verdict ended = m_stocktake.end(m_session->id);
            if (!ended.done())
                messages.inform(ended.message);
        });
        readState();
        showView(m_view.value_or(Stocktake::View::All));
    }
    readyForScans();
}

// m_view is set even when there is no session, so open shows the same view later. Example caption:
// 缺失的书籍（已扫描少于应在架）（9:05:03 读取）, with the hour not zero-padded.
void StocktakePanel::showView(Stocktake::View view) {
    m_view = view;
    // The copies missing once the stocktake has ended, as the grid shows them.
    m_markLost->setEnabled(view == Stocktake::View::Missing && m_session && !m_session->isOpen());
    const QString read = QDateTime::currentDateTime().toString(QStringLiteral("H:mm:ss"));
    m_gridCaption->setText(
        QCoreApplication::translate("StocktakePanel", "%1（%2 读取）").arg(viewName(view), read));
    // With no session the grid gets an empty statement and the function returns without refocusing
    // the scan box.
    if (!m_session) {
        m_grid->setStatement(QString());
        return;
    }
    // The statement is built outside guarded. Only setting it on the grid, choosing the columns
    // and refreshing run under the error handler.
    const Stocktake::Statement statement = m_stocktake.view(view, m_session->id);
    guarded(*m_context.messages, [&] {
        m_grid->setStatement(statement.text, statement.values);
        m_grid->setColumns(Stocktake::columns(view));
        m_grid->refresh();
    });
    readyForScans();
}

// Reads the missing list anew rather than using the grid, and passes that same list to
// markMissingLost, so the copies marked are the ones the question counted. For example, two
// barcodes missing 1 and 2 copies ask about 2 barcodes and 3 copies. The totals and the Missing
// view are redrawn whatever the answer was.
void StocktakePanel::markMissingLost() {
    MessageService& messages = *m_context.messages;
    if (!m_session)
        return;
    const qint64 id = m_session->id;
    guarded(messages, Messages::actionMarkMissingLost(), [&] {
        // The list as it stands now, which the question names.
        const QList<CopyMarks::Missing> shown = m_stocktake.missing(id);
        if (shown.isEmpty()) {
            messages.inform(Messages::nothingMissing());
            return;
        }
        qint64 copies = 0;
        for (const CopyMarks::Missing& missing : shown)
            copies += missing.copies;
        if (!messages.ask(Messages::markMissingLostQuestion(shown.size(), copies)))
            return;
        const CopyMarks::MarkedLost marked = m_stocktake.markMissingLost(id, shown);
        messages.inform(marked.done() ? Messages::missingMarkedLost(marked.copies) : marked.message);
    });
    showTotals();
    showView(Stocktake::View::Missing);
}

// Refuses while the export workbook in the data directory is open. The latest session is read anew
// here instead of using m_session.
void StocktakePanel::exportResult() {
    MessageService& messages = *m_context.messages;
    if (Workbooks::isExportWorkbookOpen(m_context.dataDir)) {
        messages.inform(Messages::exportWorkbookOpen());
        return;
    }
    StocktakeExport::Contents contents;
    ExportRun::run(
        m_context,
        [&] {
            const std::optional<Stocktake::Session> session = m_stocktake.latest();
            if (!session)
                return false;
            contents.session = *session;
            contents.totals = m_stocktake.totals(session->id);
            contents.rows = m_stocktake.rows(Stocktake::View::All, session->id);
            contents.unknown = m_stocktake.rows(Stocktake::View::Unknown, session->id);
            return !contents.rows.isEmpty() || !contents.unknown.isEmpty();
        },
        [&](spreadsheet::ExportWorkbook& workbook) { StocktakeExport::write(workbook, contents); },
        Messages::exportEnd());
    readyForScans();
}
