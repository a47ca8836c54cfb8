/*
 * Lays reader cards and book labels out on A4 pages and paints them, through a Sheet that works in
 * millimetres, onto any paged device, whether a printer or a QPdfWriter. paintCards and
 * paintLabels first turn each code into a Code 128 symbol and set aside every code that cannot be
 * printed. They pass the rest to paintPages, which starts a page every perPage items and hands
 * each item its index on that page. The PDF functions wrap the same painters in toPdf, which
 * writes through a QSaveFile. The Printed result carries the pages, the items painted and the
 * codes left out.
 */
#include "cards/CardSheets.h"

#include "cards/Barcode.h"
#include "common/Messages.h"
#include "ui/PrintFonts.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <functional>

namespace CardSheets {

namespace {

// Sizes in millimetres.
constexpr double pageWidth = 210;
constexpr double pageHeight = 297;
// The ID-1 card size: two columns take 171.2 mm of the 210 mm width and five rows take 270 mm of
// the 297, which leaves room at the sides for the cut marks.
constexpr double cardWidth = 85.6;
constexpr double cardHeight = 54;
constexpr int cardColumns = 2;
constexpr int cardRows = 5;
// Three labels span the whole 210 mm width, so labels start at x = 0; eight rows take 296 mm,
// leaving 0.5 mm above and below.
constexpr double labelWidth = 70;
constexpr double labelHeight = 37;
constexpr int labelColumns = 3;
constexpr int labelRows = 8;
// A module narrower than this is not read reliably by a desk scanner.
constexpr double narrowestModule = 0.19;

// Paints in millimetres on a device of any resolution.
class Sheet {
public:
    explicit Sheet(QPagedPaintDevice& device) : m_device(device), m_painter(&device) {
        // Device units per millimetre: at the 600 dpi that setUpPdf sets, 600 / 25.4 ≈ 23.62.
        m_scale = device.logicalDpiX() / 25.4;
        m_painter.setRenderHint(QPainter::Antialiasing, false);
    }
    bool active() const { return m_painter.isActive(); }
    QPainter& painter() { return m_painter; }
    QRectF rect(double left, double top, double width, double height) const {
        return {left * m_scale, top * m_scale, width * m_scale, height * m_scale};
    }
    void newPage() { m_device.newPage(); }

    void line(double x1, double y1, double x2, double y2) {
        QPen pen(Qt::black);
        pen.setWidthF(0.2 * m_scale);
        m_painter.setPen(pen);
        m_painter.drawLine(QPointF(x1 * m_scale, y1 * m_scale), QPointF(x2 * m_scale, y2 * m_scale));
    }

    // The symbol's bars, `module` mm each, centred in [left, left + width].
    void bars(const Barcode::Symbol& symbol, double left, double width, double top, double height,
              double module) {
        // symbol.modules is the symbol's whole width in modules; 100 modules at 0.38 mm on an 85.6
        // mm card give start = left + (85.6 − 38) / 2 = left + 23.8.
        const double start = left + (width - symbol.modules * module) / 2;
        for (const Barcode::Bar& bar : symbol.bars)
            m_painter.fillRect(rect(start + bar.left * module, top, bar.width * module, height), Qt::black);
    }

