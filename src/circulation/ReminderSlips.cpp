/*
 * Lays out the reminder slips on a paged device through the private Painter, which walks the
 * readers and moves m_top down the page as it draws. Each slip draws its heading, then as many
 * loan rows as fit above the foot, then the foot, then a cut gap; whatever does not fit goes on
 * after a new page under a continued heading. Distances are worked out in millimetres and turned
 * into device pixels with m_mm. savePdf and printing both go through paint, which gives back the
 * number of pages.
 */
#include "circulation/ReminderSlips.h"
#include "common/Dates.h"
#include "common/Messages.h"
#include "ui/PrintFonts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <vector>

namespace ReminderSlips {

namespace {

constexpr double marginMm = 15;
constexpr double rowMm = 7;
// The gap is 10 mm: the dashed line lies 5 mm below the foot of one slip and 5 mm above the next
// slip.
constexpr double gapMm = 10; // between two slips, the cut line in its middle

// The columns of the list that a slip's table shows, with their share of its width.
std::vector<int> slipColumns() {
    // Only columns that have a positive slip share are kept: Barcode, Title, LentOn, DueOn and
    // DaysOverdue, whose shares add up to 1, so a row fills the full width.
    std::vector<int> positions;
    const Columns::List& list = Overdue::columns();
    for (int position = 0; position < list.size(); ++position) {
        if (list[position].slipShare > 0)
            positions.push_back(position);
    }
    return positions;
}

// A value of the list as a slip shows it.
QString slipText(const Columns::Column& column, const QVariant& value) {
    return column.cell == Columns::Cell::Day ? Dates::displayStored(value) : value.toString();
}

class Painter {
public:
    Painter(QPagedPaintDevice& device, QDate today) : m_device(device), m_today(today) {}

    // Returns 0 when the painter cannot begin on the device; otherwise the pages used, which stays
    // 0 when there are no readers.
    int paint(const QList<Overdue::Reader>& readers) {
        if (!m_painter.begin(&m_device))
            return 0;
        // The paint rect is already inside the margins, so y = 0 is the top margin. m_mm is pixels
        // per millimetre, for example 300 / 25.4 ≈ 11.81 at 300 dpi.
        const QRect area = m_device.pageLayout().paintRectPixels(m_device.logicalDpiY());
        m_width = area.width();
        m_height = area.height();
        m_mm = m_device.logicalDpiY() / 25.4;
        for (const Overdue::Reader& reader : readers)
            slip(reader);
        m_painter.end();
        return m_pages;
    }

private:
    double mm(double value) const { return value * m_mm; }
    // 12 mm for the title plus three 7 mm rows (reader, request, column headings) comes to 33 mm;
    // the foot is 7 + 2 = 9 mm.
    double headingHeight() const { return mm(12 + rowMm * 3); }
    double footHeight() const { return mm(rowMm + 2); }

    // Room for `needed` below `m_top`, or a new page.
    void makeRoom(double needed) {
        // The device is already on its first page when painting begins, so the first call only
        // counts that page and calls newPage only for later ones.
        if (m_pages == 0) {
            m_pages = 1;
            m_top = 0;
        } else if (m_top + needed > m_height) {
            m_device.newPage();
            ++m_pages;
            m_top = 0;
        }
    }

