#include "app/Form1.h"
#include "app/Startup.h"
#include "cards/CardCommand.h"
#include "common/Messages.h"
#include "data/CommandLine.h"
#include "data/DataFolder.h"
#include "data/ServerCopy.h"
#include "data/Settings.h"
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
    parser.setApplicationDescription(Messages::helpDescription() + DataFolder::orderText());
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDirOption(QStringLiteral("data-dir"), Messages::helpDataDir(),
                                           QStringLiteral("DIR"));
    const QCommandLineOption initOption(QStringLiteral("init"), Messages::helpInit());
    const QCommandLineOption checkOption(QStringLiteral("check"), Messages::helpCheck());
    const QCommandLineOption restoreOption(QStringLiteral("restore"), Messages::helpRestore(),
                                           QStringLiteral("FILE"));
    const QCommandLineOption importMdbOption(QStringLiteral("import-mdb"), Messages::helpImportMdb(),
                                             QStringLiteral("FILE"));
    const QCommandLineOption copyOption(QStringLiteral("copy-to-server"), Messages::helpCopyToServer());
    const QCommandLineOption overdueOption(QStringLiteral("overdue"), Messages::helpOverdue());
    const QCommandLineOption daysOption(QStringLiteral("days"), Messages::helpDays(), QStringLiteral("N"));
    const QCommandLineOption exportOption(QStringLiteral("export"), Messages::helpExport(),
                                          QStringLiteral("FILE"));
    const QCommandLineOption printCardsOption(QStringLiteral("print-cards"), Messages::helpPrintCards(),
                                              QStringLiteral("FILE"));
    const QCommandLineOption cardsOption(QStringLiteral("cards"), Messages::helpCards(),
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
        (copied.done() ? out : err) << (copied.done() ? copied.report : copied.message) << Qt::endl;
        return copied.done() ? 0 : 1;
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
