#pragma once

#include "common/Verdict.h"

#include <QSqlDatabase>
#include <QVariant>

// The marks of a copy: 遗失 (lost) and 损坏 (damaged), in 图书目录.标记
// with the day of the mark in 标记日期. A marked copy is not lent. Marks
// set here are set on a copy on the shelf; a lent copy is marked lost by
// the desk, which closes its loan.
class CopyMarks {
public:
    enum class Mark { None, Lost, Damaged };

    explicit CopyMarks(QSqlDatabase db) : m_db(std::move(db)) {}

    // 图书目录.标记 as read, and as stored.
    static Mark markOf(const QVariant& stored);
    static QVariant stored(Mark mark);

    // Sets the mark of a copy on the shelf to `to` (None takes it off), with
    // today as its day, in one transaction that checks by key that the copy
    // is still on the shelf with the mark the librarian saw (`seen`);
    // refused with the message otherwise, and nothing written.
    Verdict mark(qint64 copyId, Mark seen, Mark to);

    // 找回: the lost copy back on the shelf; refused when it is not lost any more.
    Verdict found(qint64 copyId);

private:
    QSqlDatabase m_db;
};
