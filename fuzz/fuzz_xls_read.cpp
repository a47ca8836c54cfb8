// The .xls reader (an OLE compound file holding BIFF5/8 records, or a bare BIFF2-4 stream): any
// file must be read or refused with a message, within the limits.

#include "FuzzInput.h"
#include "spreadsheet/Workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::writeInput(data, size, "input.xls");
    try {
        const spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(path);
        for (int r = 1; r <= std::min(sheet.lastRow(), 50); ++r)
            for (int c = 1; c <= std::min(sheet.lastColumn(), 20); ++c)
                (void)sheet.text(r, c);
    } catch (const spreadsheet::WorkbookError& e) {
        if (e.message().isEmpty())
            __builtin_trap();
    }
    return 0;
}
