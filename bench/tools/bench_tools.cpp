// The overdue list and the loan statistics on a large database (100,000
// copies, 10,000 readers, 1,000,000 loans; about 10,000 copies out, half of
// them past 30 days), pause 0: each figure by its rule alone, then through
// the window (the menu command until its panel shows everything), and the
// command line's --overdue writing its workbook. Prints one line per figure.
#include "BenchSupport.h"
#include "app/Form1.h"
#include "circulation/Overdue.h"
#include "data/CommandLine.h"
#include "data/Dates.h"
#include "queries/LoanStatistics.h"
#include "ui/Layout.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

std::vector<double> timed(int repetitions, const std::function<void()>& work) {
    std::vector<double> samples;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        samples.push_back(Bench::elapsedMs(timer));
    }
    return samples;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Layout::installFontSubstitutions();
    const int repetitions = argc > 1 ? atoi(argv[1]) : 10;

    QTemporaryDir dir;
    Bench::createFilled(dir.path(), Bench::Size());
    PanelContext context = Bench::panelContext(dir.path());
    const QSqlDatabase db = context.db;
    const QDate today = Dates::today();
    const int period = 30;
    const LoanStatistics::Range year = LoanStatistics::defaultRange(today);
    std::printf("# engine %s, overdue copies %lld, loans in the last twelve months %lld\n",
                qPrintable(Bench::engine()), Overdue::count(db, period, today),
                LoanStatistics::counts(db, year, period, today).loans);

    Bench::print("overdue_list", timed(repetitions, [&] { Overdue::list(db, period, today); }));
    Bench::print("overdue_count", timed(repetitions, [&] { Overdue::count(db, period, today); }));
    Bench::print("statistics_months", timed(repetitions, [&] { LoanStatistics::loansPerMonth(db, year); }));
    Bench::print("statistics_top_titles",
                 timed(repetitions, [&] { LoanStatistics::mostLentTitles(db, year); }));
    Bench::print("statistics_top_readers",
                 timed(repetitions, [&] { LoanStatistics::mostActiveReaders(db, year); }));
    Bench::print("statistics_counts",
                 timed(repetitions, [&] { LoanStatistics::counts(db, year, period, today); }));
    Bench::print("statistics_all",
                 timed(repetitions, [&] { LoanStatistics::gather(db, year, period, today); }));

    Bench::SilentMessages messages;
    {
        Form1 form(context, &messages);
        form.show();
        Bench::print("overdue_panel_open", timed(repetitions, [&] {
                         form.chaoqicuihuan_Click();
                         QCoreApplication::processEvents();
                     }));
        Bench::print("statistics_panel_open", timed(repetitions, [&] {
                         form.jieyuetongji_Click();
                         QCoreApplication::processEvents();
                     }));
    }
    if (!messages.shown.isEmpty())
        std::printf("# unexpected message: %s\n", qPrintable(messages.shown.first()));

    const QString file = QDir(dir.path()).filePath(QStringLiteral("overdue.xlsx"));
    Bench::print("overdue_command_line_export", timed(qMax(1, repetitions / 5), [&] {
                     QString output, errors;
                     QTextStream out(&output), err(&errors);
                     if (CommandLine::overdue(dir.path(), QString(), file, out, err) != 0)
                         std::printf("# --overdue failed: %s\n", qPrintable(errors));
                 }));

    context.db.close();
    context = PanelContext();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    Bench::dropServerDatabase(dir.path());
    return 0;
}
