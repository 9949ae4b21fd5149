// The thumbnail of a WAD of 4,096 textures of 64×64 (22.6 MB) at 256 through the command's run(), which
// reads the directory and the four drawn levels only; against reading the same file whole. And the
// thumbnail of a directory of a million entries (ManyEntriesWAD.h), plain lumps (0: nothing to show, the
// cost of the directory) and small textures (1: every one classified for the choice).

#include "Thumbnailer.h"

#include "ManyEntriesWAD.h"
#include "ManyTexturesWAD.h"
#include "PlainFileIO.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

namespace {

const benchsupport::ManyTexturesWAD& fixture() {
    static const benchsupport::ManyTexturesWAD instance("texelforge-thumbbench-");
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

const benchsupport::ManyEntriesWAD& manyEntries(bool textures) {
    static const benchsupport::ManyEntriesWAD lumps("texelforge-thumbbench-lumps-", false);
    static const benchsupport::ManyEntriesWAD small("texelforge-thumbbench-textures-", true);
    return textures ? small : lumps;
}

void BM_ThumbnailOfAMillionEntries(benchmark::State& state) {
    const bool textures = state.range(0) != 0;
    const auto& f = manyEntries(textures);
    const std::vector<std::string> arguments = {"-s", "256", f.wad.string(),
                                                (f.folder / "thumbnail.png").string()};
    for (auto _ : state) {
        std::ostringstream out, err;
        // Plain lumps leave nothing to show, which the command reports as a failure.
        if (texelforge::Thumbnailer::run(arguments, out, err) != 0 && textures)
            state.SkipWithError(err.str().c_str());
    }
    state.counters["s_per_entry"] = benchmark::Counter(static_cast<double>(benchsupport::ManyEntriesWAD::entries),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_ThumbnailOfAMillionEntries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
