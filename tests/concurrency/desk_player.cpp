// One desk of several on one database, for tst_concurrency: for a given time
// it scans the shared barcodes for the reader on its desk (lending and taking
// back), adds catalogue records, edits and deletes the catalogue rows and
// changes the cards of the readers it last read (as a librarian acts on the
// rows a grid showed a moment ago), renews loans and marks them lost as the
// loans grid showed them, answers 是 when a lost copy is found, adds readers from a small pool of cards
// and imports readers from a workbook of its own, as fast as it can. Prints
// one line of counts; exits 0 when every action ended as the rules say (done,
// or refused with its reason), 1 when any action failed with an error.
//
//   desk_player DATA_DIR SECONDS SEED
#include "catalogue/Catalogue.h"
#include "circulation/Desk.h"
#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Sql.h"
#include "folder/Workbooks.h"
#include "readers/ReaderImport.h"
#include "readers/Readers.h"
#include "rules/CopyMarks.h"
#include "settings/Settings.h"
#include "spreadsheet/Workbook.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

// What the test sets up: the copies carrying the scanned barcodes (SCAN-n),
// two of each, and the readers RD001 .. that scan them at first.
constexpr int scanBarcodes = 3;
constexpr int cardPool = 40;
// The rows a desk picks from to edit or delete: the newest, as the grid shows them first.
constexpr int rowsInView = 8;

// A code typed in either case: lookups ignore ASCII case.
QString anyCase(QRandomGenerator& random, const QString& code) {
    return random.bounded(2) ? code.toLower() : code;
}

QString poolCard(QRandomGenerator& random) {
    return QStringLiteral("C%1").arg(random.bounded(cardPool), 4, 10, QLatin1Char('0'));
}

// A moment between reading a row and acting on it, in which other desks act.
void glance(QRandomGenerator& random) {
    QThread::usleep(2000 + random.bounded(6000));
}

// One of the newest catalogue rows as the grid shows it, with its key.
std::optional<Catalogue::Record> catalogueRowInView(const QSqlDatabase& db, QRandomGenerator& random) {
    QSqlQuery q = Sql::run(db,
                           QStringLiteral("SELECT ID, 序号, 条形码, 书名, 金额, 所有者 FROM 图书目录 "
                                          "ORDER BY 序号 DESC LIMIT ?"),
                           {rowsInView});
    std::vector<Catalogue::Record> rows;
    while (q.next())
        rows.push_back({q.value(0).toLongLong(), q.value(1).toInt(), Sql::textOf(q.value(2)),
                        Sql::textOf(q.value(3)), Sql::textOf(q.value(4)), Sql::textOf(q.value(5))});
    if (rows.empty())
        return std::nullopt;
    return rows[random.bounded(int(rows.size()))];
}

// Any reader as the reader grid shows it, with its key; or, when `holdingACopy`,
// one who holds a copy (a reader coming back with a book).
std::optional<Readers::Shown> readerRow(const QSqlDatabase& db, bool holdingACopy = false) {
    QSqlQuery q =
        Sql::run(db, QStringLiteral("SELECT ID, 阅览证, 姓名, 性别, 联系电话, 地址 FROM 用户数据 %1"
                                    "ORDER BY random() LIMIT 1")
                         .arg(holdingACopy ? QStringLiteral("WHERE 阅览证 IN (SELECT 阅览证 FROM 图书目录) ")
                                           : QString()));
    if (!q.next())
        return std::nullopt;
    return Readers::Shown{q.value(0).toLongLong(),
                          {Sql::textOf(q.value(1)), Sql::textOf(q.value(2)), Sql::textOf(q.value(3)),
                           Sql::textOf(q.value(4)), Sql::textOf(q.value(5))}};
}

