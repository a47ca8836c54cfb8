#include "ui/ExportRun.h"

#include "data/Workbooks.h"
#include "spreadsheet/Workbook.h"
#include "ui/BusyNotice.h"
#include "ui/Guard.h"

#include <QDesktopServices>
#include <QUrl>

namespace ExportRun {

bool run(const PanelContext& context, const std::function<void(spreadsheet::ExportWorkbook&)>& write,
         const QString& endMessage) {
    const QString path = Workbooks::exportPath(context.dataDir);
    if (context.busy)
        context.busy->showNotice(QStringLiteral("系统正为您导出到EXCEL文件，请稍侯……"));
    const bool written = guarded(*context.messages, [&] {
        try {
            spreadsheet::ExportWorkbook workbook = spreadsheet::ExportWorkbook::open(path);
            workbook.clearContents(5000, 52);
            write(workbook);
            workbook.save();
        } catch (...) {
            if (context.busy)
                context.busy->hideNotice();
            throw;
        }
    });
    if (!written)
        return false;
    if (context.busy)
        context.busy->hideNotice();
    context.messages->inform(endMessage);
    if (context.settings.openExportedWorkbook)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return true;
}

} // namespace ExportRun
