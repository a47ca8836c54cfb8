#pragma once

#include "ui/MessageService.h"
#include "ui/PanelContext.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

class MainWindow;

namespace Bench {

struct Size {
    int copies = 100000;
    int barcodes = 20000;
    int readers = 10000;
    int loans = 1000000;
};

// Fills an empty database: `barcodes` books of copies/barcodes copies each,
// readers with cards "00000".., and loan history whose open loans match the
// copies that are out (about one copy in ten). Deterministic.
void fill(QSqlDatabase db, const Size& size);
// Fills the operations log of a filled database with `rows` rows of the
// past, as four desks write it: row i at 08:00 of 2023-06-01 plus 95 s for
// each row before it; mostly lends and returns, some renewals, now and then
// a lost mark, and every 20,000th row a deletion of a book; barcodes and
// cards of `barcodes` books and `readers` readers. Desk i % 4 ("desk-0"..),
// with its two librarians, and a stand-in on one row in a thousand.
void fillLog(QSqlDatabase db, int rows, int barcodes, int readers);
// Creates Folivant.db in dataDir and fills it through a connection of its own,
// closed afterwards; the peak memory is counted anew from there. With
// FOLIVANT_BENCH_ENGINE=QPSQL the filled file is then copied onto a new
// database of the PostgreSQL server of PGHOST, PGPORT and PGUSER
// (--copy-to-server), and dataDir's folivant.ini names it. `more` fills
// further tables of the file before that.
using Fill = std::function<void(QSqlDatabase)>;
void createFilled(const QString& dataDir, const Size& size, const Fill& more = {});
// Copies the filled Folivant.db of dataDir onto a new server database and
// names it in dataDir's folivant.ini; prints the copy's time.
void moveToServer(const QString& dataDir);
// Drops the server database that dataDir's folivant.ini names, if any.
void dropServerDatabase(const QString& dataDir);
// Opens the database of dataDir as the program does (connection "bench").
QSqlDatabase openDatabase(const QString& dataDir);
// The engine the benches run on: "QSQLITE" or "QPSQL".
QString engine();
// What the panels work with on the database of dataDir: no pause, no
// workbook opened after an export, and the desk's guard against a barcode
// read twice as the settings have it by default, or off.
PanelContext panelContext(const QString& dataDir, bool repeatGuard = false);

inline QString card(int reader) {
    return QStringLiteral("%1").arg(reader, 5, 10, QLatin1Char('0'));
}
inline QString barcode(int book) {
    return QStringLiteral("97875%1").arg(book, 8, 10, QLatin1Char('0'));
}

// Median and 99th percentile of a series of milliseconds.
struct Figures {
    double median = 0;
    double p99 = 0;
};
Figures figures(std::vector<double> samples);
void print(const char* figure, const std::vector<double>& samples);
void printOnce(const char* figure, double milliseconds);
// The processor time this process has used so far, in milliseconds.
double cpuMs();
// Runs the work `repetitions` times and prints its wall-clock time, and the
// processor time of this process as "<figure>_cpu" (the program's own work,
// with the embedded engine's, but not a server's): on a machine shared with
// other work the second shows what the program costs when the first does not.
void measure(const char* figure, int repetitions, const std::function<void()>& work);
double peakRssMb();
void resetPeakRss();

inline double elapsedMs(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Answers every question Yes and keeps the texts.
class SilentMessages : public MessageService {
public:
    void inform(const QString& text) override { shown << text; }
    bool ask(const QString& text, Answer = Answer::No) override {
        asked << text;
        return true;
    }
    QStringList shown;
    QStringList asked;
};

// A temporary data folder with a filled database and the program's window
// on it, shown; every message is answered Yes and kept.
class FilledWindow {
public:
    explicit FilledWindow(const Size& size, const Fill& more = {}, bool repeatGuard = false);
    ~FilledWindow();
    MainWindow& form() { return *m_form; }
    QString dataDir() const { return m_dir.path(); }
    SilentMessages& messages() { return m_messages; }
    // Prints a comment line when a message was shown.
    void reportMessages() const;

private:
    QTemporaryDir m_dir;
    SilentMessages m_messages;
    std::unique_ptr<MainWindow> m_form;
};

} // namespace Bench
