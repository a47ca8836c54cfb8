#pragma once

#include <QString>
#include <functional>

namespace spreadsheet {
class ExportWorkbook;
}

// The steps of every export into a workbook, one course for the panels'
// export buttons (through ExportRun, which adds the busy notice and the
// messages) and the command line's --overdue (which adds its prints).
namespace ExportCourse {

// The workbook at `path` opened, A1:AZ5000 cleared with all that the last
// export wrote (recorded in the workbook), `write` fills it, and the workbook
// saved in place with the record of what it wrote. Throws
// spreadsheet::WorkbookError; the file on disk then stays as it was.
void writeInto(const QString& path, const std::function<void(spreadsheet::ExportWorkbook&)>& write);

} // namespace ExportCourse
