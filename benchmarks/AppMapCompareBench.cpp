// A window of 4,096 textures compared with a 50 MB compiled map (a BSP29 of 500 texture names, half of
// them in the WAD, plus geometry): the time from compareWithMaps to the counts, and the main thread's share
// of it (its CPU time: the call and the merge, the usage and the counts, the refiltering). The budgets are
// 250 ms and 20 ms. Runs under a plain QCoreApplication.

#include "Document/DocumentModel.h"
#include "Document/WADDocument.h"

#include "RADIdu/Games/GameProfileRegistry.h"

#include "QuietApplication.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace texelforge;

namespace {

// mapBytes is the exact size of the file bsp29 writes; the geometry lump is sized to make it so.
constexpr int textureCount = 4096;
constexpr int mapNames = 500;
constexpr std::size_t mapBytes = 50'000'000;

// Little-endian, lowest byte first, as BSP29 fields are stored.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::string textureName(int index) {
    return "tex" + std::to_string(index);
}

// Names tex0 to tex499 at every other index of the WAD's names, so that half of them are missing.
std::vector<std::uint8_t> bsp29() {
    // The texture lump: a count, then one offset per texture counted from the lump's start, then
    // the records.
    std::vector<std::uint8_t> textures;
    putU32(textures, mapNames);
    const std::uint32_t side = 64;
    // Four levels of a 64 side: 4096 + 1024 + 256 + 64 = 5440 pixels; with the 40-byte head
    // (16-byte name, two sizes, four offsets) a record is 5480 bytes.
    const std::uint32_t pixels = side * side + side * side / 4 + side * side / 16 + side * side / 64;
    const std::uint32_t record = 40 + pixels;
    for (int i = 0; i < mapNames; ++i)
        putU32(textures, 4 + 4 * mapNames + static_cast<std::uint32_t>(i) * record);
    for (int i = 0; i < mapNames; ++i) {
        std::vector<std::uint8_t> name(16, 0);
        // Even i names tex(2i), which the WAD holds: i = 0 gives tex0, i = 498 gives tex996; odd i
        // names tex(4096 + i), past the WAD's last name, such as tex4097 for i = 1, so 250 names
        // are used and 250 are missing.
        const std::string text = textureName(i * 2 < textureCount && i % 2 == 0 ? i * 2 : textureCount + i);
        std::copy(text.begin(), text.end(), name.begin());
        textures.insert(textures.end(), name.begin(), name.end());
        putU32(textures, side);
        putU32(textures, side);
        // Level offsets within the record: 40, 4136, 5160 and 5416.
        std::uint32_t at = 40;
        for (std::uint32_t level = 0; level < 4; ++level) {
            putU32(textures, at);
            at += (side >> level) * (side >> level);
        }
        textures.resize(textures.size() + pixels, static_cast<std::uint8_t>(i));
    }
    const std::string entities = "{\n\"classname\" \"worldspawn\"\n\"wad\" \"gfx/base.wad\"\n}\n";
    // The version word plus 15 entries of offset and size: 124 bytes.
    const std::size_t header = 4 + 15 * 8;
    const std::size_t geometry = mapBytes - header - textures.size() - entities.size();

    std::vector<std::uint8_t> out;
    out.reserve(mapBytes);
    putU32(out, 29);
    std::uint32_t at = static_cast<std::uint32_t>(header);
    // Each entry starts where the previous one ended, so the lumps lie back to back in the order
    // they are declared here.
    const auto lump = [&](std::size_t size) {
        putU32(out, at);
        putU32(out, static_cast<std::uint32_t>(size));
        at += static_cast<std::uint32_t>(size);
    };
    // Entry 0 is the entities, 1 is left empty, 2 holds the textures and 3 the filler.
    lump(entities.size());
    lump(0);
    lump(textures.size());
    // The vertices take the rest.
    lump(geometry);
    // Entries 4 to 14 are empty and point at the end of the data.
    for (int index = 4; index < 15; ++index) {
        putU32(out, at);
        putU32(out, 0);
    }
    out.insert(out.end(), entities.begin(), entities.end());
    out.insert(out.end(), textures.begin(), textures.end());
    for (std::size_t i = 0; i < geometry; ++i)
        out.push_back(static_cast<std::uint8_t>(i * 2654435761u >> 24));
    return out;
}

struct Fixture {
    QTemporaryDir folder;
    std::filesystem::path map;
    std::unique_ptr<DocumentModel> model;

    // Settings go to the temporary folder; the WAD holds tex0 to tex4095, each of four levels (16,
    // 8, 4 and 2 pixels a side) filled with its index's low byte.
    Fixture() {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
        map = std::filesystem::path(folder.path().toStdString()) / "big.bsp";
        const auto bytes = bsp29();
        std::ofstream(map, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

        std::vector<radidu::Lump> lumps;
        for (int t = 0; t < textureCount; ++t) {
            std::vector<radidu::IndexedImage> mips;
            for (int level = 0; level < 4; ++level) {
                const std::int64_t side = 16 >> level;
                mips.emplace_back(side, side,
                                  std::vector<std::uint8_t>(static_cast<std::size_t>(side * side),
                                                            static_cast<std::uint8_t>(t)));
            }
            lumps.emplace_back(textureName(t), radidu::MipTexture(std::move(mips)));
        }
        const auto profile = radidu::GameProfileRegistry::standard().profile("quake");
        auto document = std::make_shared<WADDocument>(std::nullopt, profile);
        document->setStorage(radidu::TextureContainer(std::move(lumps), "wad2", "quake"));
        model = std::make_unique<DocumentModel>(document);
    }
};

Fixture& fixture() {
    static Fixture made;
    return made;
}

// CPU time of the calling thread only, so work done on other threads is left out of
// main_thread_ms.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_CompareWithABigMap(benchmark::State& state) {
    benchsupport::quietApplication("AppMapCompareBench");
    auto& made = fixture();
    double mainThread = 0;
    std::int64_t used = 0;
    for (auto _ : state) {
        // Dropping the connected maps makes each iteration compare from nothing.
        made.model->setConnectedMaps({});
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadSeconds();
        // compareWithMaps hands back a future; pumping events here lets the main thread's share of
        // the work run inside the timed span.
        const auto compared = made.model->compareWithMaps({made.map});
        while (!compared.isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        mainThread += threadSeconds() - cpuStart;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Read after each comparison; missingFromWAD is read only once the loop is done.
        used = made.model->counts().at(SidebarCategory::usedByMaps);
    }
    state.counters["used"] = static_cast<double>(used);
    state.counters["missing"] = static_cast<double>(made.model->counts().at(SidebarCategory::missingFromWAD));
    state.counters["main_thread_ms"] = mainThread * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CompareWithABigMap)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
