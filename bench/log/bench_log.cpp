// The 操作日志 panel over a log of 1,000,000 rows (about three years of four
// desks, some 900 rows a day): its first page with no filter (the menu
// command until the panel shows it), and a search by each filter (查询 with
// one filter filled): a barcode (about 50 rows), a card (about 100 rows), a
// kind that is rare (删除图书, 50 rows), a desk's name (a quarter of the log),
// a librarian who is rarely on duty (about 1,000 rows), and a range of seven
// days. Prints one line per figure, with the processor time of this process
// beside it. With FOLIVANT_BENCH_ENGINE=QPSQL on the server the variables
// name.
//
//   bench_log [REPETITIONS]
#include "BenchSupport.h"
#include "app/MainWindow.h"
#include "log/LogPanel.h"
#include "ui/DataGrid.h"
#include "ui/Layout.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <cstdio>
#include <functional>

namespace {

constexpr int logRows = 1000000;
constexpr int barcodes = 20000; // the log's; the catalogue has 2,000
constexpr int readers = 10000;

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Layout::installFontSubstitutions();
    const int repetitions = argc > 1 ? atoi(argv[1]) : 10;

    QElapsedTimer filling;
    filling.start();
    Bench::FilledWindow window(Bench::Size{10000, 2000, readers, 10000},
                               [](QSqlDatabase db) { Bench::fillLog(db, logRows, barcodes, readers); });
    std::printf("# engine %s, log rows %d, ready in %.1f s\n", qPrintable(Bench::engine()), logRows,
                double(filling.elapsed()) / 1000.0);
    MainWindow& form = window.form();
    LogPanel* panel = form.logPanel();
    const auto box = [&](const char* name) {
        return panel->findChild<QLineEdit*>(QString::fromLatin1(name));
    };
    auto* kind = panel->findChild<QComboBox*>(QStringLiteral("logKind"));
    auto* byDays = panel->findChild<QCheckBox*>(QStringLiteral("logByDays"));
    const auto clear = [&] {
        for (const char* name : {"logBarcode", "logCard", "logDesk", "logWho"})
            box(name)->clear();
        kind->setCurrentIndex(0);
        byDays->setChecked(false);
    };
    // The rows the grid shows after the search: its first page.
    const auto shown = [&](const char* figure) {
        std::printf("# %s: %d rows on the first page, the first of %s\n", figure,
                    panel->grid()->gridModel()->rowCount(), qPrintable(panel->grid()->text(1, 0)));
    };

    Bench::measure("log_first_page", repetitions, [&] {
        form.openLog();
        QCoreApplication::processEvents();
    });
    shown("first page");
    const auto search = [&](const char* figure, const std::function<void()>& fill) {
        clear();
        fill();
        Bench::measure(figure, repetitions, [&] {
            panel->search();
            QCoreApplication::processEvents();
        });
        shown(figure);
    };
    search("log_search_barcode", [&] { box("logBarcode")->setText(QStringLiteral("9787500001234")); });
    search("log_search_card", [&] { box("logCard")->setText(QStringLiteral("04321")); });
    search("log_search_rare_kind", [&] { kind->setCurrentText(QStringLiteral("删除图书")); });
    search("log_search_desk", [&] { box("logDesk")->setText(QStringLiteral("阅览室")); });
    search("log_search_librarian", [&] { box("logWho")->setText(QStringLiteral("代班馆员")); });
    search("log_search_desk_and_librarian", [&] {
        box("logDesk")->setText(QStringLiteral("阅览室"));
        box("logWho")->setText(QStringLiteral("代班馆员"));
    });
    search("log_search_week", [&] {
        byDays->setChecked(true);
        panel->findChild<QDateEdit*>(QStringLiteral("logFrom"))->setDate(QDate(2024, 3, 4));
        panel->findChild<QDateEdit*>(QStringLiteral("logTo"))->setDate(QDate(2024, 3, 10));
    });
    window.reportMessages();
    return 0;
}
