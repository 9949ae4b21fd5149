// Refreshing a window's visible list (filter, sort, compare with the shown list) on a model of 10,000
// textures, sorted by name with and without animation groups, reversed, and with a search; the budget of a
// refresh sorted by name is 10 ms.

#include "Document/DocumentModel.h"
#include "Document/WADDocument.h"

#include "RADIdu/Games/GameProfileRegistry.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace texelforge;

namespace {

// Names as WADs have them: walls, liquids, skies, animation frames and see-through textures, numbered.
std::vector<radidu::Lump> textures(int count) {
    const std::array<std::string, 8> stems = {"wall",    "*lava",  "sky",   "+0slime",
                                              "+1slime", "{grate", "metal", "Floor"};
    std::vector<radidu::Lump> lumps;
    lumps.reserve(static_cast<std::size_t>(count));
    for (int t = 0; t < count; ++t) {
        std::vector<radidu::IndexedImage> mips;
        for (int level = 0; level < 4; ++level) {
            const std::int64_t side = 16 >> level;
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side * side),
                                             static_cast<std::uint8_t>(t));
            mips.emplace_back(side, side, std::move(pixels));
        }
        const auto& stem = stems[static_cast<std::size_t>(t) % stems.size()];
        lumps.emplace_back(stem + std::to_string(t * 7919 % count), radidu::MipTexture(std::move(mips)));
    }
    return lumps;
}

struct Fixture {
    QTemporaryDir settings;
    std::unique_ptr<DocumentModel> model;

    Fixture() {
        // The model reads its settings; keep the user's own out of it.
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        const auto profile = radidu::GameProfileRegistry::standard().profile("quake");
        auto document = std::make_shared<WADDocument>(std::nullopt, profile);
        document->setStorage(radidu::TextureContainer(textures(10'000), "wad2", "quake"));
        model = std::make_unique<DocumentModel>(document);
    }
};

Fixture& fixture() {
    static Fixture made;
    return made;
}

void refresh(benchmark::State& state, bool groups, const QString& search) {
    auto& model = *fixture().model;
    model.setSortOrder(GridSortOrder::name);
    model.setGroupsAnimations(groups);
    model.setSearchText(search);
    for (auto _ : state) {
        model.refreshVisible();
        benchmark::DoNotOptimize(model.visibleLumps().data());
    }
    state.counters["visible"] = static_cast<double>(model.visibleLumps().size());
    model.setSearchText(QString());
}

void BM_RefreshVisibleByName(benchmark::State& state) {
    refresh(state, false, QString());
}
BENCHMARK(BM_RefreshVisibleByName)->Unit(benchmark::kMillisecond);

// Every refresh changes the list: each direction change copies it anew and tells the views.
void BM_ReverseVisibleByName(benchmark::State& state) {
    auto& model = *fixture().model;
    model.setSortOrder(GridSortOrder::name);
    model.setGroupsAnimations(false);
    for (auto _ : state) {
        model.setSortAscending(!model.sortAscending());
        benchmark::DoNotOptimize(model.visibleLumps().data());
    }
    model.setSortAscending(true);
}
BENCHMARK(BM_ReverseVisibleByName)->Unit(benchmark::kMillisecond);

void BM_RefreshVisibleByNameGroupingAnimations(benchmark::State& state) {
    refresh(state, true, QString());
}
BENCHMARK(BM_RefreshVisibleByNameGroupingAnimations)->Unit(benchmark::kMillisecond);

void BM_RefreshVisibleByNameWithSearch(benchmark::State& state) {
    refresh(state, false, QStringLiteral(" wall"));
}
BENCHMARK(BM_RefreshVisibleByNameWithSearch)->Unit(benchmark::kMillisecond);

} // namespace
