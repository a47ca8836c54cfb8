#include "exchange/ExportCourse.h"

#include "spreadsheet/Workbook.h"

namespace ExportCourse {

void writeInto(const QString& path, const std::function<void(spreadsheet::ExportWorkbook&)>& write) {
    spreadsheet::ExportWorkbook workbook = spreadsheet::ExportWorkbook::open(path);
    // A1:AZ5000 and all that the last export wrote, however long it was.
    workbook.clearContents(5000, 52);
    workbook.clearLastExport();
    write(workbook);
    workbook.recordExport();
    workbook.save();
}

} // namespace ExportCourse
