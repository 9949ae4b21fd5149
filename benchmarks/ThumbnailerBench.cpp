// The thumbnail of a WAD of 4,096 textures of 64×64 (22.6 MB) at 256 through the command's run(), which
// reads the directory and the four drawn levels only; against reading the same file whole.

#include "Thumbnailer.h"

#include "RADIdu/Formats/WAD2/WAD2Format.h"

#include "PlainFileIO.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

using namespace radidu;

namespace {

struct Fixture {
    std::filesystem::path folder;
    std::filesystem::path wad;

    Fixture() {
        folder =
            std::filesystem::temp_directory_path() / ("texelforge-thumbbench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::vector<Lump> lumps;
        lumps.reserve(4096);
        for (int t = 0; t < 4096; ++t) {
            std::vector<IndexedImage> mips;
            for (int level = 0; level < 4; ++level) {
                const std::int64_t side = 64 >> level;
                std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side * side));
                for (std::size_t i = 0; i < pixels.size(); ++i)
                    pixels[i] = static_cast<std::uint8_t>(i * 13 + static_cast<std::size_t>(t));
                mips.emplace_back(side, side, std::move(pixels));
            }
            lumps.emplace_back("wall" + std::to_string(t), MipTexture(std::move(mips), std::nullopt));
        }
        wad = folder / "many.wad";
        WAD2Format().write(TextureContainer(lumps, "wad2", "quake"), wad);
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void BM_ThumbnailOf4096Textures(benchmark::State& state) {
    const auto& f = fixture();
    const std::vector<std::string> arguments = {"-s", "256", f.wad.string(),
                                                (f.folder / "thumbnail.png").string()};
    for (auto _ : state) {
        std::ostringstream out, err;
        if (texelforge::Thumbnailer::run(arguments, out, err) != 0) state.SkipWithError(err.str().c_str());
    }
    state.counters["fileMB"] = static_cast<double>(std::filesystem::file_size(f.wad)) / 1e6;
}
BENCHMARK(BM_ThumbnailOf4096Textures)->Unit(benchmark::kMillisecond);

void BM_ReadWhole4096Textures(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(benchsupport::readWhole(f.wad));
}
BENCHMARK(BM_ReadWhole4096Textures)->Unit(benchmark::kMillisecond);

} // namespace