    void text(const QRectF& mm, const QString& text, const QFont& font, int flags = Qt::AlignCenter) {
        m_painter.setFont(font);
        m_painter.setPen(Qt::black);
        const QRectF box = rect(mm.left(), mm.top(), mm.width(), mm.height());
        const QFontMetricsF metrics(font, &m_device);
        QString shown = text;
        // Wrapped text is cut to the total width of the lines that fit, less one average character
        // width per line for the room lost where lines break. A box with room for three lines
        // takes three box widths minus three average widths before the ellipsis.
        if (flags & Qt::TextWordWrap) {
            // At most as much as fills the box's lines.
            const int lines = qMax(1, int(box.height() / metrics.lineSpacing()));
            shown = metrics.elidedText(text, Qt::ElideRight,
                                       box.width() * lines - metrics.averageCharWidth() * lines);
        } else {
            shown = metrics.elidedText(text, Qt::ElideRight, box.width());
        }
        // The clip keeps any overflow inside the box; save and restore drop the clip again, so
        // later bars and lines are not cut by it.
        m_painter.save();
        m_painter.setClipRect(box);
        m_painter.drawText(box, flags, shown);
        m_painter.restore();
    }

private:
    QPagedPaintDevice& m_device;
    QPainter m_painter;
    double m_scale = 1;
};

// Cut marks in the margins along every edge of the cards' block.
void cutMarks(Sheet& sheet, double left, double top) {
    // Vertical marks run from 3 mm below the page top to 2 mm short of the block, and from 2 mm
    // past it to 3 mm above the bottom. With the block at top 13.5 mm they span 3–11.5 mm and
    // 285.5–294 mm.
    const double right = left + cardColumns * cardWidth;
    const double bottom = top + cardRows * cardHeight;
    const double gap = 2;
    for (int column = 0; column <= cardColumns; ++column) {
        const double x = left + column * cardWidth;
        sheet.line(x, 3, x, top - gap);
        sheet.line(x, bottom + gap, x, pageHeight - 3);
    }
    for (int row = 0; row <= cardRows; ++row) {
        const double y = top + row * cardHeight;
        sheet.line(5, y, left - gap, y);
        sheet.line(right + gap, y, pageWidth - 5, y);
    }
}

void card(Sheet& sheet, double left, double top, const ReaderCards::Card& card, const Barcode::Symbol& symbol,
          const QString& library) {
    sheet.text({left + 4, top + 3.5, cardWidth - 8, 8}, library, PrintFonts::heiti(13, true));
    sheet.text({left + 4, top + 11.5, cardWidth - 8, 6},
               QCoreApplication::translate("CardSheets", "借  阅  证"), PrintFonts::songti(10));
    sheet.text({left + 6, top + 18.5, cardWidth - 12, 7.5},
               QCoreApplication::translate("CardSheets", "姓名：%1").arg(card.name), PrintFonts::songti(12));
    sheet.bars(symbol, left, cardWidth, top + 28, 13, 0.38);
    sheet.text({left + 4, top + 41.8, cardWidth - 8, 5.5}, card.card, PrintFonts::code(11));
}

void label(Sheet& sheet, double left, double top, const ReaderCards::Label& label,
           const Barcode::Symbol& symbol, double module) {
    sheet.bars(symbol, left, labelWidth, top + 4, 11, module);
    sheet.text({left + 3, top + 15.5, labelWidth - 6, 4.5}, label.barcode, PrintFonts::code(9));
    sheet.text({left + 4, top + 20.5, labelWidth - 8, 13}, label.title, PrintFonts::songti(10),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap);
}

// The module width that fits the symbol and its quiet zones in the width;
// none when it would be too narrow to scan.
std::optional<double> moduleFor(const Barcode::Symbol& symbol, double width, double widest) {
    // The module that makes the symbol and both quiet zones fill the width exactly, capped at
    // `widest`. On a label's 64 mm with the 0.33 mm cap, 220 modules in all give 64 / 220 ≈ 0.29
    // mm; more than about 336 modules fall below 0.19 mm and are refused.
    const double module = qMin(widest, width / (symbol.modules + 2 * Barcode::quietModules));
    if (module < narrowestModule)
        return std::nullopt;
    return module;
}

template <class Item> struct Placed {
    Item item;
    Barcode::Symbol symbol;
    double module = 0;
};

// Paints `perPage` items a page, each by `paint(sheet, index on page, item)`.
template <class Item>
Printed paintPages(QPagedPaintDevice& device, const QList<Placed<Item>>& items, int perPage,
                   const std::function<void(Sheet&)>& pageFrame,
                   const std::function<void(Sheet&, int, const Placed<Item>&)>& paint) {
    Printed printed;
    Sheet sheet(device);
    if (!sheet.active())
        return {Verdict::refuse(Messages::cannotStartPrinting()), 0, 0, {}};
    for (int i = 0; i < items.size(); ++i) {
        // A page break comes every perPage items: with ten cards a page, items 0, 10 and 20 start
        // pages one, two and three, and the frame is painted once on each page.
        if (i % perPage == 0) {
            if (i > 0)
                sheet.newPage();
            ++printed.pages;
            if (pageFrame)
                pageFrame(sheet);
        }
        paint(sheet, i % perPage, items[i]);
        ++printed.printed;
    }
    return printed;
}

// 600 dpi and A4 portrait with zero margins, so the device's origin is the paper's corner, as
// paintCards and paintLabels require.
void setUpPdf(QPdfWriter& writer) {
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setCreator(QStringLiteral("Folivant"));
}

// QSaveFile writes to a temporary file and replaces `path` only on commit, so a refused or failed
// run leaves any existing file there as it was.
Printed toPdf(const QString& path, const std::function<Printed(QPagedPaintDevice&)>& paint) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {Verdict::refuse(Messages::cannotWritePdf(path, file.errorString())), 0, 0, {}};
    Printed printed;
    {
        QPdfWriter writer(&file);
        setUpPdf(writer);
        printed = paint(writer);
    }
    if (!printed.done()) {
        file.cancelWriting();
        return printed;
    }
    // A failed commit keeps the leftOut list but zeroes the counts, since nothing reached the
    // file.
    if (!file.commit())
        return {Verdict::refuse(Messages::cannotWritePdf(path, file.errorString())), 0, 0, printed.leftOut};
    return printed;
}

} // namespace

