/*
 * Defines the one table of options and uses it three ways: needs() scans the raw argv, before any
 * application exists, to choose the kind of application to create; parse() registers every row
 * with QCommandLineParser; and run() picks the command to execute. A row with a `run` function is
 * a command; a row without one is a value that a command reads through parser.value. The calls
 * come in this order: needs before the application is made, then parse, then run.
 */
#include "cli/Options.h"

#include "cli/CardCommand.h"
#include "cli/CommandLine.h"
#include "common/Messages.h"
#include "folder/DataFolder.h"

#include <QCoreApplication>

namespace Cli {

namespace {

// The options QCommandLineParser adds itself (addHelpOption,
// addVersionOption): they print and exit, and need no display.
const char* const qtOwn[] = {"--help", "--help-all", "-h", "-?", "--version", "-v"};

// Index 0 is the program's name and is skipped. An argument matches only as "--name" exactly or as
// "--name=value", so "--init-x" does not count as --init.
bool given(int argc, char** argv, const QByteArray& option) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == option || arg.startsWith(QByteArray(option + '=')))
            return true;
    }
    return false;
}

} // namespace

const std::vector<Option>& options() {
    // Built on the first call and kept for the program's life, so the Messages help texts are made
    // once. Ranks only order commands: with "--check --log", check runs (2 before 8).
    static const std::vector<Option> table = {
        {.name = QStringLiteral("data-dir"),
         .argument = QStringLiteral("DIR"),
         .help = Messages::helpDataDir()},
        {.name = QStringLiteral("init"),
         .help = Messages::helpInit(),
         .needs = Needs::Nothing,
         .run = [](const Call& c) { return CommandLine::init(c.dataDir, c.out, c.err); },
         .rank = 1},
        {.name = QStringLiteral("check"),
         .help = Messages::helpCheck(),
         .needs = Needs::Nothing,
         .run = [](const Call& c) { return CommandLine::check(c.dataDir, c.out, c.err); },
         .rank = 2},
        {.name = QStringLiteral("restore"),
         .argument = QStringLiteral("FILE"),
         .help = Messages::helpRestore(),
         .needs = Needs::Nothing,
         .run =
             [](const Call& c) {
                 // The command's FILE is its own option's value.
                 return CommandLine::restore(c.dataDir, c.parser.value(QStringLiteral("restore")), c.in,
                                             c.out, c.err);
             },
         .rank = 3},
        {.name = QStringLiteral("import-mdb"),
         .argument = QStringLiteral("FILE"),
         .help = Messages::helpImportMdb(),
         .needs = Needs::Nothing,
         .run =
             [](const Call& c) {
                 return CommandLine::importMdb(c.parser.value(QStringLiteral("import-mdb")), c.dataDir, c.out,
                                               c.err);
             },
         .rank = 4},
        {.name = QStringLiteral("copy-to-server"),
         .help = Messages::helpCopyToServer(),
         .needs = Needs::Nothing,
         .run = [](const Call& c) { return CommandLine::copyToServer(c.dataDir, c.out, c.err); },
         .rank = 7},
        {.name = QStringLiteral("overdue"),
         .help = Messages::helpOverdueByDueDays(),
         .needs = Needs::Nothing,
         .run =
             [](const Call& c) {
                 // `days` is null when --days was not given, since that row has no default;
                 // overdue relies on this.
                 return CommandLine::overdue(c.dataDir, c.parser.value(QStringLiteral("days")),
                                             c.parser.value(QStringLiteral("export")), c.out, c.err);
             },
         .rank = 5},
        {.name = QStringLiteral("days"), .argument = QStringLiteral("N"), .help = Messages::helpWhatIfDays()},
        {.name = QStringLiteral("export"),
         .argument = QStringLiteral("FILE"),
         .help = Messages::helpExportOverdueOrLog()},
        {.name = QStringLiteral("log"),
         .help = Messages::helpLog(),
         .needs = Needs::Nothing,
         .run =
             [](const Call& c) {
                 return CommandLine::log(c.dataDir, c.parser.value(QStringLiteral("from")),
                                         c.parser.value(QStringLiteral("to")),
                                         c.parser.value(QStringLiteral("export")), c.out, c.err);
             },
         .rank = 8},
        {.name = QStringLiteral("from"), .argument = QStringLiteral("DAY"), .help = Messages::helpLogFrom()},
        {.name = QStringLiteral("to"), .argument = QStringLiteral("DAY"), .help = Messages::helpLogTo()},
        {.name = QStringLiteral("print-cards"),
         .argument = QStringLiteral("FILE"),
         .help = Messages::helpPrintCards(),
         .needs = Needs::Fonts,
         .run =
             [](const Call& c) {
                 // `cards` reads "all" when --cards is left out, through that row's byDefault.
                 return CardCommand::printCards(c.dataDir, c.parser.value(QStringLiteral("print-cards")),
                                                c.parser.value(QStringLiteral("cards")), c.out, c.err);
             },
         .rank = 6},
        {.name = QStringLiteral("cards"),
         .argument = QStringLiteral("all|N-M"),
         .help = Messages::helpCards(),
         .byDefault = QStringLiteral("all")},
    };
    return table;
}

// Qt's own help and version options print and exit, so they need no display, whatever else is
// given.
Needs needs(int argc, char** argv) {
    for (const char* option : qtOwn)
        if (given(argc, argv, option))
            return Needs::Nothing;
    bool fonts = false;
    for (const Option& option : options()) {
        // Rows without `run` are values such as --data-dir; they never decide the need.
        if (!option.run || !given(argc, argv, "--" + option.name.toUtf8()))
            continue;
        // A command that needs nothing settles the answer at once, even when a painting command is
        // also given.
        if (option.needs == Needs::Nothing)
            return Needs::Nothing;
        fonts = fonts || option.needs == Needs::Fonts;
    }
    // Window also covers a line that gives no command at all, since the window then opens.
    return fonts ? Needs::Fonts : Needs::Window;
}

void parse(QCommandLineParser& parser, const QCoreApplication& app) {
    // The help text ends with DataFolder's order text.
    parser.setApplicationDescription(Messages::helpDescription() + DataFolder::orderText());
    parser.addHelpOption();
    parser.addVersionOption();
    for (const Option& option : options())
        parser.addOption(QCommandLineOption(option.name, option.help, option.argument, option.byDefault));
    // process() prints and exits for --help, --version and a wrong argument, so nothing after it
    // runs in those cases.
    parser.process(app);
}

std::optional<int> run(const QCommandLineParser& parser, const QString& dataDir) {
    const Option* chosen = nullptr;
    for (const Option& option : options())
        if (option.run && parser.isSet(option.name) && (!chosen || option.rank < chosen->rank))
            chosen = &option;
    if (!chosen)
        return std::nullopt;
    // The terminal streams are made only when a command will run, and live until it returns, since
    // Call holds them by reference.
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return chosen->run({dataDir, parser, in, out, err});
}

} // namespace Cli
