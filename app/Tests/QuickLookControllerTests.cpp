/*
 * Exercises the preview controller through the shared fixture: browsing the visible textures, mip
 * levels, zoom and pinch limits, gamma overrides, following document windows, view toggles, the
 * panel's geometry and activation, and the key table. Each test builds document models in code and
 * selects a lump by name. It then drives the controller directly or through key clicks on the
 * panel's focus widget. Results are read from the shown lump, the drained grid commands, signal
 * spies and the beep counter that the fixture hooks into the system beep.
 */
#include "QuickLookFixtures.h"

#include "Support/SettingsStore.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>

#include <cmath>

using namespace texelforge;
using radidu::Lump;
using test::mipmapped;
using test::opaque;
using test::texture;

namespace {

// Adds two helpers to the shared preview fixture: a five-texture model and a counter of queued
// reveal commands.
struct QuickLookControllerTest : test::QuickLookTest {
    // Five textures shown a to e, each with four levels, and a palette lump.
    DocumentModel& fiveTextures() {
        // The lumps go in out of name order, so the tests also show that browsing follows the
        // displayed order a to e rather than insertion order: from "c", one step forward gives
        // "d", not "a".
        return add({mipmapped("c", 16), mipmapped("a", 16), mipmapped("e", 16), mipmapped("b", 16),
                    mipmapped("d", 16)});
    }

    // Drains the model's queued grid commands and counts only the Reveal ones. Because take()
    // empties the queue, calling it and discarding the result resets the count before the step
    // under test.
    std::int64_t reveals(DocumentModel& model) {
        std::int64_t count = 0;
        for (const auto& command : model.gridCommands().take())
            count += command.as<GridCommand::Reveal>() ? 1 : 0;
        return count;
    }
};

// Records the keys its focus widget gets, as a browser would.
struct KeyRecorder : QWidget {
    // A child widget that accepts focus from tab and click, and records each key code it receives,
    // in order.
    struct Focus : QWidget {
        std::vector<int> keys;
        Focus() { setFocusPolicy(Qt::StrongFocus); }
        void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
    };
    // Deleted with the recorder, because the constructor makes the recorder its Qt parent.
    Focus* focus = new Focus;
    KeyRecorder() {
        focus->setParent(this);
        // Gives the child focus, so keys the panel forwards to this window land in keys.
        focus->setFocus();
    }
};

} // namespace

// Browsing

TEST_F(QuickLookControllerTest, BrowsingIsClampedAndRevealsEveryTime) {
    auto& model = fiveTextures();
    select(model, "c");
    controller->show(model);
    // Drains the reveal that show queued, so each step below counts only its own reveal.
    reveals(model);

    // From "c", index 2 of a to e: +1 gives d and +1 gives e. Further +1 steps stay at e, and -1
    // gives d. A step of -4 would reach index -1 and clamps to a, and -1 at a stays there.
    const std::vector<std::pair<int, std::string>> steps = {
        {1, "d"}, {1, "e"}, {1, "e"}, {1, "e"}, {1, "e"}, {-1, "d"}, {-4, "a"}, {-1, "a"}};
    for (const auto& [step, expected] : steps) {
        controller->browse(step);
        EXPECT_EQ(shown(), expected) << "after a step of " << step;
        // Each step queues exactly one reveal, even one that is clamped and does not move, and
        // none of them beeps.
        EXPECT_EQ(reveals(model), 1) << "after a step of " << step;
    }
    EXPECT_EQ(beeps, 0);
}

TEST_F(QuickLookControllerTest, BrowsingFromAFilteredOutTextureStartsAtTheFirstVisible) {
    auto& model = add({mipmapped("c", 16), mipmapped("wall1", 16), mipmapped("wall2", 16), mipmapped("wall3", 16)});
    controller->setModel(&model);
    select(model, "c");
    // "c" does not match the filter, so the selection is hidden and the controller shows no lump.
    model.setSearchText(QStringLiteral("wall"));
    EXPECT_EQ(shown(), "");
    reveals(model);

    // Browsing from the hidden selection starts at the first visible texture, wall1, and steps
    // from there: +1 gives wall2. After "c" is reselected, -1 clamps at wall1.
    controller->browse(1);
    EXPECT_EQ(shown(), "wall2");
    select(model, "c");
    controller->browse(-1);
    EXPECT_EQ(shown(), "wall1");
    EXPECT_EQ(reveals(model), 2);

    // With no texture visible, browsing shows nothing, queues no reveal and does not beep.
    model.setSearchText(QStringLiteral("zzz"));
    controller->browse(1);
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(reveals(model), 0);
    EXPECT_EQ(beeps, 0);
}

