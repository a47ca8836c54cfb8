// The desk as a librarian meets it, on a large database, pause 0: a card
// scan (lookup and loans grid filled), a lend and a return, each through the
// real scan box. After them, in the same run, the floor: a lend-shaped
// transaction through the engine's own client and, on a server, one indexed
// round trip; and on a server the round trips of each desk action. Last, the
// other scanner flow beside the desk's: a stocktake scan by the rules (the
// scan stored, then the counts the panel shows), in a stocktake started for
// it. Prints one line per figure.
#include "BenchSupport.h"
#include "RawDesk.h"
#include "app/MainWindow.h"
#include "circulation/DeskPanel.h"
#include "db/Sql.h"
#include "stocktake/Stocktake.h"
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
    MainWindow& form = window.form();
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
    const bool server = Bench::engine() == QStringLiteral("QPSQL");

    std::vector<double> cards, lends, returns, rawLends, roundTrips;
    for (int i = 0; i < scans; ++i) {
        const int reader = int((i * 7919L) % size.readers);
        cards.push_back(scan(Bench::card(reader)));
        // a book with a copy never lent or returned before (copies 1, 2 of each book are free)
        const int book = int((i * 104729L) % size.barcodes);
        lends.push_back(scan(Bench::barcode(book)));
        returns.push_back(scan(Bench::barcode(book)));
    }
    const double deskPeakRss = Bench::peakRssMb();
    // The floor after the desk's figures: its writes would otherwise make the
    // desk's connections read their pages anew.
    RawDesk::Lends raw(window.dataDir());
    for (int i = 0; i < scans; ++i) {
        rawLends.push_back(raw.lend(1 + int((i * 15485863L) % size.copies)));
        if (server)
            roundTrips.push_back(raw.roundTrip(Bench::card(int((i * 7919L) % size.readers))));
    }
    window.reportMessages();
    Bench::print("desk_card_scan", cards);
    Bench::print("desk_lend", lends);
    Bench::print("desk_return", returns);
    Bench::print("raw_lend_transaction", rawLends);
    if (server) {
        Bench::print("raw_indexed_round_trip", roundTrips);
        // What each action asks of the server, once its statements are prepared.
        const auto counted = [&](const QString& code) {
            RawDesk::RoundTrips trips;
            scan(code);
            return trips.count();
        };
        const int cardTrips = counted(Bench::card(1));
        const int lendTrips = counted(Bench::barcode(1));
        const int returnTrips = counted(Bench::barcode(1));
        std::printf("round_trips card_scan=%d lend=%d return=%d\n", cardTrips, lendTrips, returnTrips);
    }
    Stocktake stocktake(QSqlDatabase::database(QStringLiteral("bench"), false));
    const Stocktake::Started started = stocktake.start();
    if (!started.done())
        qFatal("%s", qPrintable(started.message));
    std::vector<double> stocktakeScans;
    for (int i = 0; i < scans; ++i) {
        const QString code = Bench::barcode(int((i * 104729L) % size.barcodes));
        QElapsedTimer timer;
        timer.start();
        const Stocktake::Scanned scanned = stocktake.scan(started.session.id, code);
        (void)stocktake.totals(started.session.id);
        stocktakeScans.push_back(Bench::elapsedMs(timer));
        if (!scanned.done())
            qFatal("%s", qPrintable(scanned.message));
    }
    Bench::print("stocktake_scan", stocktakeScans);
    std::printf("peak_rss_mb=%.1f\n", deskPeakRss); // the desk's, before the floor's connection
    return 0;
}
