#pragma once

#include "ui/PanelContext.h"

#include <functional>

namespace spreadsheet {
class ExportWorkbook;
}

// The course every export takes once it has rows to write: the busy notice
// with its text, the export workbook opened and A1:AZ5000 cleared, `write`
// fills it, the workbook saved in place, the notice hidden, the end message,
// and the workbook opened with the desktop's spreadsheet program when the
// settings say so. A workbook or database error is shown with its text, the
// notice hidden and the file on disk left as it was; then it returns false.
namespace ExportRun {
bool run(const PanelContext& context, const std::function<void(spreadsheet::ExportWorkbook&)>& write,
         const QString& endMessage);
}
