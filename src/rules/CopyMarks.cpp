#include "rules/CopyMarks.h"

#include "common/Dates.h"
#include "common/Messages.h"
#include "db/Sql.h"
#include "rules/CopyState.h"

CopyMarks::Mark CopyMarks::markOf(const QVariant& stored) {
    const QString text = Sql::textOf(stored);
    if (text == QStringLiteral("遗失"))
        return Mark::Lost;
    if (text == QStringLiteral("损坏"))
        return Mark::Damaged;
    return Mark::None;
}

QVariant CopyMarks::stored(Mark mark) {
    switch (mark) {
    case Mark::Lost:
        return QStringLiteral("遗失");
    case Mark::Damaged:
        return QStringLiteral("损坏");
    case Mark::None:
        break;
    }
    return QVariant(QMetaType::fromType<QString>());
}

Verdict CopyMarks::mark(qint64 copyId, Mark seen, Mark to) {
    Transaction transaction(m_db);
    const QString seenMark = seen == Mark::None ? QStringLiteral("标记 IS NULL") : QStringLiteral("标记 = ?");
    QVariantList values{stored(to),
                        to == Mark::None ? QVariant(QMetaType::fromType<QString>())
                                         : QVariant(Dates::toStored(Dates::today())),
                        copyId};
    if (seen != Mark::None)
        values << stored(seen);
    const QSqlQuery changed =
        Sql::run(m_db,
                 QStringLiteral("UPDATE 图书目录 SET 标记 = ?, 标记日期 = ? WHERE ID = ? AND %1 AND %2")
                     .arg(seenMark, CopyState::isFree()),
                 values);
    if (changed.numRowsAffected() != 1)
        return Verdict::refuse(Messages::copyMarkChangedMeanwhile());
    transaction.commit();
    return Verdict::ok();
}

Verdict CopyMarks::found(qint64 copyId) {
    return mark(copyId, Mark::Lost, Mark::None);
}
