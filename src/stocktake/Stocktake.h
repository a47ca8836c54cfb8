#pragma once

#include "common/Columns.h"
#include "common/Verdict.h"
#include "rules/CopyMarks.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>

// The stocktake with the scanner: a stocktake is started, every copy on the
// shelves is scanned once (each scan counts one copy seen, on any number of
// desks at once), and it is ended. It lives in the database (盘点 and
// 盘点扫描), so it survives a restart and may span days; one is open at a
// time. Each scan stores what the shelf should hold of its barcode at that
// moment (the copies neither on loan nor lost then), since the desk lends and takes back
// while the stocktake runs. Its result compares, per barcode, the copies
// seen with what the shelf should have held at each of its scans and holds
// now (view). No widgets: the stocktake panel and the export call these.
class Stocktake {
public:
    struct Session {
        qint64 id = 0;
        QString started; // "yyyy-MM-dd HH:mm:ss"
        QString ended;   // empty while open
        bool isOpen() const { return ended.isEmpty(); }
    };

    // The counts of a barcode after it was scanned.
    struct Seen {
        QString code; // as scanned
        bool known = false;
        QString barcode; // as the catalogue holds it (known codes)
        QString title;
        qint64 seen = 0;    // scans of the barcode in this stocktake, every desk's
        qint64 onShelf = 0; // copies with the barcode neither on loan nor lost as it was scanned
    };

    struct Totals {
        qint64 scans = 0;        // every scan of the stocktake
        qint64 unknownScans = 0; // scans of codes no copy carried when scanned
        qint64 onShelf = 0;      // copies of the catalogue neither on loan nor lost
    };

    struct [[nodiscard]] Started : Verdict {
        Session session;
    };
    struct [[nodiscard]] Scanned : Verdict {
        Seen seen;
    };

    // What the result lists: every barcode seen or expected, those with fewer
    // copies seen than the shelf should have held at every scan of the
    // barcode and now (missing), more than at every one of them (surplus: a
    // copy recorded as lent is on the shelf), and the codes no copy carries.
    // A barcode scanned several times across a lend or a return counts every
    // scan, and is neither missing nor surplus while the copies seen lie
    // between the fewest and the most the shelf should have held; a barcode
    // never scanned is judged by its copies not on loan now. Scans stored
    // before the shelf was kept with each scan are judged by the others and now.
    enum class View { All, Missing, Surplus, Unknown };

    struct Statement {
        QString text;
        QVariantList values;
    };

    // A row of the result: a barcode of the catalogue (onShelf, seen), or an
    // unknown code (seen only). onShelf is, of what the shelf should have held
    // at the barcode's scans and now, the count nearest to the copies seen,
    // so that difference() is 0 unless the barcode is missing or surplus.
    struct Row {
        QString barcode;
        QString title;
        qint64 onShelf = 0;
        qint64 seen = 0;
        qint64 difference() const { return seen - onShelf; }
    };

    explicit Stocktake(QSqlDatabase db);

    // The open stocktake, else the one ended last; none before the first.
    std::optional<Session> latest() const;

    // Refused, naming when it began, while a stocktake is open.
    Started start();
    // Ends the stocktake; refused when it has ended already.
    Verdict end(qint64 id);

    // Counts one copy seen with the code (any text but empty) in the open
    // stocktake `id`; a code no copy carries is counted as unknown. Refused
    // when the stocktake has ended meanwhile (another desk ended it).
    Scanned scan(qint64 id, const QString& code);

    Totals totals(qint64 id) const;
    // The copies of the catalogue neither on loan nor lost now (Totals::onShelf), also
    // before the first stocktake.
    qint64 onShelfNow() const;

    // The columns of a view: 条形码, 书名, 应在架, 已扫描, 差异 by barcode;
    // the unknown codes as 条形码, 已扫描. (结果 is the export's.)
    enum class Column { Barcode, Title, OnShelf, Seen, Difference, Outcome };
    static const Columns::Table<Column>& columns(View view);

    // The statement of a view, for a grid: the columns of columns(view).
    Statement view(View view, qint64 id) const;
    // The rows of a view, read whole.
    QList<Row> rows(View view, qint64 id) const;

    // The missing list (View::Missing) of the stocktake `id`: each barcode
    // with the copies missing of it.
    QList<CopyMarks::Missing> missing(qint64 id) const;
    // Marks lost the copies missing in the stocktake `id`, as the librarian
    // saw them (`shown`, read by missing()): see CopyMarks::markMissingLost.
    // Refused while the stocktake is open: a copy not scanned yet is missing
    // then too.
    CopyMarks::MarkedLost markMissingLost(qint64 id, const QList<CopyMarks::Missing>& shown);

    // A stored time as the panel shows it: 2026-3-5 9:30.
    static QString shownTime(const QString& stored);

private:
    QSqlDatabase m_db;
};
