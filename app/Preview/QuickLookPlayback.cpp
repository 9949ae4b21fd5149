// The animation members of the preview controller: the sequence of the shown texture, the frames that
// can be played, the frame on screen, the clock, and what starts, restarts and stops playback.

#include "Preview/QuickLookController.h"

#include "Document/DocumentModel.h"
#include "Style/Beep.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace texelforge {

using radidu::AnimationFrame;
using radidu::Lump;
using radidu::UUID;

namespace {
// Keeps only the slots that hold a frame, in slot order, so empty slots leave no gaps: slots [a,
// empty, c] give [a, c].
std::vector<UUID> existing(const radidu::AnimationIndex::Sequence::Slots& frameSlots) {
    std::vector<UUID> ids;
    for (const auto& entry : frameSlots) {
        if (entry) ids.push_back(*entry);
    }
    return ids;
}
} // namespace

// Gives nothing when there is no model, when the profile has no animation frame duration, or when
// no lump is shown. Otherwise it returns a copy of the sequence the shown lump belongs to.
std::optional<QuickLookController::Sequence> QuickLookController::sequence() const {
    if (!model_ || !model_->profile().animationFrameDuration() || !lump_) return std::nullopt;
    const Sequence* found = model_->animations().sequence(lump_->id());
    if (!found) return std::nullopt;
    return *found;
}

// While stopped, the variant comes from the pinned frame, or from the shown lump if no frame is
// pinned, as long as that id is a known animation frame. Otherwise variant_ is kept if the
// sequence has it or has no variants at all; failing both, the sequence's first variant is used.
QuickLookController::Variant QuickLookController::shownVariant() const {
    const auto shown = sequence();
    if (!shown) return variant_;
    if (!isPlaying_) {
        std::optional<UUID> id = pinnedFrame_;
        if (!id && lump_) id = lump_->id();
        if (id) {
            if (const auto frame = model_->animations().frame(*id)) return frame->variant;
        }
    }
    const auto variants = shown->variants();
    if (std::find(variants.begin(), variants.end(), variant_) != variants.end() || variants.empty())
        return variant_;
    return variants.front();
}

std::vector<UUID> QuickLookController::playableFrames() const {
    const auto shown = sequence();
    if (!shown) return {};
    return existing(shown->frames(shownVariant()));
}

std::optional<Lump> QuickLookController::displayedLump() const {
    if (!model_) return std::nullopt;
    if (isPlaying_) {
        const auto frames = playableFrames();
        if (frames.empty()) return lump_;
        const auto count = static_cast<std::int64_t>(frames.size());
        // The double modulo keeps the index in range even if the sum were negative. For example,
        // with playbackStart_ 2, tick_ 5 and 3 frames, (7 % 3 + 3) % 3 = 1, so frames[1] is shown.
        const auto index = static_cast<std::size_t>(((playbackStart_ + tick_) % count + count) % count);
        const Lump* frame = model_->container().lump(frames[index]);
        // A frame id that the container no longer holds gives no lump at all, rather than falling
        // back to lump_.
        if (!frame) return std::nullopt;
        return *frame;
    }
    if (pinnedFrame_) {
        if (const Lump* pinned = model_->container().lump(*pinnedFrame_)) return *pinned;
    }
    return lump_;
}

std::optional<QString> QuickLookController::stillFrameNote() const {
    const auto shown = sequence();
    // Liquids and skies move without frames, so they never get a still note.
    if (!shown || isLiquid() || isSky()) return std::nullopt;
    if (shown->cycle == AnimationFrame::Cycle::random)
        //: Quick Look: Half-Life's -0…-9 textures, variants the game picks per face of a map
        return tr("Random tiles: no animation");
    if (playableFrames().size() >= 2) return std::nullopt;
    //: Quick Look: an animation frame set with a single frame
    const QString oneFrame = tr("One frame: nothing to play");
    if (shown->variants().size() < 2) return oneFrame;
    // The switch note is used only when there are at least two variants and neither the normal nor
    // the alternate set has more than one frame.
    if (existing(shown->normal).size() > 1 || existing(shown->alternate).size() > 1) return oneFrame;
    //: Quick Look: a texture with one normal and one triggered frame
    return tr("Switch: two states, no animation");
}

void QuickLookController::togglePlaying() {
    // Liquids and skies toggle without the frame checks. Any other texture beeps unless it has a
    // non-random sequence with at least two playable frames.
    if (isLiquid() || isSky()) return setPlaying(!isPlaying_);
    const auto shown = sequence();
    if (!shown || shown->cycle == AnimationFrame::Cycle::random || playableFrames().size() < 2)
        return Beep::sound();
    setPlaying(!isPlaying_);
}

void QuickLookController::setPlaying(bool playing) {
    if (playing == isPlaying_) return;
    if (playing) {
        // restartPlayback runs while isPlaying_ is still false and pinnedFrame_ is still set. That
        // matters because playableFrames() goes through shownVariant(), which takes the variant
        // from the pinned frame only while stopped. Clearing the pin or setting isPlaying_ first
        // would compute the start index in the wrong variant.
        std::optional<UUID> start = pinnedFrame_;
        if (!start && lump_) start = lump_->id();
        restartPlayback(start);
        assign(pinnedFrame_, std::optional<UUID>(), &QuickLookController::pinnedFrameChanged);
        assign(isPlaying_, true, &QuickLookController::playingChanged);
        startClock();
        return;
    }
    // The frame on screen is read before stopPlayback, because displayedLump() picks from the
    // ticking frames only while isPlaying_ is true. showFrame then keeps that same frame in view
    // once stopped.
    std::optional<UUID> onScreen;
    if (const auto displayed = displayedLump()) onScreen = displayed->id();
    stopPlayback();
    if (onScreen) showFrame(*onScreen);
}

