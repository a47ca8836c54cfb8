/*
 * Gathers loan statistics for a range of days and shows them as count labels, two ranked grids and
 * a monthly chart. It can also export the figures or save the chart as a PNG. Part of the control
 * table is generated from LoanStatistics::countLines, and the constructor finds those labels again
 * by the same names. showFigures validates the two date boxes, gathers into a local value and only
 * then replaces m_figures. The labels, grids and chart are all filled from m_figures. Export
 * gathers on its own and leaves m_figures alone.
 */
#include "queries/StatisticsPanel.h"

#include "common/Dates.h"
#include "common/Messages.h"
#include "folder/Workbooks.h"
#include "ui/DataGrid.h"
#include "ui/ExportRun.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"
#include "ui/MonthChart.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QLabel>

namespace {

// The name of the value of count line `line`, and of its caption.
QString countValueName(int line) {
    // controls() and the constructor both name the labels through these helpers, which is how
    // findChild finds what the table created.
    return QStringLiteral("countValue%1").arg(line);
}
QString countCaptionName(int line) {
    return QStringLiteral("countCaption%1").arg(line);
}

} // namespace

const FormTable::Table& StatisticsPanel::controls() {
    using namespace FormTable;
    using P = StatisticsPanel;
    // Built once by this lambda, since part of the table depends on the number of count lines.
    static const Table table = [] {
        constexpr Font text = songti(10.5);
        // clang-format off
        Table rows{
            // name                  kind     in                 left   top  width height caption     font  use
            {"statisticsPanel",      Panel,   "",                 120,    0, 11535, 5535},
            {"statisticsRange",      Frame,   "",                 120,  120,  2415, 1695, QT_TRANSLATE_NOOP("StatisticsPanel", "统计期间")},
            {"statisticsFirstLabel", Caption, "statisticsRange",  120,  360,   495,  255, QT_TRANSLATE_NOOP("StatisticsPanel", "起始"),     text},
            {"statisticsFirst",      DateBox, "statisticsRange",  720,  300,  1575,  345, "",         text, &P::m_first},
            {"statisticsLastLabel",  Caption, "statisticsRange",  120,  800,   495,  255, QT_TRANSLATE_NOOP("StatisticsPanel", "终止"),     text},
            {"statisticsLast",       DateBox, "statisticsRange",  720,  740,  1575,  345, "",         text, &P::m_last},
            {"statisticsRun",        Button,  "statisticsRange", 1440, 1200,   735,  345, QT_TRANSLATE_NOOP("StatisticsPanel", "统计"),     {},   &P::showFigures},
            {"statisticsCounts",     Frame,   "",                 120, 1920,  2415, 2895, QT_TRANSLATE_NOOP("StatisticsPanel", "概况")},
        };
        // clang-format on
        // A line for each count, its caption and its value, one under another.
        const QList<LoanStatistics::CountLine> lines = LoanStatistics::countLines({});
        // countLines({}) is used only for the captions and the number of lines, since no figures
        // exist yet.
        for (int i = 0; i < lines.size(); ++i) {
            const int top = 360 + i * 275;
            rows.push_back({countCaptionName(i), Label, "statisticsCounts", 120, top, 1335, 255,
                            lines[i].caption, text});
            // The value label starts empty, and showFigures fills it.
            rows.push_back({countValueName(i), Label, "statisticsCounts", 1440, top, 855, 255, "", text});
        }
        // clang-format off
        rows.insert(rows.end(), {
            {"saveChart",        Button,       "",  120, 4920, 1215,  375, QT_TRANSLATE_NOOP("StatisticsPanel", "保存图表"), {}, &P::saveChart},
            {"statisticsExport", ColourButton, "", 1800, 4920,  735,  375, QT_TRANSLATE_NOOP("StatisticsPanel", "导出"),     {}, &P::exportFigures},
            {"loansChart",       Chart,        "", 2640,  120, 8775, 2175, "",         {}, &P::m_chart},
            {"topTitlesGrid",    Grid,         "", 2640, 2400, 5115, 3015, "",         {}, &P::m_titles},
            {"topReadersGrid",   Grid,         "", 7875, 2400, 3540, 3015, "",         {}, &P::m_readers},
        });
        // clang-format on
        return rows;
    }();
    return table;
}

StatisticsPanel::StatisticsPanel(const PanelContext& context, QWidget* parent)
    : QGroupBox(parent), m_context(context) {
    FormTable::build(this, controls());
    // The same countLines({}) count as in controls(), so each index i finds countValue<i> and
    // m_countValues[i] matches line i.
    for (int i = 0; i < LoanStatistics::countLines({}).size(); ++i) {
        auto* value = findChild<QLabel*>(countValueName(i));
        // Numbers line up on the right under one another.
        value->setAlignment(Qt::AlignRight | Qt::AlignTop);
        m_countValues << value;
    }

    m_titles->setColumns(LoanStatistics::titleColumns());
    m_readers->setColumns(LoanStatistics::readerColumns());

    // The boxes start at the default range for today.
    const LoanStatistics::Range initial = LoanStatistics::defaultRange(Dates::today());
    m_first->setDate(initial.first);
    m_last->setDate(initial.last);
}

