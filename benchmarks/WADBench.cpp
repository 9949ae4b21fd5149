// Reading and writing WADs of 2,048 textures of 128×128, against plain reads and writes of the same bytes.
// Both sides read into a buffer of their own from memory the program keeps warm (see PlainFileIO.h), so
// that neither times the page faults of fresh memory.

#include "RADIdu/Formats/WAD2/WAD2Format.h"
#include "RADIdu/Formats/WAD3/WAD3Format.h"
#include "RADIdu/Formats/WADFile/MipTextureCodec.h"

#include "PlainFileIO.h"
#include "Serially.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

using namespace radidu;

namespace {

using benchsupport::readWhole;
using benchsupport::writeWhole;

// Builds the two inputs once: 2,048 textures with four mip levels each, written as a WAD2 and as a
// WAD3 in a folder that is removed on destruction.
struct Fixture {
    std::filesystem::path folder;
    std::filesystem::path wad2, wad3;

    Fixture() {
        benchsupport::keepFreedMemory();
        // The process id in the folder name keeps benchmark runs that happen at the same time
        // apart.
        folder = std::filesystem::temp_directory_path() / ("texelforge-wadbench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::vector<Lump> lumps;
        lumps.reserve(2048);
        for (int t = 0; t < 2048; ++t) {
            std::vector<IndexedImage> mips;
            for (int level = 0; level < 4; ++level) {
                // The four levels are 128, 64, 32 and 16 pixels on a side.
                const std::int64_t side = 128 >> level;
                std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side * side));
                // The pattern is truncated to a byte and offset by the texture number, so the
                // textures differ. For texture 1, pixel 2 is 2*13+1 = 27.
                for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 13 + static_cast<std::size_t>(t));
                mips.emplace_back(side, side, std::move(pixels));
            }
            lumps.emplace_back("TEX" + std::to_string(t), MipTexture(std::move(mips), std::nullopt));
        }
        wad2 = folder / "big2.wad";
        wad3 = folder / "big3.wad";
        WAD2Format().write(TextureContainer(lumps, "wad2", "quake"), wad2);
        WAD3Format().write(TextureContainer(lumps, "wad3", "halflife"), wad3);
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& fixture() {
    // The fixture is built on the first call, inside the first benchmark, and removed at exit.
    static Fixture instance;
    return instance;
}

const TextureContainerFormat& format(int which) {
    static const WAD2Format wad2;
    static const WAD3Format wad3;
    // 2 selects WAD2; any other value selects WAD3.
    return which == 2 ? static_cast<const TextureContainerFormat&>(wad2) : wad3;
}

const std::filesystem::path& path(int which) { return which == 2 ? fixture().wad2 : fixture().wad3; }

void BM_PlainRead(benchmark::State& state) {
    const auto& file = path(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(benchsupport::readWhole(file).data());
}

void BM_ReadAndParse(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const auto& file = path(which);
    for (auto _ : state) {
        // Each iteration times reading the whole file and then parsing it, against the bare read
        // of BM_PlainRead.
        auto container = format(which).read(readWhole(file), "quake", ReadOptions{{0x43}});
        benchmark::DoNotOptimize(container.lumps.data());
    }
}

void BM_PlainWrite(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    // The bytes are read once before the loop, so only writing them is timed.
    const auto bytes = readWhole(path(which));
    const auto out = fixture().folder / "plain.wad";
    for (auto _ : state) writeWhole(out, bytes);
}

void BM_WriteUnchanged(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    // The container is parsed once. Each iteration then writes the same container again over
    // written.wad.
    auto container = format(which).read(readWhole(path(which)), "quake", ReadOptions{{0x43}});
    const auto out = fixture().folder / "written.wad";
    for (auto _ : state) format(which).write(container, out);
}

} // namespace

// Each benchmark runs with argument 2 for the WAD2 and 3 for the WAD3.
BENCHMARK(BM_PlainRead)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndParse)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(benchmarks::Serially<BM_ReadAndParse>)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteUnchanged)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
