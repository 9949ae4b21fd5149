/*
 * Checks the colours, palettes, style and fonts that `Theme` and `ReadableStyle` provide. The
 * checks cover checkerboard and preview colours, the contrast of warning, error and text roles,
 * and whether installing the style leaves the application palette readable. They also check that
 * the style's icons and toolbar match the base style and Fusion pixel for pixel, and that name
 * fonts really draw with one fixed advance. Local helpers build two plain palettes and compute the
 * sRGB relative luminance and contrast ratio used by WCAG. Tests that change the application-wide
 * style or palette put the previous one back at the end, because later tests share that state.
 */
#include "Grid/TextureItemPainter.h"
#include "Style/ReadableStyle.h"
#include "Style/Theme.h"
#include "TestSupport.h"

#include <QApplication>
#include <QGlyphRun>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPalette>
#include <QStyleFactory>
#include <QStyleOptionToolBar>
#include <QTextLayout>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using namespace texelforge;

namespace {

// Sets only Window, WindowText and Highlight; every other role keeps the default `QPalette` value.
// The fixed Highlight is what the preview strip selection is expected to return for the dark
// palette.
QPalette palette(QColor window, QColor text) {
    QPalette result;
    result.setColor(QPalette::Window, window);
    result.setColor(QPalette::WindowText, text);
    result.setColor(QPalette::Highlight, QColor(40, 120, 220));
    return result;
}

const QPalette lightPalette = palette(QColor(239, 239, 239), Qt::black);
const QPalette darkPalette = palette(QColor(45, 45, 45), Qt::white);

// Each 0–1 channel is linearised by the sRGB curve and then weighted by its share of perceived
// brightness. For example, white gives 1.0 and black gives 0.
double luminance(const QColor& color) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// The result is independent of argument order and ranges from 1 to 21. White on black gives (1 +
// 0.05) / (0 + 0.05) = 21.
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
    // Expected grey levels for the two checker squares under each palette. The dark palette's 87
    // and 66 are the same greys the preview uses whatever the palette.
    for (const auto& c : {Case{"light", lightPalette, 235, 204}, Case{"dark", darkPalette, 87, 66}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Theme::Checkerboard::light(c.palette), QColor(c.light, c.light, c.light));
        EXPECT_EQ(Theme::Checkerboard::dark(c.palette), QColor(c.dark, c.dark, c.dark));
        // A faint fill: towards the text colour, but much nearer the window's.
        const QColor fill = Theme::Checkerboard::surroundings(c.palette);
        // Only red is compared because both palettes are grey. In the light case the
        // text-to-window gap is 239, so the fill must differ from 239 by less than 239 / 10 = 23
        // in integer division, but not by zero.
        const int window = c.palette.color(QPalette::Window).red(),
                  text = c.palette.color(QPalette::WindowText).red();
        EXPECT_NE(fill.red(), window);
        EXPECT_LT(std::abs(fill.red() - window), std::abs(text - window) / 10);
        EXPECT_EQ(fill.alpha(), 255);
    }
    // The preview colours take no palette, so they stay the same whichever appearance the window
    // has.
    EXPECT_EQ(Theme::QuickLook::checkerLight(), QColor(87, 87, 87));
    EXPECT_EQ(Theme::QuickLook::checkerDark(), QColor(66, 66, 66));
    EXPECT_EQ(Theme::QuickLook::canvas(), QColor(28, 28, 28));
    EXPECT_EQ(Theme::QuickLook::frameStripSelection(darkPalette), QColor(40, 120, 220));
}

// Symbol colours need 2.5:1 against the light window and 3:1 against the dark one.
TEST(ThemeTests, WarningAndErrorColoursReadOnBothAppearances) {
    for (const QColor& color : {Theme::warning(), Theme::error()}) {
        SCOPED_TRACE(color.name().toStdString());
        EXPECT_GE(contrast(color, lightPalette.color(QPalette::Window)), 2.5);
        EXPECT_GE(contrast(color, darkPalette.color(QPalette::Window)), 3.0);
    }
    EXPECT_NE(Theme::warning(), Theme::error());
}

