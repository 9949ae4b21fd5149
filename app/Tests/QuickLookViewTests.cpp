/*
 * Checks the Quick Look view's widgets: the header, mip picker, toggle rows, animation bar, zoom
 * field, and the background popover with its chooser and thumbnails. Most tests build a
 * QuickLookView on the fixture's controller, add and select documents through the fixture, and
 * drive the widgets by clicks and keys. settle() drains both work queues so scheduled refreshes
 * and thumbnails land before the checks. The zoom test drives the real panel opened by the
 * controller, and some popover tests build an AlphaPopover directly to read its state without a
 * window. toolTipOver and tileNames read what a person would see: the tooltip under the pointer
 * and the frame strip's names.
 */
#include "QuickLookFixtures.h"
#include "TestSupport.h"
#include "UserInput.h"

#include "Platform/Text.h"
#include "Preview/AlphaPopover.h"
#include "Preview/AlphaSlider.h"
#include "Preview/AnimationBar.h"
#include "Preview/BackgroundListModel.h"
#include "Preview/BackgroundSplitButton.h"
#include "Preview/BackgroundThumbnail.h"
#include "Preview/ElidedLabel.h"
#include "Preview/FrameStrip.h"
#include "Preview/FrameTile.h"
#include "Preview/LightSlider.h"
#include "Preview/LightPreviewBar.h"
#include "Preview/QuickLookCanvas.h"
#include "Preview/QuickLookPanel.h"
#include "Preview/QuickLookView.h"
#include "Preview/SegmentedControl.h"
#include "Preview/ViewToggleRow.h"
#include "Preview/ViewToggles.h"
#include "Preview/ZoomComboBox.h"
#include "Views/SliderColumn.h"
#include "Views/SliderWithSuns.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QToolTip>

using namespace texelforge;
using radidu::Lump;
using test::mipmapped;
using test::opaque;
using test::texture;

namespace {

struct QuickLookViewTest : test::QuickLookTest {
    std::unique_ptr<QuickLookView> view;

    // The view was built on *controller, so it goes before the base fixture tears down.
    void TearDown() override {
        view.reset();
        test::QuickLookTest::TearDown();
    }

    // The default 820 × 680 is wide enough for the full toggle row used by most tests.
    QuickLookView& showView(QSize size = {820, 680}) {
        view = std::make_unique<QuickLookView>(*controller);
        view->resize(size);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        settle();
        return *view;
    }

    // Lets scheduled refreshes run and background work hand back its results.
    static void settle() {
        for (int i = 0; i < 6; ++i) {
            QCoreApplication::processEvents();
            WorkQueues::userInitiated().waitForDone();
            // The utility queue is drained too; the thumbnails are made there.
            WorkQueues::utility().waitForDone();
            QCoreApplication::sendPostedEvents();
        }
    }

    // Whichever form, full or compact, is showing at the current width.
    ViewToggles& toggles() { return view->toggles().shown(); }

