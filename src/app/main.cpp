#include "app/Form1.h"
#include "app/Startup.h"
#include "cli/CardCommand.h"
#include "cli/CommandLine.h"
#include "db/ServerCopy.h"
#include "folder/DataFolder.h"
#include "folder/Settings.h"
#include "migration/MdbImport.h"
#include "ui/Appearance.h"
#include "ui/MessageService.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#include <cstdio>
#include <memory>

namespace {

bool windowsShown() {
    const QString platform = QGuiApplication::platformName();
    return platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
}

// Before the window exists: says it on the terminal and, where someone can
// see a window, in a message box. A question nobody can see is answered No.
class StartMessages : public MessageService {
public:
    void inform(const QString& text) override {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        if (windowsShown())
            MessageBoxService(nullptr).inform(text);
    }
    bool ask(const QString& text, Answer byDefault = Answer::No) override {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return windowsShown() && MessageBoxService(nullptr).ask(text, byDefault);
    }
};

// The actions that open no window also run where there is no display.
bool windowless(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        for (const char* option : {"--init", "--check", "--restore", "--import-mdb", "--copy-to-server",
                                   "--overdue", "--help", "--help-all", "-h", "-?", "--version", "-v"}) {
            if (arg == option || arg.startsWith(QByteArray(QByteArray(option) + "=")))
                return true;
        }
    }
    return false;
}

// --print-cards paints a PDF without a window: it needs fonts, not a display.
bool printsCards(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--print-cards" || arg.startsWith("--print-cards="))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const bool withWindow = !windowless(argc, argv);
    const bool printing = withWindow && printsCards(argc, argv);
    if (printing)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app = printing     ? std::make_unique<QGuiApplication>(argc, argv)
                                            : withWindow ? std::make_unique<QApplication>(argc, argv)
                                                         : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("folivant"));
    QCoreApplication::setApplicationVersion(QStringLiteral(FOLIVANT_VERSION));
    if (withWindow && !printing)
        Appearance::apply(static_cast<QApplication&>(*app));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Folivant: the lending desk of a library room.\n\n") +
                                     DataFolder::orderText());
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDirOption(QStringLiteral("data-dir"),
                                           QStringLiteral("Folder of the database, settings and workbooks."),
                                           QStringLiteral("DIR"));
    const QCommandLineOption initOption(
        QStringLiteral("init"),
        QStringLiteral("Create an empty database and the missing workbooks in the data folder "
                       "and exit; an existing database is never overwritten."));
    const QCommandLineOption checkOption(
        QStringLiteral("check"), QStringLiteral("Check the database against the rules of lending, returning, "
                                                "numbering and reader cards; exit 0 when they all hold."));
    const QCommandLineOption restoreOption(
        QStringLiteral("restore"),
        QStringLiteral("Put the backup FILE back as the database, after a confirmation on "
                       "the terminal; the replaced database is kept in backups/."),
        QStringLiteral("FILE"));
    const QCommandLineOption importMdbOption(
        QStringLiteral("import-mdb"),
        QStringLiteral("Import every copy, reader and loan of the old desk program's Access database FILE "
                       "(Folivant.mdb) into an empty database of the data folder and exit; a database that "
                       "holds rows is never overwritten."),
        QStringLiteral("FILE"));
    const QCommandLineOption copyOption(
        QStringLiteral("copy-to-server"),
        QStringLiteral("Copy the data folder's Folivant.db, every row, into the empty server database that "
                       "the folder's folivant.ini names, and exit."));
    const QCommandLineOption overdueOption(
        QStringLiteral("overdue"),
        QStringLiteral("Write the books kept past the loan period into the workbook given by --export, print "
                       "how many there are and exit."));
    const QCommandLineOption daysOption(
        QStringLiteral("days"),
        QStringLiteral(
            "With --overdue: the loan period in days (default: [loans] period_days of folivant.ini, "
            "else 30)."),
        QStringLiteral("N"));
    const QCommandLineOption exportOption(
        QStringLiteral("export"),
        QStringLiteral("With --overdue: the .xlsx workbook to write (made when missing)."),
        QStringLiteral("FILE"));
    const QCommandLineOption printCardsOption(
        QStringLiteral("print-cards"),
        QStringLiteral("Write the reader cards (ten to an A4 page, each with the card number as a Code 128 "
                       "barcode) into the PDF FILE and exit."),
        QStringLiteral("FILE"));
    const QCommandLineOption cardsOption(
        QStringLiteral("cards"),
        QStringLiteral(
            "With --print-cards: the cards of all readers (the default) or of the readers numbered "
            "N to M."),
        QStringLiteral("all|N-M"), QStringLiteral("all"));
    parser.addOptions({dataDirOption, initOption, checkOption, restoreOption, importMdbOption, copyOption,
                       overdueOption, daysOption, exportOption, printCardsOption, cardsOption});
    parser.process(*app);

    const DataFolder::Location location = DataFolder::locate(parser.value(dataDirOption));
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (parser.isSet(initOption))
        return CommandLine::init(location.path, out, err);
    if (parser.isSet(checkOption))
        return CommandLine::check(location.path, out, err);
    if (parser.isSet(restoreOption))
        return CommandLine::restore(location.path, parser.value(restoreOption), in, out, err);
    if (parser.isSet(importMdbOption))
        return MdbImport::command(parser.value(importMdbOption), location.path);
    if (parser.isSet(overdueOption))
        return CommandLine::overdue(location.path,
                                    parser.isSet(daysOption) ? parser.value(daysOption) : QString(),
                                    parser.value(exportOption), out, err);
    if (parser.isSet(printCardsOption))
        return CardCommand::printCards(location.path, parser.value(printCardsOption),
                                       parser.value(cardsOption), out, err);
    if (parser.isSet(copyOption)) {
        const ServerCopy::Result copied =
            ServerCopy::copyToServer(location.path, Settings::load(location.path));
        for (const QString& line : copied.counts)
            out << line << Qt::endl;
        (copied.ok ? out : err) << copied.message << Qt::endl;
        return copied.ok ? 0 : 1;
    }

    PanelContext context;
    context.dataDir = location.path;
    context.settings = Settings::load(location.path);
    StartMessages messages;
    const Startup::Result opened =
        Startup::openDatabase(context, location.source, messages, QStringLiteral("folivant"));
    switch (opened.outcome) {
    case Startup::Outcome::Declined:
        return 0;
    case Startup::Outcome::Failed:
        messages.inform(opened.message);
        return 2;
    case Startup::Outcome::Open:
        break;
    }

    int status = 0;
    {
        Form1 window(context);
        window.show();
        status = QApplication::exec();
    }
    context.db.close();
    context.db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("folivant")); // and with it the database's lock
    return status;
}
