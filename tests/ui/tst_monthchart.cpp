// The chart of loans per month, drawn: for 1 to 24 months (and beyond) and
// bars of every shape, at the window's scales and as the saved picture, the
// month names are whole, each in a room of its own; no count meets another
// count or a bar, and each stands above its own bar; and nothing is drawn
// outside the places the drawing gives its parts.
#include "ui/Layout.h"
#include "ui/MonthChart.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <algorithm>

namespace {

using Drawing = MonthChart::Drawing;

// The chart's size at the form's size: 8775 × 2175 twips.
const QSizeF formSize(585, 145);
const double pictureFactor = MonthChart::pictureWidth / formSize.width();

// `count` months from `first` on, their values by `value(i)`.
QList<MonthChart::Month> monthsOf(QDate first, int count, const std::function<qint64(int)>& value) {
    QList<MonthChart::Month> months;
    for (int i = 0; i < count; ++i)
        months << MonthChart::Month{first.addMonths(i), value(i)};
    return months;
}

// A canvas at a screen's 96 dpi.
QImage canvas(QSizeF size) {
    QImage image(size.toSize(), QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    return image;
}

bool overlap(const QRectF& a, const QRectF& b) {
    return !a.intersected(b).isEmpty();
}

bool inside(const QRectF& inner, const QRectF& outer) {
    const qreal e = 1e-6;
    return inner.left() >= outer.left() - e && inner.right() <= outer.right() + e &&
           inner.top() >= outer.top() - e && inner.bottom() <= outer.bottom() + e;
}

// The pixels with ink on them that lie in no place the drawing gives a part:
// a text's box, a bar, the base line or a line between years (each with a
// pixel or so for smoothing).
int strayInk(const QImage& image, const Drawing& d) {
    const qreal slack = qMax<qreal>(1.5, d.factor);
    QList<QRectF> places;
    const auto add = [&](const QRectF& r) { places << r.adjusted(-slack, -slack, slack, slack); };
    add(d.title.box);
    for (const QList<MonthChart::Text>* texts : {&d.values, &d.monthNames, &d.years})
        for (const MonthChart::Text& text : *texts)
            add(text.box);
    for (const QRectF& bar : d.bars)
        add(bar);
    add(QRectF(d.plot.left(), d.plot.bottom(), d.plot.width(), 0));
    for (const QLineF& end : d.yearEnds)
        add(QRectF(end.p1(), end.p2()));
    int stray = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) > 200)
                continue;
            const QPointF centre(x + 0.5, y + 0.5);
            if (std::none_of(places.begin(), places.end(),
                             [&](const QRectF& r) { return r.contains(centre); }))
                ++stray;
        }
    }
    return stray;
}

} // namespace

class MonthChartTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Layout::installFontSubstitutions(); }
    void drawnWhole_data();
    void drawnWhole();
    void pictureForAReport();
};

void MonthChartTest::drawnWhole_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<int>("shape");
    QTest::addColumn<double>("factor"); // of the form's size: a scale of the window, or the picture's
    enum { Rising, TallAndShort, Equal, WideEqual, OneTall, None };
    const struct {
        const char* name;
        int shape;
    } shapes[] = {{"rising", Rising},
                  {"tall and short", TallAndShort},
                  {"equal", Equal},
                  {"five-figure counts, equal", WideEqual},
                  {"one tall among low", OneTall},
                  {"no loans", None}};
    const struct {
        const char* name;
        double factor;
    } sizes[] = {{"100 %", 1}, {"150 %", 1.5}, {"200 %", 2}, {"picture", pictureFactor}};
    for (const int count : {1, 12, 13, 24})
        for (const auto& shape : shapes)
            for (const auto& size : sizes)
                QTest::addRow("%d months, %s, %s", count, shape.name, size.name)
                    << count << QDate(2024, 12, 1) << shape.shape << size.factor;
    // Longer ranges: the names further apart, whole still.
    QTest::newRow("60 months") << 60 << QDate(2021, 3, 1) << int(Rising) << 1.0;
    QTest::newRow("240 months") << 240 << QDate(2001, 1, 1) << int(TallAndShort) << 1.0;
}