    void text(const QRectF& box, const QString& value, const QFont& font, int flags = Qt::AlignLeft) {
        m_painter.setFont(font);
        // Text longer than its box is cut with an ellipsis on the right, so a long title never
        // runs into the next column.
        const QString shown = QFontMetricsF(font, &m_device).elidedText(value, Qt::ElideRight, box.width());
        m_painter.drawText(box, flags | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

    void heading(const Overdue::Reader& reader, bool continued) {
        const QFont title = PrintFonts::heiti(16, true);
        const QFont body = PrintFonts::songti(11);
        const QFont bold = PrintFonts::songti(11, true);
        double y = m_top;
        text(QRectF(0, y, m_width, mm(12)),
             continued ? QCoreApplication::translate("ReminderSlips", "图书催还单（续）")
                       : QCoreApplication::translate("ReminderSlips", "图书催还单"),
             title, Qt::AlignHCenter);
        y += mm(12);
        const QString who = Messages::slipReader(reader.card, reader.name, reader.phone);
        text(QRectF(0, y, m_width, mm(rowMm)), who, body);
        y += mm(rowMm);
        text(QRectF(0, y, m_width, mm(rowMm)), Messages::slipRequestByDueDay(), body);
        y += mm(rowMm);
        row(y, {}, bold, true);
        m_top = y + mm(rowMm);
    }

    // The headings, or the values of a loan (Overdue::cells).
    void row(double y, const QVariantList& cells, const QFont& font, bool headings = false) {
        const Columns::List& list = Overdue::columns();
        double x = 0;
        for (const int position : m_columns) {
            const Columns::Column& column = list[position];
            const double width = m_width * column.slipShare;
            // cells holds every column of the list, so it is indexed by the column's position in
            // the list and not by its place on the slip.
            const QString value = headings ? column.title() : slipText(column, cells.value(position));
            // The text sits 1 mm inside each edge of its column, which leaves 2 mm between
            // columns.
            text(QRectF(x + mm(1), y, width - mm(2), mm(rowMm)), value, font);
            x += width;
        }
        if (headings) {
            m_painter.setPen(QPen(Qt::black, mm(0.3)));
            m_painter.drawLine(QPointF(0, y + mm(rowMm)), QPointF(m_width, y + mm(rowMm)));
        }
    }

    void foot() {
        text(QRectF(0, m_top + mm(2), m_width, mm(rowMm)), Messages::slipDate(Dates::toDisplay(m_today)),
             PrintFonts::songti(10), Qt::AlignRight);
        m_top += footHeight();
    }

    void cutLine() {
        const double y = m_top + mm(gapMm) / 2;
        // The dashed line is drawn only if it falls on the page; m_top moves down by the gap
        // either way, and the next slip's checks handle a full page.
        if (y < m_height) {
            QPen dashed(Qt::gray, mm(0.2), Qt::DashLine);
            m_painter.setPen(dashed);
            m_painter.drawLine(QPointF(0, y), QPointF(m_width, y));
            // The pen goes back to plain black so later heading rules and text are not drawn grey
            // and dashed.
            m_painter.setPen(QPen(Qt::black));
        }
        m_top += mm(gapMm);
    }

    void slip(const Overdue::Reader& reader) {
        const QFont body = PrintFonts::songti(11);
        // A slip that fits on a page is kept whole: where the last one ended
        // when it fits there, else on the next page.
        const double whole = headingHeight() + mm(rowMm) * double(reader.loans.size()) + footHeight();
        // With 3 loans, whole = 33 + 3 × 7 + 9 = 63 mm. If that would cross the page bottom, m_top
        // is pushed to the bottom so that makeRoom starts a new page. A slip taller than a page
        // starts where it already is.
        if (whole <= m_height && m_top + whole > m_height)
            m_top = m_height;
        qsizetype next = 0;
        bool continued = false;
        while (next < reader.loans.size()) {
            // There has to be room for the heading, at least one book and the foot; otherwise a
            // new page is started.
            makeRoom(headingHeight() + mm(rowMm) + footHeight());
            heading(reader, continued);
            // Rows stop while there is still room for the foot, so every page of a slip ends with
            // its date line.
            while (next < reader.loans.size() && m_top + mm(rowMm) + footHeight() <= m_height) {
                const Overdue::Loan& loan = reader.loans[next++];
                row(m_top, Overdue::cells(loan), body);
                m_top += mm(rowMm);
            }
            foot();
            continued = true;
            if (next < reader.loans.size())
                m_top = m_height; // the rest on the next page
        }
        cutLine();
    }

    QPagedPaintDevice& m_device;
    const std::vector<int> m_columns = slipColumns();
    QPainter m_painter;
    QDate m_today;
    double m_width = 0;
    double m_height = 0;
    double m_mm = 1;
    double m_top = 0;
    int m_pages = 0;
};

} // namespace

QPageLayout pageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(marginMm, marginMm, marginMm, marginMm), QPageLayout::Millimeter);
}

int paint(QPagedPaintDevice& device, const QList<Overdue::Reader>& readers, QDate today) {
    return Painter(device, today).paint(readers);
}

bool savePdf(const QString& path, const QList<Overdue::Reader>& readers, QDate today) {
    {
        // The probe opens the path for writing and closes at the end of its block, so a path that
        // cannot be written returns false before anything is painted.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            return false;
    }
    QPdfWriter writer(path);
    // 300 dpi sets the pixel grid that the millimetre sizes are scaled to in the PDF.
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("Folivant"));
    writer.setTitle(QCoreApplication::translate("ReminderSlips", "图书催还单"));
    writer.setPageLayout(pageLayout());
    return paint(writer, readers, today) > 0;
}

} // namespace ReminderSlips