// Mip levels

TEST_F(QuickLookControllerTest, MipKeysShowLevelsTheTextureHasAndBeepOtherwise) {
    auto& model = add({mipmapped("wall", 16), opaque("palette", 768)});
    select(model, "wall");
    controller->setModel(&model);
    // Counts mipLevelChanged emissions, so the repeated request for level 2 below can be shown to
    // emit nothing.
    QSignalSpy levelChanges(controller.get(), &QuickLookController::mipLevelChanged);

    controller->showMipLevel(2);
    EXPECT_EQ(controller->mipLevel(), 2);
    controller->showMipLevel(2);
    EXPECT_EQ(levelChanges.count(), 1);
    EXPECT_EQ(beeps, 0);
    // Levels outside the texture's range, here 5 and -1, each beep and leave the level at 2.
    controller->showMipLevel(5);
    controller->showMipLevel(-1);
    EXPECT_EQ(beeps, 2);
    // The opaque palette has no mip levels, so even level 0 beeps. The stored level is kept
    // through the selection change.
    select(model, "palette");
    controller->showMipLevel(0);
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(controller->mipLevel(), 2) << "the level stays when the texture changes";
}

// Zoom

TEST_F(QuickLookControllerTest, ZoomStepsAndPinchesKeepTheirLimits) {
    // Each case gives a starting zoom (nullopt for none set), the scale the view currently shows,
    // the direction of the step, and the zoom expected after it.
    struct Case {
        std::optional<double> zoom;
        double effectiveScale;
        bool in;
        double expected;
    };
    // The cases fit a step factor of 1.25 from the current zoom, or from the effective scale when
    // no zoom is set, clamped to 0.05 through 64. So 0.8 × 1.25 = 1.0, and 0.06 / 1.25 = 0.048
    // clamps to 0.05. A zoom of 0.05 stays where it is, 60 × 1.25 = 75 clamps to 64, and 2 / 1.25
    // = 1.6.
    const Case cases[] = {
        {std::nullopt, 0.8, true, 1.0}, {0.06, 1, false, 0.05}, {0.05, 1, false, 0.05},
        {60, 1, true, 64},              {std::nullopt, 2, false, 1.6},
    };
    for (const auto& c : cases) {
        controller->setZoom(c.zoom);
        controller->setEffectiveScale(c.effectiveScale);
        if (c.in)
            controller->zoomIn();
        else
            controller->zoomOut();
        ASSERT_TRUE(controller->zoom());
        EXPECT_NEAR(*controller->zoom(), c.expected, 1e-12);
    }

    controller->setZoom(3);
    // A pinch multiplies the zoom held when the pinch began, not the current one: 3 × 2 = 6, then
    // 3 × 1.5 = 4.5 rather than 6 × 1.5 = 9.
    controller->pinch(2);
    EXPECT_DOUBLE_EQ(*controller->zoom(), 6);
    controller->pinch(1.5);
    EXPECT_DOUBLE_EQ(*controller->zoom(), 4.5);
    // With the pinch start cleared, a factor of 100 still ends clamped at the maximum of 64.
    controller->setPinchStart(std::nullopt);
    controller->pinch(100);
    EXPECT_DOUBLE_EQ(*controller->zoom(), 64);
}

TEST_F(QuickLookControllerTest, PercentTextIsAWholePercentage) {
    // Keeps the default locale so it can be restored for later tests; en_US fixes the comma as the
    // grouping separator in "6,400%".
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(QuickLookController::percentText(1), QStringLiteral("100%"));
    EXPECT_EQ(QuickLookController::percentText(64), QStringLiteral("6,400%"));
    // 1.875 is 187.5 percent, which rounds to the whole number 188.
    EXPECT_EQ(QuickLookController::percentText(1.875), QStringLiteral("188%"));
    QLocale::setDefault(previous);
}

// Gamma and rendering settings

