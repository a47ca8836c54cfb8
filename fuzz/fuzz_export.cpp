// The export's open-change-save: a package either is refused with a message, or takes the
// export's values, saves, and reads back with exactly those values.

#include "FuzzInput.h"
#include "spreadsheet/Workbook.h"

FOLIVANT_ZIP_MUTATOR

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace spreadsheet;
    const QString path = fuzz::writeInput(data, size, "export.xlsx");
    bool readable = true;
    try {
        readActiveSheet(path);
    } catch (const WorkbookError&) {
        readable = false;
    }
    try {
        ExportWorkbook book = ExportWorkbook::open(path);
        book.clearContents(50, 10);
        book.clearLastExport();
        book.setNumberFormat(2, 1, QStringLiteral("@"));
        book.setNumber(2, 1, 7);
        book.setText(2, 2, QStringLiteral("书名 & <续>"));
        book.setHorizontalAlignment(2, 2, Alignment::Center);
        book.setNumberFormat(3, 3, QStringLiteral("yyyy-m-d"));
        book.setDate(3, 3, QDate(2024, 3, 5));
        book.setColumnWidth(2, 30);
        book.recordExport();
        book.save();
    } catch (const WorkbookError& e) {
        if (e.message().isEmpty())
            __builtin_trap();
        return 0;
    }
    // A workbook that could be read before still can, with the values written.
    if (!readable)
        return 0;
    try {
        const Sheet sheet = readActiveSheet(path);
        if (sheet.text(2, 1) != QLatin1String("7") || sheet.text(2, 2) != QStringLiteral("书名 & <续>") ||
            sheet.text(3, 3) != QLatin1String("2024-3-5"))
            __builtin_trap();
    } catch (const WorkbookError&) {
        __builtin_trap(); // the export wrote a workbook it cannot read
    }
    return 0;
}
