/*
 * Sets, removes and checks the lost or damaged marks of catalogue copies. Each change is one
 * UPDATE whose WHERE clause repeats what the librarian saw (copy free, mark as seen). Its
 * RETURNING row both proves the change and supplies the barcode for the log. When no row comes
 * back, whyNotChanged reads the copy again to say why. markOf, stored and hasMark must agree on
 * what counts as none, lost and damaged.
 */
#include "rules/CopyMarks.h"

#include "common/Dates.h"
#include "common/Messages.h"
#include "db/Dialect.h"
#include "db/Sql.h"
#include "log/OperationLog.h"
#include "rules/CopyState.h"

#include <QSqlQuery>

namespace {

using Sql::textOf;

const QString lost = QStringLiteral("遗失");
const QString damaged = QStringLiteral("损坏");

// The copy carries the mark, as markOf() reads marks.
QString hasMark(CopyMarks::Mark mark) {
    // Damaged has no test of its own: it is whatever is neither unmarked nor lost, which matches
    // markOf taking any other text as damage.
    switch (mark) {
    case CopyMarks::Mark::None:
        return CopyState::isUnmarked();
    case CopyMarks::Mark::Lost:
        return CopyState::isLost();
    case CopyMarks::Mark::Damaged:
        break;
    }
    return QStringLiteral("(NOT %1 AND NOT %2)").arg(CopyState::isUnmarked(), CopyState::isLost());
}

// A mark as the operations log shows it.
QString markWord(CopyMarks::Mark mark) {
    const QVariant word = CopyMarks::stored(mark);
    // A Null stored value (Mark::None) has no word of its own, so the log shows the no-mark
    // message.
    return word.isNull() ? Messages::logNoMark() : word.toString();
}

} // namespace

CopyMarks::CopyMarks(QSqlDatabase db) : m_db(std::move(db)) {}

CopyMarks::Mark CopyMarks::markOf(const QVariant& stored) {
    const QString text = textOf(stored);
    if (text.isEmpty())
        return Mark::None;
    // Any non-empty text other than 遗失, 损坏 included, reads as Damaged.
    return text == lost ? Mark::Lost : Mark::Damaged;
}

QVariant CopyMarks::stored(Mark mark) {
    switch (mark) {
    case Mark::Lost:
        return lost;
    case Mark::Damaged:
        return damaged;
    case Mark::None:
        break;
    }
    // A null QVariant typed as QString, so the bound parameter writes Null into 标记 rather than a
    // text.
    return QVariant(QMetaType::fromType<QString>());
}

Verdict CopyMarks::mark(qint64 copyId, Mark seen, Mark to) {
    return setMark(copyId, seen, to, false);
}

Verdict CopyMarks::damagedAtDesk(qint64 copyId) {
    return setMark(copyId, Mark::None, Mark::Damaged, true);
}

Verdict CopyMarks::setMark(qint64 copyId, Mark seen, Mark to, bool atDesk) {
    Transaction transaction(m_db);
    // One statement checks and writes: another desk's lend or mark of the
    // copy comes before it or after it, never between.
    QSqlQuery changed =
        Sql::run(m_db,
                 QStringLiteral("UPDATE 图书目录 SET 标记 = ?, 标记日期 = ? WHERE ID = ? AND %1 AND %2 "
                                "RETURNING 条形码")
                     .arg(CopyState::isFree(), hasMark(seen)),
                 {stored(to), Dates::toStored(Dates::today()), copyId});
    // No row returned means the copy is out, gone, or no longer carries `seen`; nothing was
    // changed.
    if (!changed.next())
        return whyNotChanged(copyId, false);
    const QString barcode = textOf(changed.value(0));
    // The query is finished before the log statement runs on the same connection.
    changed.finish();
    if (seen == to)
        return Verdict::ok(); // as it was: nothing to write
    OperationLog::Entry logged(atDesk ? OperationLog::Kind::Damaged : OperationLog::Kind::Mark);
    logged.book(copyId, barcode);
    if (!atDesk)
        logged.says(OperationLog::changesText({{QStringLiteral("标记"), markWord(seen), markWord(to)}}));
    OperationLog::write(m_db, logged);
    transaction.commit();
    return Verdict::ok();
}

Verdict CopyMarks::found(qint64 copyId) {
    Transaction transaction(m_db);
    QSqlQuery changed =
        Sql::run(m_db,
                 QStringLiteral("UPDATE 图书目录 SET 标记 = NULL, 标记日期 = ? WHERE ID = ? AND %1 AND %2 "
                                "RETURNING 条形码")
                     .arg(CopyState::isFree(), CopyState::isLost()),
                 {Dates::toStored(Dates::today()), copyId});
    if (!changed.next())
        return whyNotChanged(copyId, true);
    const QString barcode = textOf(changed.value(0));
    changed.finish();
    OperationLog::write(m_db, OperationLog::Entry(OperationLog::Kind::Found).book(copyId, barcode));
    transaction.commit();
    return Verdict::ok();
}

