#pragma once

#include "ui/PanelContext.h"

#include <QString>
#include <QVariantList>
#include <functional>

class QSqlQuery;

namespace spreadsheet {
class ExportWorkbook;
}

// The course every export button takes. `gather` reads what is to be
// exported and says whether there is anything; when there is nothing, the
// nothing-to-export message is shown. Else: the busy notice, the export
// workbook written by ExportCourse::writeInto with `write`, the notice
// hidden, `endMessage`, and the workbook opened with the desktop's
// spreadsheet program when the settings say so. A workbook or
// database error in any step is shown with its text (never under the
// notice), the file on disk left as it was; then it returns false, as it
// does when there is nothing to export.
namespace ExportRun {
bool run(const PanelContext& context, const std::function<bool()>& gather,
         const std::function<void(spreadsheet::ExportWorkbook&)>& write, const QString& endMessage);

// The course for an export read whole before it is written: `read(db)`
// returns the list (a vector), `write(workbook, list)` writes it.
template <class Read, class Write>
bool runList(const PanelContext& context, Read read, Write write, const QString& endMessage) {
    decltype(read(context.db)) list;
    return run(
        context,
        [&] {
            list = read(context.db);
            return !list.empty();
        },
        [&](spreadsheet::ExportWorkbook& workbook) { write(workbook, list); }, endMessage);
}

// The course for an export of a statement's rows, read as they are written:
// `write(workbook, rows)` takes the result standing on its first row. A read
// that breaks off fails the export rather than leaving a shortened list.
bool runRows(const PanelContext& context, const QString& statement, const QVariantList& values,
             const std::function<void(spreadsheet::ExportWorkbook&, QSqlQuery&)>& write,
             const QString& endMessage);
} // namespace ExportRun
