// The PNG export's background work (ExportController::write) of 1,000 textures of 128 × 128 random pixels
// without their mip levels into an empty folder: encoding ahead on the user-initiated pool against one
// texture after another. The pool should be at least 3 × as fast, and under 2 s.

#include "Support/WorkQueues.h"
#include "Transfer/ExportController.h"

#include "RADIdu/Games/GameProfileRegistry.h"

#include "QuietApplication.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <unistd.h>

using namespace texelforge;

namespace {

// The same 1,000 textures for every benchmark: seed 11 is fixed, and random() % 224 keeps each
// index within 0–223.
std::vector<radidu::Lump> textures() {
    std::mt19937 random(11);
    std::vector<radidu::Lump> lumps;
    for (int t = 0; t < 1000; ++t) {
        std::vector<radidu::IndexedImage> mips;
        for (int level = 0; level < 4; ++level) {
            // The four levels have sides 128, 64, 32 and 16.
            const std::int64_t side = 128 >> level;
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side * side));
            for (auto& pixel : pixels)
                pixel = static_cast<std::uint8_t>(random() % 224);
            mips.emplace_back(side, side, std::move(pixels));
        }
        lumps.emplace_back("TEX" + std::to_string(t), radidu::MipTexture(std::move(mips)));
    }
    return lumps;
}

// A null pool encodes one texture after another, and a pool encodes ahead on it. The textures and
// the rendering are made once, before timing starts.
void exportTextures(benchmark::State& state, QThreadPool* pool) {
    benchsupport::quietApplication("AppExportBench");
    const auto lumps = textures();
    const texelforgekit::TextureRendering rendering(radidu::GameProfileRegistry::standard().resolve("quake"));
    const auto folder =
        std::filesystem::temp_directory_path() / ("texelforge-exportbench-" + std::to_string(::getpid()));
    for (auto _ : state) {
        // The folder is emptied and remade outside the timing, so each export writes into an empty
        // folder and only the export is measured.
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        state.ResumeTiming();
        const auto failures = ExportController::write(lumps, folder, false, rendering, {}, pool);
        // A texture that failed marks the run as errored, so a partial export is not reported as a
        // whole one.
        if (!failures.empty()) state.SkipWithError("a texture failed");
    }
    // The folder is removed once, after the last iteration.
    std::filesystem::remove_all(folder);
}

void ExportOneAfterAnother(benchmark::State& state) {
    exportTextures(state, nullptr);
}
void ExportEncodingAhead(benchmark::State& state) {
    exportTextures(state, &WorkQueues::userInitiated());
}

} // namespace

BENCHMARK(ExportOneAfterAnother)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExportEncodingAhead)->Unit(benchmark::kMillisecond)->UseRealTime();
