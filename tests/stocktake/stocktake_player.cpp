// One desk scanning the open stocktake, for tst_stocktake: scans each code
// given, in turn, `rounds` times, as fast as it can. Prints "scanned N";
// exits 0 when every scan was counted, 1 when any failed.
//
//   stocktake_player DATA_DIR ROUNDS CODE...
#include "db/Database.h"
#include "db/DatabaseError.h"
#include "settings/Settings.h"
#include "stocktake/Stocktake.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: stocktake_player DATA_DIR ROUNDS CODE...\n");
        return 2;
    }
    const QString dataDir = args[1];
    const Database::Opened opened = Database::open(dataDir, Settings::load(dataDir), QStringLiteral("desk"));
    if (!opened.done()) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.message));
        return 2;
    }
    Stocktake stocktake(opened.db);
    int scanned = 0, failed = 0;
    try {
        const std::optional<Stocktake::Session> session = stocktake.latest();
        if (!session || !session->isOpen())
            throw DatabaseError(QStringLiteral("no open stocktake"));
        for (int round = 0; round < args[2].toInt(); ++round) {
            for (const QString& code : args.mid(3)) {
                const Stocktake::Scanned result = stocktake.scan(session->id, code);
                if (result.done())
                    ++scanned;
                else
                    ++failed;
            }
        }
    } catch (const DatabaseError& failure) {
        std::fprintf(stderr, "%s\n", qPrintable(failure.message()));
        ++failed;
    }
    std::printf("scanned %d\n", scanned);
    return failed == 0 ? 0 : 1;
}