void QuickLookController::restartPlayback(const std::optional<UUID>& from) {
    if (from && model_) {
        if (const auto frame = model_->animations().frame(*from))
            assign(variant_, frame->variant, &QuickLookController::variantChanged);
    }
    const auto shown = sequence();
    // playbackBase_ records which sequence the ticks belong to, so that selectionChanged can tell
    // when the selection moved to another sequence.
    playbackBase_ = shown ? std::optional(shown->id()) : std::nullopt;
    playbackStart_ = 0;
    if (from) {
        const auto frames = playableFrames();
        if (const auto found = std::find(frames.begin(), frames.end(), *from); found != frames.end())
            playbackStart_ = found - frames.begin();
    }
    setTick(0);
}

void QuickLookController::startClock() {
    if (!model_) return;
    const auto duration = model_->profile().animationFrameDuration();
    if (!duration) return;
    clock_->stop();
    // Seconds become whole milliseconds: 0.1 gives 100.
    clock_->setInterval(static_cast<int>(std::lround(*duration * 1000)));
    clock_->start();
}

void QuickLookController::clockFired() {
    // Measured anew from now: a late tick delays the ones after it, nothing catches up.
    setTick(tick_ + 1);
    // The clock is started again if it was stopped while still playing, as fireClockForTesting
    // does before calling here.
    if (isPlaying_ && !clock_->isActive()) clock_->start();
}

bool QuickLookController::isClockRunning() const {
    return clock_->isActive();
}

// Runs one tick at once, and only while the clock is active.
bool QuickLookController::fireClockForTesting() {
    if (!clock_->isActive()) return false;
    clock_->stop();
    clockFired();
    return true;
}

void QuickLookController::setTick(std::int64_t tick) {
    assign(tick_, tick, &QuickLookController::tickChanged);
}

void QuickLookController::stopPlayback() {
    clock_->stop();
    assign(isPlaying_, false, &QuickLookController::playingChanged);
}

void QuickLookController::stepFrame(int step) {
    const auto shown = sequence();
    if (!shown || playableFrames().size() <= 1) return Beep::sound();
    setPlaying(false);
    // The frames are read again after setPlaying(false), since stopping can change which variant
    // shownVariant() gives. Example: 4 frames, current index 0, step -1 gives (0 + (-1) + 4) % 4 =
    // 3, the last frame.
    const auto frames = playableFrames();
    const auto current = displayedLump();
    if (!current) return;
    const auto found = std::find(frames.begin(), frames.end(), current->id());
    if (found == frames.end()) return;
    const auto count = static_cast<std::int64_t>(frames.size());
    const auto index = ((found - frames.begin()) + step % count + count) % count;
    showFrame(frames[static_cast<std::size_t>(index)]);
}

void QuickLookController::showFrame(const UUID& frame) {
    if (!model_) return;
    const auto& visible = model_->visibleLumps();
    const bool shown =
        std::any_of(visible.begin(), visible.end(), [&frame](const Lump& lump) { return lump.id() == frame; });
    // A frame that is not among the visible lumps cannot be selected in the grid, so it is pinned
    // instead.
    if (!shown) {
        assign(pinnedFrame_, std::optional(frame), &QuickLookController::pinnedFrameChanged);
        return;
    }
    assign(pinnedFrame_, std::optional<UUID>(), &QuickLookController::pinnedFrameChanged);
    // The model is held through a QPointer so that the reveal is skipped if the model is deleted
    // while setSelection runs.
    QPointer<DocumentModel> model = model_;
    model->setSelection({frame});
    if (model) model->gridCommands().send(GridCommand::reveal(frame));
}

void QuickLookController::selectVariant(Variant variant) {
    assign(variant_, variant, &QuickLookController::variantChanged);
    // Playback stops when the new variant leaves fewer than two playable frames, or when the
    // sequence is missing or random. Liquids and skies are exempt.
    if (isPlaying_ && !isLiquid() && !isSky()) {
        const auto shown = sequence();
        if (!shown || shown->cycle == AnimationFrame::Cycle::random || playableFrames().size() < 2)
            stopPlayback();
    }
    if (isPlaying_) return;
    if (const auto shown = sequence()) {
        const auto frames = existing(shown->frames(variant));
        if (!frames.empty()) showFrame(frames.front());
    }
}

void QuickLookController::selectionChanged() {
    // The pin is dropped as soon as the selection moves to any lump other than the pinned one.
    if (pinnedFrame_ && (!lump_ || *pinnedFrame_ != lump_->id()))
        assign(pinnedFrame_, std::optional<UUID>(), &QuickLookController::pinnedFrameChanged);
    if (!isPlaying_) return;
    const auto shown = sequence();
    // When the selection moves into another sequence, playback restarts from the newly selected
    // lump.
    if (shown && (!playbackBase_ || *playbackBase_ != shown->id()))
        restartPlayback(lump_ ? std::optional(lump_->id()) : std::nullopt);
    if (!shown) return;
    if (isLiquid() || isSky()) return;
    // Playback continues only for liquids, skies, and timed sequences with at least two playable
    // frames; everything else stops.
    if (shown->cycle == AnimationFrame::Cycle::timed && playableFrames().size() >= 2) return;
    stopPlayback();
}

} // namespace texelforge
