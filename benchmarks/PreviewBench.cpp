// The preview of a WAD of 4,096 textures of 64×64 at 860 × 640 points: from the request (the directory read,
// the game chosen, the content made) to the tiles in view rendered on the pool and drawn, as the PNG command
// does it. Time per preview, at one and at two pixels per point.

#include "PreviewViewController.h"
#include "Previewer.h"

#include "ManyTexturesWAD.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <exception>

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

void BM_PreviewOf4096Textures(benchmark::State& state) {
    application();
    const auto& f = fixture();
    const qreal scale = static_cast<qreal>(state.range(0));
    for (auto _ : state) {
        texelforge::PreviewViewController preview;
        preview.setAttribute(Qt::WA_DontShowOnScreen);
        preview.resize(texelforge::PreviewViewController::preferredContentSize);
        preview.setScaleOverride(scale);
        QElapsedTimer timer;
        timer.start();
        std::exception_ptr failure;
        preview.preparePreviewOfFile(f.wad, [&failure](std::exception_ptr error) { failure = error; });
        if (failure) {
            state.SkipWithError("the preview failed");
            break;
        }
        preview.show();
        const auto image = texelforge::Previewer::snapshot(preview, scale);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (!image) state.SkipWithError("no picture");
    }
}
BENCHMARK(BM_PreviewOf4096Textures)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
