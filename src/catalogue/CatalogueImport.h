#pragma once

#include "common/Verdict.h"
#include "exchange/SheetImport.h"

#include <QSqlDatabase>
#include <QString>
#include <vector>

// The catalogue batch import from 书籍批量录入.xlsx (or a legacy .xls) in the
// data folder: read and validate the whole file, say how many records it
// makes, then append them all in one transaction. The course is the shared
// one of SheetImport and NumberedAppend; this class keeps the book rows'
// parsing, checks and columns. No widgets: the catalogue panel shows the
// notice, the refusal or the question and re-queries its grid.
class CatalogueImport {
public:
    // One book row of the file: the copies it makes share all its values.
    struct Row {
        int sheetRow = 0;
        QString barcode;
        QString title; // without title marks
        QString price; // empty when the cell is empty
        QString owner;
        int copies = 0;
    };

    // More copies than this in one row is taken for a mistake.
    static constexpr int maxCopiesPerRow = 1000;

    explicit CatalogueImport(QString dataDir);

    // Reads the active sheet and validates its rows. Refused, with its
    // message, when the file has no data or a row has a five-character
    // barcode or an absurd number of copies. Throws
    // spreadsheet::WorkbookError when the file is missing or unreadable.
    Verdict read();

    // The question that names the number of records the file makes.
    QString confirmation() const { return m_sheet.confirmation(m_records); }
    // Records the file makes (the sum of the rows' copies).
    qint64 recordCount() const { return m_records; }
    const std::vector<Row>& rows() const { return m_rows; }
    // The file actually read: the .xlsx, or the legacy .xls.
    QString fileName() const { return m_sheet.fileName(); }

    // Appends one record per copy, numbered on from the highest stored 序号,
    // in one transaction. Throws DatabaseError; then nothing is written.
    void append(QSqlDatabase db) const;

    // The number of copies a column E text stands for: the number its text
    // begins with, whole copies only, 0 when it begins with none.
    static qint64 copiesOf(const QString& text);

private:
    Verdict takeRow(const spreadsheet::Sheet& sheet, int row);

    QString m_dataDir;
    SheetImport m_sheet;
    std::vector<Row> m_rows;
    qint64 m_records = 0;
};
