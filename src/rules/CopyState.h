#pragma once

#include <QString>

// Whether a copy is free for lending, asked the same way wherever it is asked:
// a copy is free when its 阅览证 holds no card, that is when it is Null (never
// lent) or of length 0 ("" after a return, or an empty binary value that
// another program wrote), and out otherwise. The lend's choice of a copy and
// its claim of that copy use the one condition, so a copy that reads as free
// can always be claimed. `card` names the column, qualified as the statement
// needs it. Works on every engine.
namespace CopyState {

inline QString isFree(const QString& card = QStringLiteral("阅览证")) {
    return QStringLiteral("(") + card + QStringLiteral(" IS NULL OR length(") + card +
           QStringLiteral(") = 0)");
}

inline QString isOut(const QString& card = QStringLiteral("阅览证")) {
    return QStringLiteral("(") + card + QStringLiteral(" IS NOT NULL AND length(") + card +
           QStringLiteral(") > 0)");
}

// A copy's mark (标记, named by `mark`): '遗失' (lost), '损坏' (damaged), or
// none, which is Null (or empty text, as for 阅览证). Any other text is a
// mark all the same. A marked copy is never lent: it stays on the shelf
// (damaged) or is gone (lost) until its mark is removed.
inline QString isUnmarked(const QString& mark = QStringLiteral("标记")) {
    return QStringLiteral("(") + mark + QStringLiteral(" IS NULL OR length(") + mark +
           QStringLiteral(") = 0)");
}

inline QString isLost(const QString& mark = QStringLiteral("标记")) {
    return QStringLiteral("(") + mark + QStringLiteral(" = '遗失')");
}

inline QString isNotLost(const QString& mark = QStringLiteral("标记")) {
    return QStringLiteral("(") + mark + QStringLiteral(" IS NULL OR ") + mark + QStringLiteral(" <> '遗失')");
}

// A copy the desk may lend: free, and without a mark. The lend's choice of a
// copy and its claim of that copy ask this one condition.
inline QString isLendable(const QString& card = QStringLiteral("阅览证"),
                          const QString& mark = QStringLiteral("标记")) {
    return QStringLiteral("(") + isFree(card) + QStringLiteral(" AND ") + isUnmarked(mark) +
           QStringLiteral(")");
}

} // namespace CopyState
