/*
 * Tests the light preview bar and the lighting, gamma and liquid-opacity settings the preview
 * controller keeps. Each test builds a bar over the fixture's controller for a selected lump,
 * works its sliders and buttons, and checks both the controller's values and what the bar
 * displays. Settings are read back from the store, including through a fresh controller made by
 * makeController, to check that they persist and that foreign stored values are rejected. The last
 * test drives the A and B keys through the panel's focus widget.
 */
#include "QuickLookFixtures.h"

#include "Preview/LightPreviewBar.h"
#include "Preview/LightSlider.h"
#include "Preview/SegmentedControl.h"
#include "Support/SettingsStore.h"
#include "Views/GammaSlider.h"
#include "Views/SliderColumn.h"
#include "Views/SliderWithSuns.h"
#include "Views/SymbolView.h"

#include <QLabel>
#include <QSlider>
#include <QToolButton>

using namespace texelforge;
using test::mipmapped;
using texelforgekit::Lighting;

namespace {

// Adds a light preview bar, built over the fixture's controller, to the shared fixture.
struct QuickLookLightTest : test::QuickLookTest {
    std::unique_ptr<LightPreviewBar> bar;

    // The bar is built over the controller, so it is destroyed before the base TearDown destroys
    // the controller.
    void TearDown() override {
        bar.reset();
        test::QuickLookTest::TearDown();
    }

    // Shows the bar for one selected lump at the given width and at the height of its size hint.
    // It waits until the bar is exposed, so checks on layout and visibility see a real window.
    LightPreviewBar& showBar(DocumentModel& model, const std::string& selected, int width = 760) {
        select(model, selected);
        controller->setModel(&model);
        bar = std::make_unique<LightPreviewBar>(*controller);
        bar->resize(width, bar->sizeHint().height());
        bar->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        return *bar;
    }

    // Moves the light slider to the step for a value, as a drag would, so the value reaches the
    // controller through the bar's own handling and snapping.
    void drag(LightPreviewBar& lightBar, double light) {
        auto& row = lightBar.lightSlider().row();
        row.slider().setValue(row.stepFor(light));
    }
};

} // namespace

TEST_F(QuickLookLightTest, TheLightSliderSnapsToWhatTheLookCanShow) {
    auto& model = add({mipmapped("wall", 16)});
    auto& lightBar = showBar(model, "wall");
    struct Case {
        Lighting::Look look;
        double dragged;
        double stored;
        const char* text;
    };
    // The modern look snaps 0.333 to 0.35, a multiple of 0.05, and keeps 0; 1.01 becomes 1,
    // labelled "Normal". The software look snaps to multiples of 0.03125 with that as its lowest
    // value, so 0.333 becomes 0.34375 (shown as 34 %), 0 becomes 0.03125, and 2 stays.
    const Case cases[] = {
        {Lighting::Look::modern, 0.333, 0.35, "35 %"},     {Lighting::Look::software, 0.333, 0.34375, "34 %"},
        {Lighting::Look::software, 0, 0.03125, "3 %"},     {Lighting::Look::software, 2, 2, "200 %"},
        {Lighting::Look::modern, 0, 0, "0 %"},             {Lighting::Look::modern, 1.01, 1, "Normal"},
    };
    for (const auto& c : cases) {
        controller->setLighting({c.look, 0.7});
        drag(lightBar, c.dragged);
        EXPECT_EQ(controller->lighting().look, c.look);
        EXPECT_DOUBLE_EQ(controller->lighting().light, c.stored) << c.dragged;
        EXPECT_EQ(lightBar.lightValue().text().toStdString(), c.text);
        // Each change is written to the store at once, matching the controller's value.
        EXPECT_EQ(QuickLookController::savedLighting(*store), controller->lighting());
    }
}

TEST_F(QuickLookLightTest, ResetGoesBackToNormalLightAndTheWindowsGamma) {
    auto& model = add({mipmapped("wall", 16)});
    auto& lightBar = showBar(model, "wall");
    EXPECT_EQ(lightBar.lightValue().text(), QStringLiteral("Normal"));
    EXPECT_EQ(lightBar.gammaValue().text(), QStringLiteral("1.00"));
    EXPECT_FALSE(lightBar.resetButton().isEnabled());

    // Button 1 of the look picker is the software look.
    lightBar.lookPicker().button(1)->click();
    EXPECT_EQ(controller->lighting().look, Lighting::Look::software);
    EXPECT_FALSE(lightBar.resetButton().isEnabled()) << "the look does not count";
    drag(lightBar, 0.5);
    auto& gamma = lightBar.gammaSlider().row();
    // On this row, the step for 0.3 lands on a gamma override of 0.7, which is displayed with two
    // decimals.
    gamma.slider().setValue(gamma.stepFor(0.3));
    EXPECT_DOUBLE_EQ(*controller->previewGammaOverride(), 0.7);
    EXPECT_EQ(lightBar.gammaValue().text(), QStringLiteral("0.70"));
    EXPECT_TRUE(lightBar.resetButton().isEnabled());

    // Reset puts the light back to 1 and clears the gamma override, but keeps the chosen look.
    lightBar.resetButton().click();
    EXPECT_EQ(controller->lighting(), (Lighting{Lighting::Look::software, 1}));
    EXPECT_FALSE(controller->previewGammaOverride());
    EXPECT_FALSE(lightBar.resetButton().isEnabled());

    controller->setPreviewGamma(0.9);
    EXPECT_TRUE(lightBar.resetButton().isEnabled());
    // Setting the gamma to the window's 1.0 clears the override, which disables reset again.
    controller->setPreviewGamma(1.0);
    EXPECT_FALSE(lightBar.resetButton().isEnabled()) << "the window's own gamma is no override";
}

