#pragma once

#include "queries/LoanStatistics.h"
#include "ui/FormTable.h"
#include "ui/PanelContext.h"

#include <QGroupBox>
#include <QList>

class DataGrid;
class QDateEdit;
class QLabel;
class MonthChart;

// 借阅统计: for a range of days (the last twelve months at first), a bar
// chart of the loans per month, the most lent titles, the most active
// readers and the counts; the export of these figures and the chart saved
// as a picture.
class StatisticsPanel : public QGroupBox {
    Q_OBJECT
public:
    StatisticsPanel(const PanelContext& context, QWidget* parent);

    const LoanStatistics::Figures& figures() const { return m_figures; }
    MonthChart* chart() const { return m_chart; }
    QDateEdit* firstDayBox() const { return m_first; }
    DataGrid* titlesGrid() const { return m_titles; }

    // Gathers the figures of the range in the two boxes and shows them.
    void showFigures();
    void exportFigures(); // 导出
    void saveChart();     // 保存图表

    // The panel's controls and where they sit.
    static const FormTable::Table& controls();

private:
    void showChart();

    PanelContext m_context;
    LoanStatistics::Figures m_figures;
    QDateEdit* m_first;
    QDateEdit* m_last;
    QList<QLabel*> m_countValues;
    MonthChart* m_chart;
    DataGrid* m_titles;
    DataGrid* m_readers;
};
