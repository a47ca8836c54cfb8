#pragma once

#include "common/Columns.h"
#include "common/Verdict.h"
#include "db/Dialect.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QSqlQuery;

namespace spreadsheet {
class ExportWorkbook;
}

// The operations log as the 操作日志 panel and `--log` read it: newest first
// (时间, then the row's key, both descending: the order of the index
// 操作日志_时间 read backwards), narrowed by a filter. The panel's grid and
// the export select the same columns under the same condition and order, so
// an export holds exactly the rows the grid lists for the same filter.
// No widgets.
//
// Each part of the filter is served by an index: a range of days by
// 操作日志_时间, a barcode or a card by its code index (compared as codes
// compare, without regard to ASCII case), a kind, a desk's name and a
// librarian (each matched exactly) by 操作日志_操作, _台名 and _操作人, which
// hold their rows newest first.
class LogQuery {
public:
    // The columns, in the order the grid and the export show them.
    enum class Column {
        Time,
        Kind,
        Barcode,
        Card,
        Detail,
        Desk,
        Librarian,
        BookId,
        LoanId,
        ReaderId,
        Sequence,
        RowId,
    };
    static const Columns::Table<Column>& columns();

    // What is asked for; an empty text or an invalid day asks for anything.
    // The days are whole days, both included: rows written from the start
    // of `from` to the end of `to`.
    struct Filter {
        QDate from = {};
        QDate to = {};
        QString barcode = {};
        QString card = {};
        QString desk = {};      // 台名, as written
        QString librarian = {}; // 操作人, as written
        QString kind = {};      // one of OperationLog::words()

        // The filter as the title lines of an export name it; none when it asks for everything.
        QStringList describe() const;
    };

    struct Statement {
        QString text;
        QVariantList values;
    };

    LogQuery(const Dialect& dialect, Filter filter);

    const Filter& filter() const { return m_filter; }

    // Every row asked for, newest first, without a LIMIT of its own: the
    // grid reads it a page at a time.
    Statement rows() const;
    // The first `limit` rows of rows().
    Statement firstRows(int limit) const;

    // The most rows one export writes: a workbook a spreadsheet program
    // opens at ease. A larger result is refused before anything is written.
    static constexpr int mostExportRows = 100000;
    // Refused when more than mostExportRows rows are asked for (the message
    // says to narrow the filter). Throws DatabaseError.
    Verdict checkExportSize(const QSqlDatabase& db) const;
    // The export sheet: the title 操作日志 and the filter's lines, the
    // headings, then every row of `rows` (a result of rows() standing on its
    // first row, or past its end when it has none) in the columns' order: the
    // time and the texts as text, the keys and numbers as numbers. Returns
    // the number of rows written.
    int write(spreadsheet::ExportWorkbook& workbook, QSqlQuery& rows) const;

private:
    // "WHERE …" (empty when everything is asked for) with the values it binds.
    Statement condition() const;

    Dialect m_dialect;
    Filter m_filter;
};
