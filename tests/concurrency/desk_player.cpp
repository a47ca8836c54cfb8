// One desk of several on one database, for tst_concurrency: for a given time
// it scans the shared barcodes for the shared readers (lending and taking
// back), adds and deletes catalogue records, adds readers from a small pool
// of cards and imports readers from a workbook of its own, as fast as it can.
// Prints one line of counts; exits 0 when every action ended as the rules
// say (a lend, a return, a refusal), 1 when any action failed with an error.
//
//   desk_player DATA_DIR SECONDS SEED
#include "catalogue/Catalogue.h"
#include "circulation/Desk.h"
#include "data/Database.h"
#include "data/DatabaseError.h"
#include "data/Settings.h"
#include "data/Workbooks.h"
#include "readers/ReaderImport.h"
#include "readers/Readers.h"
#include "spreadsheet/Workbook.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

// What the test sets up: copies 1..scanCopies carry the scanned barcodes and
// keep the lowest numbers, so that deletes (above them) never touch them.
constexpr int scanBarcodes = 3;
constexpr int scanCopies = 2 * scanBarcodes;
constexpr int scanReaders = 4;
constexpr int cardPool = 40;

// A code typed in either case: lookups ignore ASCII case.
QString anyCase(QRandomGenerator& random, const QString& code) {
    return random.bounded(2) ? code.toLower() : code;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: desk_player DATA_DIR SECONDS SEED\n");
        return 2;
    }
    const QString dataDir = args[1];
    const int seconds = args[2].toInt();
    const quint32 seed = args[3].toUInt();
    QRandomGenerator random(seed);

    Settings settings = Settings::load(dataDir);
    const Database::Opened opened = Database::open(dataDir, settings, QStringLiteral("desk"));
    if (!opened.done()) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.message));
        return 2;
    }
    QSqlDatabase db = opened.db;
    QTemporaryDir own; // this desk's own import workbook
    if (Workbooks::createMissing(own.path()).isEmpty())
        return 2;

    Desk desk(db);
    Catalogue catalogue(db);
    Readers readers(db);
    int lent = 0, returned = 0, allOut = 0, added = 0, deleted = 0, readersAdded = 0, duplicates = 0,
        imports = 0, importsRefused = 0, errors = 0, added_serial = 0;
    const QDeadlineTimer deadline(seconds * 1000);
    while (!deadline.hasExpired()) {
        // A breath between actions, as between scans at a counter: the
        // desks still meet all the time, and none starves the others.
        QThread::usleep(1000 + random.bounded(2000));
        const int choice = int(random.bounded(100));
        try {
            if (choice < 70) {
                const QString card =
                    QStringLiteral("RD%1").arg(1 + random.bounded(scanReaders), 3, 10, QLatin1Char('0'));
                const std::optional<Desk::Reader> reader = desk.findReader(anyCase(random, card));
                const QString barcode = QStringLiteral("SCAN-%1").arg(1 + random.bounded(scanBarcodes));
                if (!reader)
                    throw DatabaseError(QStringLiteral("reader %1 not found").arg(card));
                const Desk::Result result = desk.scanBarcode(anyCase(random, barcode), reader->card);
                lent += result.outcome == Desk::Outcome::Lent;
                returned += result.outcome == Desk::Outcome::Returned;
                allOut += result.outcome == Desk::Outcome::AllOut;
            } else if (choice < 80) {
                const Catalogue::AddResult result =
                    catalogue.add({QStringLiteral("ADD-%1-%2").arg(seed).arg(++added_serial),
                                   QStringLiteral("新书"), QStringLiteral("12"), QStringLiteral("图书室")});
                added += result.done();
            } else if (choice < 90) {
                const int count = catalogue.count();
                if (count > scanCopies) {
                    // The copy with that number as this desk reads it, deleted by its key.
                    QSqlQuery q =
                        Sql::run(db,
                                 QStringLiteral("SELECT ID, 序号, 条形码, 书名, 金额, 所有者 FROM 图书目录 "
                                                "WHERE 序号 = ?"),
                                 {scanCopies + 1 + int(random.bounded(count - scanCopies))});
                    if (q.next()) {
                        const Catalogue::Record read{q.value(0).toLongLong(), q.value(1).toInt(),
                                                     Sql::textOf(q.value(2)), Sql::textOf(q.value(3)),
                                                     Sql::textOf(q.value(4)), Sql::textOf(q.value(5))};
                        q.finish(); // no read left open into the deleting transaction
                        deleted += catalogue.remove(read).done();
                    }
                }
            } else if (choice < 97) {
                const QString card =
                    QStringLiteral("C%1").arg(random.bounded(cardPool), 4, 10, QLatin1Char('0'));
                const Readers::Result result = readers.add(
                    {anyCase(random, card), QStringLiteral("读者"), QStringLiteral("女"), {}, {}});
                readersAdded += result.outcome == Readers::Outcome::Done;
                duplicates += result.outcome == Readers::Outcome::DuplicateCard;
            } else {
                spreadsheet::ExportWorkbook book =
                    spreadsheet::ExportWorkbook::open(Workbooks::readerImportPath(own.path()));
                for (int row = 2; row <= 4; ++row) {
                    book.setText(
                        row, 1, QStringLiteral("C%1").arg(random.bounded(cardPool), 4, 10, QLatin1Char('0')));
                    book.setText(row, 2, QStringLiteral("导入"));
                }
                book.save();
                ReaderImport import(own.path());
                Verdict verdict = import.read();
                if (verdict.done())
                    verdict = import.validate(db);
                if (verdict.done())
                    verdict = import.append(db);
                imports += verdict.done();
                importsRefused += !verdict.done();
            }
        } catch (const DatabaseError& failure) {
            ++errors;
            std::fprintf(stderr, "desk %u: %s\n", seed, qPrintable(failure.message()));
        } catch (const spreadsheet::WorkbookError& failure) {
            ++errors;
            std::fprintf(stderr, "desk %u: %s\n", seed, qPrintable(failure.message()));
        }
    }
    std::printf(
        "desk %u: lent %d returned %d all-out %d added %d deleted %d readers %d duplicate %d imports %d "
        "refused %d errors %d\n",
        seed, lent, returned, allOut, added, deleted, readersAdded, duplicates, imports, importsRefused,
        errors);
    return errors == 0 ? 0 : 1;
}
