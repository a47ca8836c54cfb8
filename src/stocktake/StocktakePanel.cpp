#include "stocktake/StocktakePanel.h"

#include "common/Messages.h"
#include "data/Workbooks.h"
#include "stocktake/StocktakeExport.h"
#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/ExportRun.h"
#include "ui/Guard.h"
#include "ui/Layout.h"
#include "ui/MessageService.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QList<int> barcodeWidths{1800, 2800, 900, 900, 900};
const QList<int> unknownWidths{2800, 900};

QString viewName(Stocktake::View view) {
    switch (view) {
    case Stocktake::View::Missing:
        return QStringLiteral("缺失的书籍（已扫描少于应在架）");
    case Stocktake::View::Surplus:
        return QStringLiteral("多出的书籍（已扫描多于应在架）");
    case Stocktake::View::Unknown:
        return QStringLiteral("未识别的条形码");
    case Stocktake::View::All:
        break;
    }
    return QStringLiteral("盘点结果");
}

} // namespace

StocktakePanel::StocktakePanel(const PanelContext& context, QWidget* parent)
    : QGroupBox(parent), m_context(context), m_stocktake(context.db) {
    using namespace Controls;
    setObjectName(QStringLiteral("StocktakePanel"));
    setAutoFillBackground(true);
    Layout::place(this, 120, 0, 11535, 5535);
    const QFont buttonFont = Layout::heiti(10.5, true);

    // The stocktake under way
    QGroupBox* state =
        frame(this, QStringLiteral("stocktakeState"), QStringLiteral("盘点"), 120, 120, 3480, 1155);
    m_state = label(state, QStringLiteral("stocktakeStateText"), QString(), 120, 330, 3240, 375);
    m_start = button(state, QStringLiteral("startStocktake"), QStringLiteral("开始盘点"), 120, 720, 1215, 375,
                     buttonFont);
    m_end = button(state, QStringLiteral("endStocktake"), QStringLiteral("结束盘点"), 1440, 720, 1215, 375,
                   buttonFont);

    // Scan line
    QGroupBox* scanLine = frame(this, QStringLiteral("stocktakeScanLine"), QString(), 120, 1320, 3480, 975);
    QLabel* scanLabel = label(scanLine, QStringLiteral("stocktakeScanLabel"), QStringLiteral("盘点扫描框"),
                              120, 300, 1095, 375);
    m_scanBox =
        lineEdit(scanLine, QStringLiteral("stocktakeScanBox"), 1200, 240, 2160, 405, Layout::songti(12));
    scannerInput(m_scanBox);
    labelFor(scanLabel, m_scanBox);
    label(scanLine, QStringLiteral("stocktakeScanHint"), QStringLiteral("手工输入以回车键确认"), 1440, 690,
          1935, 255, Layout::songti(9, true));

    // The last barcode scanned
    QGroupBox* last =
        frame(this, QStringLiteral("stocktakeLast"), QStringLiteral("最近扫描"), 120, 2400, 3480, 1515);
    label(last, QStringLiteral("stocktakeLastBarcodeCaption"), QStringLiteral("条形码："), 120, 300, 1095,
          375);
    m_lastBarcode = label(last, QStringLiteral("stocktakeLastBarcode"), QString(), 1200, 360, 2160, 375);
    label(last, QStringLiteral("stocktakeLastTitleCaption"), QStringLiteral("书  名："), 120, 750, 1095, 375);
    m_lastTitle = label(last, QStringLiteral("stocktakeLastTitle"), QString(), 1200, 750, 2160, 375);
    label(last, QStringLiteral("stocktakeLastCountsCaption"), QStringLiteral("本书："), 120, 1140, 1095, 375);
    m_lastCounts = label(last, QStringLiteral("stocktakeLastCounts"), QString(), 1200, 1140, 2160, 375);

    // Totals
    QGroupBox* totals =
        frame(this, QStringLiteral("stocktakeTotals"), QStringLiteral("合计"), 120, 3960, 3480, 1455);
    label(totals, QStringLiteral("stocktakeScansCaption"), QStringLiteral("已扫描："), 120, 330, 1095, 375);
    m_totalScans = label(totals, QStringLiteral("stocktakeScans"), QString(), 1200, 330, 2160, 375);
    label(totals, QStringLiteral("stocktakeUnknownCaption"), QStringLiteral("未识别："), 120, 690, 1095, 375);
    m_totalUnknown = label(totals, QStringLiteral("stocktakeUnknown"), QString(), 1200, 690, 2160, 375);
    label(totals, QStringLiteral("stocktakeOnShelfCaption"), QStringLiteral("应在架："), 120, 1080, 1095,
          375);
    m_totalOnShelf = label(totals, QStringLiteral("stocktakeOnShelf"), QString(), 1200, 1050, 2160, 375);
    for (QLabel* red : {m_totalUnknown})
        Layout::setTextColor(red, Layout::fromWindowsColor(Layout::redText));

    // The result
    m_gridCaption = label(this, QStringLiteral("stocktakeGridCaption"), QString(), 3720, 150, 7695, 255,
                          Layout::songti(9, true));
    m_grid = new DataGrid(QStringLiteral("stocktakeGrid"), this);
    Layout::place(m_grid, 3720, 420, 7695, 4395);
    m_grid->setConnection(context.db);
    struct ViewButton {
        const char* name;
        const char* caption;
        Stocktake::View view;
    };
    const ViewButton views[] = {
        {"stocktakeAll", "盘点结果", Stocktake::View::All},
        {"stocktakeMissing", "缺失", Stocktake::View::Missing},
        {"stocktakeSurplus", "多出", Stocktake::View::Surplus},
        {"stocktakeUnknownCodes", "未识别", Stocktake::View::Unknown},
    };
    int left = 3720;
    for (const ViewButton& v : views) {
        // Counted in twips, so that the window opened at any scale puts them where the form does.
        const int width = v.view == Stocktake::View::All ? 1215 : 855;
        QPushButton* b = button(this, QString::fromLatin1(v.name), QString::fromUtf8(v.caption), left, 4920,
                                width, 375, buttonFont);
        left += width + 120;
        const Stocktake::View view = v.view;
        connect(b, &QPushButton::clicked, this, [this, view] { showView(view); });
    }
    QPushButton* exportButton = button(this, QStringLiteral("stocktakeExport"), QStringLiteral("导出"), 10680,
                                       4920, 735, 375, buttonFont);
    colourButton(exportButton);

    connect(m_start, &QPushButton::clicked, this, &StocktakePanel::startClicked);
    connect(m_end, &QPushButton::clicked, this, &StocktakePanel::endClicked);
    connect(exportButton, &QPushButton::clicked, this, &StocktakePanel::exportClicked);
    m_scanBox->installEventFilter(this);
    hide();
}

