/*
 * Carries an export from gathering to the opened workbook: run makes gather, the busy write, the
 * end message and the optional open into steps, each of which ends with false when it fails.
 * runRows wraps run around one live query that gather leaves on its first row and write goes on
 * reading.
 */
#include "ui/ExportRun.h"

#include "common/Messages.h"
#include "db/DatabaseError.h"
#include "db/Sql.h"
#include "exchange/ExportCourse.h"
#include "folder/Workbooks.h"
#include "spreadsheet/Workbook.h"
#include "ui/BusyScope.h"
#include "ui/Guard.h"

#include <QDesktopServices>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace ExportRun {

bool run(const PanelContext& context, const std::function<bool()>& gather,
         const std::function<void(spreadsheet::ExportWorkbook&)>& write, const QString& endMessage) {
    MessageService& messages = *context.messages;
    bool anything = false;
    // gather's result is taken only if guarded lets it finish; if guarded reports a failure,
    // nothing is exported.
    if (!guarded(messages, [&] { anything = gather(); }))
        return false;
    if (!anything) {
        messages.inform(Messages::nothingToExport());
        return false;
    }
    const QString path = Workbooks::exportPath(context.dataDir);
    const bool written = guarded(messages, [&] {
        // The BusyScope lives only inside the lambda, so its notice ends before an error or the
        // end message is shown.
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

bool runRows(const PanelContext& context, const QString& statement, const QVariantList& values,
             const std::function<void(spreadsheet::ExportWorkbook&, QSqlQuery&)>& write,
             const QString& endMessage) {
    // The query is declared outside both lambdas so that gather can run it and write can keep
    // reading from the row gather stopped on.
    QSqlQuery rows(context.db);
    return run(
        context,
        [&] {
            rows = Sql::run(context.db, statement, values);
            if (rows.next())
                return true;
            // No first row and no error means an empty result, which run reports as nothing to
            // export.
            if (rows.lastError().isValid())
                throw DatabaseError(rows.lastError().text());
            return false;
        },
        [&](spreadsheet::ExportWorkbook& workbook) {
            write(workbook, rows);
            // A read that broke off must not leave a shortened list behind.
            if (rows.lastError().isValid())
                throw DatabaseError(rows.lastError().text());
            rows.finish(); // the database is not held while the end message is open
        },
        endMessage);
}

} // namespace ExportRun
