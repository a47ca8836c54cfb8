// The catalogue panel as a librarian meets it, on a large catalogue, pause 0:
// opening the panel until its grid shows rows, an add, a barcode lookup
// (books spread over the whole catalogue, and books among the newest
// copies), a delete of the oldest copy, which renumbers every other copy and
// selects the grid's last row, and a delete of the newest copy. Each runs
// through the panel's own handler. Prints one line per figure.
#include "BenchSupport.h"
#include "app/MainWindow.h"
#include "catalogue/CataloguePanel.h"
#include "common/Messages.h"
#include "db/Sql.h"
#include "ui/DataGrid.h"
#include "ui/Layout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Layout::installFontSubstitutions();
    const int repetitions = argc > 1 ? atoi(argv[1]) : 60;

    Bench::Size size;
    size.loans = 100000; // the catalogue's figures do not read the loan history; a smaller one fills faster
    Bench::FilledWindow window(size);
    MainWindow& form = window.form();
    CataloguePanel* panel = form.cataloguePanel();
    DataGrid* grid = panel->grid();
    auto timed = [](auto&& work) {
        QElapsedTimer timer;
        timer.start();
        work();
        return Bench::elapsedMs(timer);
    };

    std::vector<double> opens, adds, lookups, recentLookups, deletes, newestDeletes;
    for (int i = 0; i < repetitions; ++i) {
        form.openReaders(); // leave the panel, so that each opening is a fresh one
        opens.push_back(timed([&] {
            form.openCatalogue();
            grid->text(1, 0); // the first rows are there to be seen
        }));
    }

    for (int i = 0; i < repetitions; ++i) {
        panel->barcodeBox()->setText(QStringLiteral("BENCH-%1").arg(i));
        panel->titleBox()->setText(QStringLiteral("新书第%1号").arg(i));
        panel->priceBox()->setText(QStringLiteral("25"));
        adds.push_back(timed([&] {
            panel->addBook();
            grid->text(1, 0);
        }));
    }

    for (int i = 0; i < repetitions; ++i) {
        // books spread over the whole catalogue, oldest to newest
        const int book = int((i * 104729L) % size.barcodes);
        panel->barcodeBox()->setText(Bench::barcode(book));
        lookups.push_back(timed([&] {
            panel->findBarcode();
            grid->text(grid->currentRow(), 0);
        }));
    }

    for (int i = 0; i < repetitions; ++i) {
        // books among the newest thousand copies
        const int book = size.barcodes - 1 - int((i * 7919L) % 200);
        panel->barcodeBox()->setText(Bench::barcode(book));
        recentLookups.push_back(timed([&] {
            panel->findBarcode();
            grid->text(grid->currentRow(), 0);
        }));
    }

    for (int i = 0; i < repetitions; ++i) {
        grid->selectRow(1);
        newestDeletes.push_back(timed([&] {
            panel->deleteBook();
            grid->text(grid->currentRow(), 0);
        }));
    }

    // A copy that is out is not deleted: the oldest copies, deleted next, are taken back first.
    Sql::run(QSqlDatabase::database(QStringLiteral("bench")),
             QStringLiteral("UPDATE 图书目录 SET 阅览证 = '', 出借时间 = NULL WHERE 序号 <= ?"),
             {repetitions});
    for (int i = 0; i < repetitions; ++i) {
        // the oldest copy, 序号 1: every other copy is renumbered
        const int last = grid->rowCountAll();
        grid->selectRow(last);
        deletes.push_back(timed([&] {
            panel->deleteBook();
            grid->text(grid->currentRow(), 0);
        }));
    }

    const QStringList expected{Messages::barcodeFound()};
    int unexpected = 0;
    for (const QString& text : window.messages().shown)
        unexpected += expected.contains(text) ? 0 : 1;
    if (unexpected)
        std::printf("# unexpected messages: %d\n", unexpected);
    Bench::print("catalogue_open_panel", opens);
    Bench::print("catalogue_add", adds);
    Bench::print("catalogue_barcode_lookup", lookups);
    Bench::print("catalogue_barcode_lookup_recent", recentLookups);
    Bench::print("catalogue_delete_newest", newestDeletes);
    Bench::print("catalogue_delete_renumber_all", deletes);
    std::printf("peak_rss_mb=%.1f\n", Bench::peakRssMb());
    return 0;
}
