#include "Style/Theme.h"

#include <QFontInfo>
#include <QPalette>

#include <gtest/gtest.h>

#include <cmath>

using namespace texelforge;

namespace {

QPalette palette(QColor window, QColor text) {
    QPalette result;
    result.setColor(QPalette::Window, window);
    result.setColor(QPalette::WindowText, text);
    result.setColor(QPalette::Highlight, QColor(40, 120, 220));
    return result;
}

const QPalette lightPalette = palette(QColor(239, 239, 239), Qt::black);
const QPalette darkPalette = palette(QColor(45, 45, 45), Qt::white);

double luminance(const QColor& color) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

} // namespace

TEST(ThemeTests, TheWindowCheckerboardFollowsTheAppearanceThePreviewsDoesNot) {
    struct Case {
        const char* name;
        QPalette palette;
        int light;
        int dark;
    };
    for (const auto& c : {Case{"light", lightPalette, 235, 204}, Case{"dark", darkPalette, 87, 66}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Theme::Checkerboard::light(c.palette), QColor(c.light, c.light, c.light));
        EXPECT_EQ(Theme::Checkerboard::dark(c.palette), QColor(c.dark, c.dark, c.dark));
        // A faint fill: towards the text colour, but much nearer the window's.
        const QColor fill = Theme::Checkerboard::surroundings(c.palette);
        const int window = c.palette.color(QPalette::Window).red(),
                  text = c.palette.color(QPalette::WindowText).red();
        EXPECT_NE(fill.red(), window);
        EXPECT_LT(std::abs(fill.red() - window), std::abs(text - window) / 10);
        EXPECT_EQ(fill.alpha(), 255);
    }
    EXPECT_EQ(Theme::QuickLook::checkerLight(), QColor(87, 87, 87));
    EXPECT_EQ(Theme::QuickLook::checkerDark(), QColor(66, 66, 66));
    EXPECT_EQ(Theme::QuickLook::canvas(), QColor(28, 28, 28));
    EXPECT_EQ(Theme::QuickLook::frameStripSelection(darkPalette), QColor(40, 120, 220));
}

TEST(ThemeTests, WarningAndErrorColoursReadOnBothAppearances) {
    for (const QColor& color : {Theme::warning(), Theme::error()}) {
        SCOPED_TRACE(color.name().toStdString());
        EXPECT_GE(contrast(color, lightPalette.color(QPalette::Window)), 2.5);
        EXPECT_GE(contrast(color, darkPalette.color(QPalette::Window)), 3.0);
    }
    EXPECT_NE(Theme::warning(), Theme::error());
}

TEST(ThemeTests, NamesAreSetInAFixedPitchFont) {
    EXPECT_TRUE(QFontInfo(Theme::nameFont()).fixedPitch());
}
