#pragma once

#include <QString>
#include <QtGlobal>

// Long work that tells how far it is: the part it is on (a table read or
// written) and the rows done of the part's rows. The work calls it as it
// goes; the command line shows it (cli/ProgressPrinter). Work that is given
// no Progress (nullptr) tells nothing.
class Progress {
public:
    virtual ~Progress() = default;

    // `part` begins, with `total` rows to do, or -1 when the count is known
    // only at the end (a table being read).
    virtual void begin(const QString& part, qint64 total) = 0;
    // `done` rows of the part are done. Called as often as the work likes:
    // the one who shows it decides how often it is shown.
    virtual void advance(qint64 done) = 0;
    // The part is done, with `done` rows.
    virtual void end(qint64 done) = 0;
};
