// Times the import of an old Access database (by default the wide fixture:
// 40,000 copies, 2,003 readers, 50,000 loans) into a new data folder, each
// run in a fresh folder: the whole import, its reading through mdbtools
// alone, and the invariant check it ends with, alone.
//
//   bench_migration [runs] [FILE.mdb]

#include "BenchSupport.h"
#include "TestData.h"

#include "db/Connection.h"
#include "db/Sql.h"
#include "migration/MdbImport.h"
#include "migration/MigrationError.h"
#include "migration/OldDatabase.h"
#include "rules/Invariants.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString path = argc > 2
                             ? QString::fromLocal8Bit(argv[2])
                             : QDir(TestData::mdbDir()).absoluteFilePath(QStringLiteral("Folivant-wide.mdb"));
    try {
        std::vector<double> reading;
        std::vector<double> whole;
        std::vector<double> checking;
        MdbImport::Summary summary;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            const OldDatabase::Contents contents = OldDatabase::read(path);
            reading.push_back(Bench::elapsedMs(timer));

            QTemporaryDir dir;
            timer.restart();
            summary = MdbImport::run(path, dir.path());
            whole.push_back(Bench::elapsedMs(timer));

            // The check that the import runs at its end, alone.
            {
                QSqlDatabase db = Bench::openDatabase(dir.path());
                timer.restart();
                Invariants::check(db);
                checking.push_back(Bench::elapsedMs(timer));
                db.close();
            }
            Connection(QStringLiteral("bench")).release();
        }
        std::printf("# %s: %lld copies, %lld readers (%lld left out), %lld loans imported\n",
                    qPrintable(QDir::toNativeSeparators(path)), qlonglong(summary.copies),
                    qlonglong(summary.readers), qlonglong(summary.readersLeftOut.size()),
                    qlonglong(summary.loans));
        Bench::print("mdb_read", reading);
        Bench::print("mdb_import", whole);
        Bench::print("invariants_check", checking);
        std::printf("peak_rss_mb=%.1f\n", Bench::peakRssMb());
    } catch (const MigrationError& failure) {
        std::fprintf(stderr, "%s\n", failure.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
