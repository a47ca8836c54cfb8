#include "ui/ExportRun.h"

#include "common/Messages.h"
#include "exchange/ExportCourse.h"
#include "folder/Workbooks.h"
#include "spreadsheet/Workbook.h"
#include "ui/BusyScope.h"
#include "ui/Guard.h"

#include <QDesktopServices>
#include <QUrl>

namespace ExportRun {

bool run(const PanelContext& context, const std::function<bool()>& gather,
         const std::function<void(spreadsheet::ExportWorkbook&)>& write, const QString& endMessage) {
    MessageService& messages = *context.messages;
    bool anything = false;
    if (!guarded(messages, [&] { anything = gather(); }))
        return false;
    if (!anything) {
        messages.inform(Messages::nothingToExport());
        return false;
    }
    const QString path = Workbooks::exportPath(context.dataDir);
    const bool written = guarded(messages, [&] {
        const BusyScope busy(context.busy, Messages::exportingNotice());
        ExportCourse::writeInto(path, write);
    });
    if (!written)
        return false;
    messages.inform(endMessage);
    if (context.settings.openExportedWorkbook)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return true;
}

} // namespace ExportRun
