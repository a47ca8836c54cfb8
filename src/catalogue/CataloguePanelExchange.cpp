// The catalogue panel's spreadsheet buttons: 导入 with its notice and 导出.

#include "catalogue/CatalogueExport.h"
#include "catalogue/CatalogueImport.h"
#include "catalogue/CataloguePanel.h"
#include "catalogue/ImportNotice.h"
#include "common/Messages.h"
#include "folder/Workbooks.h"
#include "ui/DataGrid.h"
#include "ui/ExportRun.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"

#include <QLineEdit>

void CataloguePanel::showImportNotice() {
    // The notice stays until its 确定 is pressed, whatever panel is shown meanwhile.
    if (m_importNotice)
        m_importNotice->showFor(Workbooks::catalogueImportPath(m_context.dataDir));
}

void CataloguePanel::importBooks() {
    if (m_importNotice)
        m_importNotice->hide();
    MessageService& messages = *m_context.messages;
    guarded(messages, [&] {
        CatalogueImport import(m_context.dataDir);
        if (const Verdict read = import.read(); !read.done()) {
            messages.inform(read.message);
            return;
        }
        if (!messages.ask(import.confirmation(), MessageService::Answer::Yes))
            return;
        import.append(m_context.db);
        pause();
        requeryForNewSelection();
        if (m_grid->hasRow(1)) // a file whose rows make no copies leaves an empty catalogue empty
            selectAndHighlight(1);
        m_barcode->setFocus();
    });
}

void CataloguePanel::exportCatalogue() {
    ExportRun::runList(m_context, &CatalogueExport::lines, &CatalogueExport::write, Messages::exportEnd());
}
