#pragma once

#include "common/Verdict.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>

// The marks of copies (图书目录.标记): a copy lost (遗失) or damaged (损坏),
// with the day its mark was set or removed (标记日期). A marked copy is not
// lent (CopyState::isLendable); a lost one is not expected on the shelf.
// Marking a copy that is out belongs to the desk, which closes its loan at
// the same time; here a copy on the shelf is marked, a lost one found again,
// and the copies a stocktake missed are marked lost. Every change is one
// transaction that checks, by the copy's key, that the copy is still as the
// librarian saw it, and appends its row of the operations log (遗失 for each
// copy a stocktake marks lost). Throws DatabaseError.
class CopyMarks {
public:
    enum class Mark { None, Lost, Damaged };

    explicit CopyMarks(QSqlDatabase db);

    // 图书目录.标记 as read: Null or empty is none, any text but 遗失 a damage.
    static Mark markOf(const QVariant& stored);
    // What 图书目录.标记 stores for a mark: '遗失', '损坏', or Null.
    static QVariant stored(Mark mark);

    // A copy on the shelf (not out), as the librarian saw it (`seen` its
    // mark then): sets its mark to `to` (None removes it) with 标记日期
    // today, in one transaction that checks by key that the copy is still on
    // the shelf with mark `seen`; refused with the message otherwise,
    // nothing written. A mark already `to` is left as it is. Logged as 标记
    // with the mark before and after.
    Verdict mark(qint64 copyId, Mark seen, Mark to);

    // Damaged, as the desk says of the copy `copyId` just taken back: mark()
    // from none to 损坏, logged as 损坏.
    Verdict damagedAtDesk(qint64 copyId);

    // Found at the desk: the lost copy `copyId` back on the shelf (mark
    // removed, 标记日期 today); refused when it is not lost any more.
    Verdict found(qint64 copyId);

    // What a stocktake found missing of one barcode: its copies that should
    // be on the shelf and were not seen.
    struct Missing {
        QString barcode;
        qint64 copies = 0;
        bool operator==(const Missing&) const = default;
    };
    struct [[nodiscard]] MarkedLost : RowVerdict {
        qint64 copies = 0; // the copies marked lost
    };
    // Marks lost, for each barcode of `shown` (the missing list as the
    // librarian saw it), as many of its copies as are missing: copies on the
    // shelf, not lost, those without a mark before the damaged ones, oldest
    // first. One transaction, which first asks `missingNow` (inside it) for
    // the missing list as it stands: refused as changed meanwhile, nothing
    // written, unless it is still `shown`, barcode for barcode in its order.
    // Each copy marked gets its row 遗失 in the operations log, saying `why`.
    MarkedLost markMissingLost(const QList<Missing>& shown, const std::function<QList<Missing>()>& missingNow,
                               const QString& why);

private:
    Verdict setMark(qint64 copyId, Mark seen, Mark to, bool atDesk);

    // Says why a change of the copy's mark found nothing to change.
    Verdict whyNotChanged(qint64 copyId, bool foundAtDesk);

    QSqlDatabase m_db;
};
