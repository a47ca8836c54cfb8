// The reader panel on a large database (100,000 copies, 10,000 readers,
// 1,000,000 loans), pause 0, through the real window: opening the panel until
// its grid shows rows, adding a reader and changing one. Prints one line per
// figure.
#include "BenchSupport.h"
#include "app/MainWindow.h"
#include "readers/ReaderPanel.h"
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
    const int repetitions = argc > 1 ? atoi(argv[1]) : 100;

    const Bench::Size size;
    Bench::FilledWindow window(size);
    MainWindow& form = window.form();
    ReaderPanel* panel = form.readerPanel();
    DataGrid* grid = panel->grid();
    auto box = [&](const char* name) { return form.findChild<QLineEdit*>(QString::fromLatin1(name)); };

    std::vector<double> opens, adds, changes;
    for (int i = 0; i < repetitions; ++i) {
        form.openDesk(); // away, and back to the readers
        QElapsedTimer timer;
        timer.start();
        form.openReaders();
        grid->text(1, 0); // the first rows are there to be seen
        opens.push_back(Bench::elapsedMs(timer));

        box("Text5")->setText(QStringLiteral("读者%1").arg(i));
        box("Text4")->setText(QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')));
        box("Text6")->setText(QStringLiteral("女"));
        box("Text7")->setText(QStringLiteral("13800000000"));
        timer.restart();
        panel->addReader();
        grid->text(1, 0);
        adds.push_back(Bench::elapsedMs(timer));

        // The new reader, at the top of the grid, gets another phone number.
        grid->selectRow(1);
        panel->showClickedReader();
        box("Text7")->setText(QStringLiteral("13900000000"));
        timer.restart();
        panel->changeReader();
        grid->text(1, 0);
        changes.push_back(Bench::elapsedMs(timer));
    }
    window.reportMessages();
    Bench::print("readers_open_panel", opens);
    Bench::print("readers_add", adds);
    Bench::print("readers_change", changes);
    std::printf("peak_rss_mb=%.1f\n", Bench::peakRssMb());
    return 0;
}
