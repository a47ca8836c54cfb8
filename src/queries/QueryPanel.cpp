#include "queries/QueryPanel.h"

#include "common/Messages.h"
#include "data/Database.h"
#include "data/DatabaseError.h"
#include "data/Dates.h"
#include "data/Workbooks.h"
#include "queries/QueryExport.h"
#include "spreadsheet/Workbook.h"
#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/ExportRun.h"
#include "ui/Guard.h"
#include "ui/Layout.h"
#include "ui/MessageService.h"
#include "ui/Pause.h"

#include <QCalendarWidget>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>

namespace {
const QList<int> loansWidths{850, 850, 2350, 1900, 1400, 1400};
const QList<int> booksWidths{1800, 2300, 800, 850, 1600, 1400};
const QString daysMissing = Messages::queryDaysMissing();

// The key a key event types, as its character code (Enter is 13); 0 for a
// key that types nothing (arrows, Shift) or moves the focus (Tab).
int typedKey(const QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return 13;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || event->text().isEmpty())
        return 0;
    return event->text().at(0).unicode();
}
} // namespace

QueryPanel::QueryPanel(const PanelContext& context, QCalendarWidget* calendar1, QCalendarWidget* calendar2,
                       QWidget* parent)
    : QGroupBox(parent), m_context(context), m_calendar1(calendar1), m_calendar2(calendar2) {
    using namespace Controls;
    setObjectName(QStringLiteral("Frame11"));
    setAutoFillBackground(true);
    Layout::place(this, 120, 0, 11535, 5535);

    m_command18 = button(this, QStringLiteral("Command18"), QStringLiteral("已归还的借阅记录删除"), 8280,
                         4960, 2175, 375);
    colourButton(m_command18);

    QGroupBox* frame17 =
        frame(this, QStringLiteral("Frame17"), QStringLiteral("按日期查询借阅记录"), 120, 3960, 2055, 1415);
    m_command17 = button(frame17, QStringLiteral("Command17"), QStringLiteral("确定"), 1320, 1080, 615, 255);
    m_command16 =
        button(frame17, QStringLiteral("Command16"), QStringLiteral("终止日期 "), 120, 600, 885, 300);
    m_command15 =
        button(frame17, QStringLiteral("Command15"), QStringLiteral("起始日期"), 120, 240, 885, 300);
    // 930 wide, not the layout's 855: a day like 2026-12-28 is wider than 855.
    m_label37 = label(frame17, QStringLiteral("Label37"), QString(), 1080, 600, 930, 255);
    m_label36 = label(frame17, QStringLiteral("Label36"), QString(), 1080, 240, 930, 255);
    for (QLabel* day : {m_label36, m_label37}) {
        QPalette palette = day->palette();
        palette.setColor(QPalette::Window, palette.color(QPalette::Base));
        day->setPalette(palette);
        day->setAutoFillBackground(true);
    }

    frame(this, QStringLiteral("Frame15"), QString(), 2250, 4880, 5895, 495);
    m_command10 = button(this, QStringLiteral("Command10"), QStringLiteral("导出"), 10560, 4960, 735, 375);
    colourButton(m_command10);

    QGroupBox* frame12 =
        frame(this, QStringLiteral("Frame12"), QStringLiteral("按书名模糊查找"), 120, 2760, 2055, 1165);
    m_text9 = lineEdit(frame12, QStringLiteral("Text9"), 120, 240, 1815, 615);
    m_text9->setAccessibleName(QStringLiteral("按书名模糊查找"));
    label(frame12, QStringLiteral("Label32"), QStringLiteral("以回车键确认"), 360, 890, 1335, 255,
          Layout::songti(9, true));

    QGroupBox* frame14 =
        frame(this, QStringLiteral("Frame14"), QStringLiteral("个人借阅模糊查找"), 120, 1560, 2055, 1125);
    m_text10 = lineEdit(frame14, QStringLiteral("Text10"), 160, 480, 1695, 345, Layout::songti(12));
    // A card is scanned or typed in Latin letters, but a name is typed in
    // Chinese: the box starts in Latin and the input method can be switched on.
    scannerInput(m_text10);
    label(frame14, QStringLiteral("Label30"), QStringLiteral("以回车键确认"), 360, 840, 1335, 255,
          Layout::songti(9, true));
    labelFor(label(frame14, QStringLiteral("Label31"), QStringLiteral("请输入阅览证号或姓名"), 120, 240, 1815,
                   375),
             m_text10);

    QGroupBox* frame13 =
        frame(this, QStringLiteral("Frame13"), QStringLiteral("书籍出借情况"), 120, 240, 2055, 1245);
    const QFont listFont = Layout::songti(10.5);
    m_command9 = button(frame13, QStringLiteral("Command9"), QStringLiteral("出借书籍"), 120, 550, 1815, 320,
                        listFont);
    m_command8 = button(frame13, QStringLiteral("Command8"), QStringLiteral("未出借书籍"), 120, 860, 1815,
                        320, listFont);
    m_command11 = button(frame13, QStringLiteral("Command11"), QStringLiteral("所有书籍"), 120, 240, 1815,
                         320, listFont);

    m_grid = new DataGrid(QStringLiteral("MSHFlexGrid4"), this);
    Layout::place(m_grid, 2235, 360, 9135, 4515);
    m_grid->setConnection(context.db);

    connect(m_command15, &QPushButton::clicked, this, &QueryPanel::Command15_Click);
    connect(m_command16, &QPushButton::clicked, this, &QueryPanel::Command16_Click);
    connect(m_command17, &QPushButton::clicked, this, &QueryPanel::Command17_Click);
    connect(m_command11, &QPushButton::clicked, this, &QueryPanel::Command11_Click);
    connect(m_command8, &QPushButton::clicked, this, &QueryPanel::Command8_Click);
    connect(m_command9, &QPushButton::clicked, this, &QueryPanel::Command9_Click);
    connect(m_command18, &QPushButton::clicked, this, &QueryPanel::Command18_Click);
    connect(m_command10, &QPushButton::clicked, this, &QueryPanel::Command10_Click);
    // A day is picked by a click, or by Enter on the day the keys moved to.
    for (auto signal : {&QCalendarWidget::clicked, &QCalendarWidget::activated}) {
        connect(m_calendar1, signal, this, &QueryPanel::Calendar1_Click);
        connect(m_calendar2, signal, this, &QueryPanel::Calendar2_Click);
    }
    m_text9->installEventFilter(this);
    m_text10->installEventFilter(this);
    hide();
}

