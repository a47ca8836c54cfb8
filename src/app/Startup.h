#pragma once

#include "common/Verdict.h"
#include "folder/DataFolder.h"
#include "ui/PanelContext.h"

class MessageService;

// Opening the data folder when the window starts.
namespace Startup {

enum class Outcome { Open, Declined, Failed };

// Open, or refused: declined by the user (no message) or failed (the message
// says why, naming the file and --init).
struct [[nodiscard]] Result : Verdict {
    Outcome outcome = Outcome::Open;
};

// Opens the database of context.dataDir into context.db. On the first start
// of an installed program (the user's data folder chosen and no database in
// it) asks once whether to create one there, and creates it with the
// workbooks on Yes. A schema upgrade on opening is told once through
// `messages`, and so are the settings that are no longer used
// (retireMovedSettings).
Result openDatabase(PanelContext& context, DataFolder::Source source, MessageService& messages,
                    const QString& connectionName);

// The values this desk's folivant.ini still holds of what moved into the
// database (the loan period, the library's name), taken out of the file, so
// that they are told once: what to say of them, empty when the file holds
// none. `taken`: the opening that just upgraded the database took them from
// here and said so; they are taken out without a word.
QString retireMovedSettings(const QString& dataDir, bool taken);

} // namespace Startup
