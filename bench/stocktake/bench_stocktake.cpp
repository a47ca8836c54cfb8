// The stocktake on a large database (100,000 copies under 20,000 barcodes,
// about one copy in ten on loan), pause 0, with a stocktake under way whose
// scans cover the copies on the shelf of the first four fifths of the
// barcodes (about 72,000 scans): a scan by the rules alone and through the
// panel (the box, Enter, the counts shown), and each view of the result read
// whole. Prints one line per figure.
#include "BenchSupport.h"
#include "app/MainWindow.h"
#include "db/Dialect.h"
#include "db/Sql.h"
#include "stocktake/Stocktake.h"
#include "stocktake/StocktakePanel.h"
#include "ui/Layout.h"

#include <QApplication>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// The wall-clock time of each run, and the processor time of this process
// (the program's own work with the embedded engine's, not the disk's wait
// for a commit, nor a server's work): on a machine shared with other work
// the second shows what the program costs when the first does not.
void measure(const char* figure, int repetitions, const std::function<void(int)>& work) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        const double cpuBefore = Bench::cpuMs();
        timer.start();
        work(i);
        wall.push_back(Bench::elapsedMs(timer));
        cpu.push_back(Bench::cpuMs() - cpuBefore);
    }
    Bench::print(figure, wall);
    Bench::print((std::string(figure) + "_cpu").c_str(), cpu);
}

// The shelf scanned so far: one scan per copy not on loan of the barcodes
// below `barcodes`, as the desks would have stored them (with the copies of
// the barcode not on loan, where the schema keeps them with each scan).
void fillScans(const QSqlDatabase& db, qint64 id, int barcodes) {
    const bool shelfKept = db.record(QStringLiteral("盘点扫描")).contains(QStringLiteral("应在架"));
    Transaction transaction(db);
    Sql::run(db,
             QStringLiteral("INSERT INTO 盘点扫描 (盘点ID, 条形码, 扫描时间, 已识别%1) "
                            "SELECT ?, 条形码, '2026-01-05 10:00:00', 1%2 FROM 图书目录 "
                            "WHERE 出借时间 IS NULL AND 条形码 < ?")
                 .arg(shelfKept ? QStringLiteral(", 应在架") : QString(),
                      shelfKept ? QStringLiteral(", (SELECT COUNT(*) FROM 图书目录 AS c WHERE %1 AND "
                                                 "c.出借时间 IS NULL)")
                                      .arg(Dialect::of(db).sameCodes(QStringLiteral("c.条形码"),
                                                                     QStringLiteral("图书目录.条形码")))
                                : QString()),
             {id, Bench::barcode(barcodes)});
    transaction.commit();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Layout::installFontSubstitutions();
    const int scans = argc > 1 ? atoi(argv[1]) : 200;
    const int views = argc > 2 ? atoi(argv[2]) : 5;

    const Bench::Size size;
    Bench::FilledWindow window(size);
    const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("bench"), false);
    Stocktake stocktake(db);
    const Stocktake::Started started = stocktake.start();
    if (!started.done())
        qFatal("%s", qPrintable(started.message));
    const qint64 id = started.session.id;
    fillScans(db, id, size.barcodes * 4 / 5);
    std::printf("# engine %s, scans stored %lld\n", qPrintable(Bench::engine()), stocktake.totals(id).scans);

    QRandomGenerator rng(7);
    const auto someBarcode = [&] { return Bench::barcode(int(rng.bounded(size.barcodes))); };
    measure("stocktake_scan", scans, [&](int) {
        if (!stocktake.scan(id, someBarcode()).done())
            qFatal("scan refused");
    });

    MainWindow& form = window.form();
    measure("stocktake_panel_open", views, [&](int) {
        form.openStocktake();
        QCoreApplication::processEvents();
    });
    StocktakePanel* panel = form.stocktakePanel();
    measure("stocktake_panel_scan", scans, [&](int) {
        panel->scanBox()->setText(someBarcode());
        panel->onScan();
        QCoreApplication::processEvents();
    });

    const struct {
        const char* figure;
        Stocktake::View view;
    } results[] = {
        {"stocktake_result_all", Stocktake::View::All},
        {"stocktake_result_missing", Stocktake::View::Missing},
        {"stocktake_result_surplus", Stocktake::View::Surplus},
        {"stocktake_result_unknown", Stocktake::View::Unknown},
    };
    for (const auto& result : results)
        measure(result.figure, views, [&](int) { (void)stocktake.rows(result.view, id); });
    window.reportMessages();
    return 0;
}