    // The tooltip that shows for a pointer resting over the widget at `at` (its middle): the platform
    // asks the widget under the pointer, and its parents in turn while none answers. Empty when none does
    // (a tooltip put away lingers a moment: what it still shows counts for nothing).
    static QString toolTipOver(QWidget& widget, QPoint at = {}) {
        // A null point means the middle of the widget.
        if (at.isNull()) at = widget.rect().center();
        QWidget* window = widget.window();
        const QPoint inWindow = widget.mapTo(window, at);
        // childAt finds the deepest child at that point; a point on no child falls back to the
        // window.
        QWidget* under = window->childAt(inWindow);
        if (!under) under = window;
        const QPoint local = under->mapFrom(window, inWindow);
        QHelpEvent help(QEvent::ToolTip, local, under->mapToGlobal(local));
        // Only the widget under the pointer gets the event; Qt passes an unhandled tooltip event
        // on to its parents.
        QApplication::sendEvent(under, &help);
        // Both must hold: the event taken and the tooltip showing, so a lingering earlier tip is
        // ignored.
        return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    AnimationBar& bar() { return view->animationBar(); }

    // The tiles' accessible names, in slot order.
    std::vector<std::string> tileNames() {
        std::vector<std::string> names;
        for (FrameTile* tile : bar().strip().tiles())
            names.push_back(tile->accessibleName().toStdString());
        return names;
    }
};

} // namespace

// The toggles

TEST_F(QuickLookViewTest, TheTogglesFollowTheGameAndTheKindOfTexture) {
    // One row per game and kind: whether Fullbright shows and is on, whether Tile and Background
    // are on, and the tooltips they give.
    struct Case {
        std::string name, game, selected;
        bool fullbrightShown, fullbrightEnabled, tileEnabled, backgroundEnabled;
        std::string tileHelp, backgroundHelpStart;
    };
    auto& quake = add({mipmapped("sky4", 16), mipmapped("*water", 16), mipmapped("wall", 16)}, "quake");
    auto& hexen = add({mipmapped("wall", 16)}, "hexen2");
    auto& halfLife = add({mipmapped("wall", 16)}, "halflife");
    // A palette that is zero except index 255, shared by both lumps of the decal document.
    radidu::Palette::Colors colors{};
    colors[255] = {90, 10, 10};
    auto& decals = add({texture("{blood", 40, 20, {1}, radidu::Palette(colors)),
                        texture("stone", 16, 16, {2}, radidu::Palette(colors))},
                       "halflife");
    // The decal document gets a file, so its wall can be named by file.
    decals.setFileURL(temp.path() / "decals.wad");
    // "decals" is a Half-Life document in its own right, kept apart from the plain Half-Life one.
    const std::map<std::string, DocumentModel*> byGame{
        {"quake", &quake}, {"hexen2", &hexen}, {"halflife", &halfLife}, {"decals", &decals}};
    showView();
    for (const auto& c : {
             Case{"no document", "", "", false, false, false, false,
                  "A decal is placed once in the game; with Background on, Tile repeats the wall", "Only liquids"},
             Case{"Quake sky", "quake", "sky4", true, false, true, false, "Show the texture tiled 3 × 3 (T)",
                  "Only liquids"},
             Case{"Quake liquid", "quake", "*water", true, false, true, true, "Show the texture tiled 3 × 3 (T)",
                  "See the liquid partly see-through"},
             Case{"Quake wall", "quake", "wall", true, true, true, false, "Show the texture tiled 3 × 3 (T)",
                  "Only liquids"},
             Case{"Hexen II wall", "hexen2", "wall", false, true, true, false, "Show the texture tiled 3 × 3 (T)",
                  "Only liquids"},
             Case{"Half-Life wall", "halflife", "wall", false, true, true, false, "Show the texture tiled 3 × 3 (T)",
                  "Only liquids"},
             Case{"decal", "decals", "{blood", false, true, false, true,
                  "A decal is placed once in the game; with Background on, Tile repeats the wall",
                  "See the texture over a wall"},
         }) {
        SCOPED_TRACE(c.name);
        if (c.game.empty()) {
            controller->setModel(nullptr);
        } else {
            // Selecting before setModel so the view first meets the document already pointing at
            // the case's lump.
            select(*byGame.at(c.game), c.selected);
            controller->setModel(byGame.at(c.game));
        }
        settle();
        // Both forms are checked, since the compact one is kept in step while hidden.
        for (ViewToggles* form : {&view->toggles().full(), &view->toggles().compact()}) {
            // isVisibleTo the form, so the answer does not depend on which form is showing.
            EXPECT_EQ(form->fullbright().isVisibleTo(form), c.fullbrightShown);
            // A hidden Fullbright button's enabled state is not checked.
            if (c.fullbrightShown) {
                EXPECT_EQ(form->fullbright().isEnabled(), c.fullbrightEnabled);
            }
            EXPECT_EQ(form->tile().isEnabled(), c.tileEnabled);
            EXPECT_EQ(form->tile().toolTip().toStdString(), c.tileHelp);
            EXPECT_TRUE(form->light().isEnabled());
            EXPECT_EQ(form->background().isEnabled(), c.backgroundEnabled);
            EXPECT_TRUE(form->background().toolTip().startsWith(QString::fromStdString(c.backgroundHelpStart)))
                << form->background().toolTip().toStdString();
        }
        // Fullbright is off for the sky, and its tooltip gives the reason.
        if (c.selected == "sky4") {
            EXPECT_EQ(toggles().fullbright().toolTip(), "Liquids and skies are drawn at full brightness in the game");
        }
    }
    // With no document the header shows a dash, the picker hides and the zoom field is off.
    controller->setModel(nullptr);
    settle();
    EXPECT_EQ(view->title().text(), "—");
    EXPECT_EQ(view->subtitle().text(), "");
    EXPECT_FALSE(view->mipPicker().isVisibleTo(view.get()));
    EXPECT_FALSE(view->zoomField().isEnabled());
    EXPECT_EQ(toggles().offset().toolTip(), "Decals aren’t repeated, so they have no seams");
}

TEST_F(QuickLookViewTest, TheHeaderTheMipPickerAndTheBarsFollowTheSelection) {
    std::vector<Lump> lumps;
    // Shown sorted by name: the sky third, the palette last.
    lumps.push_back(mipmapped("a1", 16));
    lumps.push_back(mipmapped("a2", 16));
    lumps.push_back(mipmapped("sky4", 64));
    // 116 walls, so the list holds 3 + 116 + 1 = 120 lumps and sky4 is "3 of 120".
    for (int i = 100; i < 216; ++i)
        lumps.push_back(mipmapped("wall" + std::to_string(i), 16));
    lumps.push_back(opaque("zpalette", 768));
    auto& model = add(std::move(lumps));
    select(model, "sky4");
    controller->setModel(&model);
    showView();
    EXPECT_EQ(view->title().text(), "sky4");
    EXPECT_EQ(view->subtitle().text(), "64 × 64 · Sky (scrolls in game) · 3 of 120");

    const SegmentedControl& picker = view->mipPicker();
    ASSERT_TRUE(picker.isVisibleTo(view.get()));
    std::vector<std::string> segments;
    for (const auto& segment : picker.segments())
        segments.push_back(segment.title.toStdString());
    // One segment per level: a 64 px texture has four, 0 to 3.
    EXPECT_EQ(segments, (std::vector<std::string>{"Mip 0", "1", "2", "3"}));
    EXPECT_EQ(picker.toolTip(), "Mip level: the texture’s smaller versions (keys 0–3)");
    EXPECT_EQ(picker.accessibleName(), "Mip level");
    // Clicking a segment sets the controller's level, and the picker reflects the controller.
    picker.button(2)->click();
    settle();
    EXPECT_EQ(controller->mipLevel(), 2);
    EXPECT_EQ(picker.selectedTag(), 2);

    // A sky plays: the animation bar shows; the light bar waits for Light.
    EXPECT_TRUE(bar().isVisibleTo(view.get()));
    EXPECT_FALSE(view->lightBar().isVisibleTo(view.get()));
    controller->setShowsLight(true);
    settle();
    EXPECT_TRUE(view->lightBar().isVisibleTo(view.get()));

    // An opaque lump: its own detail, no picker, no bars, the zoom field off.
    select(model, "zpalette");
    settle();
    EXPECT_EQ(view->title().text(), "zpalette");
    // Only the tail is checked, as the opaque detail comes before it.
    EXPECT_TRUE(view->subtitle().text().endsWith(" · 120 of 120")) << view->subtitle().text().toStdString();
    EXPECT_FALSE(picker.isVisibleTo(view.get()));
    EXPECT_FALSE(view->lightBar().isVisibleTo(view.get())) << "Light stays on, but there is no texture to light";
    EXPECT_FALSE(bar().isVisibleTo(view.get()));
    EXPECT_FALSE(view->zoomField().isEnabled());
}

TEST_F(QuickLookViewTest, NarrowingSwitchesTheTogglesToIconsAndWideningBack) {
    auto& model = add({mipmapped("*water", 16)});
    select(model, "*water");
    controller->setModel(&model);
    showView({1000, 680});
    EXPECT_FALSE(view->toggles().isCompact());
    EXPECT_FALSE(toggles().background().isCompact());
    test::saveScreenshot(*view, QStringLiteral("QuickLookPanelWide"));

    // The switch happens where the full row stops fitting.
    const int full = view->toggles().full().sizeHint().width();
    // Shrinks the window by the toggle row's slack plus one, so the row is exactly one pixel short
    // of the full form.
    view->resize(view->width() - (view->toggles().width() - full) - 1, 680);
    settle();
    EXPECT_TRUE(view->toggles().isCompact());
    // In compact form the Background toggle is a 31 px icon button.
    EXPECT_EQ(toggles().background().toggleButton().width(), 31);
    test::saveScreenshot(*view, QStringLiteral("QuickLookPanelCompact"));
    // One pixel back and the full row fits again.
    view->resize(view->width() + 1, 680);
    settle();
    EXPECT_FALSE(view->toggles().isCompact());

    // No control but the zoom field takes the keyboard.
    for (QWidget* child : view->findChildren<QWidget*>()) {
        if (child->focusPolicy() == Qt::NoFocus || child == &view->zoomField() || view->zoomField().isAncestorOf(child))
            continue;
        // Any button or combo box that can take focus fails, naming its class and object name.
        if (qobject_cast<QAbstractButton*>(child) || qobject_cast<QComboBox*>(child))
            ADD_FAILURE() << child->metaObject()->className() << " " << child->objectName().toStdString()
                          << " takes the focus";
    }
}

// The animation bar

TEST_F(QuickLookViewTest, TheAnimationBarShowsWhatMovesAndTheFrames) {
    // Frames of their own colours (Quake's palette), so that the pictures tell them apart.
    auto& model = add({mipmapped("*water", 16, {35, 40}), mipmapped("sky4", 16, {0, 15}),
                       mipmapped("+0fan", 16, {75, 79, 4}), mipmapped("+1fan", 16, {108, 111, 4}),
                       mipmapped("+3fan", 16, {200, 207, 4}), mipmapped("+abutton", 16, {250}),
                       mipmapped("+0button", 16, {72}), mipmapped("+1button", 16, {76})});
    // A small palette of its own for the Half-Life rock frames.
    radidu::Palette::Colors rock{};
    rock[0] = {120, 100, 80};
    rock[1] = {70, 90, 60};
    rock[2] = {150, 140, 130};
    rock[3] = {60, 50, 40};
    auto& halfLife = add({mipmapped("-0rock", 16, {0, 3}, radidu::Palette(rock)),
                          mipmapped("-1rock", 16, {1, 3, 3}, radidu::Palette(rock)),
                          mipmapped("-2rock", 16, {2, 3}, radidu::Palette(rock))},
                         "halflife");
    showView();

    // Selecting before setModel, as in the other tests.
    select(model, "*water");
    controller->setModel(&model);
    settle();
    EXPECT_TRUE(bar().motionText().isVisibleTo(&bar()));
    EXPECT_EQ(bar().motionText().text(), "Liquid: moves like in the game");
    select(model, "sky4");
    settle();
    EXPECT_EQ(bar().motionText().text(), "Sky: both layers scroll like in the game");
    EXPECT_FALSE(bar().strip().isVisibleTo(&bar()));
    // Play then Pause, leaving the sky stopped before the next case.
    bar().playButton().click();
    settle();
    EXPECT_EQ(bar().playButton().text(), "Pause");
    bar().playButton().click();
    settle();

    // Frames 0, 1 and 3: the missing one named as the game names frame 2.
    select(model, "+3fan");
    settle();
    EXPECT_FALSE(bar().motionText().isVisibleTo(&bar()));
    EXPECT_EQ(tileNames(), (std::vector<std::string>{"Frame 1: +0fan", "Frame 2: +1fan", "Missing frame 3: +2fan",
                                                     "Frame 4: +3fan"}));
    EXPECT_EQ(bar().strip().tiles()[2]->toolTip(),
              "Missing frame “+2fan”: a map using this animation won’t load");
    // +3fan holds the fourth slot, so the counter reads 4 of 4 and that tile is current.
    EXPECT_EQ(bar().counter().text(), "Frame 4 of 4");
    EXPECT_TRUE(bar().strip().tiles()[3]->isCurrent());
    EXPECT_FALSE(bar().variantPicker().isVisibleTo(&bar()));
    test::saveScreenshot(*view, QStringLiteral("QuickLookMissingFrame"));

    // A click while playing pauses and shows that frame.
    bar().playButton().click();
    settle();
    ASSERT_TRUE(controller->isPlaying());
    // A plain mouse click on the second tile, as a person makes it.
    QTest::mouseClick(bar().strip().tiles()[1], Qt::LeftButton);
    settle();
    EXPECT_FALSE(controller->isPlaying());
    EXPECT_EQ(displayed(), "+1fan");
    EXPECT_EQ(bar().playButton().text(), "Play");
    EXPECT_TRUE(bar().strip().tiles()[1]->isCurrent());
    // The third tile is the missing +2fan.
    QTest::mouseClick(bar().strip().tiles()[2], Qt::LeftButton);
    settle();
    EXPECT_EQ(displayed(), "+1fan") << "a missing frame does not react";

    // Normal and triggered frames.
    select(model, "+0button");
    settle();
    ASSERT_TRUE(bar().variantPicker().isVisibleTo(&bar()));
    // The variant picker's second button switches from the normal frames to the +a set, which has
    // a single frame.
    bar().variantPicker().button(1)->click();
    settle();
    EXPECT_EQ(displayed(), "+abutton");
    EXPECT_EQ(tileNames(), (std::vector<std::string>{"Frame 1: +abutton"}));
    EXPECT_EQ(bar().note().text(), "One frame: nothing to play");

    // Random tiles.
    select(halfLife, "-1rock");
    controller->setModel(&halfLife);
    settle();
    EXPECT_TRUE(bar().note().isVisibleTo(&bar()));
    EXPECT_EQ(bar().note().text(), "Random tiles: no animation");
    EXPECT_FALSE(bar().playButton().isVisibleTo(&bar()));
    EXPECT_EQ(bar().counter().text(), "Variant 2 of 3");
    test::saveScreenshot(*view, QStringLiteral("QuickLookRandomTiles"));
}

// The zoom field

TEST_F(QuickLookViewTest, TheZoomFieldReadsTypedPercentages) {
    // The default locale is saved here and set back at the end.
    const QLocale before;
    // US English, so "1,600%" reads with a grouping comma.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto& model = add({mipmapped("wall", 64)});
    select(model, "wall");
    // In the panel, as a person meets it: the field takes the keys the panel would otherwise take.
    controller->show(model);
    QuickLookPanel* panel = controller->panel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(test::showActive(*panel));
    auto* shown = qobject_cast<QuickLookView*>(panel->content());
    ASSERT_TRUE(shown);
    settle();
    ZoomComboBox& zoom = shown->zoomField();
    // Clicks the field, checks it took the focus, selects all and types, so each entry replaces
    // the last text.
    const auto typeIntoZoom = [&](const QString& text) {
        test::click(zoom);
        ASSERT_EQ(QApplication::focusWidget(), &zoom);
        test::press(QKeySequence::SelectAll);
        test::type(text);
    };
    // The set zoom as a percent, or the fit scale when none is set.
    const auto shownPercent = [&] {
        return QuickLookController::percentText(controller->zoom().value_or(controller->effectiveScale()));
    };
    struct Case {
        QString typed;
        std::optional<double> zoom;
        bool beeps;
    };
    // "2" becomes 5 % and "10000" becomes 6400 %: out-of-range numbers are clamped. "FiT" in any
    // case clears the zoom. 0, a negative number and letters beep and change nothing.
    for (const auto& c : {Case{"150", 1.5, false}, Case{" 150 % ", 1.5, false}, Case{"1,600%", 16, false},
                          Case{"2", 0.05, false}, Case{"10000", 64, false}, Case{"FiT", std::nullopt, false},
                          Case{"0", std::nullopt, true}, Case{"-50", std::nullopt, true},
                          Case{"abc", std::nullopt, true}}) {
        SCOPED_TRACE(c.typed.toStdString());
        // Zoom 3 before each case, so a rejected entry leaves 3 in place.
        controller->setZoom(3);
        settle();
        const int beepsBefore = beeps;
        typeIntoZoom(c.typed);
        test::press(Qt::Key_Return);
        // The fixture counts beeps; a rejected entry makes exactly one.
        EXPECT_EQ(beeps - beepsBefore, c.beeps ? 1 : 0);
        EXPECT_EQ(controller->zoom(), c.beeps ? std::optional<double>(3) : c.zoom);
        EXPECT_EQ(zoom.currentText(), shownPercent());
        // Return applies the entry but does not close the panel.
        EXPECT_TRUE(controller->isShown());
    }

    // Leaving the field for the canvas applies what was typed.
    controller->setZoom(2);
    settle();
    typeIntoZoom(QStringLiteral("300"));
    // A click on the canvas moves the focus away, and leaving the field applies the typed 300.
    test::click(shown->canvas());
    EXPECT_EQ(controller->zoom(), 3);
    EXPECT_EQ(zoom.currentText(), "300%");

    // Escape puts the text back, the zoom stays and the panel stays open.
    controller->setZoom(2);
    settle();
    test::click(zoom);
    // End then 9 appends after the shown "200%", leaving the field in its typed state.
    test::press(Qt::Key_End);
    test::type(QStringLiteral("9"));
    ASSERT_TRUE(zoom.isTyped());
    // Typing is not overwritten by a zoom change, say a pinch.
    controller->setZoom(2.5);
    settle();
    EXPECT_EQ(zoom.currentText(), "200%9");
    test::press(Qt::Key_Escape);
    // Escape drops the typed text and shows the zoom as it now stands, 250 %, not the 200 % shown
    // before typing.
    EXPECT_EQ(zoom.currentText(), "250%");
    EXPECT_EQ(controller->zoom(), 2.5);
    EXPECT_TRUE(controller->isShown());
    EXPECT_TRUE(panel->isVisible());
    test::saveScreenshot(*panel, QStringLiteral("QuickLookZoomTyped"));
    // The keyboard is the panel's again: the next Escape closes it.
    settle();
    test::press(Qt::Key_Escape);
    EXPECT_FALSE(controller->isShown());

    // Choosing 400 % leaves no item chosen, so the same choice tells again.
    zoom.setCurrentIndex(-1);
    // Item 5 is the 400 % choice; activating it sets the zoom and clears the choice again.
    emit zoom.activated(5);
    EXPECT_EQ(controller->zoom(), 4);
    EXPECT_EQ(zoom.currentIndex(), -1);
    EXPECT_EQ(zoom.maxVisibleItems(), 10);
    // No completer, so typing is never finished for the person.
    EXPECT_EQ(zoom.completer(), nullptr);
    QLocale::setDefault(before);
}

// The popover

TEST_F(QuickLookViewTest, ThePopoverOffersTheRightControls) {
    auto& quake = add({mipmapped("*water", 16), mipmapped("{grate", 16), mipmapped("floor", 16)});
    auto& hexen = add({mipmapped("*rtex078", 16)}, "hexen2");
    quake.setFileURL(temp.path() / "quake.wad");
    select(quake, "{grate");
    controller->setModel(&quake);
    showView();
    {
        AlphaPopover popover(*controller, false);
        // A wall-like {grate gets no alpha column, only Checkerboard, a separator and the chooser
        // entry.
        EXPECT_EQ(popover.alphaColumn(), nullptr) << "no opacity for a wall";
        std::vector<std::string> titles;
        for (const auto& item : popover.backgroundItems())
            titles.push_back(item ? item->title.toStdString() : "—");
        EXPECT_EQ(titles, (std::vector<std::string>{"Checkerboard", "—", "Choose Texture…"}));
    }
    select(hexen, "*rtex078");
    controller->setModel(&hexen);
    {
        AlphaPopover popover(*controller, true);
        ASSERT_NE(popover.alphaSlider(), nullptr);
        EXPECT_TRUE(popover.alphaSlider()->row().mark());
        // Hexen II's liquid slider carries a tick at 0.33, where its engine draws see-through
        // surfaces.
        EXPECT_NEAR(popover.alphaSlider()->row().markFraction(), 0.33, 1e-9);
        EXPECT_EQ(AlphaSlider::help(&hexen.profile()),
                  "How opaque the liquid is drawn. The tick: Hexen II draws see-through surfaces at 33 %");
    }
    select(quake, "*water");
    controller->setModel(&quake);
    AlphaPopover popover(*controller, true);
    // Quake's profile gives no such opacity, so no tick.
    EXPECT_FALSE(popover.alphaSlider()->row().mark()) << "Quake has no see-through opacity";
    EXPECT_EQ(AlphaSlider::help(&quake.profile()), "How opaque the liquid is drawn, as engines set it for water");

    // Two recent walls of one name from two WADs.
    controller->setShowsLiquidAlpha(true);
    const auto other = temp.path() / "other.wad";
    // Two walls named floor: one from other.wad, then the shown document's own; both stay in the
    // recent list.
    controller->setBackground(BackgroundReference{"floor", Text::fromPath(other), std::nullopt});
    controller->setBackground(BackgroundReference{"floor", std::nullopt, std::nullopt});
    popover.refresh();
    std::vector<std::string> titles;
    for (const auto& item : popover.popUp().items())
        titles.push_back(item ? item->title.toStdString() : "—");
    EXPECT_EQ(titles, (std::vector<std::string>{"Checkerboard", "—", "floor", "floor — other.wad", "—",
                                                "Choose Texture…"}));
    // The current wall is the shown document's floor, the first recent entry at index 2.
    EXPECT_EQ(popover.popUp().currentIndex(), 2);
    const int builds = popover.popUp().builds();
    // A second refresh with the same titles does not rebuild the menu.
    popover.refresh();
    EXPECT_EQ(popover.popUp().builds(), builds) << "the menu is built again only for new titles";

    // Choosing "Choose Texture…" turns to the chooser and changes nothing.
    emit popover.popUp().activated(5);
    EXPECT_TRUE(popover.isChoosing());
    EXPECT_EQ(controller->background(), (BackgroundReference{"floor", std::nullopt, std::nullopt}));
}

TEST_F(QuickLookViewTest, ThePopoversColumnsShowTheirTooltipsAllOver) {
    auto& model = add({mipmapped("*water", 16), mipmapped("{grate", 16), mipmapped("floor", 16)});
    controller->setModel(&model);
    // Per texture: the alpha column's tooltip, or null where there is none, and the light column's
    // tooltip.
    const struct {
        const char* texture;
        const char* alpha;
        const char* light;
    } cases[] = {
        {"*water", "How opaque the liquid is drawn, as engines set it for water",
         "How brightly the background is lit. Floors under water are usually dim."},
        {"{grate", nullptr, "How brightly the wall and the texture on it are lit."},
    };
    showView();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texture);
        select(model, c.texture);
        settle();
        ASSERT_TRUE(test::showActive(*view));
        test::click(toggles().background().settingsButton());
        QPointer<AlphaPopover> popover = view->popover();
        ASSERT_TRUE(popover);
        // The popover is checked only once its window is the key one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return popover && popover->isKey(); }));
        settle();
        // The light column is always there; the alpha column is added only where the case expects
        // one.
        std::vector<std::pair<SliderColumn*, QString>> columns = {{&popover->lightColumn(), c.light}};
        EXPECT_EQ(popover->alphaColumn() != nullptr, c.alpha != nullptr);
        if (c.alpha && popover->alphaColumn()) columns.emplace_back(popover->alphaColumn(), c.alpha);
        for (const auto& [column, text] : columns) {
            SCOPED_TRACE(text.toStdString());
            // The name, the value, the slider, and the corners of the column between them.
            EXPECT_EQ(toolTipOver(column->name()), text);
            EXPECT_EQ(toolTipOver(column->value()), text);
            EXPECT_EQ(toolTipOver(column->slider()), text);
            // Points near the column's top right and bottom left fall between its children, so the
            // column itself must answer.
            EXPECT_EQ(toolTipOver(*column, QPoint(column->width() - 2, 1)), text);
            EXPECT_EQ(toolTipOver(*column, QPoint(1, column->height() - 2)), text);
        }
        // The tooltip is hidden first so Escape goes to the popover, which closes; the wait ends
        // once it is gone or hidden.
        QToolTip::hideText();
        test::press(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return popover.isNull() || !popover->isVisible(); }));
        settle();
    }
}

