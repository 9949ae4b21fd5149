/*
 * Tests animation playback in the preview controller: its clock, which frame is displayed, how
 * pausing and stepping act on the selection, and how selection changes, filtering and deletion
 * affect a running animation. Ticks are fired by hand through fireClockForTesting, so the tests do
 * not wait on the timer. displayed() reads the frame on screen, while selected() reads the model's
 * selection. Playback leaves the selection alone. Pausing and stepping select the frame, except
 * when it is filtered out, in which case the controller pins it.
 */
#include "QuickLookFixtures.h"

#include <QTimer>

using namespace texelforge;
using radidu::AnimationFrame;
using test::mipmapped;

namespace {

struct QuickLookPlaybackTest : test::QuickLookTest {
    // A four-frame "+" animation, a plain wall and a two-frame animation, in one model.
    DocumentModel& panels() {
        return add({mipmapped("+0panel", 16), mipmapped("+1panel", 16), mipmapped("+2panel", 16),
                    mipmapped("+3panel", 16), mipmapped("wall", 16), mipmapped("+0lava", 16),
                    mipmapped("+1lava", 16)});
    }

    // Names the single selected lump, or gives the count when zero or several are selected, so a
    // failed expectation shows which case it hit.
    std::string selected(const DocumentModel& model) const {
        if (model.selection().size() != 1) return std::to_string(model.selection().size()) + " selected";
        return model.container().lump(*model.selection().begin())->name();
    }
};

} // namespace

TEST_F(QuickLookPlaybackTest, PlaybackRunsFromTheSelectedFrameAtTheGamesPace) {
    auto& model = panels();
    select(model, "+2panel");
    controller->show(model);
    // Playback starts on the selected frame, "+2panel", not on the first frame of the set.
    controller->togglePlaying();
    ASSERT_TRUE(controller->isPlaying());
    EXPECT_TRUE(controller->isClockRunning());
    EXPECT_EQ(displayed(), "+2panel");

    // Each tick advances one frame and wraps after the fourth: from "+2panel" the ticks give
    // "+3panel", then "+0panel", then "+1panel".
    std::vector<std::string> frames;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(controller->fireClockForTesting());
        frames.push_back(displayed());
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"+3panel", "+0panel", "+1panel"}));
    EXPECT_EQ(controller->tick(), 3);
    EXPECT_EQ(selected(model), "+2panel") << "playing leaves the selection alone";

    // Closing stops both playback and the clock, and showing again does not resume.
    controller->close();
    EXPECT_FALSE(controller->isPlaying());
    EXPECT_FALSE(controller->isClockRunning());
    controller->show(model);
    EXPECT_FALSE(controller->isPlaying()) << "reopening shows the texture paused";
}

TEST_F(QuickLookPlaybackTest, PausingSelectsTheFrameOnScreenOrPinsAHiddenOne) {
    auto& model = panels();
    select(model, "+2panel");
    controller->setModel(&model);
    controller->setPlaying(true);
    controller->fireClockForTesting();
    // Drains the queued commands, so only the pause's own command is counted below.
    model.gridCommands().take();
    // Pausing selects the frame on screen, "+3panel", and queues one grid command.
    controller->setPlaying(false);
    EXPECT_EQ(selected(model), "+3panel");
    EXPECT_FALSE(controller->pinnedFrame());
    EXPECT_EQ(model.gridCommands().take().size(), 1u);

    controller->setPlaying(true);
    controller->fireClockForTesting();
    // The filter hides "+0panel", the frame the second tick put on screen.
    model.setSearchText(QStringLiteral("+3panel"));
    EXPECT_EQ(displayed(), "+0panel");
    // Pausing on a hidden frame pins it and keeps it displayed instead of selecting it.
    controller->setPlaying(false);
    EXPECT_EQ(selected(model), "+3panel") << "the selection stays";
    EXPECT_EQ(controller->pinnedFrame(), named(model, "+0panel").id());
    EXPECT_EQ(displayed(), "+0panel");

    // Starting again runs from the pinned frame and forgets it.
    controller->setPlaying(true);
    EXPECT_FALSE(controller->pinnedFrame());
    EXPECT_EQ(displayed(), "+0panel");
}

