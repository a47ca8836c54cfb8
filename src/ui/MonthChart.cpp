#include "ui/MonthChart.h"

#include "ui/Layout.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

namespace {

// Lengths at the form's size, in pixels.
constexpr qreal margin = 4;     // around the drawing
constexpr qreal titleGap = 4;   // under the title
constexpr qreal valueGap = 2;   // between a count and its bar, and least between counts and bars
constexpr qreal nameGap = 3;    // between the bars and the month names
constexpr qreal yearGap = 1;    // between the month names and the years
constexpr qreal spacing = 3;    // least between two names side by side
constexpr qreal barShare = 0.6; // of a month's width,
constexpr qreal widestBar = 40; // and no wider
constexpr double titlePoints = 10.5;
constexpr double textPoints = 8;
// The ideographs' em box stands 0.88 em above the baseline (as CaptionStyle sets captions).
constexpr qreal emAboveBaseline = 0.88;
// Months between the named ones, fewest first; January is among the named for each.
constexpr int nameSteps[] = {1, 2, 3, 4, 6, 12, 24, 36, 60, 120, 240, 600, 1200};

QFont fontAt(double points, bool bold, double factor) {
    QFont font = Layout::songti(points, bold);
    font.setPointSizeF(points * factor);
    return font;
}

// The em of a font drawn on the device, in its pixels.
qreal emOf(const QFont& font, const QPaintDevice& device) {
    return font.pointSizeF() * device.logicalDpiY() / 72.0;
}

// Whether two boxes come nearer each other than `gap`.
bool tooClose(const QRectF& a, const QRectF& b, qreal gap) {
    const qreal within = gap - 1e-6;
    return a.left() < b.right() + within && b.left() < a.right() + within && a.top() < b.bottom() + within &&
           b.top() < a.bottom() + within;
}

// A text `width` wide centred on `centre` as far as `room` lets it, one em high at `top`.
QRectF boxIn(const QRectF& room, qreal centre, qreal width) {
    const qreal left = std::clamp(centre - width / 2, room.left(), qMax(room.left(), room.right() - width));
    return QRectF(left, room.top(), width, room.height());
}

int monthNumber(QDate month) {
    return month.year() * 12 + month.month() - 1;
}

// The bars, their tallest `tallest` high, standing on the plot's bottom.
QList<QRectF> barsOf(const QList<MonthChart::Month>& months, const QRectF& plot, qreal tallest,
                     double factor) {
    qint64 most = 0;
    for (const MonthChart::Month& month : months)
        most = qMax(most, month.value);
    const qreal slot = plot.width() / months.size();
    const qreal barWidth = qMin(slot * barShare, widestBar * factor);
    QList<QRectF> bars;
    for (int i = 0; i < months.size(); ++i) {
        const qreal height = most > 0 ? tallest * qreal(months[i].value) / qreal(most) : 0;
        const qreal centre = plot.left() + (i + 0.5) * slot;
        bars << QRectF(centre - barWidth / 2, plot.bottom() - height, barWidth, height);
    }
    return bars;
}

// Each count above its bar, or set above whatever it would come too near;
// nothing when one of them would leave the plot.
QList<MonthChart::Text> valuesOver(const QList<MonthChart::Month>& months, const QList<QRectF>& bars,
                                   const QRectF& plot, const QFontMetricsF& metrics, qreal em, qreal gap) {
    QList<QRectF> taken = bars;
    QList<MonthChart::Text> values;
    for (int i = 0; i < months.size(); ++i) {
        const QString text = QString::number(months[i].value);
        const QRectF room(plot.left(), bars[i].top() - gap - em, plot.width(), em);
        QRectF box = boxIn(room, bars[i].center().x(), metrics.horizontalAdvance(text));
        for (bool moved = true; moved;) {
            moved = false;
            qreal top = box.top();
            for (const QRectF& other : taken) {
                if (tooClose(box, other, gap)) {
                    top = qMin(top, other.top() - gap - em);
                    moved = true;
                }
            }
            box.moveTop(top);
        }
        if (box.top() < plot.top())
            return {};
        taken << box;
        values << MonthChart::Text{text, box};
    }
    return values;
}

} // namespace

