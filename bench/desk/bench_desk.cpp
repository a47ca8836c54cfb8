// The desk as a librarian meets it, on a large database, pause 0: a card
// scan (lookup and loans grid filled), a lend and a return, each through the
// real scan box. Prints one line per figure.
#include "BenchSupport.h"
#include "app/Form1.h"
#include "circulation/DeskPanel.h"
#include "data/Database.h"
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
    const int scans = argc > 1 ? atoi(argv[1]) : 1000;

    const Bench::Size size;
    Bench::FilledWindow window(size);
    Form1& form = window.form();
    form.openDesk();
    DeskPanel* desk = form.deskPanel();
    QLineEdit* box = desk->scanBox();
    auto scan = [&](const QString& code) {
        box->setText(code);
        QElapsedTimer timer;
        timer.start();
        desk->onScan();
        desk->loansGrid()->text(1, 0); // the first rows are there to be seen
        return Bench::elapsedMs(timer);
    };

    std::vector<double> cards, lends, returns;
    for (int i = 0; i < scans; ++i) {
        const int reader = int((i * 7919L) % size.readers);
        cards.push_back(scan(Bench::card(reader)));
        // a book with a copy never lent or returned before (copies 1, 2 of each book are free)
        const int book = int((i * 104729L) % size.barcodes);
        lends.push_back(scan(Bench::barcode(book)));
        returns.push_back(scan(Bench::barcode(book)));
    }
    window.reportMessages();
    Bench::print("desk_card_scan", cards);
    Bench::print("desk_lend", lends);
    Bench::print("desk_return", returns);
    std::printf("peak_rss_mb=%.1f\n", Bench::peakRssMb());
    return 0;
}
