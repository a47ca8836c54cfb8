/*
 * Builds the operations log panel from a control table and turns its filter boxes into LogQuery
 * statements for the grid and the export. FormTable::build creates the widgets and fills the
 * member pointers named in the table, so everything after it relies on those members being set.
 * filter() reads the boxes into a LogQuery::Filter. search() gives rows() to the grid. useScan
 * asks the database whether a scanned code is a card. exportRows checks the export workbook's lock
 * and the result's size before it hands the same statement to ExportRun. Database errors are
 * reported through guarded and the panel's message service, and the step is abandoned.
 */
#include "log/LogPanel.h"

#include "common/Dates.h"
#include "common/Messages.h"
#include "db/Sql.h"
#include "folder/Workbooks.h"
#include "log/OperationLog.h"
#include "ui/DataGrid.h"
#include "ui/ExportRun.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"
#include "ui/ScanGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSqlQuery>

// Each row places one control inside the one named in its "in" column. The last column names the
// member to fill, the action to run, or both (a member and search, run from that box). The table
// is built once and shared.
const FormTable::Table& LogPanel::controls() {
    using namespace FormTable;
    using P = LogPanel;
    constexpr Font text = songti(10.5);
    constexpr Font code = songti(12);
    // clang-format off
    static const Table table{
        // name              kind          in            left   top  width height caption   font  use
        {"logPanel",         Panel,        "",            120,    0, 11535, 5535},
        {"logFilters",       Frame,        "",            120,   60, 11295, 1155},
        {"logByDays",        CheckBox,     "logFilters",  120,  270,  1095,  315, QT_TRANSLATE_NOOP("LogPanel", "日期从"),   text, &P::m_byDays},
        {"logFrom",          DateBox,      "logFilters", 1260,  240,  1575,  345, "",       text, {&P::m_from, &P::search}},
        {"logToLabel",       Caption,      "logFilters", 2940,  300,   255,  255, QT_TRANSLATE_NOOP("LogPanel", "到"),       text},
        {"logTo",            DateBox,      "logFilters", 3240,  240,  1575,  345, "",       text, {&P::m_to, &P::search}},
        {"logKindLabel",     Caption,      "logFilters", 5040,  300,   495,  255, QT_TRANSLATE_NOOP("LogPanel", "操作"),     text},
        {"logKind",          ComboBox,     "logFilters", 5580,  240,  1815,  345, "",       text, &P::m_kind},
        {"logDeskLabel",     Caption,      "logFilters", 7560,  300,   495,  255, QT_TRANSLATE_NOOP("LogPanel", "台名"),     text},
        {"logDesk",          Box,          "logFilters", 8100,  240,  1335,  345, "",       text, {&P::m_desk, &P::search}},
        {"logWhoLabel",      Caption,      "logFilters", 9540,  300,   735,  255, QT_TRANSLATE_NOOP("LogPanel", "操作人"),   text},
        {"logWho",           Box,          "logFilters",10260,  240,   915,  345, "",       text, {&P::m_librarian, &P::search}},
        {"logBarcodeLabel",  Caption,      "logFilters",  120,  720,   735,  255, QT_TRANSLATE_NOOP("LogPanel", "条形码"),   text},
        {"logBarcode",       CodeBox,      "logFilters",  900,  660,  2295,  345, "",       code, {&P::m_barcode, &P::search}},
        {"logCardLabel",     Caption,      "logFilters", 3360,  720,   735,  255, QT_TRANSLATE_NOOP("LogPanel", "阅览证"),   text},
        {"logCard",          CodeBox,      "logFilters", 4140,  660,  1575,  345, "",       code, {&P::m_card, &P::search}},
        {"logHint",          Label,        "logFilters", 5880,  720,  3015,  255, QT_TRANSLATE_NOOP("LogPanel", "最新的在最上面；空着的条件不限。"), songti(9)},
        {"logSearch",        ColourButton, "logFilters", 9000,  630,  1035,  405, QT_TRANSLATE_NOOP("LogPanel", "查询"),     {},   &P::search},
        {"logExport",        ColourButton, "logFilters",10140,  630,  1035,  405, QT_TRANSLATE_NOOP("LogPanel", "导出"),     {},   &P::exportRows},
        {"logGrid",          Grid,         "",            120, 1290, 11295, 4125, "",       {},   &P::m_grid},
    };
    // clang-format on
    return table;
}

