#pragma once

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QString>

class QWidget;

// Positions and sizes are given in twips, 15 to a pixel at the scale 1, the
// size the form was drawn at. The window's scale (界面缩放) enlarges all of
// it alike: every place, every font and the grids' rows and columns.
namespace Layout {

// The scale of what is laid out: 1 at the form's size.
double scale();
// Sets the scale for a window about to be built; rescale() changes one built.
void setScale(double scale);

// Twips in pixels at the scale.
int twips(int value);
// Places a widget at a rectangle given in twips, relative to its parent, and
// keeps the rectangle so that a change of scale places it anew.
void place(QWidget* widget, int left, int top, int width, int height);

// Fonts by the names the layout uses, at the scale; a substitution maps them
// onto the installed CJK fonts (see installFontSubstitutions).
QFont songti(double points, bool bold = false); // 宋体
QFont heiti(double points, bool bold = false);  // 黑体
void installFontSubstitutions();

// Lays the window `root` out anew at `scale`: every widget placed in twips
// moves and resizes, and every font given its own size is resized, so that
// the fonts inherited from them follow (a font is taken to have been made at
// the scale in effect, as songti() and heiti() make it). Then every widget of
// the window gets a scaleChangeEvent(), for what it sizes itself (a grid's
// rows and columns).
void rescale(QWidget* root, double scale);
QEvent::Type scaleChangeEvent();

// The scale that shows the window at `percent` of the form's size (界面缩放,
// see Settings) on a screen whose pixels are `desktopRatio` device pixels
// each; with no percent given (0) the desktop's own scale serves, which the
// ratio already holds.
double scaleFor(int percent, double desktopRatio);

// Colours given as Windows values (0x00BBGGRR).
QColor fromWindowsColor(unsigned value);
inline const unsigned highlightColor = 12615680; // row highlight
inline const unsigned buttonColor = 8421631;     // coloured buttons
inline const unsigned redText = 255;
inline const unsigned redTextOnHighlight = 13421823; // light red: red text on a highlighted row

void setBackground(QWidget* widget, const QColor& color);
void setTextColor(QWidget* widget, const QColor& color);

} // namespace Layout