bool StocktakePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scanBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            scanEntered();
            return true; // Enter never reaches the box
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

void StocktakePanel::open() {
    readState();
    if (m_view)
        showView(*m_view);
    else if (m_session)
        showView(Stocktake::View::All);
    readyForScans();
}

void StocktakePanel::readyForScans() {
    m_scanBox->setFocus();
}

void StocktakePanel::readState() {
    guarded(*m_context.messages, [&] { m_session = m_stocktake.latest(); });
    showSession();
    showTotals();
}

void StocktakePanel::showSession() {
    const bool open = m_session && m_session->isOpen();
    if (!m_session)
        m_state->setText(QStringLiteral("还没有盘点过"));
    else if (open)
        m_state->setText(QStringLiteral("盘点进行中，%1开始").arg(Stocktake::shownTime(m_session->started)));
    else
        m_state->setText(
            QStringLiteral("上次盘点 %1 至 %2")
                .arg(Stocktake::shownTime(m_session->started), Stocktake::shownTime(m_session->ended)));
    m_start->setEnabled(!open);
    m_end->setEnabled(open);
}

void StocktakePanel::showTotals() {
    Stocktake::Totals totals;
    if (m_session && !guarded(*m_context.messages, [&] { totals = m_stocktake.totals(m_session->id); }))
        return;
    m_totalScans->setText(QStringLiteral("%1 册").arg(totals.scans));
    m_totalUnknown->setText(QStringLiteral("%1 次").arg(totals.unknownScans));
    m_totalOnShelf->setText(QStringLiteral("%1 册").arg(totals.onShelf));
}

void StocktakePanel::showSeen(const Stocktake::Seen& seen) {
    const QColor colour =
        seen.known ? palette().color(QPalette::WindowText) : Layout::fromWindowsColor(Layout::redText);
    for (QLabel* value : {m_lastBarcode, m_lastTitle, m_lastCounts})
        Layout::setTextColor(value, colour);
    if (!seen.known) {
        m_lastBarcode->setText(seen.code);
        m_lastTitle->setText(QStringLiteral("未识别的条形码"));
        m_lastCounts->setText(QStringLiteral("已扫描 %1 次").arg(seen.seen));
        return;
    }
    m_lastBarcode->setText(seen.barcode);
    m_lastTitle->setText(seen.title);
    m_lastCounts->setText(QStringLiteral("已扫描 %1 册 / 应在架 %2 册").arg(seen.seen).arg(seen.onShelf));
}

void StocktakePanel::scanEntered() {
    MessageService& messages = *m_context.messages;
    const QString code = m_scanBox->text();
    m_scanBox->clear();
    if (code.isEmpty())
        return; // an Enter alone counts nothing
    if (!m_session || !m_session->isOpen()) {
        messages.inform(Messages::noOpenStocktake());
        readyForScans();
        return;
    }
    guarded(messages, QStringLiteral("盘点扫描"), [&] {
        const Stocktake::Scanned scanned = m_stocktake.scan(m_session->id, code);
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

void StocktakePanel::startClicked() {
    MessageService& messages = *m_context.messages;
    guarded(messages, QStringLiteral("开始盘点"), [&] {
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

void StocktakePanel::endClicked() {
    MessageService& messages = *m_context.messages;
    if (!m_session || !m_session->isOpen())
        return;
    if (messages.ask(Messages::endStocktakeQuestion())) {
        guarded(messages, QStringLiteral("结束盘点"), [&] {
            const Verdict ended = m_stocktake.end(m_session->id);
            if (!ended.done())
                messages.inform(ended.message);
        });
        readState();
        showView(m_view.value_or(Stocktake::View::All));
    }
    readyForScans();
}

void StocktakePanel::showView(Stocktake::View view) {
    m_view = view;
    const QString read = QDateTime::currentDateTime().toString(QStringLiteral("H:mm:ss"));
    m_gridCaption->setText(QStringLiteral("%1（%2 读取）").arg(viewName(view), read));
    if (!m_session) {
        m_grid->setStatement(QString());
        return;
    }
    const Stocktake::Statement statement = Stocktake::view(view, m_session->id);
    guarded(*m_context.messages, [&] {
        m_grid->setStatement(statement.text, statement.values);
        m_grid->setColumnWidthsTwips(view == Stocktake::View::Unknown ? unknownWidths : barcodeWidths);
        m_grid->refresh();
    });
    readyForScans();
}

void StocktakePanel::exportClicked() {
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