TEST_F(QuickLookViewTest, ThePopoverExplainsAMissingWall) {
    auto& model = add({mipmapped("*water", 16), mipmapped("floor", 16)});
    model.setFileURL(temp.path() / "shown.wad");
    select(model, "*water");
    controller->setModel(&model);
    controller->setShowsLiquidAlpha(true);
    // Every wall read from a file comes back empty, so a wall in another file is always missing.
    controller->setBackgroundReaderForTesting([](const QString&, const std::filesystem::path&) {
        return std::optional<ResolvedBackground>();
    });
    AlphaPopover popover(*controller, true);

    // floor lives in the shown document, so there is nothing to explain and the light column is
    // not dimmed.
    controller->setBackground(BackgroundReference{"floor", std::nullopt, std::nullopt});
    popover.refresh();
    EXPECT_TRUE(popover.missingNote().isEmpty());
    EXPECT_FALSE(popover.lightColumn().isDimmed());
    // Deleting the wall updates the note without a refresh: the popover follows the document.
    model.deleteLumps({named(model, "floor").id()});
    EXPECT_EQ(popover.missingNote(), "“floor” is no longer in this WAD; the checkerboard shows instead.");
    EXPECT_TRUE(popover.note().isVisibleTo(&popover));
    EXPECT_TRUE(popover.lightColumn().isDimmed());

    const auto gone = temp.path() / "gone.wad";
    // gone.wad was never written; the lookup runs on the user-initiated queue and posts its
    // answer, hence the wait.
    controller->setBackground(BackgroundReference{"stone", Text::fromPath(gone), std::nullopt});
    WorkQueues::userInitiated().waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(popover.missingNote(),
              "gone.wad can’t be found: it was deleted, is in the Trash, or is on a volume "
              "that isn’t connected. The checkerboard shows instead.");

    auto& open = add({mipmapped("brick", 16)});
    const auto openFile = temp.path() / "open.wad";
    open.setFileURL(openFile);
    // open.wad is an open document, so the answer comes back without waiting: it holds brick but
    // no stone.
    controller->setBackground(BackgroundReference{"stone", Text::fromPath(openFile), std::nullopt});
    EXPECT_EQ(popover.missingNote(), "“stone” is no longer in open.wad; the checkerboard shows instead.");
}

