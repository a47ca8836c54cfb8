// The overdue list and the loan statistics on a large database (100,000
// copies, 10,000 readers, 1,000,000 loans; about 10,000 copies out, half of
// them past their due day, 30 days after the lend day), pause 0: the overdue
// list by due days and as "what if the period were 30 days", its count, and all the
// statistics of the last twelve months (about 170,000 loans) by their rules
// alone, then through the window (the menu command until its panel shows
// everything), and the command line's --overdue writing its workbook. Prints one line per figure.
#include "BenchSupport.h"
#include "app/MainWindow.h"
#include "circulation/Overdue.h"
#include "cli/CommandLine.h"
#include "common/Dates.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "queries/LoanStatistics.h"
#include "rules/LendingRules.h"
#include "ui/Layout.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Layout::installFontSubstitutions();
    const int repetitions = argc > 1 ? atoi(argv[1]) : 10;

    QTemporaryDir dir;
    Bench::createFilled(dir.path(), Bench::Size());
    PanelContext context = Bench::panelContext(dir.path());
    const QSqlDatabase db = context.db;
    {
        // The loans of the fill carry no due days: each gets its lend day plus the default period.
        Transaction transaction(db);
        LendingRules::giveMissingDueDays(db);
        transaction.commit();
    }
    const QDate today = Dates::today();
    const LoanStatistics::Range year = LoanStatistics::defaultRange(today);
    std::printf("# engine %s, overdue copies %lld, loans in the last twelve months %lld\n",
                qPrintable(Bench::engine()), Overdue::count(db, today),
                LoanStatistics::gather(db, year, today).counts.loans);

    Bench::measure("overdue_list", repetitions, [&] { Overdue::list(db, today); });
    Bench::measure("overdue_count", repetitions, [&] { Overdue::count(db, today); });
    Bench::measure("overdue_list_what_if", repetitions, [&] { Overdue::list(db, today, 30); });
    Bench::measure("statistics_all", repetitions, [&] { LoanStatistics::gather(db, year, today); });

    Bench::SilentMessages messages;
    {
        MainWindow form(context, &messages);
        form.show();
        Bench::measure("overdue_panel_open", repetitions, [&] {
            form.openOverdue();
            QCoreApplication::processEvents();
        });
        Bench::measure("statistics_panel_open", repetitions, [&] {
            form.openStatistics();
            QCoreApplication::processEvents();
        });
    }
    if (!messages.shown.isEmpty())
        std::printf("# unexpected message: %s\n", qPrintable(messages.shown.first()));

    const QString file = QDir(dir.path()).filePath(QStringLiteral("overdue.xlsx"));
    Bench::measure("overdue_command_line_export", qMax(1, repetitions / 5), [&] {
        QString output, errors;
        QTextStream out(&output), err(&errors);
        if (CommandLine::overdue(dir.path(), QString(), file, out, err) != 0)
            std::printf("# --overdue failed: %s\n", qPrintable(errors));
    });

    context.db.close();
    context = PanelContext();
    Connection(QStringLiteral("bench")).release();
    Bench::dropServerDatabase(dir.path());
    return 0;
}
