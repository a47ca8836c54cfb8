#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

// Positions and sizes are given in twips, 15 to a pixel.
namespace Layout {

constexpr int twips(int value) {
    return value / 15;
}
// Places a widget at a rectangle given in twips, relative to its parent.
void place(QWidget* widget, int left, int top, int width, int height);

// Fonts by the names the layout uses; a substitution maps them onto the
// installed CJK fonts (see installFontSubstitutions).
QFont songti(double points, bool bold = false); // 宋体
QFont heiti(double points, bool bold = false);  // 黑体
void installFontSubstitutions();

// Colours given as Windows values (0x00BBGGRR).
QColor fromWindowsColor(unsigned value);
inline const unsigned highlightColor = 12615680; // row highlight
inline const unsigned buttonColor = 8421631;     // coloured buttons
inline const unsigned redText = 255;

void setBackground(QWidget* widget, const QColor& color);
void setTextColor(QWidget* widget, const QColor& color);

} // namespace Layout
