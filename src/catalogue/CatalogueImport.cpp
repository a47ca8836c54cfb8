/*
 * Reads the catalogue batch-import sheet through SheetImport and turns each row into a Row with
 * its number of copies, then appends one record per copy through NumberedAppend. read() starts
 * from nothing and keeps rows only when the whole file passes, so rows() and recordCount()
 * describe either a fully validated file or nothing. append() writes what the last successful
 * read() kept. copiesOf turns the text of column 5 into a count of copies.
 */
#include "catalogue/CatalogueImport.h"

#include "catalogue/Catalogue.h"
#include "common/Dates.h"
#include "common/Messages.h"
#include "folder/Workbooks.h"
#include "rules/Numbering.h"
#include "rules/ReaderCard.h"
#include "spreadsheet/Workbook.h"

#include <cmath>

CatalogueImport::CatalogueImport(QString dataDir) : m_dataDir(std::move(dataDir)) {}

// Examples: " 3 books" gives 3, "2.9" gives 2, "1e3" gives 1000 and "0.5", "-4", ".", "x" each
// give 0.
qint64 CatalogueImport::copiesOf(const QString& text) {
    // The leading number of the text, as a spreadsheet macro's Val() reads it:
    // blanks, a sign, digits, a fraction and an exponent; anything after is ignored.
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto blank = [&] { return i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')); };
    while (blank())
        ++i;
    QString number;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        number += text[i++];
    bool digits = false;
    while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
        number += text[i++];
        digits = true;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        number += text[i++];
        while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
            number += text[i++];
            digits = true;
        }
    }
    if (!digits)
        return 0;
    // An 'e' counts only when at least one character follows it, and its exponent only when it has
    // digits. "5e" and "5e+" both give 5.
    if (i + 1 < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        QString exponent = QStringLiteral("e");
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            exponent += text[j++];
        bool expDigits = false;
        while (j < n && text[j] >= QLatin1Char('0') && text[j] <= QLatin1Char('9')) {
            exponent += text[j++];
            expDigits = true;
        }
        if (expDigits)
            number += exponent;
    }
    const double value = number.toDouble();
    // Zero, negatives, fractions below one and a failed conversion all give 0.
    if (!(value >= 1))
        return 0;
    // Clamped before the conversion so that the double always fits in qint64. Anything this large
    // is refused by takeRow anyway.
    if (value >= 1e15)
        return qint64(1e15);
    return qint64(std::floor(value));
}

Verdict CatalogueImport::read() {
    // Cleared first so that a second read never adds to the rows of an earlier one.
    m_rows.clear();
    m_records = 0;
    const Verdict verdict =
        m_sheet.read(Workbooks::catalogueImportPath(m_dataDir),
                     [this](const spreadsheet::Sheet& sheet, int row) { return takeRow(sheet, row); });
    // Rows taken before the refusing row are dropped as well, so a refused file leaves nothing to
    // append.
    if (!verdict.done()) {
        m_rows.clear();
        m_records = 0;
    }
    return verdict;
}

Verdict CatalogueImport::takeRow(const spreadsheet::Sheet& sheet, int row) {
    Row r;
    r.sheetRow = row;
    r.barcode = sheet.text(row, 1);
    // Refused when ReaderCard::isCard accepts the barcode. The whole file is then refused with the
    // row's number.
    if (ReaderCard::isCard(r.barcode))
        return Verdict::refuse(Messages::importBarcodeOfFive(fileName(), row));
    // An empty cell means one copy. A text that reads as 0 copies keeps the row, but it makes no
    // records.
    const qint64 copies = sheet.isEmpty(row, 5) ? 1 : copiesOf(sheet.text(row, 5));
    // Checked while still qint64, so the int conversion on the next line cannot overflow.
    if (copies > maxCopiesPerRow)
        return Verdict::refuse(
            Messages::importTooManyCopies(fileName(), row, sheet.text(row, 5), maxCopiesPerRow));
    r.copies = int(copies);
    // Stored without title marks here. append adds them back with withTitleMarks.
    r.title = Catalogue::withoutTitleMarks(sheet.text(row, 2));
    r.price = sheet.text(row, 3);
    r.owner = sheet.text(row, 4);
    // The sum of all copies, which confirmation() names to the user.
    m_records += r.copies;
    m_rows.push_back(std::move(r));
    return Verdict::ok();
}

void CatalogueImport::append(QSqlDatabase db) const {
    NumberedAppend append(db, QStringLiteral("图书目录"),
                          {QStringLiteral("条形码"), QStringLiteral("书名"), QStringLiteral("金额"),
                           QStringLiteral("所有者"), QStringLiteral("录入日期")});
    // Computed once, so every record of the import carries the same entry date.
    const QString today = Dates::toStored(Dates::today());
    for (const Row& row : m_rows) {
        // Built once per row and then added once per copy, so the copies differ only in the number
        // NumberedAppend gives each one.
        const QVariantList values{row.barcode, Catalogue::withTitleMarks(row.title),
                                  SheetImport::valueOrNull(row.price), SheetImport::valueOrNull(row.owner),
                                  today};
        for (int copy = 0; copy < row.copies; ++copy)
            append.add(values);
    }
    // The log entry names the file, the number of sheet rows and the records actually added.
    append.commit(OperationLog::Entry(OperationLog::Kind::BooksImported)
                      .says(Messages::logBooksImported(fileName(), qint64(m_rows.size()), append.added())));
}
