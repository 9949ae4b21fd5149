// Replace All on the main thread: 4,000 pasted textures whose names all exist in a 4,000-texture WAD, each
// replacing the texture of its name (the insertion, its conflicts, the answer for all, and the edit applied
// with its derived state). The budget is 50 ms.

#include "Document/DocumentModel.h"
#include "Document/WADDocument.h"
#include "Support/WorkQueues.h"

#include "RADIdu/Games/GameProfileRegistry.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace texelforge;

namespace {

constexpr int textureCount = 4000;

// Names in mixed case, so that matching goes through lower-casing; `shade` sets the pixels.
std::vector<radidu::Lump> textures(bool upperCase, std::uint8_t shade) {
    std::vector<radidu::Lump> lumps;
    lumps.reserve(textureCount);
    for (int t = 0; t < textureCount; ++t) {
        std::vector<radidu::IndexedImage> mips;
        for (int level = 0; level < 4; ++level) {
            const std::int64_t side = 16 >> level;
            mips.emplace_back(side, side,
                              std::vector<std::uint8_t>(static_cast<std::size_t>(side * side), shade));
        }
        lumps.emplace_back((upperCase ? "WALL_" : "wall_") + std::to_string(t),
                           radidu::MipTexture(std::move(mips)));
    }
    return lumps;
}

struct Fixture {
    QTemporaryDir settings;
    std::unique_ptr<DocumentModel> model;
    std::vector<radidu::Lump> pasted = textures(true, 9);

    Fixture() {
        // The model reads its settings; keep the user's own out of it.
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        const auto profile = radidu::GameProfileRegistry::standard().profile("quake");
        auto document = std::make_shared<WADDocument>(std::nullopt, profile);
        document->setStorage(radidu::TextureContainer(textures(false, 3), "wad2", "quake"));
        model = std::make_unique<DocumentModel>(document);
    }
};

Fixture& fixture() {
    static Fixture made;
    return made;
}

void BM_ReplaceAll4000Into4000(benchmark::State& state) {
    auto& f = fixture();
    std::int64_t replaced = 0;
    for (auto _ : state) {
        f.model->insert(f.pasted, QStringLiteral("Paste"),
                        [&](std::optional<std::int64_t> count) { replaced = count.value_or(-1); });
        f.model->resolveConflict(ConflictChoice::replace, true);
        state.PauseTiming();
        // What the edit started in the background is not the main thread's time.
        WorkQueues::userInitiated().waitForDone();
        WorkQueues::utility().waitForDone();
        state.ResumeTiming();
    }
    state.counters["replaced"] = static_cast<double>(replaced);
    state.counters["textures"] = static_cast<double>(f.model->container().lumps.size());
}
BENCHMARK(BM_ReplaceAll4000Into4000)->Unit(benchmark::kMillisecond);

} // namespace
