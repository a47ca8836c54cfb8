/*
 * Runs the query panel: a click or a key in one of the two text boxes records a query kind, and
 * the grid is bound to the statement LoanQueries builds for it. Each trigger sets m_queryKind
 * first. runQuery then builds a query from that kind and the current inputs (both texts and the
 * two picked days), and gives the grid its statement, columns and a refresh. Export rebuilds the
 * same query with the export columns and picks a QueryExport writer by the query's family. The
 * calendars belong to the caller: the panel shows one on request and hides it once a day is
 * picked.
 */
#include "queries/QueryPanel.h"

#include "common/Dates.h"
#include "common/Messages.h"
#include "db/Sql.h"
#include "folder/Workbooks.h"
#include "queries/QueryExport.h"
#include "spreadsheet/Workbook.h"
#include "ui/DataGrid.h"
#include "ui/ExportRun.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"
#include "ui/Pause.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <functional>

namespace {
// Shared by queryByDays and exportResult, which both refuse to go on without two picked days.
const QString daysMissing = Messages::queryDaysMissing();

// The key a key event types, as its character code (Qt::Key_Return for
// Enter); 0 for a key that types nothing (arrows, Shift) or moves the focus (Tab).
int typedKey(const QKeyEvent* event) {
    // Enter and Return both become Qt::Key_Return. Any other key yields the UTF-16 code of the
    // first character it types, so typing "a" gives 97.
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return Qt::Key_Return;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || event->text().isEmpty())
        return 0;
    return event->text().at(0).unicode();
}
} // namespace

// Built once on first call. Entries with a use bind either a member that must hold the created
// widget or a method run on click.
const FormTable::Table& QueryPanel::controls() {
    using namespace FormTable;
    using P = QueryPanel;
    constexpr Font hint = songti(9, true);
    constexpr Font list = songti(10.5);
    constexpr Font person = songti(12);
    // clang-format off
    static const Table table{
        // name          kind          in          left   top  width height caption         font    use
        {"Frame11",      Panel,        "",          120,    0, 11535, 5535},
        {"Command18",    ColourButton, "",         8280, 4960,  2175,  375, QT_TRANSLATE_NOOP("QueryPanel", "已归还的借阅记录删除"), {},     &P::deleteReturnedLoans},
        // The loans lent between two days. The days are 930 wide, not the layout's 855: a day like
        // 2026-12-28 is wider than 855.
        {"Frame17",      Frame,        "",          120, 3960,  2055, 1415, QT_TRANSLATE_NOOP("QueryPanel", "按日期查询借阅记录")},
        {"Command17",    Button,       "Frame17",  1320, 1080,   615,  255, QT_TRANSLATE_NOOP("QueryPanel", "确定"),         {},     &P::queryByDays},
        {"Command16",    Button,       "Frame17",   120,  600,   885,  300, QT_TRANSLATE_NOOP("QueryPanel", "终止日期 "),    {},     &P::showEndCalendar},
        {"Command15",    Button,       "Frame17",   120,  240,   885,  300, QT_TRANSLATE_NOOP("QueryPanel", "起始日期"),     {},     &P::showStartCalendar},
        {"Label37",      Label,        "Frame17",  1080,  600,   930,  255, "",             {},     &P::m_endDay},
        {"Label36",      Label,        "Frame17",  1080,  240,   930,  255, "",             {},     &P::m_startDay},
        {"Frame15",      Frame,        "",         2250, 4880,  5895,  495},
        {"queryLostBooks", Button,     "Frame15",   120,  100,  1215,  320, QT_TRANSLATE_NOOP("QueryPanel", "遗失图书"),     list,   &P::listLostBooks},
        {"Command10",    ColourButton, "",        10560, 4960,   735,  375, QT_TRANSLATE_NOOP("QueryPanel", "导出"),         {},     &P::exportResult},
        // By title
        {"Frame12",      Frame,        "",          120, 2760,  2055, 1165, QT_TRANSLATE_NOOP("QueryPanel", "按书名模糊查找")},
        {"Text9",        Box,          "Frame12",   120,  240,  1815,  615, "",             {},     &P::m_titleBox},
        {"Label32",      Label,        "Frame12",   360,  890,  1335,  255, QT_TRANSLATE_NOOP("QueryPanel", "以回车键确认"), hint},
        // By person: a card is scanned or typed in Latin letters, but a name is typed in Chinese:
        // the box starts in Latin and the input method can be switched on.
        {"Frame14",      Frame,        "",          120, 1560,  2055, 1125, QT_TRANSLATE_NOOP("QueryPanel", "个人借阅模糊查找")},
        {"Label31",      Caption,      "Frame14",   120,  240,  1815,  375, QT_TRANSLATE_NOOP("QueryPanel", "请输入阅览证号或姓名")},
        {"Text10",       CodeBox,      "Frame14",   160,  480,  1695,  345, "",             person, &P::m_personBox},
        {"Label30",      Label,        "Frame14",   360,  840,  1335,  255, QT_TRANSLATE_NOOP("QueryPanel", "以回车键确认"), hint},
        // The stock lists
        {"Frame13",      Frame,        "",          120,  240,  2055, 1245, QT_TRANSLATE_NOOP("QueryPanel", "书籍出借情况")},
        {"Command9",     Button,       "Frame13",   120,  550,  1815,  320, QT_TRANSLATE_NOOP("QueryPanel", "出借书籍"),     list,   &P::listLentBooks},
        {"Command8",     Button,       "Frame13",   120,  860,  1815,  320, QT_TRANSLATE_NOOP("QueryPanel", "未出借书籍"),   list,   &P::listBooksInStock},
        {"Command11",    Button,       "Frame13",   120,  240,  1815,  320, QT_TRANSLATE_NOOP("QueryPanel", "所有书籍"),     list,   &P::listAllBooks},
        {"MSHFlexGrid4", Grid,         "",         2235,  360,  9135, 4515, "",             {},     &P::m_grid},
    };
    // clang-format on
    return table;
}

