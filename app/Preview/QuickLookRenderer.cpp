/*
 * Turns the preview controller's state into images. Each controller change schedules one queued
 * refresh, which rebuilds three keys: the still render, the liquid warp and the sky layers. A key
 * that differs from the last one raises that job's generation and restarts the job. The pixel work
 * runs in the background on values captured by copy, and each result handler drops results whose
 * generation has since moved on. The warp repeats itself through a single-shot timer started after
 * each frame is shown, and every stored result is announced through changed().
 */
#include "Preview/QuickLookRenderer.h"

#include "Document/BackgroundWork.h"
#include "Document/DocumentModel.h"
#include "Preview/QuickLookController.h"
#include "Support/WorkQueues.h"

#include <QTimer>

#include <algorithm>

namespace texelforge {

using radidu::Lump;
using radidu::UUID;

namespace {

std::optional<std::string> profileID(const QuickLookController& controller) {
    if (!controller.model()) return std::nullopt;
    return controller.model()->profile().id();
}

int heldLevel(const radidu::MipTexture& texture, int level) {
    // Keeps the requested level inside the texture's mips: with 4 mips, level 7 gives 3. Callers
    // check that mips is non-empty before calling.
    return std::clamp(level, 0, static_cast<int>(texture.mips.size()) - 1);
}

} // namespace

QuickLookRenderer::QuickLookRenderer(QuickLookController& controller, QObject* parent)
    : QObject(parent), controller_(&controller), warpTimer_(new QTimer(this)) {
    warpTimer_->setSingleShot(true);
    warpTimer_->setTimerType(Qt::PreciseTimer);
    warpTimer_->setInterval(warpPause);
    // The lambda reads warpGeneration_ when the timer fires, so a timeout left over from an
    // earlier warp still finds a warp_ of the current generation.
    connect(warpTimer_, &QTimer::timeout, this, [this] { nextWarpFrame(warpGeneration_); });
    connect(&controller, &QuickLookController::changed, this, &QuickLookRenderer::scheduleKeys);
    // The keys are built once at construction, so the jobs start without waiting for a first
    // change signal.
    refreshKeys();
}

QuickLookRenderer::~QuickLookRenderer() = default;

// Keys

RenderKey QuickLookRenderer::renderKey(const QuickLookController& controller) {
    RenderKey key;
    DocumentModel* model = controller.model();
    const auto& lump = controller.lump();
    // The shown lump comes first. Each frame of its sequence that the container holds is then
    // added once, so the shown lump is never listed twice.
    if (lump) key.lumps.push_back(*lump);
    if (model) {
        if (const auto sequence = controller.sequence()) {
            for (const UUID& id : sequence->lumpIDs()) {
                const Lump* frame = model->container().lump(id);
                if (!frame) continue;
                const bool seen = std::any_of(key.lumps.begin(), key.lumps.end(),
                                              [&id](const Lump& earlier) { return earlier.id() == id; });
                if (!seen) key.lumps.push_back(*frame);
            }
        }
    }
    key.level = controller.mipLevel();
    key.offset = controller.isOffset() && controller.canOffset();
    key.darkened = controller.showsFullbrights() && controller.canShowFullbrights();
    key.light = controller.lightKey();
    key.profileID = profileID(controller);
    const auto background = controller.currentBackground();
    if (background && controller.showsBackground()) key.background = background->lump;
    if (background)
        key.backgroundGame = background->profile->id() + " " + background->fileName.value_or(QString()).toStdString();
    // Tiling renders a 3 by 3 grid; otherwise the grid is 1 by 1.
    const std::int64_t tiles = controller.isTiled() ? 3 : 1;
    key.tiles = {tiles, tiles};
    if (const auto layout = controller.decalLayout()) key.walls = std::array{layout->columns, layout->rows};
    if (controller.showsBackground() && model)
        key.floorLight = controller.backgroundRendering(*model, background).lighting();
    return key;
}

namespace {
// The warp and sky keys share this builder. active is true only while playing a texture of the
// matching kind, and the sky is always untiled.
WarpKey motionKey(const QuickLookController& controller, bool active, bool tiled) {
    WarpKey key;
    if (const auto& lump = controller.lump()) {
        key.lump = lump->id();
        key.payload = lump->payload();
    }
    key.level = controller.mipLevel();
    key.active = active;
    key.offset = controller.isOffset();
    key.tiled = tiled;
    key.light = controller.lightKey();
    key.profileID = profileID(controller);
    return key;
}
} // namespace

WarpKey QuickLookRenderer::warpKey(const QuickLookController& controller) {
    return motionKey(controller, controller.isPlaying() && controller.isLiquid(), controller.isTiled());
}

WarpKey QuickLookRenderer::skyKey(const QuickLookController& controller) {
    return motionKey(controller, controller.isPlaying() && controller.isSky(), false);
}

void QuickLookRenderer::scheduleKeys() {
    // Many change signals within one turn of the event loop lead to a single refresh.
    if (keysScheduled_) return;
    keysScheduled_ = true;
    QMetaObject::invokeMethod(this, &QuickLookRenderer::refreshKeys, Qt::QueuedConnection);
}

void QuickLookRenderer::refreshKeys() {
    // The flag is cleared first, so a change signaled during this refresh schedules another one.
    keysScheduled_ = false;
    if (!controller_) return;
    auto render = renderKey(*controller_);
    // An unchanged key starts no work and keeps the current images.
    if (render != renderKey_) {
        renderKey_ = std::move(render);
        ++renderGeneration_;
        this->render();
    }
    auto warp = warpKey(*controller_);
    if (warp != warpKey_) {
        warpKey_ = std::move(warp);
        ++warpGeneration_;
        runWarp();
    }
    auto sky = skyKey(*controller_);
    if (sky != skyKey_) {
        skyKey_ = std::move(sky);
        ++skyGeneration_;
        prepareSky();
    }
}

// The still render

void QuickLookRenderer::render() {
    const QuickLookController& controller = *controller_;
    DocumentModel* model = controller.model();
    // Without a model, every still image is cleared and the change is announced.
    if (!model) {
        images_.clear();
        backgroundImage_.reset();
        emit changed();
        return;
    }
    const RenderKey key = *renderKey_;
    const auto rendering = controller.rendering(*model);
    const std::optional<double> darkened =
        key.darkened ? std::optional(PreviewImages::darkenedBrightness) : std::nullopt;
    // Starts a background search when one is wanted, none is known yet, and it is not already
    // known to be missing. The search can change the controller and so trigger another refresh.
    if (controller.showsBackground() && !controller.currentBackground() && !controller.isBackgroundMissing())
        controller_->findBackground();
    const auto background = controller.currentBackground();
    const auto backgroundRendering = controller.backgroundRendering(*model, background);
    std::optional<radidu::SurfaceKind> backgroundKind;
    if (key.background) backgroundKind = backgroundRendering.profile().classify(key.background->facts());
    std::optional<radidu::MipTexture> shown;
    if (controller.lump() && controller.lump()->mipTexture()) shown = *controller.lump()->mipTexture();

    struct Result {
        PreviewImages::Images images;
        std::optional<QImage> background;
    };
    // The generation is captured now; if a newer render starts before this one finishes, its
    // result is dropped.
    const std::int64_t generation = renderGeneration_;
    runInBackground(
        WorkQueues::userInitiated(), QPointer<QuickLookRenderer>(this),
        [key, rendering, darkened, backgroundRendering, backgroundKind, shown] {
            Result result;
            result.images = PreviewImages::stills(key.lumps, rendering, key.level, key.offset, darkened);
            const auto* wall = key.background ? key.background->mipTexture() : nullptr;
            // The background image is made only when the wall has a mip texture, its surface kind
            // is known and the shown lump has a mip texture.
            if (wall && backgroundKind && shown)
                result.background = PreviewImages::background(*wall, *backgroundKind, backgroundRendering, key.level,
                                                               *shown, key.tiles, key.walls);
            return result;
        },
        [this, generation](Result result) {
            if (generation != renderGeneration_) return;
            images_ = std::move(result.images);
            backgroundImage_ = std::move(result.background);
            emit changed();
        },
        [] {});
}

// The liquid warp

void QuickLookRenderer::runWarp() {
    // Any earlier warp is always torn down first, so stopping playback or switching away from a
    // liquid ends the loop. The frame count also starts again from zero.
    warpTimer_->stop();
    warp_.reset();
    warpFrames_ = 0;
    const QuickLookController& controller = *controller_;
    DocumentModel* model = controller.model();
    const auto& lump = controller.lump();
    const auto* texture = lump ? lump->mipTexture() : nullptr;
    const auto liquid = model ? model->profile().liquidWarp() : std::nullopt;
    if (!controller.isPlaying() || !controller.isLiquid() || !liquid || !texture || texture->mips.empty()) {
        // changed() is emitted only if there was a warped image to remove.
        if (warpedImage_) {
            warpedImage_.reset();
            emit changed();
        }
        return;
    }
    const auto& level = texture->mips[static_cast<std::size_t>(heldLevel(*texture, controller.mipLevel()))];
    radidu::IndexedImage source = controller.isOffset() ? level.offsetByHalf() : level;
    const auto kind = model->profile().classify(lump->facts());
    const radidu::Palette palette = controller.rendering(*model).palette(*texture, kind);
    const std::int64_t tiles = controller.isTiled() ? 3 : 1;
    // The scale is derived from the source, the tile count and PreviewImages::warpMaxSide.
    const std::int64_t scale = radidu::LiquidWarp::scale(source, tiles, PreviewImages::warpMaxSide);
    // The start time is fixed here, and each frame's time is measured in seconds from it.
    warp_ = Warp{std::move(source), palette, *liquid, scale, tiles, std::chrono::steady_clock::now()};
    nextWarpFrame(warpGeneration_);
}

void QuickLookRenderer::nextWarpFrame(std::int64_t generation) {
    // Does nothing for a timeout or call from a warp that has since been replaced or torn down.
    if (!warp_ || generation != warpGeneration_) return;
    // The warp is copied so that the background work never touches warp_.
    const Warp warp = *warp_;
    const double time = std::chrono::duration<double>(std::chrono::steady_clock::now() - warp.start).count();
    runInBackground(
        WorkQueues::userInitiated(), QPointer<QuickLookRenderer>(this),
        [warp, time] {
            return PreviewImages::warpFrame(warp.source, warp.palette, warp.warp, time, warp.scale, warp.tiles);
        },
        [this, generation](std::optional<QImage> frame) {
            if (generation != warpGeneration_) return;
            warpedImage_ = std::move(frame);
            ++warpFrames_;
            emit changed();
            // The pause counts from the frame shown: a slow frame delays the next.
            warpTimer_->start();
        },
        [] {});
}

// The sky layers

void QuickLookRenderer::prepareSky() {
    const QuickLookController& controller = *controller_;
    DocumentModel* model = controller.model();
    const auto& lump = controller.lump();
    const auto* texture = lump ? lump->mipTexture() : nullptr;
    const auto scroll = model ? model->profile().skyScroll() : std::nullopt;
    // Like runWarp, this clears and announces the layers whenever playback, the sky kind, the
    // profile's scroll or the mips are missing.
    if (!controller.isPlaying() || !controller.isSky() || !scroll || !texture || texture->mips.empty()) {
        if (skyLayers_) {
            skyLayers_.reset();
            emit changed();
        }
        return;
    }
    const auto& source = texture->mips[static_cast<std::size_t>(heldLevel(*texture, controller.mipLevel()))];
    const auto kind = model->profile().classify(lump->facts());
    const radidu::Palette palette = controller.rendering(*model).palette(*texture, kind);
    const bool offset = controller.isOffset();
    const std::int64_t generation = skyGeneration_;
    runInBackground(
        WorkQueues::userInitiated(), QPointer<QuickLookRenderer>(this),
        [source, palette, scroll, offset] { return PreviewImages::skyLayers(source, palette, *scroll, offset); },
        [this, generation](std::optional<SkyLayerImages> layers) {
            if (generation != skyGeneration_) return;
            // The layers are stamped with the time they reach the main thread, so the scroll
            // counts from when they are shown, not from when they were requested.
            if (layers) layers->start = std::chrono::steady_clock::now();
            skyLayers_ = std::move(layers);
            emit changed();
        },
        [] {});
}

} // namespace texelforge