TEST_F(QuickLookControllerTest, TheGammaOverrideClearsAtTheWindowsGamma) {
    auto& model = fiveTextures();
    controller->setModel(&model);
    model.setViewGamma(0.8);
    // With no override set, the preview gamma follows the model's view gamma.
    EXPECT_DOUBLE_EQ(controller->previewGamma(), 0.8);

    // Once overridden, the preview gamma no longer follows later view gamma changes, such as the
    // move to 0.9 below.
    controller->setPreviewGamma(0.6);
    EXPECT_EQ(controller->previewGammaOverride(), 0.6);
    model.setViewGamma(0.9);
    EXPECT_DOUBLE_EQ(controller->previewGamma(), 0.6);
    // Setting the preview gamma to the window's current gamma clears the override, so the preview
    // follows the window again, here to 0.7.
    controller->setPreviewGamma(0.9);
    EXPECT_FALSE(controller->previewGammaOverride());
    model.setViewGamma(0.7);
    EXPECT_DOUBLE_EQ(controller->previewGamma(), 0.7);

    controller->setModel(nullptr);
    controller->setPreviewGamma(1.0);
    // With no window gamma to compare against, even 1.0 is kept as an override.
    EXPECT_EQ(controller->previewGammaOverride(), 1.0) << "without a model every value is an override";
    model.setViewGamma(1.0);
}

TEST_F(QuickLookControllerTest, RenderingAndLightKeyFollowTheLightPreview) {
    auto& model = fiveTextures();
    controller->setModel(&model);
    model.setViewGamma(0.8);
    controller->setPreviewGamma(0.6);
    controller->setLighting({texelforgekit::Lighting::Look::software, 0.5});

    // With the light preview off, rendering uses the window's gamma of 0.8 and no lighting; the
    // 0.6 override is ignored.
    const auto off = controller->rendering(model);
    EXPECT_EQ(off.gamma(), 0.8);
    EXPECT_FALSE(off.lighting());
    EXPECT_EQ(controller->lightKey(), (QuickLookController::LightKey{std::nullopt, 0.8}));

    controller->setShowsLight(true);
    const auto on = controller->rendering(model);
    // With light shown, the 0.6 override and the controller's lighting both apply, and the light
    // key changes with them.
    EXPECT_EQ(on.gamma(), 0.6);
    EXPECT_EQ(on.lighting(), controller->lighting());
    // The rendering profile follows the model's game string, "quake" here.
    EXPECT_EQ(on.profile().id(), "quake");
    EXPECT_EQ(controller->lightKey(), (QuickLookController::LightKey{controller->lighting(), 0.6}));

    controller->setModel(nullptr);
    controller->setShowsLight(false);
    // With no model and light off, the key falls back to a gamma of 1.0.
    EXPECT_EQ(controller->lightKey(), (QuickLookController::LightKey{std::nullopt, 1.0}));
    model.setViewGamma(1.0);
}

// Showing and following

TEST_F(QuickLookControllerTest, ShowingAnEmptySelectionBeepsButFollowsTheDocument) {
    auto& first = fiveTextures();
    auto& second = fiveTextures();
    select(first, "a");
    controller->show(first);
    controller->setPreviewGamma(0.5);
    ASSERT_TRUE(controller->isShown());

    // The second model has nothing selected, so showing it beeps but still switches the controller
    // to it and drops the gamma override.
    controller->show(second);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(controller->model(), &second);
    EXPECT_FALSE(controller->previewGammaOverride()) << "switching documents drops the override";
    EXPECT_TRUE(controller->isShown()) << "the panel stays as it was";

    controller->close();
    // A new controller over the same store that has shown nothing creates no panel for an empty
    // selection.
    auto fresh = std::make_unique<QuickLookController>(*store);
    fresh->show(second);
    EXPECT_EQ(fresh->panel(), nullptr);
    EXPECT_FALSE(fresh->isShown());
}

TEST_F(QuickLookControllerTest, TheActiveWindowIsFollowedAndItsClosingClosesThePanel) {
    auto& first = fiveTextures();
    auto& second = fiveTextures();
    QWidget firstWindow;
    QWidget secondWindow;
    select(first, "a");
    select(second, "b");
    controller->show(first);
    controller->setPreviewGamma(0.5);

    // When another document window becomes key, the controller follows its model and shows that
    // model's selection. Unlike show, this keeps the gamma override.
    controller->documentWindowBecameKey(second, secondWindow);
    EXPECT_EQ(controller->model(), &second);
    EXPECT_EQ(shown(), "b");
    EXPECT_EQ(controller->documentWindow(), &secondWindow);
    EXPECT_EQ(controller->previewGammaOverride(), 0.5) << "following a window keeps the override";
    EXPECT_TRUE(controller->isPanelVisible());

    // Only the closing of the followed document matters; it clears the model and closes the panel.
    controller->documentWindowWillClose(first);
    EXPECT_TRUE(controller->isPanelVisible()) << "another window's closing changes nothing";
    controller->documentWindowWillClose(second);
    EXPECT_EQ(controller->model(), nullptr);
    EXPECT_FALSE(controller->isShown());
    EXPECT_FALSE(controller->isPanelVisible());
    EXPECT_EQ(shown(), "");
}