TEST_F(QuickLookViewTest, TheChooserSearchesAndDrawsThumbnailsFromTheRightLevel) {
    auto& model = add({mipmapped("*water", 16), mipmapped("floor", 16), mipmapped("wall", 64)});
    model.setFileURL(temp.path() / "shown.wad");
    auto& other = add({mipmapped("brick", 16), mipmapped("Floor2", 16)});
    other.setFileURL(temp.path() / "other.wad");
    select(model, "*water");
    controller->setModel(&model);
    AlphaPopover popover(*controller, true);
    popover.setChoosing(true);
    BackgroundListModel& list = popover.listModel();
    // Rows include a header per WAD, and headers cannot be selected.
    ASSERT_GE(list.rowCount(), 5);
    EXPECT_TRUE(list.isHeader(0));
    EXPECT_FALSE(list.flags(list.index(0)) & Qt::ItemIsSelectable);

    // The search ignores case; with one WAD left its header is dropped.
    QTest::keyClicks(&popover.searchField(), "BRI");
    ASSERT_EQ(list.rowCount(), 1) << "one WAD left: no header";
    EXPECT_EQ(list.data(list.index(0), Qt::DisplayRole).toString(), "brick");
    popover.searchField().setText("floor");
    // floor and Floor2 match in two WADs, so each keeps its header.
    EXPECT_GE(list.rowCount(), 4) << "floor and Floor2 in two WADs, with their headers";
    popover.searchField().setText("nothing");
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(popover.noTextures().text(), "No Textures");

    // Thumbnails: level 0 of a 16 × 16, level 1 of a 64 × 64.
    EXPECT_EQ(BackgroundThumbnail::level(*mipmapped("a", 16).mipTexture()), 0);
    EXPECT_EQ(BackgroundThumbnail::level(*mipmapped("b", 64).mipTexture()), 1);
    popover.searchField().setText("wall");
    ASSERT_EQ(list.rowCount(), 1);
    // The thumbnail is not ready at first; it is asked for and made on the utility queue.
    EXPECT_FALSE(list.data(list.index(0), BackgroundListModel::thumbnailRole).isValid());
    WorkQueues::utility().waitForDone();
    QCoreApplication::sendPostedEvents();
    const QImage thumbnail = list.data(list.index(0), BackgroundListModel::thumbnailRole).value<QImage>();
    EXPECT_EQ(thumbnail.size(), QSize(32, 32));

    // Choosing a row sets the wall and goes back.
    popover.searchField().setText("brick");
    // The click is sent straight to the list's signal.
    emit popover.list().clicked(list.index(0));
    EXPECT_FALSE(popover.isChoosing());
    ASSERT_TRUE(controller->background());
    EXPECT_EQ(controller->background()->name, "brick");
}

