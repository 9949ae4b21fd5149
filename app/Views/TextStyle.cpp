/*
 * Each style scales the application font by its size over 13. headline is body at demi-bold, and
 * system sets an absolute size instead.
 */
#include "Views/TextStyle.h"

#include <QApplication>

#include <algorithm>

namespace texelforge::TextStyle {

namespace {

// The platform's body text is 13 points; the other styles keep their proportion to it.
QFont scaled(qreal bodyPoints) {
    QFont font = QApplication::font();
    // A font sized in pixels reports no point size, so 10 is used as the base; results never go
    // below 6. Example: base 10 for caption gives 10 × 10 / 13 ≈ 7.7.
    const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
    font.setPointSizeF(std::max<qreal>(6, base * bodyPoints / 13));
    return font;
}

} // namespace

QFont body() {
    return scaled(13);
}

QFont callout() {
    return scaled(12);
}

QFont caption() {
    return scaled(10);
}

QFont caption2() {
    return scaled(10);
}

QFont headline() {
    return weighted(body(), QFont::DemiBold);
}

QFont title3() {
    return scaled(15);
}

QFont system(qreal points, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

QFont weighted(QFont font, QFont::Weight weight) {
    font.setWeight(weight);
    return font;
}

} // namespace texelforge::TextStyle