bool QueryPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_text9 && watched != m_text10)
        return QGroupBox::eventFilter(watched, event);
    int key = 0;
    if (event->type() == QEvent::KeyPress)
        key = typedKey(static_cast<QKeyEvent*>(event));
    else if (event->type() == QEvent::InputMethod) {
        // A character composed by the input method is typed too.
        const QString committed = static_cast<QInputMethodEvent*>(event)->commitString();
        if (!committed.isEmpty())
            key = committed.at(0).unicode();
    }
    if (key == 0)
        return QGroupBox::eventFilter(watched, event);
    if (watched == m_text9)
        Text9_KeyPress(key);
    else
        Text10_KeyPress(key);
    return key == 13; // Enter runs the search and does not reach the box
}

LoanQueries::Inputs QueryPanel::inputs() const {
    return LoanQueries::Inputs{m_text9->text(), m_text10->text(), m_startDate, m_endDate};
}

bool QueryPanel::daysChosen() const {
    return !m_label36->text().isEmpty() && !m_label37->text().isEmpty();
}

void QueryPanel::runQuery() {
    const std::optional<LoanQueries::Query> query =
        LoanQueries::build(Dialect::of(m_context.db), m_queryKind, inputs());
    if (!query)
        return;
    const LoanQueries::Statement statement = LoanQueries::statement(*query, LoanQueries::Columns::Grid);
    guarded(*m_context.messages, [&] {
        m_grid->setStatement(statement.text, statement.values);
        m_grid->setColumnWidthsTwips(query->family == LoanQueries::Family::Loans ? loansWidths : booksWidths);
        m_grid->refresh();
    });
}

void QueryPanel::Command15_Click() {
    m_calendar1->show();
}

void QueryPanel::Command16_Click() {
    m_calendar2->show();
}

void QueryPanel::Calendar1_Click(QDate day) {
    m_label36->setText(Dates::toDisplay(day));
    m_startDate = day;
    m_calendar1->hide();
}

void QueryPanel::Calendar2_Click(QDate day) {
    m_label37->setText(Dates::toDisplay(day));
    m_endDate = day;
    m_calendar2->hide();
}

