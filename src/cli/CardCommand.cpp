/*
 * Builds the reader cards PDF for the command line: it checks the range choice, opens the database
 * through CommandLine::withDatabase, reads the chosen readers and writes them with CardSheets.
 */
#include "cli/CardCommand.h"

#include "cards/CardSheets.h"
#include "cards/ReaderCards.h"
#include "cli/CommandLine.h"
#include "common/Messages.h"
#include "rules/LendingRules.h"
#include "settings/Settings.h"
#include "ui/Layout.h"

#include <QFileInfo>

namespace CardCommand {

int printCards(const QString& dataDir, const QString& file, const QString& which, QTextStream& out,
               QTextStream& err) {
    std::optional<ReaderCards::NumberRange> range;
    // Anything other than "all" has to parse as a range, or the command fails with 1 before the
    // database is opened.
    if (which != QStringLiteral("all")) {
        range = ReaderCards::range(which);
        if (!range) {
            err << Messages::badCardsChoice(which) << Qt::endl;
            return 1;
        }
    }
    Layout::installFontSubstitutions();
    const Settings settings = Settings::load(dataDir);
    return CommandLine::withDatabase(
        dataDir, settings, QStringLiteral("folivant-print-cards"), err, out, [&](const QSqlDatabase& db) {
            const QList<ReaderCards::Card> cards =
                range ? ReaderCards::readersInRange(db, *range) : ReaderCards::allReaders(db);
            const QString path = QFileInfo(file).absoluteFilePath();
            // An empty selection becomes a refused result, so it takes the same failure path as a
            // file that cannot be written and returns 1.
            const CardSheets::Printed printed =
                cards.isEmpty() ? CardSheets::Printed{Verdict::refuse(Messages::nothingToPrint()), 0, 0, {}}
                                : CardSheets::cardsToPdf(path, cards, LendingRules::libraryName(db));
            // Cards that were left out are reported on err even when the file was written and the
            // command returns 0.
            const QString leftOut = CardSheets::leftOutMessage(printed, true);
            if (!leftOut.isEmpty())
                err << leftOut << Qt::endl;
            if (!printed.done()) {
                err << printed.message << Qt::endl;
                return 1;
            }
            out << Messages::cardsWritten(printed.printed, path, printed.pages) << Qt::endl;
            return 0;
        });
}

} // namespace CardCommand
