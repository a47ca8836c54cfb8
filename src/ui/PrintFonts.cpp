#include "ui/PrintFonts.h"

#include <QStringList>

namespace PrintFonts {

namespace {

const QString ming = QStringLiteral("AR PL UMing CN");
const QString hei = QStringLiteral("WenQuanYi Zen Hei");

// The families in turn; the layout's own name last, should the packaged
// fonts be missing.
QFont font(const QStringList& families, double points, bool bold) {
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

} // namespace

QFont songti(double points, bool bold) {
    return font({ming, hei, QStringLiteral("宋体")}, points, bold);
}

QFont heiti(double points, bool bold) {
    return font({hei, ming, QStringLiteral("黑体")}, points, bold);
}

QFont code(double points) {
    QFont code = font({QStringLiteral("DejaVu Sans Mono"), ming}, points, false);
    code.setStyleHint(QFont::TypeWriter, QFont::PreferNoShaping);
    return code;
}

} // namespace PrintFonts