TEST_F(QuickLookLightTest, LiquidsAndSkiesAreUnlit) {
    auto& model = add({mipmapped("wall", 16), mipmapped("*water", 16), mipmapped("sky1", 16)});
    auto& lightBar = showBar(model, "wall");
    for (const auto& [name, lit] :
         std::vector<std::pair<std::string, bool>>{{"wall", true}, {"*water", false}, {"sky1", false}}) {
        select(model, name);
        // For the liquid and the sky, the light column is dimmed, the slider is disabled, and a
        // note with a tooltip appears. For the wall, the note is hidden and its tooltip is empty.
        EXPECT_EQ(lightBar.lit(), lit) << name;
        EXPECT_EQ(lightBar.lightColumn().isDimmed(), !lit) << name;
        EXPECT_EQ(lightBar.lightSlider().isEnabled(), lit) << name;
        EXPECT_EQ(lightBar.unlitNote().isVisible(), !lit) << name;
        EXPECT_EQ(lightBar.unlitNote().toolTip().isEmpty(), lit) << name;
    }
    test::saveScreenshot(lightBar, QStringLiteral("QuickLookLightBarUnlit"));
}

TEST_F(QuickLookLightTest, OnlyGamesWithAColormapOfferTheLook) {
    struct Case {
        std::string game;
        bool picker;
        bool gameSetting;
    };
    // "quake" and "hexen2" show the look picker and mention the game's brightness setting in the
    // gamma tooltip; "halflife" shows neither.
    for (const auto& c : {Case{"quake", true, true}, Case{"hexen2", true, true}, Case{"halflife", false, false}}) {
        auto& model = add({mipmapped("wall", 16)}, c.game);
        auto& lightBar = showBar(model, "wall");
        EXPECT_EQ(lightBar.lookPicker().isVisible(), c.picker) << c.game;
        EXPECT_EQ(
            lightBar.gammaName().toolTip().contains(QStringLiteral("Like the game’s brightness setting")),
            c.gameSetting)
            << c.game;
    }
    // Sets the software look first, so the picker's tooltip describes that look.
    controller->setLighting({Lighting::Look::software, 1});
    auto& quake = add({mipmapped("wall", 16)});
    auto& lightBar = showBar(quake, "wall");
    EXPECT_EQ(lightBar.lookPicker().toolTip(),
              QStringLiteral("Light in 64 steps through the palette, as in the original Quake: shows banding in "
                             "dark areas"));
    test::saveScreenshot(lightBar, QStringLiteral("QuickLookLightBar"));
}

