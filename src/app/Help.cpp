/*
 * Builds the help side of the window: a resource address for the bundled manual, the text of 关于,
 * and a non-modal dialog showing that manual. about chooses how to describe the database by the
 * configured engine's abilities, then passes that with the version and the absolute data folder to
 * the message builder.
 */
#include "app/Help.h"

#include "common/Messages.h"
#include "common/Version.h"
#include "db/Database.h"
#include "db/DatabaseFile.h"
#include "db/Engines.h"
#include "ui/Layout.h"

#include <QDir>
#include <QTextBrowser>
#include <QVBoxLayout>

QUrl Help::manualUrl() {
    return QUrl(QStringLiteral("qrc:/manual/使用说明.html"));
}

QString Help::about(const PanelContext& context) {
    const Settings& settings = context.settings;
    // An engine with an embedded file is named by that file's path in the data folder; any other
    // by the server name from the settings.
    const QString database =
        EngineAbilities::of(settings.engine).embeddedFile
            ? Messages::aboutDatabaseFile(QDir::toNativeSeparators(DatabaseFile::path(context.dataDir)))
            : Messages::aboutServerDatabase(Database::serverName(settings));
    // The build's version: the one --version prints.
    return Messages::aboutProgram(Version::number(),
                                  QDir::toNativeSeparators(QDir(context.dataDir).absolutePath()), database);
}

ManualWindow::ManualWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("manualWindow"));
    setWindowTitle(tr("使用说明"));
    setModal(false);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("manualText"));
    m_browser->setAccessibleName(tr("使用说明"));
    // Only the manual's own sections are followed; it names no other place.
    m_browser->setOpenExternalLinks(false);
    m_browser->setFont(Layout::songti(10.5));
    m_browser->setSource(Help::manualUrl());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    // The same twips width as the main window's client area, so both open equally wide.
    resize(Layout::twips(11760), Layout::twips(9000));
}
