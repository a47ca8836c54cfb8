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

} // namespace CopyState
