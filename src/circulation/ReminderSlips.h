#pragma once

#include "circulation/Overdue.h"

#include <QDate>
#include <QList>
#include <QString>

class QPageLayout;
class QPagedPaintDevice;

// The reminder slips: one per reader, naming the reader and listing the
// reader's overdue books with their lend day, due day and days overdue, laid one
// under another on A4 pages with a dashed line to cut along. A slip that
// does not fit the rest of a page starts on the next; one longer than a page
// starts where there is room for a book and goes on over the next page under
// its heading again. Set in the fonts of PrintFonts, so that the PDF's text
// reads as printed.
namespace ReminderSlips {

// A4 upright with margins of 15 mm: the page the slips are laid out for.
QPageLayout pageLayout();

// Paints the slips on the device (a printer or a PDF writer) within its page
// layout. Returns the number of pages; 0 when the device can't be painted on.
int paint(QPagedPaintDevice& device, const QList<Overdue::Reader>& readers, QDate today);

// The slips as a PDF file; false when the file can't be written.
bool savePdf(const QString& path, const QList<Overdue::Reader>& readers, QDate today);

} // namespace ReminderSlips