TEST_F(QuickLookPlaybackTest, SteppingWrapsAndPausesFirst) {
    auto& model = panels();
    select(model, "+0panel");
    controller->setModel(&model);
    // Stepping wraps both ways: back from "+0panel" gives "+3panel".
    controller->stepFrame(-1);
    EXPECT_EQ(selected(model), "+3panel");
    controller->stepFrame(1);
    EXPECT_EQ(selected(model), "+0panel");
    controller->setPlaying(true);
    // Stepping while playing pauses first, then steps from the selected frame, "+0panel", to
    // "+1panel".
    controller->stepFrame(1);
    EXPECT_FALSE(controller->isPlaying());
    EXPECT_EQ(selected(model), "+1panel");

    select(model, "wall");
    // A plain wall has no frames, so stepping beeps and leaves the selection alone.
    controller->stepFrame(1);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(selected(model), "wall");
}

TEST_F(QuickLookPlaybackTest, StillFrameNotesAndWhatPlays) {
    struct Case {
        const char* name;
        std::vector<std::string> lumps;
        std::string game;
        std::string selected;
        std::optional<std::string> note;
        bool plays;
        bool steps;
    };
    // One-frame sets, switches and sets chosen on their triggered frame neither play nor step.
    // Random tiles step but do not play. Liquids and skies play but do not step. The wall does
    // neither and has no note.
    const Case cases[] = {
        {"one frame", {"+0door", "wall"}, "quake", "+0door", "One frame: nothing to play", false, false},
        {"a switch", {"+0button", "+abutton"}, "quake", "+0button", "Switch: two states, no animation", false, false},
        {"normal frames and a triggered one",
         {"+0light", "+1light", "+alight"},
         "quake",
         "+alight",
         "One frame: nothing to play",
         false,
         false},
        {"random tiles", {"-0rock", "-1rock", "-2rock"}, "halflife", "-1rock", "Random tiles: no animation", false, true},
        {"an animation", {"+0fan", "+1fan"}, "quake", "+1fan", std::nullopt, true, true},
        {"a liquid", {"*water"}, "quake", "*water", std::nullopt, true, false},
        {"a sky", {"sky4"}, "quake", "sky4", std::nullopt, true, false},
        {"a wall", {"wall"}, "quake", "wall", std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        std::vector<radidu::Lump> lumps;
        for (const auto& name : c.lumps)
            lumps.push_back(mipmapped(name, 16));
        auto& model = add(std::move(lumps), c.game);
        select(model, c.selected);
        controller->setModel(&model);
        const auto note = controller->stillFrameNote();
        // Compares as std::optional<std::string>, so a missing note matches nullopt.
        EXPECT_EQ(note ? std::optional(note->toStdString()) : std::nullopt, c.note) << c.name;

        beeps = 0;
        controller->togglePlaying();
        EXPECT_EQ(controller->isPlaying(), c.plays) << c.name;
        // A refused toggle beeps once; a started one does not beep.
        EXPECT_EQ(beeps, c.plays ? 0 : 1) << c.name;
        controller->setPlaying(false);

        beeps = 0;
        controller->stepFrame(1);
        EXPECT_EQ(beeps, c.steps ? 0 : 1) << c.name;
        // Clears the model before the next case so no playback state carries over.
        controller->setModel(nullptr);
    }
}

TEST_F(QuickLookPlaybackTest, ARandomTileSetStepsThroughItsVariants) {
    auto& model = add({mipmapped("-0rock", 16), mipmapped("-1rock", 16), mipmapped("-2rock", 16)}, "halflife");
    select(model, "-2rock");
    controller->setModel(&model);
    // The random variants wrap: forward from "-2rock" gives "-0rock".
    controller->stepFrame(1);
    EXPECT_EQ(selected(model), "-0rock");
}

TEST_F(QuickLookPlaybackTest, ChoosingAOneFrameTriggeredSetStopsPlayback) {
    auto& model = add({mipmapped("+0light", 16), mipmapped("+1light", 16), mipmapped("+alight", 16)});
    select(model, "+0light");
    controller->setModel(&model);
    controller->setPlaying(true);
    // The alternate variant here has only one frame, so choosing it stops playback and the clock
    // and selects "+alight".
    controller->selectVariant(AnimationFrame::Variant::alternate);
    EXPECT_FALSE(controller->isPlaying());
    EXPECT_FALSE(controller->isClockRunning());
    EXPECT_EQ(selected(model), "+alight");
    EXPECT_EQ(controller->shownVariant(), AnimationFrame::Variant::alternate);

    // Choosing the normal variant while paused selects the first frame of that set.
    controller->selectVariant(AnimationFrame::Variant::normal);
    EXPECT_EQ(selected(model), "+0light") << "paused, the first frame of the set shows";
}

TEST_F(QuickLookPlaybackTest, ASelectionChangeWhilePlayingFollowsTheRules) {
    auto& model = panels();
    model.gridCommands().take();
    select(model, "+1panel");
    controller->setModel(&model);
    controller->setPlaying(true);
    controller->fireClockForTesting();
    controller->fireClockForTesting();

    // Another animation: from its selected frame, tick 0.
    select(model, "+1lava");
    // Selecting a frame of another animation restarts the count at tick 0 from that frame.
    EXPECT_TRUE(controller->isPlaying());
    EXPECT_EQ(controller->tick(), 0);
    EXPECT_EQ(displayed(), "+1lava");

    // Another frame of the same animation keeps the count.
    controller->fireClockForTesting();
    select(model, "+0lava");
    // Another frame of the same animation keeps the tick count of 1.
    EXPECT_EQ(controller->tick(), 1);

    // A plain wall keeps playback on, showing the wall; an animation afterwards plays at once.
    select(model, "wall");
    EXPECT_TRUE(controller->isPlaying());
    EXPECT_EQ(displayed(), "wall");
    select(model, "+3panel");
    EXPECT_TRUE(controller->isPlaying());
    // Back on an animation, playback counts from tick 0 at "+3panel", so the next tick wraps to
    // "+0panel".
    EXPECT_EQ(controller->tick(), 0);
    controller->fireClockForTesting();
    EXPECT_EQ(displayed(), "+0panel");

    // A one-frame set stops it.
    auto& lone = add({mipmapped("+0door", 16)});
    select(lone, "+0door");
    // Switching to a model whose selection is a one-frame set stops playback.
    controller->setModel(&lone);
    EXPECT_FALSE(controller->isPlaying());
}

TEST_F(QuickLookPlaybackTest, APinnedFrameIsDroppedForAnotherTexture) {
    auto& model = panels();
    select(model, "+0panel");
    controller->setModel(&model);
    model.setSearchText(QStringLiteral("+0panel"));
    // The next frame, "+1panel", is filtered out, so stepping pins it rather than selecting a
    // hidden lump.
    controller->stepFrame(1);
    EXPECT_EQ(controller->pinnedFrame(), named(model, "+1panel").id());
    EXPECT_EQ(displayed(), "+1panel");
    model.setSearchText(QString());
    select(model, "wall");
    // Selecting another texture drops the pin and displays that texture.
    EXPECT_FALSE(controller->pinnedFrame());
    EXPECT_EQ(displayed(), "wall");
}

TEST_F(QuickLookPlaybackTest, AFrameThatLeftTheContainerShowsNothingForItsTurn) {
    auto& model = panels();
    select(model, "+0panel");
    controller->setModel(&model);
    controller->setPlaying(true);
    // Deleting "+1panel" while playing leaves "+0panel", "+2panel" and "+3panel", so one tick from
    // "+0panel" shows "+2panel".
    model.deleteLumps({named(model, "+1panel").id()});
    // The index was rebuilt without it: the sequence has three frames left.
    controller->fireClockForTesting();
    EXPECT_EQ(displayed(), "+2panel");
}

TEST_F(QuickLookPlaybackTest, TheClockWaitsTheGamesFrameDuration) {
    // The frame duration depends on the game: 200 ms for "quake" and 100 ms for "halflife".
    for (const auto& [game, milliseconds] : std::vector<std::pair<std::string, int>>{{"quake", 200}, {"halflife", 100}}) {
        auto& model = add({mipmapped("+0fan", 16), mipmapped("+1fan", 16)}, game);
        select(model, "+0fan");
        controller->setModel(&model);
        controller->setPlaying(true);
        // The clock is found as the controller's QTimer child.
        const auto* clock = controller->findChild<QTimer*>();
        ASSERT_NE(clock, nullptr);
        EXPECT_EQ(clock->interval(), milliseconds) << game;
        // The clock fires once per start rather than repeating, and uses the precise timer type.
        EXPECT_TRUE(clock->isSingleShot());
        EXPECT_EQ(clock->timerType(), Qt::PreciseTimer);
        controller->setPlaying(false);
    }
}