QueryPanel::QueryPanel(const PanelContext& context, QCalendarWidget* startCalendar,
                       QCalendarWidget* endCalendar, QWidget* parent)
    : QGroupBox(parent), m_context(context), m_startCalendar(startCalendar), m_endCalendar(endCalendar) {
    // m_titleBox, m_startDay, m_grid and the other widget members are only usable after this call.
    FormTable::build(this, controls());
    m_titleBox->setAccessibleName(QCoreApplication::translate("QueryPanel", "按书名模糊查找"));
    for (QLabel* day : {m_startDay, m_endDay}) {
        // The day labels take the Base colour as their filled background, so they look like the
        // input boxes around them.
        QPalette palette = day->palette();
        palette.setColor(QPalette::Window, palette.color(QPalette::Base));
        day->setPalette(palette);
        day->setAutoFillBackground(true);
    }
    // The grid gets its connection before runQuery can hand it any statement.
    m_grid->setConnection(context.db);
    // A day is picked by a click, or by Enter on the day the keys moved to.
    for (auto signal : {&QCalendarWidget::clicked, &QCalendarWidget::activated}) {
        connect(m_startCalendar, signal, this, &QueryPanel::pickStartDay);
        connect(m_endCalendar, signal, this, &QueryPanel::pickEndDay);
    }
    // Key presses and input-method commits in both boxes go through eventFilter before the box
    // sees them.
    m_titleBox->installEventFilter(this);
    m_personBox->installEventFilter(this);
}

bool QueryPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_titleBox && watched != m_personBox)
        return QGroupBox::eventFilter(watched, event);
    int key = 0;
    if (event->type() == QEvent::KeyPress)
        key = typedKey(static_cast<QKeyEvent*>(event));
    else if (event->type() == QEvent::InputMethod) {
        // A character composed by the input method is typed too.
        const QString committed = static_cast<QInputMethodEvent*>(event)->commitString();
        // Only the first committed character counts, so committing a two-character name yields the
        // code of its first character.
        if (!committed.isEmpty())
            key = committed.at(0).unicode();
    }
    // Keys that type nothing, including Tab, pass through, so focus moves and arrows behave as
    // usual.
    if (key == 0)
        return QGroupBox::eventFilter(watched, event);
    // Any typed character sets the box's query kind, but only Enter runs it.
    if (watched == m_titleBox)
        onTitleKey(key);
    else
        onPersonKey(key);
    // Characters other than Enter are not consumed and still land in the box.
    return key == Qt::Key_Return; // Enter runs the search and does not reach the box
}

// The inputs are read afresh on each call. A date is a null QDate until its calendar has been
// picked from.
LoanQueries::Inputs QueryPanel::inputs() const {
    return LoanQueries::Inputs{m_titleBox->text(), m_personBox->text(), m_startDate, m_endDate};
}

// Judged by the labels, which only the pick methods fill.
bool QueryPanel::daysChosen() const {
    return !m_startDay->text().isEmpty() && !m_endDay->text().isEmpty();
}

void QueryPanel::runQuery() {
    // Nothing has been asked for before the first button or key.
    if (!m_queryKind)
        return;
    const std::optional<LoanQueries::Query> query =
        LoanQueries::build(Dialect::of(m_context.db), *m_queryKind, inputs());
    // When build gives no query, the grid keeps its previous statement and rows.
    if (!query)
        return;
    const LoanQueries::Statement statement = LoanQueries::statement(*query, LoanQueries::Columns::Grid);
    // A database failure is reported through the messages and leaves the grid where the failing
    // step stopped. The statement is set before the columns and the refresh.
    guarded(*m_context.messages, [&] {
        m_grid->setStatement(statement.text, statement.values);
        m_grid->setColumns(LoanQueries::columns(query->family, LoanQueries::Columns::Grid));
        m_grid->refresh();
    });
}

void QueryPanel::showStartCalendar() {
    m_startCalendar->show();
}

void QueryPanel::showEndCalendar() {
    m_endCalendar->show();
}