// One of the reader's open loans as the desk's loans grid shows it.
std::optional<Desk::SeenLoan> openLoanInView(const QSqlDatabase& db, const QString& card,
                                             QRandomGenerator& random) {
    QSqlQuery q = Sql::run(db, Desk::loansStatement(Dialect::of(db)), Desk::loansValues(card));
    const int returnedOn = Desk::loanColumns().at(Desk::LoanColumn::ReturnedOn);
    std::vector<Desk::SeenLoan> open;
    while (q.next()) {
        QVariantList row;
        for (int column = 0; column <= Desk::loanKeyColumn; ++column)
            row << q.value(column);
        if (Sql::textOf(row.value(returnedOn)).isEmpty())
            open.push_back(Desk::seenLoan(row));
    }
    if (open.empty())
        return std::nullopt;
    return open[random.bounded(int(open.size()))];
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
    // The reader on this desk, scanned once and kept while the desk lends and takes back.
    std::optional<Desk::Reader> current;
    int lent = 0, returned = 0, allOut = 0, readerGone = 0, added = 0, deleted = 0, deleteRefused = 0,
        edited = 0, changedMeanwhile = 0, readersAdded = 0, duplicates = 0, cards = 0, cardRefused = 0,
        imports = 0, importsRefused = 0, errors = 0, added_serial = 0, renewed = 0, lost = 0, found = 0,
        atLimit = 0, loanChanged = 0, noRenewals = 0, undoneCount = 0, undoRefused = 0;
    std::optional<Desk::Result> lastDone; // what 撤销 would take back
    const QDeadlineTimer deadline(seconds * 1000);
    while (!deadline.hasExpired()) {
        // A breath between actions, as between scans at a counter: the
        // desks still meet all the time, and none starves the others.
        QThread::usleep(1000 + random.bounded(2000));
        const int choice = int(random.bounded(100));
        try {
            if (choice < 60) {
                if (!current || random.bounded(5) == 0) {
                    // The next reader at the counter scans a card.
                    const std::optional<Readers::Shown> row = readerRow(db, random.bounded(2) == 0);
                    current = row ? desk.findReader(anyCase(random, row->reader.card)) : std::nullopt;
                    if (!current)
                        continue; // the card changed between the two reads: the next reader
                }
                const int onLoan = int(random.bounded(10));
                Desk::Result result;
                if (onLoan == 2 && lastDone) {
                    // 撤销 of this desk's last lend or renewal, a moment later:
                    // other desks may have changed the copy meanwhile. (Undoing a
                    // return or a lost mark may rightly pass the reader's limit,
                    // which this test counts; the desk's tests undo those.)
                    glance(random);
                    const Desk::Result undone = desk.undo(*lastDone);
                    if (undone.done()) {
                        ++undoneCount;
                        lent -= lastDone->outcome == Desk::Outcome::Lent;
                        renewed -= lastDone->outcome == Desk::Outcome::Renewed;
                    }
                    undoRefused += undone.outcome == Desk::Outcome::LoanChanged;
                    lastDone.reset();
                    continue;
                }
                if (onLoan < 2) {
                    // 续借 or 遗失 on one of the reader's open loans as the grid showed it.
                    const std::optional<Desk::SeenLoan> loan = openLoanInView(db, current->card, random);
                    if (!loan)
                        continue;
                    glance(random);
                    result = onLoan == 0 ? desk.renew(*loan, *current) : desk.markLost(*loan, *current);
                    renewed += result.outcome == Desk::Outcome::Renewed;
                    lost += result.outcome == Desk::Outcome::MarkedLost;
                    loanChanged += result.outcome == Desk::Outcome::LoanChanged;
                    noRenewals += result.outcome == Desk::Outcome::NoRenewals;
                } else {
                    const QString barcode = QStringLiteral("SCAN-%1").arg(1 + random.bounded(scanBarcodes));
                    result = desk.scanBarcode(anyCase(random, barcode), *current);
                    // Every copy on the shelf lost: one is found (the desk's question answered 是).
                    if (result.outcome == Desk::Outcome::Unavailable && result.lostCopy != 0)
                        found += CopyMarks(db).found(result.lostCopy).done();
                }
                lent += result.outcome == Desk::Outcome::Lent;
                returned += result.outcome == Desk::Outcome::Returned;
                if (result.outcome == Desk::Outcome::Lent || result.outcome == Desk::Outcome::Renewed)
                    lastDone = result;
                else if (result.done())
                    lastDone.reset();
                allOut += result.outcome == Desk::Outcome::AllOut;
                atLimit += result.outcome == Desk::Outcome::OverLimit;
                if (result.outcome == Desk::Outcome::ReaderGone) {
                    ++readerGone;
                    current.reset(); // the desk clears the reader: the card is scanned anew
                }
            } else if (choice < 68) {
                const Catalogue::AddResult result =
                    catalogue.add({QStringLiteral("ADD-%1-%2").arg(seed).arg(++added_serial),
                                   QStringLiteral("新书"), QStringLiteral("12"), QStringLiteral("图书室")});
                added += result.done();
            } else if (choice < 76) {
                // Edit a row in view: a new price, the barcode kept so that scans still find the copy.
                if (const std::optional<Catalogue::Record> row = catalogueRowInView(db, random)) {
                    glance(random);
                    const Catalogue::ChangeResult result =
                        catalogue.change(*row, {row->barcode, Catalogue::withoutTitleMarks(row->title),
                                                QString::number(1 + random.bounded(99)), row->owner});
                    edited += result.done();
                    changedMeanwhile += result.changedMeanwhile;
                }
            } else if (choice < 84) {
                // Delete a row in view; a shared copy deleted is replaced at once by a new one.
                if (const std::optional<Catalogue::Record> row = catalogueRowInView(db, random)) {
                    glance(random);
                    const Catalogue::DeleteResult result = catalogue.remove(*row);
                    deleted += result.done();
                    changedMeanwhile += result.changedMeanwhile;
                    deleteRefused += !result.done() && !result.changedMeanwhile; // out on loan
                    if (result.done() && row->barcode.startsWith(QStringLiteral("SCAN-")))
                        added += catalogue
                                     .add({row->barcode, QStringLiteral("共用"), QStringLiteral("10"),
                                           QStringLiteral("图书室")})
                                     .done();
                }
            } else if (choice < 90) {
                // Change the card of the reader last read to one of the pool.
                if (const std::optional<Readers::Shown> row = readerRow(db)) {
                    glance(random);
                    Readers::Reader changed = row->reader;
                    changed.card = anyCase(random, poolCard(random));
                    const Readers::Result result = readers.change(*row, changed);
                    cards += result.outcome == Readers::Outcome::Done;
                    changedMeanwhile += result.changedMeanwhile;
                    cardRefused += result.outcome == Readers::Outcome::BooksOut ||
                                   result.outcome == Readers::Outcome::DuplicateCard;
                }
            } else if (choice < 97) {
                const Readers::Result result = readers.add({anyCase(random, poolCard(random)),
                                                            QStringLiteral("读者"),
                                                            QStringLiteral("女"),
                                                            {},
                                                            {}});
                readersAdded += result.outcome == Readers::Outcome::Done;
                duplicates += result.outcome == Readers::Outcome::DuplicateCard;
            } else {
                spreadsheet::ExportWorkbook book =
                    spreadsheet::ExportWorkbook::open(Workbooks::readerImportPath(own.path()));
                for (int row = 2; row <= 4; ++row) {
                    book.setText(row, 1, poolCard(random));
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
        "desk %u: lent %d returned %d all-out %d reader-gone %d added %d deleted %d delete-refused %d "
        "edited %d changed-meanwhile %d readers %d duplicate %d cards %d card-refused %d imports %d "
        "refused %d renewed %d lost %d found %d at-limit %d loan-changed %d no-renewals %d undone %d "
        "undo-refused %d errors %d\n",
        seed, lent, returned, allOut, readerGone, added, deleted, deleteRefused, edited, changedMeanwhile,
        readersAdded, duplicates, cards, cardRefused, imports, importsRefused, renewed, lost, found, atLimit,
        loanChanged, noRenewals, undoneCount, undoRefused, errors);
    return errors == 0 ? 0 : 1;
}
