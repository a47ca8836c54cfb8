#pragma once

#include <QString>

// Every text the system shows a librarian in a message, a question or a busy
// notice, in one place, exactly as it is shown: full-width punctuation and
// leading blanks included. Texts that name a value take it as an argument.
// Captions of controls stay with the panels that lay them out.
namespace Messages {

// --- The lending desk -------------------------------------------------------

inline QString noSuchBook() {
    return QStringLiteral("在数据库中无此书藉！");
}

// --- The catalogue ----------------------------------------------------------

// --- The reader register ----------------------------------------------------

// --- Queries ----------------------------------------------------------------

// --- Imports ----------------------------------------------------------------

// --- Exports ----------------------------------------------------------------

// The end of the book-list, catalogue and reader exports: six blanks in front.
inline QString exportEnd() {
    return QStringLiteral("      导出结束！");
}

// --- The database and the data folder ---------------------------------------

} // namespace Messages
