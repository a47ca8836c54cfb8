// The reader panel's spreadsheet buttons: 导入 and 导出.

#include "readers/ReaderExport.h"
#include "readers/ReaderImport.h"
#include "readers/ReaderPanel.h"
#include "ui/BusyNotice.h"
#include "ui/DataGrid.h"
#include "ui/ExportRun.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"
#include "ui/Pause.h"

#include <QLineEdit>
#include <QPlainTextEdit>

void ReaderPanel::Command13_Click() {
    MessageService& messages = *m_context.messages;
    BusyNotice* busy = m_context.busy;
    const auto showBusy = [busy](const QString& text) {
        if (busy)
            busy->showNotice(text);
    };
    const auto hideBusy = [busy] {
        if (busy)
            busy->hideNotice();
    };
    guarded(messages, [&] {
        try {
            ReaderImport import(m_context.dataDir);
            QString refusal = import.read();
            if (!refusal.isEmpty()) {
                messages.inform(refusal);
                return;
            }
            showBusy(ReaderImport::checkingNotice());
            refusal = import.validate(m_context.db);
            hideBusy();
            if (!refusal.isEmpty()) {
                messages.inform(refusal);
                return;
            }
            if (!messages.ask(import.confirmation(), MessageService::Answer::Yes))
                return;
            showBusy(ReaderImport::writingNotice());
            refusal = import.append(m_context.db);
            if (!refusal.isEmpty()) {
                hideBusy();
                messages.inform(refusal);
                return;
            }
            Pause::wait(m_context.settings.pauseMilliseconds);
            m_grid->refresh();
            emptyBoxes();
            hideBusy();
            messages.inform(ReaderImport::endMessage());
        } catch (...) {
            hideBusy(); // the error's message is shown without the notice over it
            throw;
        }
    });
}

void ReaderPanel::Command20_Click() {
    MessageService& messages = *m_context.messages;
    guarded(messages, [&] {
        const std::vector<ReaderExport::Reader> readers = ReaderExport::readers(m_context.db);
        if (readers.empty()) {
            messages.inform(ReaderExport::emptyMessage());
            return;
        }
        ExportRun::run(
            m_context, [&](spreadsheet::ExportWorkbook& book) { ReaderExport::write(book, readers); },
            ReaderExport::endMessage());
    });
}