Verdict CopyMarks::whyNotChanged(qint64 copyId, bool foundAtDesk) {
    QSqlQuery copy = Sql::run(m_db,
                              QStringLiteral("SELECT 书名, 条形码, 阅览证, CASE WHEN %1 THEN 1 ELSE 0 END "
                                             "FROM 图书目录 WHERE ID = ?")
                                  .arg(CopyState::isOut()),
                              {copyId});
    if (!copy.next())
        return Verdict::refuse(Messages::markedCopyGone());
    const QString title = textOf(copy.value(0));
    const QString barcode = textOf(copy.value(1));
    // Column 3 is the engine's isOut test, 1 when the copy is lent, so the reader's name can be
    // looked up by the card in column 2, matched as the dialect compares codes.
    if (copy.value(3).toInt() == 1) {
        const QString card = textOf(copy.value(2));
        const QVariant name = Sql::scalar(m_db,
                                          QStringLiteral("SELECT 姓名 FROM 用户数据 WHERE %1 LIMIT 1")
                                              .arg(Dialect::of(m_db).sameCode(QStringLiteral("阅览证"))),
                                          {card});
        return Verdict::refuse(Messages::copyOutNotMarked(title, barcode, card, textOf(name)));
    }
    // A copy on the shelf that found() could not change is no longer lost; for mark(), its mark
    // differs from `seen`.
    if (foundAtDesk)
        return Verdict::refuse(Messages::copyNoLongerLost(title, barcode));
    return Verdict::refuse(Messages::copyMarkChangedMeanwhile(title, barcode));
}

CopyMarks::MarkedLost CopyMarks::markMissingLost(const QList<Missing>& shown,
                                                 const std::function<QList<Missing>()>& missingNow,
                                                 const QString& why) {
    MarkedLost result;
    Transaction transaction(m_db);
    // The whole list is compared, order included: the same barcodes in another order count as
    // changed.
    if (missingNow() != shown) {
        // Only the RowVerdict part of the result is set; copies stays 0.
        static_cast<RowVerdict&>(result) = RowVerdict::changed(Messages::missingListChanged());
        return result;
    }
    const Dialect dialect = Dialect::of(m_db);
    // The copies of a barcode that the shelf should have held: free, not
    // lost. Those without a mark go first: a damaged copy is more likely
    // set aside somewhere than the sound ones.
    const QString mark =
        QStringLiteral("UPDATE 图书目录 SET 标记 = ?, 标记日期 = ? WHERE ID IN (SELECT ID FROM 图书目录 "
                       "WHERE %1 AND %2 AND %3 ORDER BY CASE WHEN %4 THEN 0 ELSE 1 END, ID LIMIT ?) "
                       "RETURNING ID, 条形码")
            .arg(dialect.sameCode(QStringLiteral("条形码")), CopyState::isFree(), CopyState::isNotLost(),
                 CopyState::isUnmarked());
    const QString today = Dates::toStored(Dates::today());
    // Each copy gets its own row of the log, so that its barcode finds it.
    QList<std::pair<qint64, QString>> markedCopies;
    for (const Missing& missing : shown) {
        // A barcode with no missing copies is skipped, so it neither marks nor counts.
        if (missing.copies <= 0)
            continue;
        // Example: free, not-lost copies 4 and 9 unmarked and 7 damaged, with 2 missing. The
        // ordering picks 4 and then 9, so two rows come back and copies grows by 2.
        QSqlQuery marked = Sql::run(m_db, mark, {lost, today, missing.barcode, missing.copies});
        qint64 copies = 0;
        while (marked.next()) {
            markedCopies.append({marked.value(0).toLongLong(), textOf(marked.value(1))});
            ++copies;
        }
        if (copies != missing.copies) {
            // A copy lent or marked by another desk since the list was read.
            static_cast<RowVerdict&>(result) = RowVerdict::changed(Messages::missingListChanged());
            // Returns before commit and before any log row is written, so the marks of earlier
            // barcodes are not committed.
            return result;
        }
        result.copies += missing.copies;
    }
    // The log rows are written only after every barcode has been marked in full.
    for (const auto& [id, barcode] : markedCopies)
        OperationLog::write(m_db, OperationLog::Entry(OperationLog::Kind::Lost).book(id, barcode).says(why));
    transaction.commit();
    return result;
}
