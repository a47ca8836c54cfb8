// The desk as a librarian meets it, on a large database with an operations
// log in use, pause 0: a card scan (lookup and loans grid filled), a lend
// and a return, each through the real scan box, with the guard against a
// barcode read twice on (each book returned was lent before the guard's
// time, each written to the operations log). After them, in the same run,
// the floor: a lend-shaped transaction through the engine's own client and,
// on a server, one indexed round trip; and on a server the round trips of
// each desk action. Last, the other scanner flow beside the desk's: a
// stocktake scan by the rules (the scan stored, then the counts the panel
// shows), in a stocktake started for it. Prints one line per figure; a
// lend's and a return's processor time in this process (the program's work,
// without a server's) as "_cpu".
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
#include <QThread>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Layout::installFontSubstitutions();
    const int scans = argc > 1 ? atoi(argv[1]) : 1000;

    // FOLIVANT_BENCH_REPEAT_GUARD=off turns the guard off; FOLIVANT_BENCH_FLOW=adjacent
    // (only with the guard off) returns each book right after its lend, as
    // the desk was measured before it had the guard.
    const bool guarded = qEnvironmentVariable("FOLIVANT_BENCH_REPEAT_GUARD") != QStringLiteral("off");
    const bool spaced = qEnvironmentVariable("FOLIVANT_BENCH_FLOW") != QStringLiteral("adjacent");
    if (guarded && !spaced)
        qFatal(
            "the adjacent flow returns a book a moment after its lend: set FOLIVANT_BENCH_REPEAT_GUARD=off");
    const Bench::Size size;
    // The log a library has beside its loan history (some months of four
    // desks), so that each lend and return adds its row to indexes of a
    // log in use, as the engine plans for one.
    Bench::FilledWindow window(
        size, [&](QSqlDatabase db) { Bench::fillLog(db, 200000, size.barcodes, size.readers); }, guarded);
    MainWindow& form = window.form();
    form.openDesk();
    DeskPanel* desk = form.deskPanel();
    QLineEdit* box = desk->scanBox();
    // A scan's wall-clock time, and its processor time in this process
    // (without a server's) in lastCpu.
    double lastCpu = 0;
    auto scan = [&](const QString& code) {
        box->setText(code);
        const double cpuBefore = Bench::cpuMs();
        QElapsedTimer timer;
        timer.start();
        desk->onScan();
        desk->loansGrid()->text(1, 0); // the first rows are there to be seen
        const double wall = Bench::elapsedMs(timer);
        lastCpu = Bench::cpuMs() - cpuBefore;
        return wall;
    };
    const bool server = Bench::engine() == QStringLiteral("QPSQL");

    // Each reader lends a book from the first third of the barcodes (a copy
    // never lent or returned before: copies 1, 2 of each book are free) and
    // returns one of the second third, lent to them before the timed scans
    // by more than the guard's time; so does reader 1 a book of the last
    // third, for the round trips of a return.
    const int third = size.barcodes / 3;
    const auto readerOf = [&](int i) { return int((i * 7919L) % size.readers); };
    const auto lentBook = [&](int i) { return int((i * 104729L) % third); };
    const auto returnedBook = [&](int i) {
        return spaced ? third + int((i * 1299709L) % third) : lentBook(i);
    };
    const int countedReturn = spaced ? 2 * third : 1;
    if (spaced) {
        for (int i = 0; i < scans; ++i) {
            scan(Bench::card(readerOf(i)));
            scan(Bench::barcode(returnedBook(i)));
        }
        scan(Bench::card(1));
        scan(Bench::barcode(countedReturn));
        QThread::msleep(2100);
    }
    // The log's rows from here on are the timed scans' (read along its key).
    const QSqlDatabase benchDb = QSqlDatabase::database(QStringLiteral("bench"), false);
    const QVariant lastRowBefore = Sql::scalar(benchDb, QStringLiteral("SELECT MAX(ID) FROM 操作日志"));
    std::vector<double> cards, lends, returns, lendsCpu, returnsCpu, rawLends, roundTrips;
    for (int i = 0; i < scans; ++i) {
        cards.push_back(scan(Bench::card(readerOf(i))));
        lends.push_back(scan(Bench::barcode(lentBook(i))));
        lendsCpu.push_back(lastCpu);
        returns.push_back(scan(Bench::barcode(returnedBook(i))));
        returnsCpu.push_back(lastCpu);
    }
    // Every timed scan wrote: none was taken for a second read.
    if (Sql::scalar(benchDb, QStringLiteral("SELECT COUNT(*) FROM 操作日志 WHERE ID > ? AND 操作 = '归还'"),
                    {lastRowBefore})
            .toInt() != scans)
        qFatal("the desk did not return every book the benchmark scanned");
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
    Bench::print("desk_lend_cpu", lendsCpu);
    Bench::print("desk_return_cpu", returnsCpu);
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
        const int lendTrips = counted(Bench::barcode(spaced ? 1 : countedReturn));
        const int returnTrips = counted(Bench::barcode(countedReturn));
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
