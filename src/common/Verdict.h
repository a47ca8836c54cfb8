#pragma once

#include <QString>
#include <utility>

// What an action that a librarian can be refused returns: done, or refused
// with the message to show (which may be empty when there is nothing to say,
// as for a row that names no record). A result that carries more than this
// derives from it and adds its own fields:
//
//     struct [[nodiscard]] AddResult : Verdict { int number = 0; };
//     return AddResult{Verdict::refuse(Messages::incompleteEntry())};
//
// Errors of the database or of a file are not refusals: they are thrown
// (DatabaseError, spreadsheet::WorkbookError) and shown by the caller's guard.
//
// The attribute is not inherited: every result type repeats [[nodiscard]].
struct [[nodiscard]] Verdict {
    QString message; // the refusal's text; empty when done
    bool refused = false;

    bool done() const { return !refused; }

    static Verdict ok() { return {}; }
    static Verdict refuse(QString text = {}) { return {std::move(text), true}; }
};

// What an action on the record a grid row showed returns (a change, a
// delete): done, refused, or refused because the record is gone or no longer
// what the row showed, another desk having changed or deleted it meanwhile.
// Then the grid must be read anew and a row picked again. Every such action
// says so in this one shape, whatever else its result carries.
struct [[nodiscard]] RowVerdict : Verdict {
    bool changedMeanwhile = false;

    static RowVerdict changed(QString text) { return {Verdict::refuse(std::move(text)), true}; }
};
