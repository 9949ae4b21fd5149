/*
 * Checks the per-WAD gamma button and the popover it opens: symbol, colours, tooltips, contrast in
 * dark palettes, reset, game-specific wording and how a remembered gamma is held to its range.
 * Most tests build a model with one 16×16 texture, show a WADGammaButton over it, open the popover
 * with a click and close it with the fixture helpers. Moving the popover's slider to the right
 * lowers the model's view gamma below 1, which means brighter. The button's symbol and tooltip,
 * the value label, the reset button and the status line all follow that value.
 */
#include "ModelFixtures.h"
#include "TestSupport.h"

#include "Views/GammaSlider.h"
#include "Views/SliderWithSuns.h"
#include "Views/StatusBar.h"
#include "Views/SymbolView.h"
#include "Views/WADGammaButton.h"
#include "Views/WADGammaPopover.h"

#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <limits>

using namespace texelforge;
using test::texture;

namespace {

struct WADGammaButtonTest : test::ModelTest {
    // The locale is fixed to US English so values format as "1.00" and "0.95" with a dot on any
    // machine. TearDown puts the system locale back before the base fixture's own teardown.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override {
        QLocale::setDefault(QLocale::system());
        test::ModelTest::TearDown();
    }

    // A left click on the button creates the popover, which the button hands out through popover()
    // while it is open.
    static WADGammaPopover& open(WADGammaButton& button) {
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_NE(button.popover(), nullptr);
        return *button.popover();
    }

    // Closes the popover and lets it go.
    static void close(WADGammaButton& button) {
        // Closing destroys the popover, so a QPointer is kept and qWaitFor polls until it turns
        // null. After that the button must no longer report itself as shown.
        QPointer<WADGammaPopover> popover = button.popover();
        if (popover) popover->close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return popover.isNull(); }));
        EXPECT_FALSE(button.isShown());
    }
};

} // namespace

TEST_F(WADGammaButtonTest, TheBrightenedSunAndThePopoversSunsStandOutThreeToOneInDarkSchemes) {
    const QPalette before = QApplication::palette();
    // Three dark palettes in turn. The application palette is saved first and put back after the
    // loop, so later tests see the usual one.
    const std::pair<const char*, QPalette> palettes[] = {{"dark", test::darkPalette()},
                                                         {"Fusion dark", test::fusionDarkPalette()},
                                                         {"darker scheme", test::darkerSchemePalette()}};
    for (const auto& [name, palette] : palettes) {
        SCOPED_TRACE(name);
        QApplication::setPalette(palette);
        auto model = this->model({texture("wall", 16, 16)});
        WADGammaButton button(*model);
        button.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
        WADGammaPopover& popover = open(button);
        // A click on the track right of the knob: a step brighter.
        QSlider& slider = popover.slider().row().slider();
        // A click at three quarters of the track's width lands right of the centred knob. That
        // pages the slider one step brighter, so the gamma must fall below 1.
        QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(slider.width() * 3 / 4, slider.height() / 2));
        ASSERT_LT(model->viewGamma(), 1.0);
        // With the gamma moved, the button shows the filled sun. Somewhere in its grab there must
        // be a contrast of at least 3 to 1.
        EXPECT_GE(test::strongestContrast(button.grab().toImage(), button.rect()), 3.0) << "the filled sun";
        const QImage shown = popover.grab().toImage();
        // The slider row holds exactly two SymbolView suns. Each is checked within the grab of the
        // whole popover, at its place mapped into popover coordinates.
        const auto suns = popover.slider().row().findChildren<SymbolView*>();
        ASSERT_EQ(suns.size(), 2);
        for (const SymbolView* sun : suns)
            EXPECT_GE(test::strongestContrast(shown, QRect(sun->mapTo(&popover, QPoint()), sun->size())), 3.0)
                << sun->name().toStdString();
        // Only the darker scheme's popover is kept as a screenshot.
        if (std::string(name) == "darker scheme")
            test::saveScreenshot(popover, "wad-gamma-popover-darker-scheme");
        close(button);
    }
    QApplication::setPalette(before);
}

TEST_F(WADGammaButtonTest, TheButtonAndResetShowTheRealColoursAtOneAndABrighterWindowOnceMoved) {
    auto model = this->model({texture("wall", 16, 16)});
    WADGammaButton button(*model);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    EXPECT_EQ(button.objectName(), "wadGamma");
    EXPECT_EQ(button.symbolName(), "sun.max");
    EXPECT_EQ(button.symbolColor(), button.palette().color(QPalette::ButtonText));
    EXPECT_EQ(button.toolTip(), "Gamma: show this WAD’s textures brighter");

    WADGammaPopover& popover = open(button);
    EXPECT_TRUE(button.isShown());
    EXPECT_FALSE(popover.resetButton().isEnabled());
    EXPECT_EQ(popover.resetButton().toolTip(), "Reset");
    EXPECT_EQ(popover.valueLabel().objectName(), "gammaValue");
    EXPECT_EQ(popover.valueLabel().text(), "1.00");
    EXPECT_FALSE(popover.slider().showsValue());

    // One step to the right.
    QSlider& slider = popover.slider().row().slider();
    // stepFor converts a gamma offset into a slider position. One step of 0.05 to the right gives
    // 1 − 0.05 = 0.95.
    slider.setValue(popover.slider().row().stepFor(0.05));
    EXPECT_DOUBLE_EQ(model->viewGamma(), 0.95);
    EXPECT_EQ(button.symbolName(), "sun.max.fill");
    // Once moved, the symbol switches from the button text colour to the highlight colour.
    EXPECT_EQ(button.symbolColor(), button.palette().color(QPalette::Highlight));
    EXPECT_EQ(button.toolTip(), "Gamma 0.95: this WAD’s textures are shown brighter");
    EXPECT_EQ(popover.valueLabel().text(), "0.95");
    EXPECT_TRUE(popover.resetButton().isEnabled());

    // Reset sets the gamma back to exactly 1.0, disables itself and returns the slider to position
    // 0.
    QTest::mouseClick(&popover.resetButton(), Qt::LeftButton);
    EXPECT_EQ(model->viewGamma(), 1.0);
    EXPECT_FALSE(popover.resetButton().isEnabled());
    EXPECT_EQ(slider.value(), 0);
    EXPECT_EQ(button.symbolName(), "sun.max");
    close(button);
}

