/*
 * Derives smaller or bolder fonts from a widget's own font, in points or pixels as that font is
 * sized. It swaps in the system's fixed-pitch font only when the font's digits differ in width.
 */
#include "Views/ViewFonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QString>

#include <algorithm>

namespace texelforge::ViewFonts {

namespace {

QFont scaled(const QFont& base, qreal factor) {
    QFont font = base;
    const qreal smallest = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont).pointSizeF();
    // The floor is the smallest readable size, or the base itself when that is smaller. With a
    // smallest readable size of 9, base 10 × 0.85 = 8.5 is raised to 9, while base 8 stays 8.
    if (base.pointSizeF() > 0)
        font.setPointSizeF(std::max(base.pointSizeF() * factor, std::min(smallest, base.pointSizeF())));
    else
        font.setPixelSize(std::max(1, qRound(base.pixelSize() * factor)));
    return font;
}

} // namespace

QFont caption(const QFont& base) {
    return scaled(base, 0.85);
}

QFont callout(const QFont& base) {
    return scaled(base, 0.93);
}

QFont sectionHeader(const QFont& base) {
    QFont font = caption(base);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont monospacedDigits(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(QLatin1Char('0'));
    const QString digits = QStringLiteral("123456789");
    if (std::ranges::all_of(digits, [&](QChar digit) { return metrics.horizontalAdvance(digit) == width; }))
        return font;
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (font.pointSizeF() > 0)
        fixed.setPointSizeF(font.pointSizeF());
    else
        fixed.setPixelSize(font.pixelSize());
    fixed.setWeight(font.weight());
    return fixed;
}

} // namespace texelforge::ViewFonts
