#include "ui/Layout.h"

#include "settings/Settings.h"

#include <QCoreApplication>
#include <QPalette>
#include <QRect>
#include <QVariant>
#include <QWidget>
#include <cmath>

namespace Layout {

namespace {
double currentScale = 1;
// Where a widget placed in twips keeps its rectangle, and a font of its own
// its size at the scale 1.
constexpr char placedProperty[] = "layoutTwips";
constexpr char pointsProperty[] = "layoutPoints";
constexpr char pixelsProperty[] = "layoutPixels";

// Points or pixels at the scale 1 of a size shown at `scale`. The size kept
// at the last change serves while the font is as that change left it, so
// that sizes do not drift over many changes.
double sizeAtOne(QWidget* widget, const char* property, double shown, double scale) {
    const QVariant kept = widget->property(property);
    if (kept.isValid() && std::abs(kept.toDouble() * scale - shown) < 0.5)
        return kept.toDouble();
    const double atOne = shown / scale;
    widget->setProperty(property, atOne);
    return atOne;
}
} // namespace

double scale() {
    return currentScale;
}

void setScale(double value) {
    currentScale = value;
}

int twips(int value) {
    // Whole pixels toward the top left, as 15 twips to a pixel always had it;
    // the small addition keeps an exact pixel from falling one short.
    return int(std::floor(value * currentScale / 15.0 + 1e-9));
}

void place(QWidget* widget, int left, int top, int width, int height) {
    widget->setProperty(placedProperty, QRect(left, top, width, height));
    widget->setGeometry(twips(left), twips(top), twips(width), twips(height));
}

QFont songti(double points, bool bold) {
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(points * currentScale);
    font.setBold(bold);
    return font;
}

QFont heiti(double points, bool bold) {
    QFont font(QStringLiteral("黑体"));
    font.setPointSizeF(points * currentScale);
    font.setBold(bold);
    return font;
}

void installFontSubstitutions() {
    const QStringList serif{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")};
    const QStringList sans{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")};
    QFont::insertSubstitutions(QStringLiteral("宋体"), serif);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), serif);
    QFont::insertSubstitutions(QStringLiteral("黑体"), sans);
    QFont::insertSubstitutions(QStringLiteral("SimHei"), sans);
}

void rescale(QWidget* root, double value) {
    const double before = currentScale;
    currentScale = value;
    QList<QWidget*> widgets{root};
    // Popups and dialogs are windows of their own, sized by their own layouts.
    for (QWidget* widget : root->findChildren<QWidget*>())
        if (!widget->isWindow())
            widgets << widget;
    for (QWidget* widget : widgets) {
        const QVariant placed = widget->property(placedProperty);
        if (placed.isValid()) {
            const QRect r = placed.toRect();
            widget->setGeometry(twips(r.x()), twips(r.y()), twips(r.width()), twips(r.height()));
        }
        // Only a size the widget was given itself: an inherited one follows its container.
        if (!widget->testAttribute(Qt::WA_SetFont) || !(widget->font().resolveMask() & QFont::SizeResolved))
            continue;
        QFont font = widget->font();
        if (font.pointSizeF() > 0)
            font.setPointSizeF(sizeAtOne(widget, pointsProperty, font.pointSizeF(), before) * value);
        else if (font.pixelSize() > 0)
            font.setPixelSize(
                qMax(1, qRound(sizeAtOne(widget, pixelsProperty, font.pixelSize(), before) * value)));
        widget->setFont(font);
    }
    QEvent changed(scaleChangeEvent());
    for (QWidget* widget : widgets)
        QCoreApplication::sendEvent(widget, &changed);
}

QEvent::Type scaleChangeEvent() {
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

double scaleFor(int percent, double desktopRatio) {
    if (percent <= 0 || desktopRatio <= 0)
        return 1;
    return qBound(Settings::smallestScalePercent, percent, Settings::largestScalePercent) / 100.0 /
           desktopRatio;
}

QColor fromWindowsColor(unsigned value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

void setBackground(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Button, color);
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

} // namespace Layout
