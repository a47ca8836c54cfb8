#pragma once

#include "settings/Settings.h"

#include <QSqlDatabase>
#include <QString>

class MessageService;
class BusyNotice;

// What every panel works with: the database connection, the installation's
// settings and data folder, the message service and the busy notice.
struct PanelContext {
    QSqlDatabase db;
    Settings settings;
    QString dataDir;
    MessageService* messages = nullptr;
    BusyNotice* busy = nullptr;
};