// A card must pass printableCard and then Code 128 encoding; one that fails either step is named
// in leftOut instead of printed, and the rest keep their order.
Printed paintCards(QPagedPaintDevice& device, const QList<ReaderCards::Card>& cards, const QString& library) {
    QList<Placed<ReaderCards::Card>> placed;
    QStringList leftOut;
    for (const ReaderCards::Card& c : cards) {
        const std::optional<Barcode::Symbol> symbol =
            ReaderCards::printableCard(c.card) ? Barcode::code128(c.card) : std::nullopt;
        if (symbol)
            placed.append({c, *symbol, 0.38});
        else
            leftOut << c.card;
    }
    if (placed.isEmpty())
        return {Verdict::refuse(Messages::nothingToPrint()), 0, 0, leftOut};
    const double left = (pageWidth - cardColumns * cardWidth) / 2;
    const double top = (pageHeight - cardRows * cardHeight) / 2;
    Printed printed = paintPages<ReaderCards::Card>(
        device, placed, cardColumns * cardRows, [&](Sheet& sheet) { cutMarks(sheet, left, top); },
        [&](Sheet& sheet, int index, const Placed<ReaderCards::Card>& item) {
            // Cells fill across, then down: index 3 is column 1, row 1, at (19.4 + 85.6, 13.5 +
            // 54) = (105, 67.5) mm.
            card(sheet, left + (index % cardColumns) * cardWidth, top + (index / cardColumns) * cardHeight,
                 item.item, item.symbol, library);
        });
    printed.leftOut = leftOut;
    return printed;
}

Printed paintLabels(QPagedPaintDevice& device, const QList<ReaderCards::Label>& labels) {
    QList<Placed<ReaderCards::Label>> placed;
    QStringList leftOut;
    for (const ReaderCards::Label& l : labels) {
        std::optional<Barcode::Symbol> symbol =
            ReaderCards::printableLabel(l.barcode) ? Barcode::code128(l.barcode) : std::nullopt;
        // A label needs printableLabel, a symbol and a module of at least 0.19 mm within 64 mm;
        // failing any of these puts its barcode in leftOut.
        const std::optional<double> module = symbol ? moduleFor(*symbol, labelWidth - 6, 0.33) : std::nullopt;
        if (module)
            placed.append({l, *symbol, *module});
        else
            leftOut << l.barcode;
    }
    if (placed.isEmpty())
        return {Verdict::refuse(Messages::nothingToPrint()), 0, 0, leftOut};
    const double top = (pageHeight - labelRows * labelHeight) / 2;
    Printed printed = paintPages<ReaderCards::Label>(
        device, placed, labelColumns * labelRows, {},
        [&](Sheet& sheet, int index, const Placed<ReaderCards::Label>& item) {
            label(sheet, (index % labelColumns) * labelWidth, top + (index / labelColumns) * labelHeight,
                  item.item, item.symbol, item.module);
        });
    printed.leftOut = leftOut;
    return printed;
}

Printed cardsToPdf(const QString& path, const QList<ReaderCards::Card>& cards, const QString& library) {
    return toPdf(path, [&](QPagedPaintDevice& device) { return paintCards(device, cards, library); });
}

Printed labelsToPdf(const QString& path, const QList<ReaderCards::Label>& labels) {
    return toPdf(path, [&](QPagedPaintDevice& device) { return paintLabels(device, labels); });
}

// The codes are joined with the ideographic comma 、, and `cards` chooses the wording for cards or
// for labels.
QString leftOutMessage(const Printed& printed, bool cards) {
    if (printed.leftOut.isEmpty())
        return {};
    const QString codes = printed.leftOut.join(QStringLiteral("、"));
    return cards ? Messages::cardsLeftOut(codes) : Messages::labelsLeftOut(codes);
}

} // namespace CardSheets
