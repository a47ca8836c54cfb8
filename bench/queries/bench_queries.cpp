// The query panel on a large database (100,000 copies, 10,000 readers,
// 1,000,000 loans), pause 0: each query through its handler until the grid
// shows its first rows, the deletion of returned loans (on a fresh copy of
// the database each time) and the export of a query result of about 5,000
// loans. Prints one line per figure.
#include "BenchSupport.h"
#include "app/MainWindow.h"
#include "common/Dates.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/Sql.h"
#include "folder/Workbooks.h"
#include "queries/QueryPanel.h"
#include "spreadsheet/Workbook.h"
#include "ui/DataGrid.h"
#include "ui/Layout.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

// Runs the handler and reads the first row the grid shows.
double timed(QueryPanel* panel, const std::function<void()>& handler) {
    QElapsedTimer timer;
    timer.start();
    handler();
    panel->grid()->text(1, 0);
    return Bench::elapsedMs(timer);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Layout::installFontSubstitutions();
    const int repetitions = argc > 1 ? atoi(argv[1]) : 20;
    const int deletions = argc > 2 ? atoi(argv[2]) : 3;

    QTemporaryDir dir;
    const Bench::Size size;
    Bench::createFilled(dir.path(), size);
    // A pristine copy for the deletions, taken before anything else touches the file.
    QTemporaryDir pristine;
    QFile::copy(Database::filePath(dir.path()), Database::filePath(pristine.path()));

    PanelContext context = Bench::panelContext(dir.path());

    Bench::SilentMessages messages;
    std::vector<double> byDate, byDateRecent, byTitle, byCard, byName, bySurname, allBooks, inStock, lent,
        exports;
    {
        MainWindow form(context, &messages);
        form.show();
        form.openQueries();
        QueryPanel* panel = form.queryPanel();
        auto* text9 = form.findChild<QLineEdit*>(QStringLiteral("Text9"));
        auto* text10 = form.findChild<QLineEdit*>(QStringLiteral("Text10"));
        const QDate today = QDate::currentDate();

        for (int i = 0; i < repetitions; ++i) {
            // A month of returned loans in the past years, and the month up to today with the open loans.
            const QDate start = today.addDays(-100 - 61 * i);
            panel->pickStartDay(start);
            panel->pickEndDay(start.addMonths(1).addDays(-1));
            byDate.push_back(timed(panel, [&] { panel->queryByDays(); }));
            panel->pickStartDay(today.addMonths(-1));
            panel->pickEndDay(today);
            byDateRecent.push_back(timed(panel, [&] { panel->queryByDays(); }));

            // "第1234": the books 1234 and 12340..12349, five copies each.
            text9->setText(QStringLiteral("第%1").arg(1000 + i * 37));
            byTitle.push_back(timed(panel, [&] { panel->onTitleKey(Qt::Key_Return); }));

            text10->setText(Bench::card(int((i * 7919L) % size.readers)));
            byCard.push_back(timed(panel, [&] { panel->onPersonKey(Qt::Key_Return); }));
            // "读者123": about twenty readers (读者123, 读者1230..1239, 读者1123, ...).
            text10->setText(QStringLiteral("读者%1").arg(100 + i * 13));
            byName.push_back(timed(panel, [&] { panel->onPersonKey(Qt::Key_Return); }));
            // A surname alone: one reader in eight, some 125,000 loans.
            if (i < 5) {
                text10->setText(QStringList{"王", "李", "张", "刘", "陈"}[i]);
                bySurname.push_back(timed(panel, [&] { panel->onPersonKey(Qt::Key_Return); }));
            }

            allBooks.push_back(timed(panel, [&] { panel->listAllBooks(); }));
            inStock.push_back(timed(panel, [&] { panel->listBooksInStock(); }));
            lent.push_back(timed(panel, [&] { panel->listLentBooks(); }));
        }

        // The export of a date range of some 5,000 loans.
        spreadsheet::createWorkbook(Workbooks::exportPath(dir.path()));
        const QDate exportStart = today.addDays(-400);
        QDate exportEnd = exportStart;
        qint64 count = 0;
        while (count < 5000) {
            count = Sql::scalar(
                        context.db,
                        QStringLiteral("SELECT COUNT(*) FROM 借阅记录 WHERE 出借时间 >= ? AND 出借时间 <= ?"),
                        {Dates::toStored(exportStart), Dates::toStored(exportEnd)})
                        .toLongLong();
            if (count < 5000)
                exportEnd = exportEnd.addDays(1);
        }
        panel->pickStartDay(exportStart);
        panel->pickEndDay(exportEnd);
        panel->queryByDays();
        const int exportedRows = panel->grid()->rowCountAll();
        for (int i = 0; i < 5; ++i) {
            messages.shown.clear();
            QElapsedTimer timer;
            timer.start();
            panel->exportResult();
            exports.push_back(Bench::elapsedMs(timer));
            if (messages.shown != QStringList{QStringLiteral("     导出结束！")})
                std::printf("# unexpected export messages: %s\n",
                            qPrintable(messages.shown.join(QLatin1Char('|'))));
        }
        std::printf("# export: %d loans from %s to %s\n", exportedRows,
                    qPrintable(Dates::toDisplay(exportStart)), qPrintable(Dates::toDisplay(exportEnd)));
    }
    Bench::print("query_by_date_month", byDate);
    Bench::print("query_by_date_last_month", byDateRecent);
    Bench::print("query_by_title_fragment", byTitle);
    Bench::print("query_by_card", byCard);
    Bench::print("query_by_name_fragment", byName);
    Bench::print("query_by_surname_alone", bySurname);
    Bench::print("query_all_books", allBooks);
    Bench::print("query_books_in_stock", inStock);
    Bench::print("query_books_lent", lent);
    Bench::print("export_5000_loans", exports);

    // The deletion of returned loans, each time on a fresh copy of the database,
    // after a date query that it runs again.
    std::vector<double> deletionTimes;
    for (int i = 0; i < deletions; ++i) {
        QTemporaryDir copy;
        QFile::copy(Database::filePath(pristine.path()), Database::filePath(copy.path()));
        PanelContext fresh = context;
        fresh.dataDir = copy.path();
        const QString name = QStringLiteral("bench-deletion-%1").arg(i);
        fresh.db = Database::open(copy.path(), Settings(), name).db;
        {
            MainWindow form(fresh, &messages);
            QueryPanel* panel = form.queryPanel();
            panel->pickStartDay(QDate::currentDate().addMonths(-1));
            panel->pickEndDay(QDate::currentDate());
            panel->queryByDays();
            const qint64 before =
                Sql::scalar(fresh.db, QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toLongLong();
            deletionTimes.push_back(timed(panel, [&] { panel->deleteReturnedLoans(); }));
            const qint64 after =
                Sql::scalar(fresh.db, QStringLiteral("SELECT COUNT(*) FROM 借阅记录")).toLongLong();
            std::printf("# deletion: %lld loans before, %lld after\n", before, after);
        }
        fresh.db.close();
        fresh.db = QSqlDatabase();
        Connection(name).release();
    }
    Bench::print("delete_returned_loans", deletionTimes);
    std::printf("peak_rss_mb=%.1f\n", Bench::peakRssMb());
    return 0;
}
