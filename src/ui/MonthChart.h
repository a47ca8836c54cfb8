#pragma once

#include <QDate>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPaintDevice;
class QPainter;

// A bar chart of a count per month: a title over it, each month's count
// above its bar, the months under the bars ("3月") and their years under
// those ("2026年"). One drawing serves the screen, at the window's scale
// (界面缩放), and the picture saved for a report.
//
// Nothing is cut or drawn over another: the month names go on every month,
// or on every second, third, … month (January always among them) when whole
// names would not fit side by side; a year is named under its months when its
// name fits there. A count that would meet another count or a bar is set
// above it, the bars kept low enough to leave room for the counts; only when
// even that can't make room are the counts left out.
class MonthChart : public QWidget {
    Q_OBJECT
public:
    struct Month {
        QDate first; // the month's first day
        qint64 value = 0;
    };

    explicit MonthChart(QWidget* parent = nullptr);

    void setMonths(const QString& title, const QList<Month>& months);
    const QString& title() const { return m_title; }
    const QList<Month>& months() const { return m_months; }

    // A text and the box it is drawn in: as wide as its text and one em high.
    struct Text {
        QString text;
        QRectF box;
    };
    // Where every part of a drawing goes.
    struct Drawing {
        QSizeF size;
        double factor = 1; // of the form's lengths and fonts
        QFont titleFont;
        QFont font; // of the counts, months and years
        Text title;
        QRectF plot;             // the bars stand on its bottom; the counts stay inside it
        QList<QRectF> bars;      // one for each month
        QList<Text> values;      // one for each month, or none when they can't all be placed
        QList<Text> monthNames;  // the months named, in order
        QList<int> named;        // which months they are (their places in the list)
        QList<QRectF> nameRooms; // the room each of them has, apart from every other's
        QList<Text> years;
        QList<QLineF> yearEnds; // in the row of years, where one year's months end and the next's begin
    };

    // The drawing on `device` in `size` pixels, its lengths and fonts those of
    // the form's size (the scale 1) times `factor`.
    static Drawing layOut(const QString& title, const QList<Month>& months, QSizeF size, double factor,
                          const QPaintDevice& device);
    static void paint(QPainter& painter, const Drawing& drawing);

    // The drawing on the screen now.
    Drawing drawing() const;

    // The chart for a report: A4's width at 300 dpi, half as high, drawn as
    // the chart is at the form's size, enlarged.
    static constexpr int pictureWidth = 2480;
    static constexpr int pictureHeight = 1240;
    QImage picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QList<Month> m_months;
};