// Runs each test palette through `readablePalette`. For both the Active and Inactive groups it
// requires 4.5:1 for secondary text, links, window text and both message text colours, over both
// Window and Base.
TEST(ThemeTests, SecondaryTextLinksWarningsAndErrorsReadInLightAndDarkPalettes) {
    const std::pair<const char*, QPalette> palettes[] = {{"light", test::lightPalette()},
                                                         {"dark", test::darkPalette()},
                                                         {"Fusion dark", test::fusionDarkPalette()},
                                                         {"darker scheme", test::darkerSchemePalette()}};
    for (const auto& [name, given] : palettes) {
        SCOPED_TRACE(name);
        const QPalette readable = Theme::readablePalette(given);
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            for (const auto background : {QPalette::Window, QPalette::Base}) {
                const QColor under = readable.color(group, background);
                EXPECT_GE(Theme::contrast(readable.color(group, QPalette::PlaceholderText), under), 4.5);
                EXPECT_GE(Theme::contrast(readable.color(group, QPalette::Link), under), 4.5);
                EXPECT_GE(Theme::contrast(readable.color(group, QPalette::WindowText), under), 4.5);
                EXPECT_GE(Theme::contrast(Theme::warningText(readable), under), 4.5);
                EXPECT_GE(Theme::contrast(Theme::errorText(readable), under), 4.5);
            }
        }
        // Symbols need less than text.
        EXPECT_GE(Theme::contrast(Theme::warning(), readable.color(QPalette::Window)), 2.5);
        EXPECT_GE(Theme::contrast(Theme::error(), readable.color(QPalette::Window)), 2.5);
        // Secondary text stays apart from the primary text, and the other roles stay as given.
        EXPECT_NE(readable.color(QPalette::PlaceholderText).rgb(), readable.color(QPalette::Text).rgb());
        EXPECT_EQ(readable.color(QPalette::Highlight), given.color(QPalette::Highlight));
        EXPECT_EQ(readable.color(QPalette::Base), given.color(QPalette::Base));
    }
}

// The palette is reset to a default `QPalette` first, so the check sees what the style makes of an
// unmodified palette. Installing twice checks that a repeated install still leaves a
// `ReadableStyle` as the application style.
TEST(ThemeTests, TheApplicationsStyleMakesTheDesktopsPaletteReadable) {
    const QString before = QApplication::style()->name();
    const QPalette given = QApplication::palette();
    QApplication::setPalette(QPalette());
    ReadableStyle::install();
    ReadableStyle::install();
    EXPECT_TRUE(qobject_cast<ReadableStyle*>(QApplication::style()));
    const QPalette shown = QApplication::palette();
    EXPECT_GE(Theme::contrast(shown.color(QPalette::PlaceholderText), shown.color(QPalette::Base)), 4.5);
    EXPECT_GE(Theme::contrast(shown.color(QPalette::Link), shown.color(QPalette::Window)), 4.5);
    // Restores the shared application style and palette so the following tests start from the
    // state this one found.
    QApplication::setStyle(QStyleFactory::create(before));
    QApplication::setPalette(given);
}

// Each icon from the installed style must equal the previous style's icon, both in actual size and
// pixel for pixel as an image, at 16 and 32 pixels.
TEST(ThemeTests, TheStylesStandardIconsAreTheBaseStylesMadeOnceDrawn) {
    const QString before = QApplication::style()->name();
    ReadableStyle::install();
    std::unique_ptr<QStyle> base(QStyleFactory::create(before));
    QLineEdit field;
    for (const auto icon : {QStyle::SP_LineEditClearButton, QStyle::SP_ToolBarHorizontalExtensionButton,
                            QStyle::SP_MessageBoxWarning}) {
        SCOPED_TRACE(static_cast<int>(icon));
        const QIcon asked = QApplication::style()->standardIcon(icon, nullptr, &field);
        const QIcon expected = base->standardIcon(icon, nullptr, &field);
        EXPECT_FALSE(asked.isNull());
        for (const int side : {16, 32}) {
            EXPECT_EQ(asked.actualSize(QSize(side, side)), expected.actualSize(QSize(side, side)));
            EXPECT_EQ(asked.pixmap(side).toImage(), expected.pixmap(side).toImage());
        }
    }
    // The widget asked for may be gone by the time the icon is drawn.
    auto* gone = new QLineEdit;
    const QIcon kept = QApplication::style()->standardIcon(QStyle::SP_LineEditClearButton, nullptr, gone);
    delete gone;
    EXPECT_FALSE(kept.pixmap(16).isNull());
    QApplication::setStyle(QStyleFactory::create(before));
}

