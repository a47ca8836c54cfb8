#pragma once

#include "ui/PanelContext.h"

#include <QDialog>
#include <QString>
#include <QUrl>

class QTextBrowser;

// 帮助: the manual that comes with the program and what 关于 says.
namespace Help {

// The manual, 使用说明.html, as the program carries it among its resources:
// the same file the package installs beside the licence, so that it is read
// without the program and without a network too.
QUrl manualUrl();

// What 关于 says: the version, the data folder, the engine with the place of
// the database (the file, or the server and the database there; never a
// password) and the licence.
QString about(const PanelContext& context);

} // namespace Help

// The manual in a window of its own beside the main window: it stays open
// while the desk goes on, and the main window's keys stay the main window's.
// A scan that reaches it is named in a notice and taken as nothing else.
class ManualWindow : public QDialog {
    Q_OBJECT
public:
    explicit ManualWindow(QWidget* parent);
    QTextBrowser* browser() const { return m_browser; }

private:
    QTextBrowser* m_browser;
};
