// Several desks at once: the scans per second of 1, 2 and 4 desk processes
// working on one filled database (100,000 copies, 10,000 readers, 1,000,000
// loans), on SQLite (Folivant.db, WAL, full sync) and on the PostgreSQL
// server of PGHOST, PGPORT and PGUSER (the same data, copied there with
// --copy-to-server). Each desk scans a reader's card, then lends a book of
// its own and takes it back, through the desk's rules (Desk), for a few
// seconds. Prints one line per engine and number of desks.
//
//   bench_server [SECONDS]            the whole run
//   bench_server --desk DIR SECONDS N one desk (started by the run)
#include "BenchSupport.h"
#include "circulation/Desk.h"
#include "db/Sql.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

int playDesk(const QString& dataDir, int seconds, int desk) {
    QSqlDatabase db = Bench::openDatabase(dataDir);
    Desk logic(db);
    const Bench::Size size;
    long scans = 0;
    int failures = 0;
    const QDeadlineTimer deadline(seconds * 1000);
    for (long i = 0; !deadline.hasExpired(); ++i) {
        // Desks work on readers and books of their own, as desks in one room mostly do.
        const int reader = int((desk * 2503L + i * 7919L) % size.readers);
        const int book = int((desk * 4999L + i * 104729L) % size.barcodes);
        try {
            if (!logic.findReader(Bench::card(reader)))
                ++failures;
            const Desk::Result lent = logic.scanBarcode(Bench::barcode(book), Bench::card(reader));
            const Desk::Result back = logic.scanBarcode(Bench::barcode(book), Bench::card(reader));
            failures += lent.outcome != Desk::Outcome::Lent || back.outcome != Desk::Outcome::Returned;
        } catch (const std::exception& error) {
            ++failures;
            std::fprintf(stderr, "desk %d: %s\n", desk, error.what());
        }
        scans += 3;
    }
    std::printf("%ld %d\n", scans, failures);
    return 0;
}

void measure(const QString& dataDir, int desks, int seconds) {
    std::vector<std::unique_ptr<QProcess>> players;
    for (int desk = 0; desk < desks; ++desk) {
        auto player = std::make_unique<QProcess>();
        player->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        player->start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--desk"), dataDir, QString::number(seconds), QString::number(desk)});
        players.push_back(std::move(player));
    }
    long scans = 0;
    int failures = 0;
    for (auto& player : players) {
        player->waitForFinished(-1);
        const QList<QByteArray> out = player->readAllStandardOutput().trimmed().split(' ');
        scans += out.value(0).toLong();
        failures += out.value(1).toInt();
    }
    std::printf("%s_desks_%d scans_per_s=%.1f per_desk=%.1f failures=%d\n",
                qPrintable(Bench::engine() == QStringLiteral("QPSQL") ? QStringLiteral("postgresql")
                                                                      : QStringLiteral("sqlite")),
                desks, double(scans) / seconds, double(scans) / seconds / desks, failures);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QStringLiteral("--desk"))
        return playDesk(args[2], args[3].toInt(), args[4].toInt());
    const int seconds = args.size() > 1 ? args[1].toInt() : 5;

    QTemporaryDir dir;
    const Bench::Size size;
    qunsetenv("FOLIVANT_BENCH_ENGINE");
    Bench::createFilled(dir.path(), size);
    for (int desks : {1, 2, 4})
        measure(dir.path(), desks, seconds);
    Bench::moveToServer(dir.path()); // the same data on the server; the desks follow folivant.ini
    qputenv("FOLIVANT_BENCH_ENGINE", "QPSQL");
    for (int desks : {1, 2, 4})
        measure(dir.path(), desks, seconds);
    Bench::dropServerDatabase(dir.path());
    return 0;
}
