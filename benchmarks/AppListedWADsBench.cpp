// A window compared with a map that lists 10,000 WADs (a .map of about 200 KB): what one refresh of the
// menus and the sidebar pays for the listed WADs (the budget is 1 ms and 10 MB), what listing them costs
// once after the maps change, and beside it a listing that copies the map into every entry, as a baseline.
// Memory is what the allocator holds more afterwards (mallinfo2). Runs under a plain QCoreApplication.

#include "Document/DocumentModel.h"
#include "Document/WADDocument.h"
#include "Maps/ListedWADs.h"

#include "RADIdu/Games/GameProfileRegistry.h"

#include "QuietApplication.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

using namespace texelforge;

namespace {

constexpr int listedCount = 10'000;

struct Fixture {
    QTemporaryDir folder;
    std::unique_ptr<DocumentModel> model;

    Fixture() {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
        const auto map = std::filesystem::path(folder.path().toStdString()) / "listing.map";
        std::string wads;
        for (int i = 0; i < listedCount; ++i)
            wads += (i ? ";" : "") + std::string("C:\\Quake\\id1\\wads\\") + std::to_string(i) + ".wad";
        std::ofstream(map) << "// Game: Quake\n{\n\"classname\" \"worldspawn\"\n\"wad\" \"" << wads
                           << "\"\n{\n( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) wall 0 0 0 1 1\n}\n}\n";

        const auto profile = radidu::GameProfileRegistry::standard().profile("quake");
        auto document = std::make_shared<WADDocument>(std::nullopt, profile);
        model = std::make_unique<DocumentModel>(document);
        model->setConnectedMaps({ConnectedMap::read(map)});
    }
};

Fixture& fixture() {
    benchsupport::quietApplication("AppListedWADsBench");
    static Fixture made;
    return made;
}

double heldBytes() {
    return static_cast<double>(mallinfo2().uordblks);
}

// What a refresh asks: whether there are listed WADs, and the list for the sidebar's rows.
void BM_RefreshWithListedWADs(benchmark::State& state) {
    auto& made = fixture();
    const double before = heldBytes();
    std::size_t listed = 0;
    for (auto _ : state) {
        const auto& wads = ListedWADs::listed(*made.model);
        benchmark::DoNotOptimize(wads.empty());
        listed = wads.size();
    }
    state.counters["listed"] = static_cast<double>(listed);
    state.counters["held_MB"] = (heldBytes() - before) / 1e6;
}
BENCHMARK(BM_RefreshWithListedWADs)->Unit(benchmark::kMicrosecond);

// The listing made anew, as after a change of the maps.
void BM_ListingAfterMapsChange(benchmark::State& state) {
    auto& made = fixture();
    const auto maps = std::make_shared<const std::vector<ConnectedMap>>(made.model->connectedMaps());
    double held = 0;
    for (auto _ : state) {
        const double before = heldBytes();
        const auto wads = ListedWADs::listed(maps);
        held = heldBytes() - before;
        benchmark::DoNotOptimize(wads.data());
    }
    state.counters["held_MB"] = held / 1e6;
}
BENCHMARK(BM_ListingAfterMapsChange)->Unit(benchmark::kMillisecond);

// Baseline: the same listing with a copy of the map in every entry.
void BM_ListingWithACopyOfTheMapEach(benchmark::State& state) {
    auto& made = fixture();
    const auto& maps = made.model->connectedMaps();
    double held = 0;
    for (auto _ : state) {
        const double before = heldBytes();
        std::vector<std::pair<std::string, ConnectedMap>> wads;
        for (const auto& connected : maps) {
            for (const auto& path : connected.map->wadPaths)
                wads.emplace_back(path, connected);
        }
        held = heldBytes() - before;
        benchmark::DoNotOptimize(wads.data());
    }
    state.counters["held_MB"] = held / 1e6;
}
BENCHMARK(BM_ListingWithACopyOfTheMapEach)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
