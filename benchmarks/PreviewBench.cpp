// The preview of a WAD of 4,096 textures of 64×64 at 860 × 640 points: from the request (the directory read,
// the game chosen, the content made) to the tiles in view rendered on the pool and drawn, as the PNG command
// does it. Time per preview, at one and at two pixels per point. And the preview of a directory of a million
// entries (ManyEntriesWAD.h) at one pixel per point, plain lumps (0) and small textures (1), each of which
// is classified, grouped and checked.

#include "PreviewViewController.h"
#include "Previewer.h"

#include "ManyEntriesWAD.h"
#include "ManyTexturesWAD.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <exception>
#include <filesystem>

namespace {

// Widgets need an application; the benchmark runs without a display.
void application() {
    static int argc = 1;
    static char name[] = "PreviewBench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication instance(argc, argv);
}

const benchsupport::ManyTexturesWAD& fixture() {
    static const benchsupport::ManyTexturesWAD instance("texelforge-previewbench-");
    return instance;
}

const benchsupport::ManyEntriesWAD& manyEntries(bool textures) {
    static const benchsupport::ManyEntriesWAD lumps("texelforge-previewbench-lumps-", false);
    static const benchsupport::ManyEntriesWAD small("texelforge-previewbench-textures-", true);
    return textures ? small : lumps;
}

// One preview drawn, as the PNG command does it; false when it failed.
bool preview(benchmark::State& state, const std::filesystem::path& wad, qreal scale) {
    texelforge::PreviewViewController preview;
    preview.setAttribute(Qt::WA_DontShowOnScreen);
    preview.resize(texelforge::PreviewViewController::preferredContentSize);
    preview.setScaleOverride(scale);
    QElapsedTimer timer;
    timer.start();
    std::exception_ptr failure;
    preview.preparePreviewOfFile(wad, [&failure](std::exception_ptr error) { failure = error; });
    if (failure) {
        state.SkipWithError("the preview failed");
        return false;
    }
    preview.show();
    const auto image = texelforge::Previewer::snapshot(preview, scale);
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    if (!image) state.SkipWithError("no picture");
    return image.has_value();
}

void BM_PreviewOfAMillionEntries(benchmark::State& state) {
    application();
    const auto& f = manyEntries(state.range(0) != 0);
    for (auto _ : state)
        if (!preview(state, f.wad, 1)) break;
    state.counters["s_per_entry"] = benchmark::Counter(static_cast<double>(benchsupport::ManyEntriesWAD::entries),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_PreviewOfAMillionEntries)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PreviewOf4096Textures(benchmark::State& state) {
    application();
    const auto& f = fixture();
    const qreal scale = static_cast<qreal>(state.range(0));
    for (auto _ : state)
        if (!preview(state, f.wad, scale)) break;
}
BENCHMARK(BM_PreviewOf4096Textures)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
