#pragma once

#include "common/Verdict.h"
#include "exchange/SheetImport.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <vector>

// The reader batch import from 借阅人员批量录入.xlsx (or a legacy .xls) in the
// data folder: read the file, validate every row against the register and
// against the file's own rows, say how many readers it holds, then append
// them all in one transaction. The course is the shared one of SheetImport
// and NumberedAppend; this class keeps the reader rows' parsing, checks and
// columns. No widgets: the reader panel shows the busy notices, the refusal
// or the question and re-queries its grid.
class ReaderImport {
public:
    struct Row {
        int sheetRow = 0;
        QString card;
        QString name;
        QString sex;
        QString phone;
        QString address;
        QString category; // column F: a category's name; empty for the default
    };

    explicit ReaderImport(QString dataDir);

    // Reads the active sheet. Refused with the no-data message when it holds
    // none. Throws spreadsheet::WorkbookError when the file is missing or
    // unreadable.
    Verdict read();
    // Validates the rows read, in file order: the card is five characters,
    // held by no stored reader (Readers::holderOfCard, the register's
    // one duplicate test) and by no earlier row of the file, and the
    // category, when one is named, is a stored category's name. Refused
    // with the message about the first bad row. Throws DatabaseError.
    Verdict validate(QSqlDatabase db) const;

    QString confirmation() const { return m_sheet.confirmation(readerCount()); }
    int readerCount() const { return int(m_rows.size()); }
    const std::vector<Row>& rows() const { return m_rows; }
    QString fileName() const { return m_sheet.fileName(); }

    // Appends the readers numbered on from the highest stored 序号, in one
    // transaction. Another desk may have added one of the cards since the
    // validation: the rows are checked again first, and when one is refused
    // nothing is written. Throws DatabaseError; then nothing is written.
    Verdict append(QSqlDatabase db) const;

private:
    // The rows checked; `categories` gets the key of each category named.
    Verdict check(QSqlDatabase db, QHash<QString, qint64>& categories) const;
    QString m_dataDir;
    SheetImport m_sheet;
    std::vector<Row> m_rows;
};
