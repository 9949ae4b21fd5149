#include "Style/Theme.h"

#include "TexelforgeKit/Desktop/Appearance.h"

#include <QFontDatabase>
#include <QPalette>

namespace texelforge::Theme {

namespace {

QColor grey(double whiteLevel) {
    const int value = qRound(whiteLevel * 255);
    return QColor(value, value, value);
}

QColor mixed(const QColor& under, const QColor& over, double amount) {
    const auto channel = [amount](int below, int above) { return qRound(below + (above - below) * amount); };
    return QColor(channel(under.red(), over.red()), channel(under.green(), over.green()),
                  channel(under.blue(), over.blue()));
}

// How much of the text colour the quaternary fill lays over the window colour.
constexpr double quaternaryFill = 0.06;

} // namespace

bool isDark(const QPalette& palette) {
    return texelforgekit::Appearance::isDark(palette);
}

QColor Checkerboard::light(const QPalette& palette) {
    return grey(isDark(palette) ? 0.34 : 0.92);
}

QColor Checkerboard::dark(const QPalette& palette) {
    return grey(isDark(palette) ? 0.26 : 0.80);
}

QColor Checkerboard::surroundings(const QPalette& palette) {
    return mixed(palette.color(QPalette::Window), palette.color(QPalette::WindowText), quaternaryFill);
}

QColor QuickLook::canvas() {
    return grey(0.11);
}

QColor QuickLook::tileOutline() {
    QColor white(Qt::white);
    white.setAlphaF(0.8f);
    return white;
}

QColor QuickLook::offsetGuide() {
    QColor yellow(255, 204, 0);
    yellow.setAlphaF(0.55f);
    return yellow;
}

QColor QuickLook::frameStripSelection(const QPalette& palette) {
    return palette.color(QPalette::Highlight);
}

QColor QuickLook::checkerLight() {
    return grey(0.34);
}

QColor QuickLook::checkerDark() {
    return grey(0.26);
}

namespace {
QFont pixelFont(int pixels, QFont::Weight weight, bool monospaced) {
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                            : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}
} // namespace

QFont QuickLook::title3(bool monospaced) {
    return pixelFont(20, QFont::Normal, monospaced);
}

QFont QuickLook::headline(bool monospaced) {
    return pixelFont(13, QFont::DemiBold, monospaced);
}

QFont QuickLook::callout() {
    return pixelFont(12, QFont::Normal, false);
}

QFont QuickLook::caption() {
    return pixelFont(10, QFont::Normal, false);
}

const QFont& nameFont() {
    static const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return font;
}

QColor warning() {
    // Darker than a pure orange so that it still reads as text on white.
    return QColor(224, 118, 0);
}

QColor error() {
    return QColor(230, 50, 45);
}

} // namespace texelforge::Theme
