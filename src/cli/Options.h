#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QTextStream>
#include <optional>
#include <vector>

// The command line: one table of its options, read by the parser (and so by
// --help and the manual page made from it), by the test of what the program
// needs before it starts, and by the choice of the command to run.
namespace Cli {

// What a command needs from the application that runs it.
enum class Needs {
    Nothing, // runs where there is no display (a QCoreApplication)
    Fonts,   // paints without a window (a QGuiApplication, offscreen)
    Window,  // the program's window (a QApplication)
};

// What a command is given: the data folder, the parsed line and the terminal.
struct Call {
    QString dataDir;
    const QCommandLineParser& parser;
    QTextStream& in;
    QTextStream& out;
    QTextStream& err;
};

struct Option {
    QString name;        // without the dashes: --name
    QString argument{};  // the value's name in the help; empty for a switch
    QString help{};      // the help text, as --help shows it
    QString byDefault{}; // the value when the option is not given
    // A command: what it needs, and what runs it (its exit code). An option
    // without `run` is a value that a command reads (--days, --cards).
    Needs needs = Needs::Window;
    int (*run)(const Call&) = nullptr;
    // Several commands given at once: the one of lowest rank runs.
    int rank = 0;
};

// Every option, in the order --help lists them after Qt's own.
const std::vector<Option>& options();

// What the arguments need, told before any application exists: Nothing when
// a command that runs without a display is given, or Qt's own --help or
// --version; else Fonts when a command that paints is given; else Window.
Needs needs(int argc, char** argv);

// Sets the parser up from the table and processes the arguments of the
// application: --help, --version and a wrong argument print and exit here.
void parse(QCommandLineParser& parser, const QCoreApplication& app);

// Runs the command given (the one of lowest rank), and returns its exit code;
// nothing when no command is given and the window is to open.
std::optional<int> run(const QCommandLineParser& parser, const QString& dataDir);

} // namespace Cli