// The application style is Fusion when `install` runs. A separate Fusion instance draws the
// reference image.
TEST(ThemeTests, TheWindowToolbarLooksAsFusionDrawsIt) {
    const QString before = QApplication::style()->name();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    ReadableStyle::install();
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    QMainWindow window;
    auto* toolBar = new QToolBar;
    window.addToolBar(toolBar);
    QStyleOptionToolBar option;
    option.initFrom(toolBar);
    option.rect = QRect(0, 0, 300, 39);
    option.toolBarArea = Qt::TopToolBarArea;
    option.state |= QStyle::State_Horizontal;
    // Renders into a transparent buffer of size rect × scale with the matching device pixel ratio.
    // At scale 2 that is 600 × 78 physical pixels for the 300 × 39 logical rect.
    const auto drawn = [&](const QStyle& style, qreal scale) {
        QImage image((option.rect.size() * scale), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        style.drawControl(QStyle::CE_ToolBar, &option, &painter, toolBar);
        return image;
    };
    // Every line position of a horizontal top toolbar is compared at 1× and 2×, since Fusion draws
    // the ends of a line differently.
    for (const qreal scale : {1.0, 2.0}) {
        for (const auto line : {QStyleOptionToolBar::OnlyOne, QStyleOptionToolBar::Beginning,
                                QStyleOptionToolBar::Middle, QStyleOptionToolBar::End}) {
            SCOPED_TRACE(testing::Message() << scale << " " << line);
            option.positionOfLine = line;
            EXPECT_EQ(drawn(*QApplication::style(), scale), drawn(*fusion, scale));
        }
    }
    QApplication::setStyle(QStyleFactory::create(before));
}

TEST(ThemeTests, NamesAreSetInAFixedPitchFont) {
    // What is drawn, not the font's flag: every glyph of a line moves the pen on by the same amount.
    const QString sample = QStringLiteral("il1.WM_m0{*+ !|");
    // The check applies to the general name font, the grid tiles' name font and the preview title
    // font.
    const std::pair<const char*, QFont> fonts[] = {{"name", Theme::nameFont()},
                                                   {"tile name", TextureItemPainter::nameFont()},
                                                   {"preview title", Theme::QuickLook::title3(true)}};
    for (const auto& [what, font] : fonts) {
        SCOPED_TRACE(what);
        // Lays out one unbroken line so each character gets a single glyph position on one
        // baseline.
        QTextLayout layout(sample, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        std::vector<qreal> lefts;
        for (const QGlyphRun& run : layout.glyphRuns())
            for (const QPointF& position : run.positions())
                lefts.push_back(position.x());
        // Stops the case if the count differs from one glyph per character, because the indexing
        // below depends on it.
        ASSERT_EQ(lefts.size(), static_cast<std::size_t>(sample.size()));
        // Sorting makes the gaps independent of run order. The first gap sets the advance, and
        // each later gap must match it within 0.01.
        std::sort(lefts.begin(), lefts.end());
        const qreal advance = lefts[1] - lefts[0];
        EXPECT_GT(advance, 0);
        for (std::size_t i = 2; i < lefts.size(); ++i)
            EXPECT_NEAR(lefts[i] - lefts[i - 1], advance, 0.01)
                << "glyph " << i << " of " << sample.toStdString();
    }
}