LogPanel::LogPanel(const PanelContext& context, QWidget* parent) : QGroupBox(parent), m_context(context) {
    FormTable::build(this, controls());
    m_grid->setConnection(context.db);
    m_grid->setColumns(LogQuery::columns());
    // The first item carries an empty text as its data, so filter().kind is empty and LogQuery
    // adds no kind condition. The other items carry their word as both text and data.
    m_kind->addItem(Messages::logAllKinds(), QString());
    for (const QString& word : OperationLog::words())
        m_kind->addItem(word, word);
    // Shows every kind at once, without scrolling the list.
    m_kind->setMaxVisibleItems(m_kind->count());
    const QDate today = Dates::today();
    m_from->setDate(today);
    m_to->setDate(today);
    // The days count only while 日期从 is ticked.
    const auto daysUsed = [this](bool used) {
        m_from->setEnabled(used);
        m_to->setEnabled(used);
    };
    // toggled fires only on a change, so the boxes are disabled by hand to match an unticked box.
    daysUsed(false);
    connect(m_byDays, &QCheckBox::toggled, this, daysUsed);
    // A first day after the last moves the last along: one day is the usual choice.
    connect(m_from, &QDateEdit::dateChanged, this, [this](QDate from) {
        // Moving 从 to 5 March while 到 shows 3 March sets 到 to 5 March. Setting 到 before 从 is left
        // alone.
        if (m_to->date() < from)
            m_to->setDate(from);
    });
    // ScanGuard hands this panel the codes scanned outside its boxes.
    ScanGuard::useScans(this, [this](const QString& code) { useScan(code); });
}

LogQuery::Filter LogPanel::filter() const {
    LogQuery::Filter filter;
    // Unticked, both days stay invalid, and LogQuery puts no condition on the time.
    if (m_byDays->isChecked()) {
        filter.from = m_from->date();
        filter.to = m_to->date();
    }
    filter.barcode = m_barcode->text();
    filter.card = m_card->text();
    filter.desk = m_desk->text();
    filter.librarian = m_librarian->text();
    // The item's data, not its shown text, so the all-kinds item gives an empty kind.
    filter.kind = m_kind->currentData().toString();
    return filter;
}

void LogPanel::open() {
    search();
}

void LogPanel::search() {
    // Built outside guarded: only the grid's database work can fail here.
    const LogQuery::Statement statement = LogQuery(Dialect::of(m_context.db), filter()).rows();
    guarded(*m_context.messages, [&] {
        m_grid->setStatement(statement.text, statement.values);
        m_grid->refresh();
        // A new search starts at its newest row.
        m_grid->scrollToTop();
    });
}

void LogPanel::useScan(const QString& code) {
    // A card when a reader holds it or the log names it as a card; else a barcode.
    const QSqlDatabase& db = m_context.db;
    const Dialect dialect = Dialect::of(db);
    bool card = false;
    // The log is asked first, then the readers' table (用户数据); either one finding the code makes it
    // a card. A code found in neither becomes a barcode. A failed query returns at once and leaves
    // the boxes as they were.
    if (!guarded(*m_context.messages, [&] {
            card = Sql::scalar(db,
                               QStringLiteral("SELECT 1 FROM 操作日志 WHERE %1 LIMIT 1")
                                   .arg(dialect.sameCode(QStringLiteral("阅览证"))),
                               {code})
                       .isValid() ||
                   Sql::scalar(db,
                               QStringLiteral("SELECT 1 FROM 用户数据 WHERE %1 LIMIT 1")
                                   .arg(dialect.sameCode(QStringLiteral("阅览证"))),
                               {code})
                       .isValid();
        }))
        return;
    (card ? m_card : m_barcode)->setText(code);
    (card ? m_barcode : m_card)->clear();
    ScanGuard::showNotice(m_grid, Messages::logScanUsed(code, card));
    search();
}

void LogPanel::exportRows() {
    MessageService& messages = *m_context.messages;
    // Checked before the database is touched, so an open export workbook is reported without
    // counting rows.
    if (Workbooks::isExportWorkbookOpen(m_context.dataDir)) {
        messages.inform(Messages::exportWorkbookOpen());
        return;
    }
    const QSqlDatabase& db = m_context.db;
    const LogQuery query(Dialect::of(db), filter());
    Verdict size;
    // A database error abandons the export; a refusal shows the message that says to narrow the
    // filter.
    if (!guarded(messages, [&] { size = query.checkExportSize(db); }))
        return;
    if (!size.done()) {
        messages.inform(size.message);
        return;
    }
    // The same query object that was counted, so the rows written meet the condition that passed
    // the size check.
    const LogQuery::Statement statement = query.rows();
    ExportRun::runRows(
        m_context, statement.text, statement.values,
        [&](spreadsheet::ExportWorkbook& workbook, QSqlQuery& rows) { query.write(workbook, rows); },
        Messages::exportEnd());
}
