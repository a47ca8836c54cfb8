#pragma once

#include <QFont>
#include <QProxyStyle>
#include <QString>

class QApplication;
class QLocale;

// How the program looks on any desktop: the Fusion style with captions set
// as tight as the layout's fonts set them, the font substitutions, and
// Chinese for Qt's own texts (standard buttons, edit menus, calendars).
namespace Appearance {

// Sets all of it up once for the application; later calls do nothing.
void apply(QApplication& app);

// The locale of every text the program shows.
QLocale chinese();

} // namespace Appearance

// The layout was drawn for fonts whose line is as tall as their size (宋体,
// 黑体); the CJK fonts that stand in for them here add almost half a line of
// leading. This style sets the captions of labels, buttons and frames one
// line per em, the ideographs' em box on the line, so that text that fits its
// box in the layout fits it here.
class CaptionStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit CaptionStyle(QStyle* base);

    // Scroll bars and the margins of grid rows and headings grow with the
    // window's scale, as its fonts do.
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;

    // Where drawItemText puts each line of text in rect, for the font given:
    // one em high, as wide as the line's text.
    struct Line {
        QString text;
        QRectF box;
        qreal baseline;
    };
    static QList<Line> layOut(const QFont& font, const QRect& rect, int flags, const QString& text);

    // Texts with a mnemonic keep the base style's way.
    static bool handles(const QString& text);
};
