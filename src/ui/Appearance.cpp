/*
 * CaptionStyle wraps a base style. pixelMetric scales three metrics by Layout::scale, and
 * drawItemText draws captions itself, except texts that handles turns away, which go to the base
 * style. layOut does the line breaking for drawItemText. Each line is one em high, with its
 * baseline 0.88 em below its top, the lines stacked with no leading and aligned as the flags ask.
 * Appearance::apply installs the style on a Fusion base together with the font substitutions and
 * Qt's Chinese translation, once per run.
 */
#include "ui/Appearance.h"

#include "ui/Layout.h"

#include <QApplication>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QPainter>
#include <QStyleFactory>
#include <QTextLayout>
#include <QTranslator>

namespace {
// The ideographs' em box stands 0.88 em above the baseline and 0.12 em below it.
constexpr qreal emAboveBaseline = 0.88;
} // namespace

CaptionStyle::CaptionStyle(QStyle* base) : QProxyStyle(base) {}

// Only the scroll bar extent, the slider minimum and the header margin are scaled. For example, a
// base extent of 16 at scale 1.5 gives 24. Every other metric passes unchanged.
int CaptionStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    const int base = QProxyStyle::pixelMetric(metric, option, widget);
    if (metric == PM_ScrollBarExtent || metric == PM_ScrollBarSliderMin || metric == PM_HeaderMargin)
        return qRound(base * Layout::scale());
    return base;
}

// An ampersand marks a mnemonic, which this drawing does not underline. Empty text also goes to
// the base style.
bool CaptionStyle::handles(const QString& text) {
    return !text.isEmpty() && !text.contains(QLatin1Char('&'));
}

// A newline becomes a space for single-line text and a line separator otherwise. Without
// TextWordWrap, each paragraph stays one line however wide it is. The text kept per line has
// trailing spaces and separators trimmed, but the box width is the line's natural width as laid
// out.
QList<CaptionStyle::Line> CaptionStyle::layOut(const QFont& font, const QRect& rect, int flags,
                                               const QString& text) {
    const qreal em = QFontInfo(font).pixelSize();
    QString flowing = text;
    flowing.replace(QLatin1Char('\n'),
                    (flags & Qt::TextSingleLine) ? QChar(QLatin1Char(' ')) : QChar::LineSeparator);
    QTextLayout layout(flowing, font);
    QTextOption option;
    option.setWrapMode((flags & Qt::TextWordWrap) ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                  : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<Line> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(rect.width());
        QString part = flowing.mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && (part.back().isSpace() || part.back() == QChar::LineSeparator))
            part.chop(1);
        lines << Line{part, QRectF(0, 0, line.naturalTextWidth(), em), 0};
    }
    layout.endLayout();

    // The whole block is aligned vertically, then each line horizontally. QRect's bottom and right
    // lie one pixel inside the edge, hence the +1. For example, with em 16, three lines, and a
    // rect at top 0 and 40 high centred vertically, the top is (40−48)/2 = −4 and the baselines
    // are about 10.1, 26.1 and 42.1.
    const qreal height = em * lines.size();
    qreal top = rect.top();
    if (flags & Qt::AlignBottom)
        top = rect.bottom() + 1 - height;
    else if (flags & Qt::AlignVCenter)
        top = rect.top() + (rect.height() - height) / 2;
    for (Line& line : lines) {
        qreal left = rect.left();
        if (flags & Qt::AlignRight)
            left = rect.right() + 1 - line.box.width();
        else if (flags & Qt::AlignHCenter)
            left = rect.left() + (rect.width() - line.box.width()) / 2;
        line.box.moveTo(left, top);
        line.baseline = top + emAboveBaseline * em;
        top += em;
    }
    return lines;
}

// The painter's pen is saved and restored, so the text colour does not leak into what the caller
// paints next. With NoRole, the caller's pen is used unchanged.
void CaptionStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                                bool enabled, const QString& text, QPalette::ColorRole textRole) const {
    if (!handles(text)) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    const QPen savedPen = painter->pen();
    if (textRole != QPalette::NoRole)
        painter->setPen(QPen(palette.brush(textRole), savedPen.widthF())); // the caller's colour group
    // visualAlignment mirrors the horizontal alignment in right-to-left layouts. The vertical and
    // other flags are added back as given.
    const int aligned = QStyle::visualAlignment(painter->layoutDirection(), Qt::Alignment(flags)) |
                        (flags & ~Qt::AlignHorizontal_Mask);
    for (const Line& line : layOut(painter->font(), rect, aligned, text))
        painter->drawText(QPointF(line.box.left(), line.baseline), line.text);
    painter->setPen(savedPen);
}

namespace Appearance {

QLocale chinese() {
    return QLocale(QLocale::Chinese, QLocale::China);
}

// The static flag makes every call after the first return at once. The translator is parented to
// the application and installed only if Qt's own Chinese translation loads from Qt's translation
// path. Otherwise Qt's texts stay untranslated.
void apply(QApplication& app) {
    static bool applied = false;
    if (applied)
        return;
    applied = true;
    QApplication::setStyle(new CaptionStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    Layout::installFontSubstitutions();
    auto* translator = new QTranslator(&app);
    if (translator->load(chinese(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

} // namespace Appearance
