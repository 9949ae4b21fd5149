// "texelforge-actions list --json" through ShortcutCommandLine::run() on a WAD of 4,096 textures of
// 64 × 64 random pixels, every one with fullbright pixels to count, against what the file's directory alone
// costs (FileIO::readAll and FormatRegistry::readDirectory). The list should stay within 1.5 × of that.
// Runs under a plain QCoreApplication and keeps freed memory, as the program does.

#include "Platform/FileIO.h"
#include "Platform/FreedMemory.h"
#include "Shortcuts/ShortcutCommandLine.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Games/GameProfileRegistry.h"

#include "QuietApplication.h"
#include "Serially.h"

#include <QBuffer>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <unistd.h>

using namespace texelforge;

namespace {

// Two generated WADs with the same content, one WAD2 for Quake and one WAD3 for Half-Life, in a
// folder of their own. They are made once through fixture() and deleted with it at exit.
struct Fixture {
    std::filesystem::path folder;
    std::filesystem::path wad2;
    std::filesystem::path wad3;

    Fixture() {
        // Freed memory kept, as the program's main does.
        FreedMemory::keep();
        // The process id in the name keeps two benchmark runs at once from writing into one
        // folder.
        folder = std::filesystem::temp_directory_path() /
                 ("texelforge-actionsbench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        wad2 = folder / "random2.wad";
        wad3 = folder / "random3.wad";
        write(wad2, "wad2", "quake");
        write(wad3, "wad3", "halflife");
    }
    ~Fixture() { std::filesystem::remove_all(folder); }

    static void write(const std::filesystem::path& path, const std::string& format, const std::string& game) {
        // The fixed seed restarts for each file, so both WADs hold the same pixels, and so does
        // every run.
        std::mt19937 random(7);
        std::vector<radidu::Lump> lumps;
        for (int t = 0; t < 4096; ++t) {
            std::vector<radidu::IndexedImage> mips;
            for (int level = 0; level < 4; ++level) {
                // Each texture has four levels with sides 64, 32, 16 and 8: 4,096 + 1,024 + 256 +
                // 64 = 5,440 pixel bytes per texture.
                const std::int64_t side = 64 >> level;
                std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side * side));
                // Random indices over the whole palette: Quake's fullbright range is in every texture.
                for (auto& pixel : pixels)
                    pixel = static_cast<std::uint8_t>(random() & 0xFF);
                mips.emplace_back(side, side, std::move(pixels));
            }
            std::optional<radidu::Palette> palette;
            // Only the WAD3 gets a palette, the game profile's; the WAD2's textures carry none of
            // their own.
            if (format == "wad3") palette = radidu::GameProfileRegistry::standard().profile(game)->palette();
            lumps.emplace_back("TEX" + std::to_string(t), radidu::MipTexture(std::move(mips), palette));
        }
        radidu::FormatRegistry::standard().write(radidu::TextureContainer(std::move(lumps), format, game),
                                                 path);
    }
};

Fixture& fixture() {
    // Built on first use, so the files are written before any timing loop starts, and only once
    // for all the benchmarks.
    static Fixture instance;
    return instance;
}

void directory(benchmark::State& state, const std::filesystem::path& file) {
    fixture();
    for (auto _ : state) {
        // The baseline: each iteration reads the whole file again and parses only its directory.
        auto directory = radidu::FormatRegistry::standard().readDirectory(FileIO::readAll(file));
        benchmark::DoNotOptimize(directory);
    }
}

void listJSON(benchmark::State& state, const std::filesystem::path& file) {
    // A Qt application exists before ShortcutCommandLine::run is called in the loop.
    benchsupport::quietApplication("AppActionsBench");
    fixture();
    const QStringList arguments{"texelforge-actions", "list", QString::fromStdString(file.string()),
                                "--json"};
    for (auto _ : state) {
        // Fresh buffers each iteration, so the listing's output never piles up from one run to the
        // next.
        QBuffer out;
        QBuffer err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        const int code = ShortcutCommandLine::run(arguments, out, err);
        // A failing exit code marks the benchmark as errored instead of timing a listing that did
        // not happen.
        if (code != 0) state.SkipWithError("list failed");
        benchmark::DoNotOptimize(out.data());
    }
}

void DirectoryQuake(benchmark::State& state) {
    directory(state, fixture().wad2);
}
void ListJSONQuake(benchmark::State& state) {
    listJSON(state, fixture().wad2);
}
void DirectoryHalfLife(benchmark::State& state) {
    directory(state, fixture().wad3);
}
void ListJSONHalfLife(benchmark::State& state) {
    listJSON(state, fixture().wad3);
}

} // namespace

// Each Directory benchmark is the cost that its ListJSON counterpart on the same file is compared
// with, in milliseconds of real time.
BENCHMARK(DirectoryQuake)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ListJSONQuake)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(benchmarks::Serially<ListJSONQuake>)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DirectoryHalfLife)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ListJSONHalfLife)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(benchmarks::Serially<ListJSONHalfLife>)->Unit(benchmark::kMillisecond)->UseRealTime();