void MonthChartTest::drawnWhole() {
    QFETCH(int, count);
    QFETCH(QDate, first);
    QFETCH(int, shape);
    QFETCH(double, factor);
    const auto value = [shape](int i) -> qint64 {
        switch (shape) {
        case 0:
            return i * 7;
        case 1:
            return i % 2 ? 1 : 9999;
        case 2:
            return 8888;
        case 3:
            return 88888;
        case 4:
            return i == 5 ? 640 : 3;
        default:
            return 0;
        }
    };
    const QList<MonthChart::Month> months = monthsOf(first, count, value);
    const QString title = QStringLiteral("每月借阅次数（2024-12-1 至 2026-11-30）");
    const QSizeF size = factor == pictureFactor ? QSizeF(MonthChart::pictureWidth, MonthChart::pictureHeight)
                                                : formSize * factor;
    QImage image = canvas(size);
    const Drawing d = MonthChart::layOut(title, months, size, factor, image);
    const QRectF chart(QPointF(0, 0), size);
    const QFontMetricsF metrics(d.font, &image);
    const qreal em = d.font.pointSizeF() * image.logicalDpiY() / 72;

    // The title whole, above the bars; the type at the scale.
    QCOMPARE(d.title.text, title);
    QVERIFY(QFontMetricsF(d.titleFont, &image).horizontalAdvance(title) <= d.title.box.width() + 1e-6);
    QVERIFY(inside(d.title.box, chart));
    QVERIFY(d.title.box.bottom() <= d.plot.top());
    QCOMPARE(d.font.pointSizeF(), 8 * factor);

    // Every month name whole, in a room apart from the others' under the bars,
    // on every month or every second one; January always named.
    QVERIFY(!d.monthNames.isEmpty());
    QCOMPARE(d.nameRooms.size(), d.monthNames.size());
    QCOMPARE(d.named.size(), d.monthNames.size());
    const QList<int>& named = d.named;
    for (int k = 0; k < d.monthNames.size(); ++k) {
        const MonthChart::Text& name = d.monthNames[k];
        const int i = named[k];
        QCOMPARE(name.text, QStringLiteral("%1月").arg(months.value(i).first.month()));
        QVERIFY2(metrics.horizontalAdvance(name.text) <= name.box.width() + 1e-6, qPrintable(name.text));
        QVERIFY(inside(name.box, d.nameRooms[k]));
        QVERIFY(inside(d.nameRooms[k], chart));
        QVERIFY(name.box.top() >= d.plot.bottom());
        // Under its own month's bar.
        QVERIFY(name.box.left() < d.bars[i].right() && name.box.right() > d.bars[i].left());
        if (k > 0)
            QVERIFY(d.nameRooms[k - 1].right() <= d.nameRooms[k].left());
    }
    const int step = named.size() > 1 ? named[1] - named[0] : 1;
    for (int k = 1; k < named.size(); ++k)
        QCOMPARE(named[k] - named[k - 1], step);
    if (count <= 24)
        QVERIFY2(step <= 2, qPrintable(QString::number(step)));
    for (int i = 0; i < count; ++i) {
        if (months[i].first.month() == 1)
            QVERIFY(named.contains(i));
    }

    // The bars as the values stand to each other, the tallest over a third of the plot.
    QCOMPARE(d.bars.size(), count);
    const qint64 most = std::max_element(months.begin(), months.end(), [](auto& a, auto& b) {
                            return a.value < b.value;
                        })->value;
    for (const QRectF& bar : d.bars)
        QVERIFY(inside(bar, d.plot));
    if (most > 0) {
        qreal tallest = 0;
        for (const QRectF& bar : d.bars)
            tallest = qMax(tallest, bar.height());
        QVERIFY(tallest > d.plot.height() / 3);
        for (int i = 0; i < count; ++i)
            QVERIFY(qAbs(d.bars[i].height() - tallest * months[i].value / most) < 1e-6);
    }

    // Every count, whole, above its own bar, meeting no other count and no bar.
    if (count <= 24)
        QCOMPARE(d.values.size(), count);
    for (int i = 0; i < d.values.size(); ++i) {
        const QRectF& box = d.values[i].box;
        QCOMPARE(d.values[i].text, QString::number(months[i].value));
        QVERIFY(metrics.horizontalAdvance(d.values[i].text) <= box.width() + 1e-6);
        QVERIFY(qAbs(box.height() - em) < 1e-6);
        QVERIFY(inside(box, d.plot));
        QVERIFY2(box.bottom() <= d.bars[i].top(), qPrintable(d.values[i].text));
        for (const QRectF& bar : d.bars)
            QVERIFY(!overlap(box, bar));
        for (int j = 0; j < i; ++j)
            QVERIFY2(!overlap(box, d.values[j].box), qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
    }

    // The years whole, each under its own months.
    for (const MonthChart::Text& year : d.years) {
        QVERIFY(metrics.horizontalAdvance(year.text) <= year.box.width() + 1e-6);
        QVERIFY(inside(year.box, chart));
        QVERIFY(year.box.top() >= d.monthNames.first().box.bottom());
    }

    // Drawn, nothing lies outside those places: no text runs past its box.
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        MonthChart::paint(painter, d);
    }
    QCOMPARE(strayInk(image, d), 0);
}

// 保存图表's picture: A4's width at 300 dpi, the bars and every count on it,
// whatever the window's scale.
void MonthChartTest::pictureForAReport() {
    for (const double scale : {1.0, 2.0}) {
        Layout::setScale(scale);
        MonthChart chart;
        Layout::place(&chart, 2640, 120, 8775, 2175);
        chart.setMonths(QStringLiteral("每月借阅次数"),
                        monthsOf(QDate(2025, 1, 1), 24, [](int i) { return i; }));
        const QImage picture = chart.picture();
        QCOMPARE(picture.size(), QSize(2480, 1240));
        QCOMPARE(qRound(picture.dotsPerMeterX() * 0.0254), 300);
        QCOMPARE(qRound(picture.dotsPerMeterY() * 0.0254), 300);
        // The counts in type of a report: eight points of the form, enlarged with it.
        const Drawing d =
            MonthChart::layOut(chart.title(), chart.months(), picture.size(),
                               MonthChart::pictureWidth / (8775.0 / 15), canvas(picture.size()));
        QCOMPARE(d.values.size(), 24);
        QImage drawn = canvas(picture.size());
        {
            QPainter painter(&drawn);
            painter.setRenderHint(QPainter::Antialiasing);
            MonthChart::paint(painter, d);
        }
        QCOMPARE(picture.convertToFormat(QImage::Format_RGB32), drawn);
    }
    Layout::setScale(1);
}

QTEST_MAIN(MonthChartTest)
#include "tst_monthchart.moc"
