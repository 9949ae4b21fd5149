/*
 * Resolves the shared colours and fonts: appearance-dependent colours are read from the palette
 * passed in at each call, fixed colours are built fresh on every call, and the fixed-pitch name
 * font is probed once and then cached. Text colours go through readable(). It lays a translucent
 * colour over the first background and measures the worst contrast against every background. If
 * the colour falls short, it moves in fifty steps towards white or black until the minimum holds.
 * readablePalette() applies the same treatment to the placeholder and link roles of the active and
 * inactive groups.
 */
#include "Style/Theme.h"

#include "TexelforgeKit/Desktop/Appearance.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace texelforge::Theme {

namespace {

// A white level from 0 to 1 becomes one equal value on all three channels, for example 0.34 gives
// qRound(86.7) = 87.
QColor grey(double whiteLevel) {
    const int value = qRound(whiteLevel * 255);
    return QColor(value, value, value);
}

// Interpolates each 0..255 channel on its own, where amount 0 gives `under` and 1 gives `over`;
// both alphas are dropped, so the result is opaque. Example: a channel of 200 under 0 at amount
// 0.06 gives 188.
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
    // A monospaced font starts from the cached name font, so the probed family carries over; the
    // pixel size and weight then replace that font's own size and weight.
    QFont font = monospaced ? nameFont() : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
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

namespace {

// Whether every glyph of a sample that varies most in proportional fonts takes the same advance: what a
// fixed-pitch font does, whatever the font's own flag says (some monospaced families don't set it).
bool drawsFixedPitch(const QFont& font) {
    // M sets the reference advance; a font that draws nothing there counts as not fixed.
    // qFuzzyCompare is relative, so tiny rounding differences between advances still pass.
    const QFontMetricsF metrics(font);
    const qreal advance = metrics.horizontalAdvance(QLatin1Char('M'));
    if (advance <= 0) return false;
    for (const QChar glyph : QStringLiteral("il1.W_m0 |"))
        if (!qFuzzyCompare(metrics.horizontalAdvance(glyph), advance)) return false;
    return true;
}

QFont chooseFixedPitchFont() {
    // Tries three candidates in order: the desktop's fixed font as it is, then the same font
    // asking for the generic "monospace" family, then each family the database flags as fixed.
    // Each candidate is re-checked by measuring, since the flag only filters. Every candidate
    // copies `system`, which keeps the desktop's fixed size.
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (drawsFixedPitch(system)) return system;
    QFont hinted = system;
    hinted.setFamilies({QStringLiteral("monospace")});
    hinted.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    hinted.setFixedPitch(true);
    if (drawsFixedPitch(hinted)) return hinted;
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isFixedPitch(family)) continue;
        QFont candidate = system;
        candidate.setFamilies({family});
        if (drawsFixedPitch(candidate)) return candidate;
    }
    // Reached when no candidate passes; the desktop's fixed font is used anyway.
    return system;
}

} // namespace

const QFont& nameFont() {
    // A function-local static, so the probe, which may walk every installed family, runs on the
    // first call only.
    static const QFont font = chooseFixedPitchFont();
    return font;
}

QColor warning() {
    // Darker than a pure orange so that it still reads as text on white.
    return QColor(224, 118, 0);
}

QColor error() {
    return QColor(230, 50, 45);
}

namespace {

// Relative luminance from 0 to 1: each channel goes through the sRGB transfer curve to linear
// light, then gets a weight, with green weighted most. Alpha is ignored. White gives 1, and a mid
// grey of 0.5 gives about 0.214.
double luminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

QColor over(const QColor& colour, const QColor& background) {
    // An opaque colour passes through unchanged; otherwise the colour is composited with its alpha
    // as the mix amount, which gives an opaque result.
    if (colour.alpha() == 255) return colour;
    return mixed(background, QColor(colour.red(), colour.green(), colour.blue()), colour.alphaF());
}

double worstContrast(const QColor& colour, const std::vector<QColor>& backgrounds) {
    // Starts at 21, the highest ratio possible, so an empty list yields 21.
    double worst = 21;
    for (const QColor& background : backgrounds)
        worst = std::min(worst, contrast(colour, background));
    return worst;
}

} // namespace

QColor warningText(const QPalette& palette) {
    return readable(warning(), {palette.color(QPalette::Window), palette.color(QPalette::Base)});
}

QColor errorText(const QPalette& palette) {
    return readable(error(), {palette.color(QPalette::Window), palette.color(QPalette::Base)});
}

double contrast(const QColor& a, const QColor& b) {
    const double x = luminance(a), y = luminance(b);
    // Divides the lighter value by the darker, each plus 0.05, so black against white gives 1.05 /
    // 0.05 = 21.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QColor readable(const QColor& colour, const std::vector<QColor>& backgrounds, double minimum) {
    if (backgrounds.empty()) return colour;
    const QColor start = over(colour, backgrounds.front());
    // A colour that already passes is returned composited but otherwise unchanged.
    if (worstContrast(start, backgrounds) >= minimum) return start;
    // Away from the backgrounds' lightness: towards white over dark ones, towards black over light ones.
    double lightness = 0;
    for (const QColor& background : backgrounds)
        lightness += luminance(background);
    // A mean luminance below 0.18 counts as dark and the colour heads to white; window 0.9 with
    // base 1.0 averages 0.95, so it heads to black.
    const QColor end =
        lightness / static_cast<double>(backgrounds.size()) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    // Moves 2% per step, so the first passing candidate is the least-changed mix at that
    // resolution; step 50 equals `end`.
    for (int step = 1; step <= 50; ++step) {
        const QColor candidate = mixed(start, end, step / 50.0);
        if (worstContrast(candidate, backgrounds) >= minimum) return candidate;
    }
    // Reached only when even pure white or black misses `minimum`.
    return end;
}

QPalette readablePalette(QPalette palette) {
    // Disabled texts may stay faint; the others are read.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        // Taken per group, since the active and inactive colours may differ.
        const std::vector<QColor> backgrounds{palette.color(group, QPalette::Base),
                                              palette.color(group, QPalette::Window)};
        for (const auto role : {QPalette::PlaceholderText, QPalette::Link})
            palette.setColor(group, role, readable(palette.color(group, role), backgrounds));
    }
    return palette;
}

} // namespace texelforge::Theme
