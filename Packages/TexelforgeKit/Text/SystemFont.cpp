/*
 * Builds the kit's fonts by copying one of the desktop's system fonts and overriding only its
 * point size; the emphasized form also sets the bold weight on the general font.
 */
#include "TexelforgeKit/Text/SystemFont.h"

#include <QFontDatabase>

namespace texelforgekit {

namespace {

QFont sized(QFontDatabase::SystemFont which, qreal points) {
    QFont font = QFontDatabase::systemFont(which);
    font.setPointSizeF(points);
    return font;
}

} // namespace

QFont SystemFont::regular(qreal points) {
    return sized(QFontDatabase::GeneralFont, points);
}

QFont SystemFont::emphasized(qreal points) {
    QFont font = sized(QFontDatabase::GeneralFont, points);
    font.setWeight(QFont::Bold);
    return font;
}

QFont SystemFont::monospaced(qreal points) {
    return sized(QFontDatabase::FixedFont, points);
}

} // namespace texelforgekit