MonthChart::MonthChart(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MonthChart::setMonths(const QString& title, const QList<Month>& months) {
    m_title = title;
    m_months = months;
    update();
}

MonthChart::Drawing MonthChart::layOut(const QString& title, const QList<Month>& months, QSizeF size,
                                       double factor, const QPaintDevice& device) {
    Drawing d;
    d.size = size;
    d.factor = factor;
    const qreal width = size.width();
    const qreal gap = valueGap * factor;

    // The title, made smaller only if it would not fit across.
    d.titleFont = fontAt(titlePoints, true, factor);
    const qreal across = width - 2 * margin * factor;
    for (int tries = 0; tries < 4; ++tries) {
        const qreal wide = QFontMetricsF(d.titleFont, &device).horizontalAdvance(title);
        if (wide <= across || wide <= 0)
            break;
        d.titleFont.setPointSizeF(d.titleFont.pointSizeF() * across / wide * 0.98);
    }
    const qreal titleEm = emOf(d.titleFont, device);
    d.title = {title, boxIn(QRectF(0, margin * factor, width, titleEm), width / 2,
                            QFontMetricsF(d.titleFont, &device).horizontalAdvance(title))};

    d.font = fontAt(textPoints, false, factor);
    const QFontMetricsF metrics(d.font, &device);
    const qreal em = emOf(d.font, device);
    const qreal yearsTop = size.height() - margin * factor - em;
    const qreal namesTop = yearsTop - yearGap * factor - em;
    const qreal plotTop = margin * factor + titleEm + titleGap * factor;
    d.plot = QRectF(margin * factor, plotTop, width - 2 * margin * factor,
                    qMax<qreal>(0, namesTop - nameGap * factor - plotTop));
    if (months.isEmpty())
        return d;

    // The bars as tall as leaves room for the counts above them: one line
    // of counts, else two, and so on while the bars keep a third of the plot.
    for (int lines = 1;; ++lines) {
        const qreal tallest = d.plot.height() - lines * (em + gap);
        if (tallest < d.plot.height() / 3) {
            d.bars = barsOf(months, d.plot, d.plot.height(), factor);
            break;
        }
        d.bars = barsOf(months, d.plot, tallest, factor);
        d.values = valuesOver(months, d.bars, d.plot, metrics, em, gap);
        if (!d.values.isEmpty())
            break;
    }

    // The months named as often as their whole names fit, each in a room of
    // its own around its bar.
    const qreal slot = d.plot.width() / months.size();
    const qreal half = spacing * factor / 2;
    const QString monthForm = QCoreApplication::translate("MonthChart", "%1月");
    for (const int step : nameSteps) {
        QList<Text> names;
        QList<int> named;
        QList<QRectF> rooms;
        bool fits = true;
        for (int i = 0; i < months.size() && fits; ++i) {
            if (monthNumber(months[i].first) % step != 0)
                continue;
            const QString text = monthForm.arg(months[i].first.month());
            const qreal centre = d.plot.left() + (i + 0.5) * slot;
            const qreal left = qMax<qreal>(0, centre - step * slot / 2) + half;
            const qreal right = qMin(width, centre + step * slot / 2) - half;
            const QRectF room(left, namesTop, right - left, em);
            const qreal wide = metrics.horizontalAdvance(text);
            fits = wide <= room.width();
            names << Text{text, boxIn(room, centre, wide)};
            named << i;
            rooms << room;
        }
        if (fits) {
            d.monthNames = names;
            d.named = named;
            d.nameRooms = rooms;
            break;
        }
    }

    // Each year under its months, when its name fits there.
    for (int first = 0; first < months.size();) {
        const int year = months[first].first.year();
        int last = first;
        while (last + 1 < months.size() && months[last + 1].first.year() == year)
            ++last;
        const qreal left = qMax<qreal>(0, d.plot.left() + first * slot) + half;
        const qreal right = qMin(width, d.plot.left() + (last + 1) * slot) - half;
        const QRectF room(left, yearsTop, right - left, em);
        for (const QString& text :
             {QCoreApplication::translate("MonthChart", "%1年").arg(year), QString::number(year)}) {
            const qreal wide = metrics.horizontalAdvance(text);
            if (wide <= room.width()) {
                d.years << Text{text, boxIn(room, room.center().x(), wide)};
                break;
            }
        }
        if (first > 0)
            d.yearEnds << QLineF(left - half, yearsTop, left - half, yearsTop + em);
        first = last + 1;
    }
    return d;
}

void MonthChart::paint(QPainter& painter, const Drawing& d) {
    painter.save();
    painter.fillRect(QRectF(QPointF(0, 0), d.size), Qt::white);
    const QColor barColour = Layout::fromWindowsColor(Layout::highlightColor);
    for (const QRectF& bar : d.bars)
        painter.fillRect(bar, barColour);
    painter.setPen(QPen(Qt::darkGray, d.factor));
    if (!d.bars.isEmpty())
        painter.drawLine(QPointF(d.plot.left(), d.plot.bottom()), QPointF(d.plot.right(), d.plot.bottom()));
    for (const QLineF& end : d.yearEnds)
        painter.drawLine(end);
    painter.setPen(Qt::black);
    const auto write = [&](const Text& text, qreal textEm) {
        painter.drawText(QPointF(text.box.left(), text.box.top() + emAboveBaseline * textEm), text.text);
    };
    painter.setFont(d.titleFont);
    write(d.title, emOf(d.titleFont, *painter.device()));
    painter.setFont(d.font);
    const qreal em = emOf(d.font, *painter.device());
    for (const QList<Text>* texts : {&d.values, &d.monthNames, &d.years})
        for (const Text& text : *texts)
            write(text, em);
    painter.restore();
}

MonthChart::Drawing MonthChart::drawing() const {
    return layOut(m_title, m_months, size(), Layout::scale(), *this);
}

QImage MonthChart::picture() const {
    QImage image(pictureWidth, pictureHeight, QImage::Format_RGB32);
    // Laid out for a screen's 96 dpi, as the chart is shown, then marked as
    // printed at 300 dpi: A4's width.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    const qreal formWidth = width() > 0 ? width() / Layout::scale() : pictureWidth;
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter, layOut(m_title, m_months, image.size(), pictureWidth / formWidth, image));
    }
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    return image;
}

void MonthChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, drawing());
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
