#pragma once

#include "common/Columns.h"
#include "common/Verdict.h"
#include "rules/Clearing.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The rules of the book catalogue 图书目录: one record per physical copy,
// numbered by 序号 from 1 (oldest) to N (newest) without gaps, titles stored
// between the title marks 《 》. No widgets: the catalogue panel reads its
// boxes, calls these and shows what they return. Every write is one
// transaction; every value is bound.
class Catalogue {
public:
    // The four boxes of the entry form; the title as the user sees it,
    // without the title marks that storing adds.
    struct Entry {
        QString barcode;
        QString title;
        QString price;
        QString owner;
    };

    struct Record {
        qint64 id = 0;
        int number = 0; // 序号
        QString barcode;
        QString title; // as stored, with its marks
        QString price;
        QString owner;
    };

    // Refused with the message to show, or done.
    struct [[nodiscard]] AddResult : Verdict {
        int number = 0; // 序号 of the new record
        int count = 0;  // records in the catalogue after the addition
        // The first record of an empty catalogue: the program must start again.
        bool needsRestart() const { return done() && count == 1; }
    };

    // Done, refused with the message to show, or the record shown changed meanwhile.
    using ChangeResult = RowVerdict;

    struct [[nodiscard]] DeleteResult : RowVerdict {
        int number = 0;    // 序号 the deleted record had, as stored
        int remaining = 0; // records left after the delete
    };

    explicit Catalogue(QSqlDatabase db);

    // The catalogue grid: every record newest first, along the 序号 index,
    // and the count of its rows, so that the grid can read it page by page.
    // After the columns of gridColumns() comes the record's key, ID
    // (gridKeyColumns). After the six columns of the form comes the copy's
    // mark (遗失, 损坏, or empty).
    enum class GridColumn { Number, Barcode, Title, Price, Owner, Entered, Mark };
    static const Columns::Table<GridColumn>& gridColumns();
    static QString gridStatement();
    static constexpr int gridKeyColumns = 1;
    static QString gridCountStatement();

    static QString withTitleMarks(const QString& title);
    // Every 《 and 》 taken out, wherever it stands.
    static QString withoutTitleMarks(const QString& title);

    int count() const;

    // Whether the stored values of a record are still what `shown` holds:
    // barcode, title, price and owner, as text (Null as empty).
    static bool sameAsShown(const Record& stored, const Record& shown);

    // Adds one copy as the newest record, numbered by Numbering::next (N + 1
    // while the numbering is intact), entered today.
    AddResult add(const Entry& entry);

    // The first record that carries the barcode (the oldest copy).
    std::optional<Record> findBarcode(const QString& barcode) const;

    // Rewrites barcode, title, price and owner of the record `shown` (found
    // by its key) and enters it anew today; 序号, the lending state and the
    // loan records stay. Empty boxes are stored as empty values. Refused,
    // with nothing written, when the record is gone or its barcode, title,
    // price or owner is no longer what `shown` holds.
    ChangeResult change(const Record& shown, const Entry& entry);

    // Deletes the record `shown` (found by its key) and lowers every higher
    // number by one, so the numbers stay 1..N without gaps. Refused, with
    // nothing written, when the record is gone or no longer what `shown`
    // holds, and while the copy is out: the message names its reader.
    DeleteResult remove(const Record& shown);

    // Deletes every catalogue record and, with them, every loan record, after
    // a copy of the database (Backups::beforeDeleting; no copy, no deletion).
    // An empty catalogue is left alone, loan records included (not cleared).
    // The reader register is not touched.
    ClearResult clear();

private:
    QSqlDatabase m_db;
};
