// The preview panel. One warp frame of a 256 × 256 liquid as the canvas gets it (the warp, the palette and
// the image): untiled at scale 4 (1024 × 1024) and tiled 3 × 3 at scale 1 (768 × 768); the budget is 1 ms
// each. Playback: a 10-frame 256 × 256 animation in a shown 820 × 600 preview, ticked 600 times at a 60 Hz
// pace while the canvas paints; each tick's main-thread work (the tick, what follows from it, the repaint)
// must stay under 16.7 ms, and no tick may start a render. The counters "worst_ms" and "p99_ms" are the
// slowest and the 99th percentile tick; "renders" counts renders started by ticks.

#include "Document/DocumentModel.h"
#include "Document/WADDocument.h"
#include "Preview/CanvasContent.h"
#include "Preview/PreviewImages.h"
#include "Preview/QuickLookCanvas.h"
#include "Preview/QuickLookController.h"
#include "Preview/QuickLookRenderer.h"
#include "Preview/QuickLookView.h"
#include "Support/SettingsStore.h"
#include "Support/WorkQueues.h"

#include "RADIdu/Games/GameProfileRegistry.h"

#include "OffscreenApplication.h"

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace texelforge;

namespace {

constexpr std::int64_t side = 256;

// Called only by the playback benchmark, which needs widgets; the warp benchmark runs without
// creating the application.
void application() { benchsupport::offscreenApplication("AppQuickLookBench"); }

// Fills a square with palette indices below 224 that vary by position, row and seed; for size 256
// and seed 1, index 0 gives 13 and index 257 (row 1, column 1) gives (1799 + 3 + 13) % 224 = 23.
radidu::IndexedImage pattern(std::int64_t size, int seed) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size * size));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>((i * 7 + i / static_cast<std::size_t>(size) * 3 +
                                               static_cast<std::size_t>(seed) * 13) % 224);
    return radidu::IndexedImage(size, size, std::move(pixels));
}

// Four mip levels halving from `side`: 256, 128, 64 and 32, all from the same seed.
radidu::Lump texture(const std::string& name, int seed) {
    std::vector<radidu::IndexedImage> mips;
    for (int level = 0; level < 4; ++level)
        mips.push_back(pattern(side >> level, seed));
    return radidu::Lump(name, radidu::MipTexture(std::move(mips)));
}

// range(0) is the tile count; the scale comes from LiquidWarp::scale against
// PreviewImages::warpMaxSide, and each frame must be side × scale × tiles wide, e.g. 256 × 4 × 1 =
// 1024.
void BM_WarpFrame(benchmark::State& state) {
    const std::int64_t tiles = state.range(0);
    const auto profile = radidu::GameProfileRegistry::standard().resolve("quake");
    const radidu::IndexedImage source = pattern(side, 1);
    const std::int64_t scale = radidu::LiquidWarp::scale(source, tiles, PreviewImages::warpMaxSide);
    double time = 0;
    for (auto _ : state) {
        auto frame = PreviewImages::warpFrame(source, profile->palette(), *profile->liquidWarp(), time, scale, tiles);
        benchmark::DoNotOptimize(frame);
        // A missing or wrongly sized frame ends the run with an error instead of timing it.
        if (!frame || frame->width() != side * scale * tiles) return state.SkipWithError("no frame");
        // Advancing the warp time each iteration makes successive iterations draw different phases
        // rather than repeat one.
        time += 0.033;
    }
    state.counters["side"] = static_cast<double>(side * scale * tiles);
}
BENCHMARK(BM_WarpFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Alternates event processing with waiting on the user-initiated queue six times, so background
// work that posts results back, and the events those results cause, are applied before anything is
// measured.
void settle() {
    for (int i = 0; i < 6; ++i) {
        QCoreApplication::processEvents();
        WorkQueues::userInitiated().waitForDone();
        QCoreApplication::sendPostedEvents();
    }
}

void BM_PlaybackTicks(benchmark::State& state) {
    application();
    QTemporaryDir folder;
    // Settings go to an INI file in the temporary folder, keeping the user's own out of the run.
    SettingsStore store(std::make_unique<QSettings>(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat));
    const auto profile = radidu::GameProfileRegistry::standard().resolve("quake");
    std::vector<radidu::Lump> frames;
    // Ten frames named "+0anim" to "+9anim", each seeded differently so their pixels differ.
    for (int i = 0; i < 10; ++i)
        frames.push_back(texture("+" + std::to_string(i) + "anim", i));
    auto document = std::make_shared<WADDocument>(std::nullopt, profile, folder.path().toStdString());
    document->setStorage(radidu::TextureContainer(frames, "wad2", "quake"));
    document->setChosenGame("quake");
    DocumentModel model(document);
    model.setSelection({model.container().lumps.front().id()});

    QuickLookController controller(store);
    controller.setModel(&model);
    QuickLookView view(controller);
    view.resize(820, 600);
    view.show();
    settle();
    controller.setPlaying(true);
    settle();
    // Ticks are timed only once every frame is already rendered; otherwise the first ticks would
    // start renders and fail the render count.
    if (view.renderer().images().size() != frames.size()) return state.SkipWithError("frames not rendered");

    std::vector<double> ticks;
    std::int64_t renders = 0;
    const auto pace = std::chrono::microseconds(16667);
    for (auto _ : state) {
        ticks.clear();
        // The generation before the ticks; how much it grows over the 600 ticks is the number of
        // renders they started.
        const std::int64_t generation = view.renderer().renderGeneration();
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < 600; ++i) {
            // Sleeping until an absolute deadline that advances by 16,667 µs keeps the 60 Hz pace
            // without drift: a slow tick shortens the next sleep instead of delaying every later
            // tick.
            std::this_thread::sleep_until(next);
            next += pace;
            // Only the tick, the events it posts and the synchronous repaint are timed, not the
            // sleep.
            const auto began = std::chrono::steady_clock::now();
            controller.fireClockForTesting();
            QCoreApplication::processEvents();
            view.canvas().content().repaint();
            ticks.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
        }
        renders += view.renderer().renderGeneration() - generation;
    }
    // With one iteration of 600 ticks, the p99 index is 600 × 0.99 = 594, the sixth slowest, while
    // back() is the slowest.
    std::sort(ticks.begin(), ticks.end());
    state.counters["worst_ms"] = ticks.back();
    state.counters["p99_ms"] = ticks[static_cast<std::size_t>(static_cast<double>(ticks.size()) * 0.99)];
    state.counters["renders"] = static_cast<double>(renders);
    // Any render started by a tick marks the run as failed.
    if (renders > 0) state.SkipWithError("a tick started a render");
}
BENCHMARK(BM_PlaybackTicks)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
