#include "app/Form1.h"
#include "data/Database.h"
#include "data/Settings.h"
#include "data/Workbooks.h"
#include "migration/MdbImport.h"
#include "spreadsheet/Workbook.h"
#include "ui/Appearance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMessageBox>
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
    Appearance::apply(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Folivant: the lending desk of a library room."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDirOption(
        QStringLiteral("data-dir"), QStringLiteral("Folder of the database, settings and workbooks (default: the program's folder)."),
        QStringLiteral("DIR"));
    const QCommandLineOption initOption(
        QStringLiteral("init"), QStringLiteral("Create an empty database and the missing workbooks in the data folder and exit; an existing database is never overwritten."));
    const QCommandLineOption importMdbOption(
        QStringLiteral("import-mdb"),
        QStringLiteral("Import every copy, reader and loan of the old desk program's Access database FILE "
                       "(Folivant.mdb) into an empty database of the data folder and exit; a database that "
                       "holds rows is never overwritten."),
        QStringLiteral("FILE"));
    parser.addOption(dataDirOption);
    parser.addOption(initOption);
    parser.addOption(importMdbOption);
    parser.process(app);

    const QString dataDir = QDir(parser.isSet(dataDirOption) ? parser.value(dataDirOption)
                                                             : QCoreApplication::applicationDirPath())
                                .absolutePath();

    if (parser.isSet(initOption)) {
        // The database is never overwritten; the workbooks that are missing
        // are made even when the database is already there.
        QString error;
        const bool created = Database::create(dataDir, &error);
        if (created)
            std::printf("%s\n", qPrintable(QStringLiteral("Created %1").arg(Database::filePath(dataDir))));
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

    if (parser.isSet(importMdbOption))
        return MdbImport::command(parser.value(importMdbOption), dataDir);

    PanelContext context;
    context.dataDir = dataDir;
    context.settings = Settings::load(dataDir);
    QString error;
    context.db = Database::open(dataDir, context.settings, QStringLiteral("folivant"), &error);
    if (!context.db.isValid()) {
        report(error, true); // says how to create the database when it is absent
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
