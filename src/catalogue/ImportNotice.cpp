#include "catalogue/ImportNotice.h"

#include "common/Messages.h"
#include "ui/Appearance.h"
#include "ui/Controls.h"
#include "ui/Layout.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace {
// The layout of the notice, in twips: the frame, the text with its least
// height and 确定 at its least top; the frame ends 120 below 确定.
constexpr QRect frameTwips(1680, 1440, 7935, 1695);
constexpr QRect textTwips(360, 360, 7455, 1095);
constexpr QRect okTwips(6960, 1200, 735, 375);
constexpr int bottomMargin = 120;
constexpr int gapAboveOk = 60;

QRect pixels(const QRect& twips) {
    return QRect(Layout::twips(twips.x()), Layout::twips(twips.y()), Layout::twips(twips.width()),
                 Layout::twips(twips.height()));
}
} // namespace

ImportNotice::ImportNotice(QWidget* parent) : QGroupBox(parent) {
    setObjectName(QStringLiteral("Frame18"));
    setTitle(QStringLiteral("特别说明："));
    Layout::place(this, frameTwips.x(), frameTwips.y(), frameTwips.width(), frameTwips.height());
    setAutoFillBackground(true);
    Layout::setBackground(this, palette().color(QPalette::Window));
    m_command19 = Controls::button(this, QStringLiteral("Command19"), QStringLiteral("确定"), okTwips.x(),
                                   okTwips.y(), okTwips.width(), okTwips.height(), Layout::songti(12, true));
    m_label38 = Controls::label(this, QStringLiteral("Label38"), QString(), textTwips.x(), textTwips.y(),
                                textTwips.width(), textTwips.height(), Layout::songti(15));
    Layout::setTextColor(m_label38, Layout::fromWindowsColor(Layout::redText));
    hide();
}

void ImportNotice::showFor(const QString& path) {
    const QFileInfo file(path);
    m_label38->setText(
        Messages::catalogueImportNotice(QDir::toNativeSeparators(file.absolutePath()), file.fileName()));
    fit();
    show();
    raise();
}

void ImportNotice::fit() {
    using Layout::twips;
    const int flags = int(m_label38->alignment()) | int(Qt::TextWordWrap);
    const QRect textBox = pixels(textTwips);
    QRect ok = pixels(okTwips);
    int textBottom = textBox.top();
    bool underOk = false;
    for (const CaptionStyle::Line& line :
         CaptionStyle::layOut(m_label38->font(), textBox, flags, m_label38->text())) {
        textBottom = qMax(textBottom, int(std::ceil(line.box.bottom())));
        underOk = underOk || line.box.intersects(QRectF(ok));
    }
    // 确定 stays where the layout puts it unless a line of the text runs under it.
    if (underOk)
        ok.moveTop(textBottom + twips(gapAboveOk));
    m_label38->setGeometry(textBox.adjusted(0, 0, 0, qMax(0, textBottom - textBox.bottom() - 1)));
    m_command19->setGeometry(ok);
    const int bottom = qMax(ok.bottom() + 1, textBottom) + twips(bottomMargin);
    resize(width(), qMax(twips(frameTwips.height()), bottom));
}

bool ImportNotice::event(QEvent* event) {
    if (event->type() == Layout::scaleChangeEvent())
        fit();
    return QGroupBox::event(event);
}