TEST_F(QuickLookViewTest, ThePopoverMakesItsSlidersAnewOnceKeyAndCallsOffItsThumbnailsWhenItCloses) {
    auto& model = add({mipmapped("*water", 16), mipmapped("floor", 16), mipmapped("wall", 64),
                       mipmapped("brick", 32)});
    select(model, "*water");
    controller->setModel(&model);
    showView();
    ASSERT_TRUE(test::showActive(*view));
    test::click(toggles().background().settingsButton());
    ASSERT_NE(view->popover(), nullptr);
    QPointer<AlphaPopover> popover = view->popover();
    // Guarded pointers to the first sliders, to see them replaced and then deleted.
    QPointer<AlphaSlider> madeFirst = popover->alphaSlider();
    QPointer<QWidget> lightFirst = &popover->lightColumn().slider();

    // Once the popover's window is the key one, both sliders are new and still drive the controller.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover && popover->isKey(); }));
    // Becoming key rebuilds the sliders once.
    EXPECT_EQ(popover->sliderBuilds(), 1);
    EXPECT_NE(popover->alphaSlider(), madeFirst.data());
    EXPECT_NE(&popover->lightColumn().slider(), lightFirst.data());
    EXPECT_NE(qobject_cast<LightSlider*>(&popover->lightColumn().slider()), nullptr);
    // The old sliders were queued for deletion, so flushing deferred deletes nulls the guards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(madeFirst.isNull());
    EXPECT_TRUE(lightFirst.isNull());
    QSlider& alpha = popover->alphaSlider()->row().slider();
    // The slider takes the keys after a click: End gives full opacity, Home none.
    test::click(alpha);
    test::press(Qt::Key_End);
    EXPECT_EQ(controller->liquidAlpha(), 1.0);
    test::press(Qt::Key_Home);
    EXPECT_EQ(controller->liquidAlpha(), 0.0);

    // "Choose Texture…" from the pop-up, by keys; the thumbnails wait behind a busy pool.
    test::HeldPool held(WorkQueues::utility());
    test::click(popover->popUp());
    // End picks the pop-up's last entry, "Choose Texture…", and Return confirms it.
    test::press(Qt::Key_End);
    test::press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover && popover->isChoosing(); }));
    // Waits until a thumbnail has been asked for; it cannot run while the pool is held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover->listModel().thumbnailsRequested() > 0; }));
    // A copy of the token sees the cancel made through the popover.
    const CancelToken work = popover->listModel().thumbnailWork();
    EXPECT_FALSE(work.isCancelled());
    // Escape closes the popover and calls off its thumbnail work.
    test::press(Qt::Key_Escape);
    EXPECT_TRUE(work.isCancelled());
    // Once the pool runs again, the cancelled work hands nothing back and the view forgets the
    // popover.
    held.release();
    settle();
    EXPECT_EQ(view->popover(), nullptr);
}

