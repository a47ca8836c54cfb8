#pragma once

// Legacy Excel workbooks: BIFF5/BIFF8 inside an OLE compound file, and the older BIFF2-4
// worksheet files that are a bare record stream.

#include "Workbook.h"

namespace spreadsheet::detail {

Sheet readXls(const QString& path);        // an OLE compound file (also tells encrypted .xlsx apart)
Sheet readBiffStream(const QString& path); // a BIFF2-4 worksheet file

} // namespace spreadsheet::detail