// Each case builds the popover directly, with no button. Quake and Hexen II get the wording that
// compares it to the game's brightness setting; Half-Life gets the short one.
TEST_F(WADGammaButtonTest, HalfLifeGetsTheShortTooltipsAndTheQuakeGamesTheBrightnessSettingsOnes) {
    const struct {
        const char* game;
        bool gameSetting;
        const char* nameTip;
    } cases[] = {
        {"quake", true,
         "Shows this WAD’s textures brighter, like the game’s brightness setting; only for viewing, exports "
         "keep "
         "the real colors"},
        {"hexen2", true,
         "Shows this WAD’s textures brighter, like the game’s brightness setting; only for viewing, exports "
         "keep "
         "the real colors"},
        {"halflife", false,
         "Shows this WAD’s textures brighter; only for viewing, exports keep the real colors"},
    };
    for (const auto& [game, gameSetting, nameTip] : cases) {
        SCOPED_TRACE(game);
        auto model = this->model({texture("wall", 16, 16)}, game);
        WADGammaPopover popover(*model);
        EXPECT_EQ(popover.nameLabel().toolTip(), nameTip);
        EXPECT_EQ(popover.slider().isGameSetting(), gameSetting);
        EXPECT_EQ(popover.slider().toolTip(), GammaSlider::toolTipText(gameSetting));
    }
}

// The first popover is gone after closing, so the next opening must build a new one. A gamma of
// 0.8 set on the model while closed shows up there as "0.80", slider step 0.2 and an enabled
// reset.
TEST_F(WADGammaButtonTest, EachOpeningBuildsThePopoverAfreshFromTheModel) {
    auto model = this->model({texture("wall", 16, 16)});
    WADGammaButton button(*model);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QPointer<WADGammaPopover> first = &open(button);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(test::saveScreenshot(*first, "wad-gamma-popover"));
    close(button);
    EXPECT_TRUE(first.isNull());

    model->setViewGamma(0.8);
    WADGammaPopover& second = open(button);
    EXPECT_EQ(second.valueLabel().text(), "0.80");
    EXPECT_EQ(second.slider().row().slider().value(), second.slider().row().stepFor(0.2));
    EXPECT_TRUE(second.resetButton().isEnabled());
    close(button);
}

TEST_F(WADGammaButtonTest, ARememberedGammaIsHeldToItsRangeAndTheStatusLineAndPopoverAgree) {
    struct Case {
        double remembered;
        double held;
        const char* shown;
    };
    // NaN and 3.0 are held to 1.0, while 0.2 and −1.0 are held to 0.5. Only 0.7 stays as it is, so
    // the kept range runs from 0.5 to 1.0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : {Case{nan, 1.0, "1.00"}, Case{3.0, 1.0, "1.00"}, Case{0.2, 0.5, "0.50"},
                          Case{-1.0, 0.5, "0.50"}, Case{0.7, 0.7, "0.70"}}) {
        SCOPED_TRACE(c.remembered);
        const auto file = temp / "remembered.wad";
        // The gamma is remembered under the file's path before the model is given that file.
        // setFileURL then reads it back through the same memory and holds it to range.
        DocumentModel::viewGammaMemory().set(c.remembered, file);
        auto model = this->model({texture("wall", 16, 16)});
        model->setFileURL(file);
        EXPECT_EQ(model->viewGamma(), c.held);
        EXPECT_EQ(model->document()->windowGamma(), c.held);
        // What is remembered now is what shows; 1 is remembered as nothing.
        const auto stored = DocumentModel::viewGammaMemory().value(file);
        // The held value is written back, so a remembered NaN or 3.0 is cleared rather than stored
        // as 1.
        EXPECT_EQ(stored, c.held == 1.0 ? std::nullopt : std::optional(c.held));

        const QString line = StatusBar::text(*model);
        EXPECT_FALSE(line.contains("nan")) << line.toStdString();
        const bool named = line.contains(QStringLiteral("Gamma"));
        // The status line names the gamma only when it differs from 1, and then it ends with
        // "Gamma" and the same text as the value label.
        EXPECT_EQ(named, c.held != 1.0) << line.toStdString();
        if (named) {
            EXPECT_TRUE(line.endsWith(QStringLiteral("Gamma %1").arg(c.shown))) << line.toStdString();
        }
        WADGammaButton button(*model);
        button.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
        WADGammaPopover& popover = open(button);
        EXPECT_EQ(popover.valueLabel().text(), c.shown);
        close(button);
    }
    // Given directly, too.
    auto model = this->model({texture("wall", 16, 16)});
    // setViewGamma holds values the same way: NaN becomes 1.0 and 0.1 becomes 0.5.
    model->setViewGamma(nan);
    EXPECT_EQ(model->viewGamma(), 1.0);
    model->setViewGamma(0.1);
    EXPECT_EQ(model->viewGamma(), 0.5);
}
