#include "app/MainWindow.h"
#include "app/Startup.h"
#include "cli/Options.h"
#include "common/Version.h"
#include "db/Connection.h"
#include "folder/DataFolder.h"
#include "log/OperationLog.h"
#include "settings/Settings.h"
#include "ui/Appearance.h"
#include "ui/MessageService.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <memory>
#include <optional>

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

// A translation of the program's texts for the system's language, when one is
// there: folivant_<language>.qm in the installed program's translations folder
// (../share/folivant/translations beside the binary) or, for a build, in a
// translations folder beside the binary. Without one the texts stay as written.
void installTranslation(QCoreApplication& app) {
    const QDir binary(QCoreApplication::applicationDirPath());
    for (const QString& folder : {binary.filePath(QStringLiteral("../share/folivant/translations")),
                                  binary.filePath(QStringLiteral("translations"))}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(QLocale::system(), QStringLiteral("folivant"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
        delete translator;
    }
}

} // namespace

int main(int argc, char** argv) {
    const Cli::Needs needs = Cli::needs(argc, argv);
    if (needs == Cli::Needs::Fonts)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app =
        needs == Cli::Needs::Fonts    ? std::make_unique<QGuiApplication>(argc, argv)
        : needs == Cli::Needs::Window ? std::make_unique<QApplication>(argc, argv)
                                      : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("folivant"));
    QCoreApplication::setApplicationVersion(Version::number());
    installTranslation(*app);
    if (needs == Cli::Needs::Window)
        Appearance::apply(static_cast<QApplication&>(*app));

    QCommandLineParser parser;
    Cli::parse(parser, *app);
    const DataFolder::Location location = DataFolder::locate(parser.value(QStringLiteral("data-dir")));
    OperationLog::useDataFolder(location.path);
    if (const std::optional<int> status = Cli::run(parser, location.path))
        return *status;

    // Removed after every handle of it, and with it the database's lock.
    const Connection connection(QStringLiteral("folivant"));
    PanelContext context;
    context.dataDir = location.path;
    context.settings = Settings::load(location.path);
    StartMessages messages;
    const Startup::Result opened =
        Startup::openDatabase(context, location.source, messages, connection.name());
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
        MainWindow window(context);
        window.show();
        status = QApplication::exec();
    }
    return status;
}