void QueryPanel::Command17_Click() {
    m_queryKind = LoanQueries::byDateKind();
    if (!daysChosen()) {
        m_context.messages->inform(daysMissing);
        return;
    }
    runQuery();
}

void QueryPanel::Text9_KeyPress(int keyAscii) {
    m_queryKind = LoanQueries::byTitleKind();
    if (keyAscii == 13)
        runQuery();
}

void QueryPanel::Command11_Click() {
    m_queryKind = LoanQueries::allBooksKind();
    runQuery();
}

void QueryPanel::Command8_Click() {
    m_queryKind = LoanQueries::inStockKind();
    runQuery();
}

void QueryPanel::Command9_Click() {
    m_queryKind = LoanQueries::lentKind();
    runQuery();
}

void QueryPanel::Text10_KeyPress(int keyAscii) {
    m_queryKind = LoanQueries::personKind();
    // Enter in the empty box asks for nobody: the grid stays as it is.
    if (keyAscii == 13)
        runQuery();
}

void QueryPanel::Command18_Click() {
    MessageService& messages = *m_context.messages;
    if (!messages.ask(Messages::deleteReturnedLoansQuestion()))
        return;
    bool deleted = false;
    if (!guarded(messages, QStringLiteral("删除已归还的借阅记录"),
                 [&] { deleted = LoanQueries::deleteReturnedLoans(m_context.db); }))
        return;
    messages.inform(Messages::returnedLoansDeleted());
    if (!deleted)
        return;
    Pause::wait(m_context.settings.pauseMilliseconds);
    // The last query that was run is run again, with the texts it was run with.
    if (!m_queryKind.isEmpty() && m_grid->hasStatement())
        guarded(messages, [&] { m_grid->refresh(); });
}

void QueryPanel::Command10_Click() {
    MessageService& messages = *m_context.messages;
    if (Workbooks::isExportWorkbookOpen(m_context.dataDir)) {
        messages.inform(Messages::exportWorkbookOpen());
        return;
    }
    if (m_queryKind == LoanQueries::byDateKind() && !daysChosen()) {
        messages.inform(daysMissing);
        return;
    }
    // An empty kind (nothing asked for yet) or an empty person text exports nothing.
    const std::optional<LoanQueries::Query> query =
        LoanQueries::build(Dialect::of(m_context.db), m_queryKind, inputs());
    if (!query)
        return;
    const LoanQueries::Statement statement = LoanQueries::statement(*query, LoanQueries::Columns::Export);
    if (query->family == LoanQueries::Family::Loans)
        ExportLoanRecords(statement);
    else
        ExportBookList(statement);
}

namespace {

// Exports the rows of the export statement through the shared course; `write`
// takes the result standing on its first row.
void exportRows(const PanelContext& context, const LoanQueries::Statement& statement,
                const std::function<void(spreadsheet::ExportWorkbook&, QSqlQuery&)>& write,
                const QString& endMessage) {
    QSqlQuery rows(context.db);
    ExportRun::run(
        context,
        [&] {
            rows = Sql::run(context.db, statement.text, statement.values);
            if (rows.next())
                return true;
            if (rows.lastError().isValid())
                throw DatabaseError(rows.lastError().text());
            return false;
        },
        [&](spreadsheet::ExportWorkbook& workbook) {
            write(workbook, rows);
            // A read that broke off must not leave a shortened list behind.
            if (rows.lastError().isValid())
                throw DatabaseError(rows.lastError().text());
            rows.finish(); // the database is not held while the end message is open
        },
        endMessage);
}

} // namespace

void QueryPanel::ExportBookList(const LoanQueries::Statement& statement) {
    const QString kind = m_queryKind;
    exportRows(
        m_context, statement,
        [&](spreadsheet::ExportWorkbook& workbook, QSqlQuery& rows) {
            QueryExport::writeBookList(workbook, rows, kind);
        },
        Messages::exportEnd());
}

void QueryPanel::ExportLoanRecords(const LoanQueries::Statement& statement) {
    const QString kind = m_queryKind;
    const QDate start = m_startDate;
    const QDate end = m_endDate;
    exportRows(
        m_context, statement,
        [&](spreadsheet::ExportWorkbook& workbook, QSqlQuery& rows) {
            QueryExport::writeLoanRecords(workbook, rows, kind, start, end);
        },
        Messages::loanRecordsExportEnd());
}
