/*
 * Reads an import workbook's active sheet row by row for the imports, keeping the file name for
 * the later confirmation.
 */
#include "exchange/SheetImport.h"

#include "common/Messages.h"
#include "spreadsheet/Workbook.h"

#include <QFileInfo>

Verdict SheetImport::read(const QString& path, const TakeRow& takeRow) {
    m_fileName = QFileInfo(path).fileName();
    const spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(path);
    if (sheet.isEmpty(2, 1))
        return Verdict::refuse(Messages::importNoData(m_fileName));
    // Rows are taken from row 2 until column A is empty; the first refusal stops the reading.
    for (int row = 2; !sheet.isEmpty(row, 1); ++row)
        if (Verdict taken = takeRow(sheet, row); !taken.done())
            return taken;
    return Verdict::ok();
}

QString SheetImport::confirmation(qint64 records) const {
    return Messages::importConfirmation(m_fileName, records);
}

// An empty text becomes a Null string value, kept apart from empty text.
QVariant SheetImport::valueOrNull(const QString& text) {
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}
