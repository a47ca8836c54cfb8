#pragma once

#include "common/Verdict.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace spreadsheet {
class Sheet;
}

// The course the catalogue and reader batch imports share. Each import keeps
// only its own row parsing, checks and columns.

// Reading an import workbook: the rows of its active sheet from row 2 down to
// the first whose column A is empty, the no-data refusal, and the question
// that names how many records the file makes.
class SheetImport {
public:
    // Takes one sheet row into the import; a refusal ends the reading.
    using TakeRow = std::function<Verdict(const spreadsheet::Sheet& sheet, int row)>;

    // Reads the workbook at `path`. Refused with the no-data message when
    // row 2 is empty, else with the first refusal of `takeRow`. Throws
    // spreadsheet::WorkbookError when the file is missing or unreadable.
    Verdict read(const QString& path, const TakeRow& takeRow);

    // The file read, with its ending (the .xlsx or the legacy .xls).
    QString fileName() const { return m_fileName; }
    QString confirmation(qint64 records) const;

    // An empty cell's text is stored as Null.
    static QVariant valueOrNull(const QString& text);

private:
    QString m_fileName;
};
