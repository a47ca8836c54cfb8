#pragma once

#include "cards/ReaderCards.h"
#include "common/Verdict.h"

#include <QStringList>

class QPagedPaintDevice;

// The printed sheets, on A4: reader cards of 85.6 × 54 mm, ten to a page in
// two columns of five with cut marks in the margins, each with the
// library's name, the reader's name and the card number as a Code 128
// barcode with the number under it; and book labels for a 3 × 8 label
// sheet (70 × 37 mm), each with the barcode, its text and the title.
// Cards and labels whose code can't be printed as a barcode a scanner types
// back (ReaderCards::printableCard, printableLabel) are left out and named.
namespace CardSheets {

struct [[nodiscard]] Printed : Verdict {
    int pages = 0;
    int printed = 0;
    QStringList leftOut; // codes not printed
};

// Paints onto a device already set to A4 with its origin at the paper's
// corner (a QPdfWriter without margins, a QPrinter printing the full page).
// Refused with nothing painted when nothing can be printed.
Printed paintCards(QPagedPaintDevice& device, const QList<ReaderCards::Card>& cards, const QString& library);
Printed paintLabels(QPagedPaintDevice& device, const QList<ReaderCards::Label>& labels);

// The same into a PDF file, written whole or not at all.
Printed cardsToPdf(const QString& path, const QList<ReaderCards::Card>& cards, const QString& library);
Printed labelsToPdf(const QString& path, const QList<ReaderCards::Label>& labels);

// The message after printing: what was left out (empty when nothing was).
QString leftOutMessage(const Printed& printed, bool cards);

} // namespace CardSheets
