// The missing textures pane's look-up: 500 names the maps use that the WAD lacks, found in 8 other open
// WADs of 4,096 textures each (half of the names somewhere among them), and grouped by the WAD that has
// each. The pane does this on every rebuild, on the main thread; the budget is 16 ms.

#include "Document/DocumentModel.h"
#include "Document/OpenDocuments.h"
#include "Document/WADDocument.h"
#include "Maps/MissingTexturesView.h"

#include "RADIdu/Games/GameProfileRegistry.h"

#include "QuietApplication.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace texelforge;

namespace {

constexpr int windows = 8;
constexpr int texturesPerWAD = 4096;
constexpr int missingNames = 500;

std::shared_ptr<WADDocument> document(std::vector<radidu::Lump> lumps) {
    const auto profile = radidu::GameProfileRegistry::standard().profile("quake");
    auto made = std::make_shared<WADDocument>(std::nullopt, profile);
    made->setStorage(radidu::TextureContainer(std::move(lumps), "wad2", "quake"));
    return made;
}

radidu::Lump texture(const std::string& name) {
    std::vector<radidu::IndexedImage> mips;
    mips.emplace_back(16, 16, std::vector<std::uint8_t>(256, 1));
    return radidu::Lump(radidu::UUID(), name, radidu::MipTexture(std::move(mips)));
}

struct Fixture {
    QTemporaryDir settings;
    OpenDocuments open;
    std::vector<std::unique_ptr<DocumentModel>> models;
    std::vector<radidu::MapUsage::Missing> missing;

    Fixture() {
        benchsupport::quietApplication("AppMissingBench");
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        models.push_back(std::make_unique<DocumentModel>(document({texture("present")})));
        for (int w = 0; w < windows; ++w) {
            std::vector<radidu::Lump> lumps;
            for (int t = 0; t < texturesPerWAD; ++t)
                lumps.push_back(texture((t % 3 == 0 ? "Wall_" : "metal") + std::to_string(w) + "_" + std::to_string(t)));
            models.push_back(std::make_unique<DocumentModel>(document(std::move(lumps))));
        }
        for (const auto& model : models)
            open.registerModel(*model);
        // Every other name is in one of the WADs, spread over all of them.
        for (int m = 0; m < missingNames; ++m) {
            const int w = m % windows;
            const std::string name = m % 2 == 0 ? "WALL_" + std::to_string(w) + "_" + std::to_string((m * 3) % texturesPerWAD)
                                                : "nowhere" + std::to_string(m);
            missing.push_back({name, {0}});
        }
    }
};

void BM_MissingSourcesAndGroups(benchmark::State& state) {
    static Fixture fixture;
    std::size_t found = 0;
    std::size_t groups = 0;
    for (auto _ : state) {
        const auto sources = MissingTexturesView::sources(*fixture.models.front(), fixture.open, fixture.missing);
        const auto grouped = MissingTexturesView::groups(fixture.missing, sources, fixture.open);
        found = sources.size();
        groups = grouped.size();
        benchmark::DoNotOptimize(grouped.data());
    }
    state.counters["found"] = static_cast<double>(found);
    state.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(BM_MissingSourcesAndGroups)->Unit(benchmark::kMillisecond);

} // namespace
