/*
 * Builds the import notice from its form table and sizes it to the text it shows. showFor writes
 * the folder and workbook into the label, then fit lays the text's lines out in the label's table
 * box, grows the label to the last line, moves 确定 below the text only when a line overlaps it, and
 * grows the frame to keep a bottom margin. The frame never gets shorter than its table height. A
 * scale-change event runs fit again.
 */
#include "catalogue/ImportNotice.h"

#include "common/Messages.h"
#include "ui/Appearance.h"
#include "ui/Layout.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace {
// The frame ends 120 below 确定.
constexpr int bottomMargin = 120;
// Space kept between the text's last line and 确定 when 确定 has to move down.
constexpr int gapAboveOk = 60;

// A row's place in pixels.
QRect pixels(const FormTable::Row& row) {
    return QRect(Layout::twips(row.left), Layout::twips(row.top), Layout::twips(row.width),
                 Layout::twips(row.height));
}
} // namespace

const FormTable::Table& ImportNotice::controls() {
    using namespace FormTable;
    using P = ImportNotice;
    constexpr Font ok = songti(12, true);
    constexpr Font text = songti(15).inRed();
    // clang-format off
    static const Table table{
        // name       kind    in  left   top width height caption       font  use
        {"Frame18",   Panel,  "", 1680, 1440, 7935, 1695, QT_TRANSLATE_NOOP("ImportNotice", "特别说明：")},
        {"Command19", Button, "", 6960, 1200,  735,  375, QT_TRANSLATE_NOOP("ImportNotice", "确定"),       ok,   &P::m_ok},
        {"Label38",   Label,  "",  360,  360, 7455, 1095, "",           text, &P::m_text},
    };
    // clang-format on
    return table;
}

ImportNotice::ImportNotice(QWidget* parent) : QGroupBox(parent) {
    FormTable::build(this, controls());
    Layout::setBackground(this, palette().color(QPalette::Window));
}

void ImportNotice::showFor(const QString& path) {
    const QFileInfo file(path);
    m_text->setText(
        Messages::catalogueImportNotice(QDir::toNativeSeparators(file.absolutePath()), file.fileName()));
    // Fitting before show and raise means the frame appears already at its final size.
    fit();
    show();
    raise();
}

void ImportNotice::fit() {
    using Layout::twips;
    const int flags = int(m_text->alignment()) | int(Qt::TextWordWrap);
    const QRect textBox = pixels(FormTable::rowNamed(controls(), m_text->objectName()));
    QRect ok = pixels(FormTable::rowNamed(controls(), m_ok->objectName()));
    int textBottom = textBox.top();
    bool underOk = false;
    for (const CaptionStyle::Line& line :
         CaptionStyle::layOut(m_text->font(), textBox, flags, m_text->text())) {
        // ceil keeps a fractional line bottom from being cut off by rounding down.
        textBottom = qMax(textBottom, int(std::ceil(line.box.bottom())));
        underOk = underOk || line.box.intersects(QRectF(ok));
    }
    // 确定 stays where the layout puts it unless a line of the text runs under it.
    if (underOk)
        ok.moveTop(textBottom + twips(gapAboveOk));
    // QRect::bottom() is top+height-1, hence the -1. Example: top 24, height 73 gives bottom 96;
    // textBottom 130 adds 33, so the height is 106 and covers up to 129. qMax keeps the table
    // height as the least height.
    m_text->setGeometry(textBox.adjusted(0, 0, 0, qMax(0, textBottom - textBox.bottom() - 1)));
    m_ok->setGeometry(ok);
    // ok.bottom()+1 is the exclusive bottom, comparable with textBottom.
    const int bottom = qMax(ok.bottom() + 1, textBottom) + twips(bottomMargin);
    resize(width(), qMax(twips(FormTable::rowNamed(controls(), objectName()).height), bottom));
}

bool ImportNotice::event(QEvent* event) {
    if (event->type() == Layout::scaleChangeEvent())
        fit();
    return QGroupBox::event(event);
}