void StatisticsPanel::showFigures() {
    const LoanStatistics::Range range{m_first->date(), m_last->date()};
    // A reversed range is refused before any database work, but a range of a single day is
    // allowed.
    if (range.first > range.last) {
        m_context.messages->inform(Messages::statisticsDaysReversed());
        return;
    }
    LoanStatistics::Figures figures;
    // A failed gather is reported by guarded and leaves m_figures and everything shown unchanged.
    if (!guarded(*m_context.messages,
                 [&] { figures = LoanStatistics::gather(m_context.db, range, Dates::today()); }))
        return;
    m_figures = figures;

    const QList<LoanStatistics::CountLine> lines = LoanStatistics::countLines(m_figures.counts);
    // Indexes m_countValues by line, so countLines must give as many lines for real counts as it
    // gave at construction.
    for (int i = 0; i < lines.size(); ++i)
        m_countValues[i]->setText(QString::number(lines[i].value));
    const Columns::Table<LoanStatistics::TitleColumn>& titleColumns = LoanStatistics::titleColumns();
    QList<GridRows::Row> titles;
    for (int i = 0; i < m_figures.titles.size(); ++i) {
        using enum LoanStatistics::TitleColumn;
        // Each cell is placed at the index its column id has in the table, so reordering the
        // table's columns needs no change here.
        GridRows::Row row(titleColumns.size());
        // Ranks count from 1, so the first title gathered is ranked 1.
        row[titleColumns.at(Rank)] = i + 1;
        row[titleColumns.at(Title)] = m_figures.titles[i].title;
        row[titleColumns.at(Loans)] = m_figures.titles[i].loans;
        titles << row;
    }
    m_titles->showRows(titles);
    const Columns::Table<LoanStatistics::ReaderColumn>& readerColumns = LoanStatistics::readerColumns();
    QList<GridRows::Row> readers;
    for (const LoanStatistics::Reader& reader : m_figures.readers) {
        using enum LoanStatistics::ReaderColumn;
        GridRows::Row row(readerColumns.size());
        row[readerColumns.at(Card)] = reader.card;
        row[readerColumns.at(Name)] = reader.name;
        row[readerColumns.at(Loans)] = reader.loans;
        readers << row;
    }
    m_readers->showRows(readers);
    showChart();
}

void StatisticsPanel::showChart() {
    QList<MonthChart::Month> months;
    for (const LoanStatistics::Month& month : m_figures.months)
        months << MonthChart::Month{month.first, month.loans};
    // The title shows the range that was gathered, which may differ from the boxes if they were
    // edited afterwards.
    m_chart->setMonths(
        QCoreApplication::translate("StatisticsPanel", "每月借阅次数（%1 至 %2）")
            .arg(Dates::toDisplay(m_figures.range.first), Dates::toDisplay(m_figures.range.last)),
        months);
}

void StatisticsPanel::exportFigures() {
    if (Workbooks::isExportWorkbookOpen(m_context.dataDir)) {
        m_context.messages->inform(Messages::exportWorkbookOpen());
        return;
    }
    const LoanStatistics::Range range{m_first->date(), m_last->date()};
    if (range.first > range.last) {
        m_context.messages->inform(Messages::statisticsDaysReversed());
        return;
    }
    // The figures are gathered anew, so that the workbook holds those of the export's moment.
    LoanStatistics::Figures figures;
    // The workbook is written from this local result of gathering, not from m_figures, so the
    // grids on screen are not updated.
    ExportRun::run(
        m_context,
        [&] {
            figures = LoanStatistics::gather(m_context.db, range, Dates::today());
            return true;
        },
        [&](spreadsheet::ExportWorkbook& workbook) { LoanStatistics::write(workbook, figures); },
        Messages::exportEnd());
}

void StatisticsPanel::saveChart() {
    // Suggests a file in the data folder named with today's date in display form.
    const QString suggested =
        QDir(m_context.dataDir)
            .filePath(QStringLiteral("借阅统计-%1.png").arg(Dates::toDisplay(Dates::today())));
    QString path = QFileDialog::getSaveFileName(
        this, QCoreApplication::translate("StatisticsPanel", "保存图表"), suggested,
        QCoreApplication::translate("StatisticsPanel", "PNG 图片 (*.png)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    // "chart" becomes "chart.png", while "Chart.PNG" is left as it is.
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    // The message follows save's result, so a path that cannot be written is reported instead of
    // ignored.
    if (m_chart->picture().save(path, "PNG"))
        m_context.messages->inform(Messages::chartSaved(path));
    else
        m_context.messages->inform(Messages::cannotWriteFile(path));
}
