#include "app/Form1.h"
#include "data/Database.h"
#include "data/ServerCopy.h"
#include "data/Settings.h"
#include "data/Workbooks.h"
#include "spreadsheet/Workbook.h"
#include "ui/Layout.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMessageBox>
#include <QStyleFactory>
#include <cstdio>

namespace {

// Says it on the terminal and, where someone can see a window, in a message box.
void report(const QString& text, bool window) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    const QString platform = QGuiApplication::platformName();
    if (window && platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal")) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("FolivantV1.6"), text, QMessageBox::Ok);
        box.exec();
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("folivant"));
    QApplication::setApplicationVersion(QStringLiteral(FOLIVANT_VERSION));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    Layout::installFontSubstitutions();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Folivant: the lending desk of a library room."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDirOption(
        QStringLiteral("data-dir"), QStringLiteral("Folder of the database, settings and workbooks (default: the program's folder)."),
        QStringLiteral("DIR"));
    const QCommandLineOption initOption(
        QStringLiteral("init"), QStringLiteral("Create an empty database and the missing workbooks in the data folder and exit; an existing database is never overwritten."));
    const QCommandLineOption copyOption(
        QStringLiteral("copy-to-server"),
        QStringLiteral("Copy the data folder's Folivant.db, every row, into the empty server database that "
                       "the folder's folivant.ini names, and exit."));
    parser.addOption(dataDirOption);
    parser.addOption(initOption);
    parser.addOption(copyOption);
    parser.process(app);

    const QString dataDir = QDir(parser.isSet(dataDirOption) ? parser.value(dataDirOption)
                                                             : QCoreApplication::applicationDirPath())
                                .absolutePath();

    if (parser.isSet(initOption)) {
        // The database is never overwritten; the workbooks that are missing
        // are made even when the database is already there.
        QString error;
        const Settings settings = Settings::load(dataDir);
        const bool created = Database::create(dataDir, settings, &error);
        if (created)
            std::printf("%s\n", qPrintable(QStringLiteral("Created %1")
                                               .arg(settings.driver == QStringLiteral("QSQLITE")
                                                        ? Database::filePath(dataDir)
                                                        : Database::serverName(settings))));
        else
            report(error, false);
        try {
            for (const QString& path : Workbooks::createMissing(dataDir))
                std::printf("%s\n", qPrintable(QStringLiteral("Created %1").arg(path)));
        } catch (const spreadsheet::WorkbookError& failure) {
            report(failure.message(), false);
            return 1;
        }
        return created ? 0 : 1;
    }

    if (parser.isSet(copyOption)) {
        const ServerCopy::Result copied = ServerCopy::copyToServer(dataDir, Settings::load(dataDir));
        for (const QString& line : copied.counts)
            std::printf("%s\n", qPrintable(line));
        report(copied.message, false);
        return copied.ok ? 0 : 1;
    }

    PanelContext context;
    context.dataDir = dataDir;
    context.settings = Settings::load(dataDir);
    QString error;
    context.db = Database::open(dataDir, context.settings, QStringLiteral("folivant"), &error);
    if (!context.db.isValid()) {
        report(error + QStringLiteral("\n\n创建新的数据库：folivant --init --data-dir \"%1\"").arg(dataDir), true);
        return 2;
    }

    int status = 0;
    {
        Form1 window(context);
        window.show();
        status = app.exec();
    }
    context.db.close();
    return status;
}
