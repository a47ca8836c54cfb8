#pragma once

#include "common/Verdict.h"
#include "db/Sql.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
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

// Appends records to a table numbered by 序号, all in one transaction: the
// right to number the table is held from the start, and the records are
// numbered on from the highest stored 序号 (Numbering::next). Nothing is written unless
// commit() is reached. Throws DatabaseError.
class NumberedAppend {
public:
    // `columns`: the columns after 序号, in the order add() takes them.
    NumberedAppend(QSqlDatabase db, const QString& table, const QStringList& columns);

    void add(const QVariantList& values);
    void commit() { m_transaction.commit(); }

private:
    Transaction m_transaction;
    qint64 m_next;
    QSqlQuery m_insert;
};