TEST_F(QuickLookControllerTest, AModelThatGoesIsForgotten) {
    auto& model = fiveTextures();
    select(model, "a");
    controller->setModel(&model);
    // Destroying the models leaves the controller with no model and no lump, rather than a pointer
    // to a deleted model.
    models.clear();
    EXPECT_EQ(controller->model(), nullptr);
    EXPECT_EQ(shown(), "");
}

// Each signal fires only on a real change. Tiled goes false to true once; zoom goes to 2 and then
// to nullopt. The combined changed signal counts all three changes.
TEST_F(QuickLookControllerTest, ObservedFieldsSignalOnlyOnAChange) {
    QSignalSpy tiled(controller.get(), &QuickLookController::tiledChanged);
    QSignalSpy zoom(controller.get(), &QuickLookController::zoomChanged);
    QSignalSpy changed(controller.get(), &QuickLookController::changed);
    controller->setTiled(true);
    controller->setTiled(true);
    controller->setZoom(2);
    controller->setZoom(2);
    controller->setZoom(std::nullopt);
    EXPECT_EQ(tiled.count(), 1);
    EXPECT_EQ(zoom.count(), 2);
    EXPECT_EQ(changed.count(), 3);
}

// View toggles

TEST_F(QuickLookControllerTest, TogglesBeepWhereTheirRuleDoesNotHold) {
    // One lump of each kind the toggles distinguish: a plain wall, a "*" liquid, a sky, a "{"
    // see-through texture, and a palette that is no texture.
    auto& quake = add({mipmapped("wall", 16), mipmapped("*water", 16), mipmapped("sky1", 16),
                       mipmapped("{fence", 16), opaque("palette", 768)});
    controller->setModel(&quake);
    struct Case {
        const char* lump;
        std::function<void()> toggle;
        bool allowed;
    };
    const auto tile = [this] { controller->toggleTiled(); };
    const auto offset = [this] { controller->toggleOffset(); };
    const auto fullbright = [this] { controller->toggleFullbrights(); };
    const auto light = [this] { controller->toggleLight(); };
    const auto seeThrough = [this] { controller->toggleSeeThroughBackground(); };
    const auto alpha = [this] { controller->toggleAlpha(); };
    // On the wall, every toggle but see-through background and alpha is allowed. The liquid allows
    // alpha but not fullbrights, and the sky refuses fullbrights. The see-through texture allows
    // its background. The palette refuses every toggle tried.
    const Case cases[] = {
        {"wall", tile, true},         {"wall", offset, true},        {"wall", fullbright, true},
        {"wall", light, true},        {"wall", seeThrough, false},   {"wall", alpha, false},
        {"*water", fullbright, false}, {"*water", alpha, true},      {"sky1", fullbright, false},
        {"{fence", seeThrough, true}, {"palette", tile, false},      {"palette", offset, false},
        {"palette", light, false},    {"palette", fullbright, false},
    };
    for (const auto& c : cases) {
        select(quake, c.lump);
        // The beep counter builds up over the loop, so each case counts the difference.
        const int before = beeps;
        c.toggle();
        EXPECT_EQ(beeps - before, c.allowed ? 0 : 1) << c.lump;
    }
}

TEST_F(QuickLookControllerTest, FullbrightsNeedAGameWithFullbrightColours) {
    // Of these three game strings, only "quake" allows fullbrights.
    for (const auto& [game, allowed] : std::vector<std::pair<std::string, bool>>{
             {"quake", true}, {"hexen2", false}, {"halflife", false}}) {
        auto& model = add({mipmapped("wall", 16)}, game);
        select(model, "wall");
        controller->setModel(&model);
        EXPECT_EQ(controller->canShowFullbrights(), allowed) << game;
    }
}

// The panel