TEST_F(QuickLookLightTest, ResetShowsItsTitleOnlyWhenTheRowHasRoom) {
    auto& model = add({mipmapped("wall", 16)});
    auto& lightBar = showBar(model, "wall", 900);
    EXPECT_EQ(lightBar.resetButton().toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // At the width of the minimum size hint, the reset button drops its title and shows only the
    // icon; widening again brings the title back.
    lightBar.resize(lightBar.minimumSizeHint().width(), lightBar.height());
    EXPECT_EQ(lightBar.resetButton().toolButtonStyle(), Qt::ToolButtonIconOnly);
    lightBar.resize(900, lightBar.height());
    EXPECT_EQ(lightBar.resetButton().toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

TEST_F(QuickLookLightTest, LightIsRememberedAcrossLaunches) {
    controller->setLighting({Lighting::Look::software, 0.25});
    // makeController reads the same store, as the next launch would.
    EXPECT_EQ(makeController().lighting(), (Lighting{Lighting::Look::software, 0.25}));

    // Bytes that are not JSON, an empty JSON object and a bare number each make the next
    // controller fall back to Lighting::standard.
    for (const QVariant& foreign : {QVariant(QByteArray("not json")), QVariant(QStringLiteral("{}")), QVariant(3)}) {
        store->setValue(QuickLookController::lightingKey, foreign);
        EXPECT_EQ(makeController().lighting(), Lighting::standard);
    }
}

TEST_F(QuickLookLightTest, TheOpacityIsRoundedAndKeptPerGame) {
    auto& hexen = add({mipmapped("*rtex078", 16)}, "hexen2");
    auto& halfLife = add({mipmapped("!water", 16)}, "halflife");
    // Without a model, the opacity is 0.5, and setting it stores nothing for any game.
    EXPECT_DOUBLE_EQ(controller->liquidAlpha(), 0.5) << "without a model";
    controller->setLiquidAlpha(0.9);
    EXPECT_TRUE(controller->liquidAlphas().empty());

    controller->setModel(&hexen);
    // The default opacity differs by game: 0.33 for "hexen2" and 0.5 for "halflife".
    EXPECT_DOUBLE_EQ(controller->liquidAlpha(), 0.33);
    controller->setModel(&halfLife);
    EXPECT_DOUBLE_EQ(controller->liquidAlpha(), 0.5);
    controller->setLiquidAlpha(0.7);
    controller->setModel(&hexen);
    // 0.456 is rounded to two decimals, giving 0.46.
    controller->setLiquidAlpha(0.456);
    EXPECT_EQ(controller->liquidAlphas(), (std::map<std::string, double>{{"halflife", 0.7}, {"hexen2", 0.46}}));

    // The store keeps the map under liquidAlphaKey, keyed by game string, and a new controller
    // reads it back unchanged.
    const QVariantMap stored = store->value(QuickLookController::liquidAlphaKey).toMap();
    EXPECT_EQ(stored.value(QStringLiteral("hexen2")).toDouble(), 0.46);
    EXPECT_EQ(makeController().liquidAlphas(), (std::map<std::string, double>{{"halflife", 0.7}, {"hexen2", 0.46}}));

    // A single entry that is not a number makes the whole stored map rejected, the valid "quake"
    // entry included, so "hexen2" falls back to 0.33.
    store->setValue(QuickLookController::liquidAlphaKey,
                    QVariantMap{{QStringLiteral("quake"), 0.4}, {QStringLiteral("hexen2"), QStringLiteral("x")}});
    auto& next = makeController();
    EXPECT_TRUE(next.liquidAlphas().empty());
    next.setModel(&hexen);
    EXPECT_DOUBLE_EQ(next.liquidAlpha(), 0.33);
}

TEST_F(QuickLookLightTest, AAndBToggleTheOpacityOfLiquidsAndTheWallOfSeeThroughTextures) {
    auto& hexen = add({mipmapped("*rtex078", 16), mipmapped("*lava1", 16), mipmapped("rtex100", 16)}, "hexen2");
    auto& quake = add({mipmapped("{grate", 16), mipmapped("wall", 16)});
    struct Case {
        DocumentModel* model;
        const char* lump;
        Qt::Key key;
        bool translucent;
        bool liquid;
        bool seeThrough;
        int beeps;
    };
    // A on "*rtex078" turns the translucent flag off. A or B on "*lava1" turns on liquid opacity.
    // On the plain "rtex100", both keys beep. B on "{grate" turns on its see-through background,
    // while A there beeps, and B on the plain wall beeps.
    const Case cases[] = {
        {&hexen, "*rtex078", Qt::Key_A, false, false, false, 0},
        {&hexen, "*lava1", Qt::Key_A, true, true, false, 0},
        {&hexen, "*lava1", Qt::Key_B, true, true, false, 0},
        {&hexen, "rtex100", Qt::Key_A, true, false, false, 1},
        {&hexen, "rtex100", Qt::Key_B, true, false, false, 1},
        {&quake, "{grate", Qt::Key_B, true, false, true, 0},
        {&quake, "{grate", Qt::Key_A, true, false, false, 1},
        {&quake, "wall", Qt::Key_B, true, false, false, 1},
    };
    // Each case starts with translucent alpha on and liquid alpha and see-through background off,
    // and zeroes the beep count after show.
    for (const auto& c : cases) {
        controller->setShowsTranslucentAlpha(true);
        controller->setShowsLiquidAlpha(false);
        controller->setShowsSeeThroughBackground(false);
        select(*c.model, c.lump);
        controller->show(*c.model);
        beeps = 0;
        QTest::keyClick(controller->panel()->focusWidget(), c.key);
        EXPECT_EQ(controller->showsTranslucentAlpha(), c.translucent) << c.lump;
        EXPECT_EQ(controller->showsLiquidAlpha(), c.liquid) << c.lump;
        EXPECT_EQ(controller->showsSeeThroughBackground(), c.seeThrough) << c.lump;
        EXPECT_EQ(beeps, c.beeps) << c.lump;
    }
    // With the flag on, the liquid has its background.
    select(hexen, "*rtex078");
    // The loop leaves translucent alpha on, so the first liquid shows both alpha and its
    // background.
    controller->setModel(&hexen);
    EXPECT_TRUE(controller->showsBackground());
    EXPECT_TRUE(controller->showsAlpha());
}