TEST_F(QuickLookViewTest, AThumbnailCalledOffBeforeItStartsIsNeverHandedBack) {
    auto& model = add({mipmapped("wall", 64)});
    QObject receiver;
    int answers = 0;
    {
        test::HeldPool held(WorkQueues::utility());
        const CancelToken token;
        // The work is queued behind the held pool and cancelled before it can start.
        BackgroundThumbnail::render(model, named(model, "wall"), token, &receiver, [&](auto) { ++answers; });
        token.cancel();
    }
    settle();
    // Nothing came back for the cancelled request after the held pool's block ended.
    EXPECT_EQ(answers, 0);
    // A fresh token lets the next request answer once, with an image.
    BackgroundThumbnail::render(model, named(model, "wall"), CancelToken(), &receiver, [&](auto image) {
        ++answers;
        EXPECT_TRUE(image);
    });
    settle();
    EXPECT_EQ(answers, 1);
}

TEST_F(QuickLookViewTest, TheBackgroundArrowOpensThePopoverUnderTheButton) {
    auto& model = add({mipmapped("*water", 16), mipmapped("floor", 16)});
    select(model, "*water");
    controller->setModel(&model);
    showView();
    // The popover opens while the liquid is playing.
    controller->setPlaying(true);
    toggles().background().settingsButton().click();
    settle();
    ASSERT_NE(view->popover(), nullptr);
    EXPECT_TRUE(view->popover()->isVisible());
    // The arrow button does not stay checked while the popover is open.
    EXPECT_FALSE(toggles().background().settingsButton().isChecked());
    test::saveScreenshot(*view, QStringLiteral("QuickLookWithPopover"));
    test::saveScreenshot(*view->popover(), QStringLiteral("QuickLookPopover"));
    // Closing the popover clears the view's pointer to it.
    view->popover()->close();
    settle();
    EXPECT_EQ(view->popover(), nullptr);
}