// Both the shown text and the stored date are set, because daysChosen reads the label while inputs
// reads m_startDate.
void QueryPanel::pickStartDay(QDate day) {
    m_startDay->setText(Dates::toDisplay(day));
    m_startDate = day;
    m_startCalendar->hide();
}

void QueryPanel::pickEndDay(QDate day) {
    m_endDay->setText(Dates::toDisplay(day));
    m_endDate = day;
    m_endCalendar->hide();
}

void QueryPanel::queryByDays() {
    // The kind is recorded even when days are missing, so a later export also reports the missing
    // days instead of exporting an older kind.
    m_queryKind = LoanQueries::Kind::ByDate;
    if (!daysChosen()) {
        m_context.messages->inform(daysMissing);
        return;
    }
    runQuery();
}

void QueryPanel::onTitleKey(int key) {
    // Typing alone switches the kind, so exporting after typing without Enter exports a title
    // search with the current text.
    m_queryKind = LoanQueries::Kind::ByTitle;
    if (key == Qt::Key_Return)
        runQuery();
}

void QueryPanel::listAllBooks() {
    m_queryKind = LoanQueries::Kind::AllBooks;
    runQuery();
}

void QueryPanel::listBooksInStock() {
    m_queryKind = LoanQueries::Kind::InStock;
    runQuery();
}

void QueryPanel::listLentBooks() {
    m_queryKind = LoanQueries::Kind::Lent;
    runQuery();
}

void QueryPanel::listLostBooks() {
    m_queryKind = LoanQueries::Kind::Lost;
    runQuery();
}

void QueryPanel::onPersonKey(int key) {
    m_queryKind = LoanQueries::Kind::Person;
    // Enter in the empty box asks for nobody: the grid stays as it is.
    if (key == Qt::Key_Return)
        runQuery();
}

void QueryPanel::deleteReturnedLoans() {
    MessageService& messages = *m_context.messages;
    // Nothing is deleted unless the user confirms.
    if (!messages.ask(Messages::deleteReturnedLoansQuestion()))
        return;
    bool deleted = false;
    // If the delete throws, guarded reports it and the panel stops with no further message.
    if (!guarded(messages, Messages::actionDeleteReturnedLoans(),
                 [&] { deleted = LoanQueries::deleteReturnedLoans(m_context.db); }))
        return;
    // The completion message is shown whether or not anything was deleted. Only a real deletion
    // leads to the pause and refresh.
    messages.inform(Messages::returnedLoansDeleted());
    if (!deleted)
        return;
    Pause::wait(m_context.settings.pauseMilliseconds);
    // The last query that was run is run again, with the texts it was run with.
    if (m_queryKind && m_grid->hasStatement())
        guarded(messages, [&] { m_grid->refresh(); });
}

void QueryPanel::exportResult() {
    MessageService& messages = *m_context.messages;
    // Checked before anything else, so an open workbook blocks every export.
    if (Workbooks::isExportWorkbookOpen(m_context.dataDir)) {
        messages.inform(Messages::exportWorkbookOpen());
        return;
    }
    // A date search without both days is reported, as in queryByDays.
    if (m_queryKind == LoanQueries::Kind::ByDate && !daysChosen()) {
        messages.inform(daysMissing);
        return;
    }
    // Nothing asked for yet, or an empty person text, exports nothing.
    if (!m_queryKind)
        return;
    const std::optional<LoanQueries::Query> query =
        LoanQueries::build(Dialect::of(m_context.db), *m_queryKind, inputs());
    if (!query)
        return;
    const LoanQueries::Statement statement = LoanQueries::statement(*query, LoanQueries::Columns::Export);
    // Loan records get the titled loan layout, and every other family gets the book list.
    if (query->family == LoanQueries::Family::Loans)
        exportLoanRecords(statement);
    else
        exportBookList(statement);
}

void QueryPanel::exportBookList(const LoanQueries::Statement& statement) {
    // exportResult only calls this with m_queryKind set, so the fallback is not reached from
    // there.
    const LoanQueries::Kind kind = m_queryKind.value_or(LoanQueries::Kind::AllBooks);
    ExportRun::runRows(
        m_context, statement.text, statement.values,
        [&](spreadsheet::ExportWorkbook& workbook, QSqlQuery& rows) {
            QueryExport::writeBookList(workbook, rows, kind);
        },
        Messages::exportEnd());
}

void QueryPanel::exportLoanRecords(const LoanQueries::Statement& statement) {
    const LoanQueries::Kind kind = m_queryKind.value_or(LoanQueries::Kind::ByDate);
    // The days are copied so the writer sees the values taken when the export started.
    const QDate start = m_startDate;
    const QDate end = m_endDate;
    ExportRun::runRows(
        m_context, statement.text, statement.values,
        [&](spreadsheet::ExportWorkbook& workbook, QSqlQuery& rows) {
            QueryExport::writeLoanRecords(workbook, rows, kind, start, end);
        },
        Messages::loanRecordsExportEnd());
}
