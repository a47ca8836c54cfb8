// The reader panel's spreadsheet buttons: 导入 and 导出.

#include "common/Messages.h"
#include "readers/ReaderExport.h"
#include "readers/ReaderImport.h"
#include "readers/ReaderPanel.h"
#include "ui/BusyScope.h"
#include "ui/DataGrid.h"
#include "ui/ExportRun.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"
#include "ui/Pause.h"

#include <QLineEdit>
#include <QPlainTextEdit>

// The import runs read, validate, confirm and append in that order; each refusal is shown and ends
// the run.
void ReaderPanel::importReaders() {
    MessageService& messages = *m_context.messages;
    guarded(messages, [&] {
        ReaderImport import(m_context.dataDir);
        if (const Verdict read = import.read(); !read.done()) {
            messages.inform(read.message);
            return;
        }
        Verdict valid;
        {
            // The busy notice covers only the validation and closes before any message box
            // appears.
            const BusyScope busy(m_context.busy, Messages::checkingCardsNotice());
            valid = import.validate(m_context.db);
        }
        if (!valid.done()) {
            messages.inform(valid.message);
            return;
        }
        // The question states how many readers the file holds; when ask returns false, nothing is
        // appended.
        if (!messages.ask(import.confirmation(), MessageService::Answer::Yes))
            return;
        Verdict appended;
        {
            const BusyScope busy(m_context.busy, Messages::importingNotice());
            appended = import.append(m_context.db);
            // The grid is re-read and the boxes emptied while the importing notice is still up.
            if (appended.done()) {
                Pause::wait(m_context.settings.pauseMilliseconds);
                m_grid->refresh();
                emptyBoxes();
            }
        }
        // One closing message: the end notice after an append, or the refusal from append's
        // re-check.
        messages.inform(appended.done() ? Messages::importEnd() : appended.message);
    });
}

void ReaderPanel::exportReaders() {
    ExportRun::runList(m_context, &ReaderExport::readers, &ReaderExport::write, Messages::exportEnd());
}