TEST_F(QuickLookControllerTest, ThePanelOpensCentredAndComesBackWhereItWasLeft) {
    auto& model = fiveTextures();
    select(model, "a");
    controller->show(model);
    QuickLookPanel* panel = controller->panel();
    ASSERT_NE(panel, nullptr);
    // The first panel opens at 820 × 680 with a 680 × 420 minimum, as a tool window.
    EXPECT_EQ(panel->size(), QSize(820, 680));
    EXPECT_EQ(panel->minimumSize(), QSize(680, 420));
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Quick Look"));
    EXPECT_TRUE(panel->windowFlags() & Qt::Tool);
    // The panel must be centred within 4 pixels of the primary screen's available area. This is
    // checked only when there is a primary screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        EXPECT_LE((panel->geometry().center() - screen->availableGeometry().center()).manhattanLength(), 4);
    }

    panel->resize(700, 500);
    panel->move(40, 30);
    // A resize below the minimum clamps to 680 × 420.
    panel->resize(100, 100);
    EXPECT_EQ(panel->size(), QSize(680, 420)) << "never below the minimum";
    panel->resize(700, 500);
    // Records the geometry after the move and resize, to compare with the next controller's panel.
    const QRect left = panel->geometry();
    controller->close();
    EXPECT_FALSE(panel->isVisible());

    // Replaces the controller over the same store, as the next launch would; its panel comes back
    // at the saved geometry rather than centred.
    auto& next = makeController();
    next.show(model);
    ASSERT_NE(next.panel(), nullptr);
    EXPECT_EQ(next.panel()->geometry(), left);
    test::saveScreenshot(*next.panel(), QStringLiteral("QuickLookPanelEmpty"));
}

TEST_F(QuickLookControllerTest, ThePanelHidesWhileTheApplicationIsInactive) {
    auto& model = fiveTextures();
    select(model, "a");
    controller->show(model);
    QuickLookPanel& panel = *controller->panel();
    // The platform's own activation of the panel first.
    QCoreApplication::processEvents();
    // Going inactive hides the panel once events run, but the controller stays shown, so becoming
    // active again brings the panel back at once.
    panel.applicationStateChanged(Qt::ApplicationInactive);
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(controller->isShown());
    panel.applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(controller->isShown());

    // Focus passing between two of the application's windows.
    panel.applicationStateChanged(Qt::ApplicationInactive);
    // Inactive followed at once by active, before events run, leaves the panel visible. Hiding
    // waits for the event loop, so focus passing between the application's windows does not hide
    // the panel.
    panel.applicationStateChanged(Qt::ApplicationActive);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.isVisible());

    controller->close();
    // After close, activation changes no longer bring the panel back.
    panel.applicationStateChanged(Qt::ApplicationInactive);
    QCoreApplication::processEvents();
    panel.applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(panel.isVisible()) << "a closed panel stays closed";
}

TEST_F(QuickLookControllerTest, TheTitleBarsCloseButtonClosesThePreview) {
    auto& model = fiveTextures();
    select(model, "a");
    controller->show(model);
    // Closing the panel widget itself ends the preview in the controller as well.
    controller->panel()->close();
    EXPECT_FALSE(controller->isShown());
    EXPECT_FALSE(controller->isPanelVisible());
}

