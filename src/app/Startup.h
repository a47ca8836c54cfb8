#pragma once

#include "data/DataFolder.h"
#include "ui/PanelContext.h"

class MessageService;

// Opening the data folder when the window starts.
namespace Startup {

enum class Outcome { Open, Declined, Failed };

// Opens the database of context.dataDir into context.db. On the first start
// of an installed program (the user's data folder chosen and no database in
// it) asks once whether to create one there, and creates it with the
// workbooks on Yes. A schema upgrade on opening is told once through
// `messages`. Failed: *error says why, naming the file and --init.
Outcome openDatabase(PanelContext& context, DataFolder::Source source, MessageService& messages,
                     const QString& connectionName, QString* error);

} // namespace Startup
