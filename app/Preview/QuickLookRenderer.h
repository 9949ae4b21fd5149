#pragma once
// The preview's three rendering jobs and the images they last made: the still images of the shown texture
// and its animation frames with the wall behind them, a liquid's warp frames (the next one 33 ms after
// each is shown), and a sky's two layers. Each job is keyed: after the controller's or its model's
// signals, once per turn of the event loop, the keys are made again; a new key raises the job's generation
// and starts it anew, and a result of an older generation is dropped. The pixel work runs on copies on
// WorkQueues::userInitiated(). Main thread; throws nothing.

#include "Preview/PreviewImages.h"
#include "Preview/RenderKey.h"
#include "Preview/SkyLayerImages.h"
#include "Preview/WarpKey.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <optional>

class QTimer;

namespace texelforge {

class QuickLookController;

class QuickLookRenderer : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds warpPause{33};

    explicit QuickLookRenderer(QuickLookController& controller, QObject* parent = nullptr);
    ~QuickLookRenderer() override;

    // The keys as the controller's state gives them now.
    static RenderKey renderKey(const QuickLookController& controller);
    static WarpKey warpKey(const QuickLookController& controller);
    static WarpKey skyKey(const QuickLookController& controller);

    const PreviewImages::Images& images() const { return images_; }
    const std::optional<QImage>& warpedImage() const { return warpedImage_; }
    const std::optional<SkyLayerImages>& skyLayers() const { return skyLayers_; }
    const std::optional<QImage>& backgroundImage() const { return backgroundImage_; }

    // The keys the jobs run with, and how often each job was started.
    const std::optional<RenderKey>& currentRenderKey() const { return renderKey_; }
    std::int64_t renderGeneration() const { return renderGeneration_; }
    std::int64_t warpGeneration() const { return warpGeneration_; }
    std::int64_t skyGeneration() const { return skyGeneration_; }
    // Warp frames computed and shown since the warp last started.
    std::int64_t warpFrames() const { return warpFrames_; }

    // Makes the keys again now, rather than on the next turn of the event loop.
    void refreshKeys();

signals:
    // One of the four images changed.
    void changed();

private:
    void scheduleKeys();
    void render();
    void runWarp();
    void nextWarpFrame(std::int64_t generation);
    void prepareSky();

    QPointer<QuickLookController> controller_;
    bool keysScheduled_ = false;
    std::optional<RenderKey> renderKey_;
    std::optional<WarpKey> warpKey_;
    std::optional<WarpKey> skyKey_;
    std::int64_t renderGeneration_ = 0;
    std::int64_t warpGeneration_ = 0;
    std::int64_t skyGeneration_ = 0;
    std::int64_t warpFrames_ = 0;

    PreviewImages::Images images_;
    std::optional<QImage> warpedImage_;
    std::optional<SkyLayerImages> skyLayers_;
    std::optional<QImage> backgroundImage_;

    // The running warp: what each frame is made from.
    struct Warp {
        radidu::IndexedImage source;
        radidu::Palette palette;
        radidu::LiquidWarp warp;
        std::int64_t scale = 1;
        std::int64_t tiles = 1;
        std::chrono::steady_clock::time_point start;
    };
    std::optional<Warp> warp_;
    QTimer* warpTimer_;
};

} // namespace texelforge