TEST_F(QuickLookControllerTest, TheKeyTableMapsKeysOntoTheController) {
    // The model also holds a two-frame "+" animation, but "b" is not part of it, so Alt-Right on
    // "b" beeps.
    auto& model = add({mipmapped("a", 16), mipmapped("b", 16), mipmapped("c", 16), mipmapped("+0panel", 16),
                       mipmapped("+1panel", 16)});
    KeyRecorder window;
    // Each case gives the key and modifiers pressed, then the expected shown lump, tiling, mip
    // level, zoom, beep count, whether the preview is still shown, and the keys forwarded to the
    // document window's focus widget.
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::string shownAfter;
        bool tiled;
        int level;
        std::optional<double> zoom;
        int beeps;
        bool shownPanel;
        std::vector<int> forwarded;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // T toggles tiling with or without Shift, but not with Ctrl, Alt or Meta. Left and Right
    // browse. Digits pick mip levels, and 5 beeps as out of range. Ctrl with =, + or - zooms by
    // 1.25 from scale 1, and Ctrl-0 clears the zoom. Up and Down pass to the document window,
    // Space and Shift-Escape close, and X does nothing.
    const Case cases[] = {
        {"T", Qt::Key_T, none, "b", true, 0, std::nullopt, 0, true, {}},
        {"Shift-T", Qt::Key_T, Qt::ShiftModifier, "b", true, 0, std::nullopt, 0, true, {}},
        {"Ctrl-T", Qt::Key_T, Qt::ControlModifier, "b", false, 0, std::nullopt, 0, true, {}},
        {"Alt-T", Qt::Key_T, Qt::AltModifier, "b", false, 0, std::nullopt, 0, true, {}},
        {"Meta-T", Qt::Key_T, Qt::MetaModifier, "b", false, 0, std::nullopt, 0, true, {}},
        {"Right", Qt::Key_Right, none, "c", false, 0, std::nullopt, 0, true, {}},
        {"Shift-Left", Qt::Key_Left, Qt::ShiftModifier, "a", false, 0, std::nullopt, 0, true, {}},
        {"Alt-Right on no animation", Qt::Key_Right, Qt::AltModifier, "b", false, 0, std::nullopt, 1, true, {}},
        {"2", Qt::Key_2, none, "b", false, 2, std::nullopt, 0, true, {}},
        {"5", Qt::Key_5, none, "b", false, 0, std::nullopt, 1, true, {}},
        {"Ctrl-=", Qt::Key_Equal, Qt::ControlModifier, "b", false, 0, 1.25, 0, true, {}},
        {"Ctrl-+", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, "b", false, 0, 1.25, 0, true, {}},
        {"Ctrl--", Qt::Key_Minus, Qt::ControlModifier, "b", false, 0, 0.8, 0, true, {}},
        {"Ctrl-0", Qt::Key_0, Qt::ControlModifier, "b", false, 0, std::nullopt, 0, true, {}},
        {"Down", Qt::Key_Down, none, "b", false, 0, std::nullopt, 0, true, {Qt::Key_Down}},
        {"Shift-Up", Qt::Key_Up, Qt::ShiftModifier, "b", false, 0, std::nullopt, 0, true, {Qt::Key_Up}},
        {"Space", Qt::Key_Space, none, "b", false, 0, std::nullopt, 0, false, {}},
        {"Shift-Escape", Qt::Key_Escape, Qt::ShiftModifier, "b", false, 0, std::nullopt, 0, false, {}},
        {"X", Qt::Key_X, none, "b", false, 0, std::nullopt, 0, true, {}},
    };
    // Each case starts from the same state: "b" selected, untiled, level 0, no zoom, scale 1, and
    // the panel shown following the recorder window. The recorder holds no keys and the beep count
    // is zero.
    for (const auto& c : cases) {
        select(model, "b");
        controller->setTiled(false);
        controller->setMipLevel(0);
        controller->setZoom(std::nullopt);
        controller->setEffectiveScale(1);
        controller->show(model);
        controller->documentWindowBecameKey(model, window);
        window.focus->keys.clear();
        beeps = 0;
        // Keys go to whatever widget has focus in the panel, as a user's typing would.
        QWidget* focus = controller->panel()->focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, static_cast<Qt::Key>(c.key), c.modifiers);
        EXPECT_EQ(shown(), c.shownAfter) << c.name;
        EXPECT_EQ(controller->isTiled(), c.tiled) << c.name;
        EXPECT_EQ(controller->mipLevel(), c.level) << c.name;
        EXPECT_EQ(controller->zoom(), c.zoom) << c.name;
        EXPECT_EQ(beeps, c.beeps) << c.name;
        EXPECT_EQ(controller->isShown(), c.shownPanel) << c.name;
        EXPECT_EQ(window.focus->keys, c.forwarded) << c.name;
    }
}

TEST_F(QuickLookControllerTest, KeysAfterTheControllerWentDoNothing) {
    auto& model = fiveTextures();
    select(model, "a");
    controller->show(model);
    // Kept by a raw pointer and deleted by hand at the end, after the controller it was built over
    // is gone.
    auto* detached = new QuickLookPanel(*controller);
    controller.reset();
    // The panel sees that its controller was destroyed and reports none.
    EXPECT_EQ(detached->controller(), nullptr);
    const QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    // With no controller, the panel still reports Space as handled and X as not, and neither key
    // beeps.
    EXPECT_TRUE(detached->handleKey(space));
    const QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier);
    EXPECT_FALSE(detached->handleKey(x));
    EXPECT_EQ(beeps, 0);
    delete detached;
}
