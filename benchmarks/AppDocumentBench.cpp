// Opening a 200 MB WAD3 as a document (read, parse, bind or keep in memory) and saving it unchanged (staged
// write, then put in place with a flushed copy and a rename), against a plain read and a plain copy of the
// same file. Both reads use warm memory (see PlainFileIO.h).

#include "Document/DocumentController.h"
#include "Document/WADDocument.h"
#include "Support/WorkQueues.h"

#include "RADIdu/Formats/FormatRegistry.h"

#include "PlainFileIO.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

using namespace texelforge;

namespace {

using benchsupport::readWhole;

void copyWhole(const std::filesystem::path& from, const std::filesystem::path& to, bool flush) {
    benchsupport::writeWhole(to, readWhole(from), flush);
}

struct Fixture {
    std::filesystem::path folder, wad;

    Fixture() {
        benchsupport::keepFreedMemory();
        folder =
            std::filesystem::temp_directory_path() / ("texelforge-docbench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // 256×256 textures with four levels and a palette: about 86 KiB each, 2,400 of them for 200 MB.
        std::vector<radidu::Lump> lumps;
        for (int t = 0; t < 2400; ++t) {
            std::vector<radidu::IndexedImage> mips;
            for (int level = 0; level < 4; ++level) {
                const std::int64_t side = 256 >> level;
                std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side * side));
                for (std::size_t i = 0; i < pixels.size(); ++i)
                    pixels[i] = static_cast<std::uint8_t>(i * 13 + static_cast<std::size_t>(t));
                mips.emplace_back(side, side, std::move(pixels));
            }
            lumps.emplace_back("TEX" + std::to_string(t), radidu::MipTexture(std::move(mips)));
        }
        wad = folder / "big3.wad";
        radidu::FormatRegistry::standard().write(
            radidu::TextureContainer(std::move(lumps), "wad3", "halflife"), wad);
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(fixture().wad)));
}

void BM_PlainRead(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(benchsupport::readWhole(fixture().wad).data());
    setBytes(state);
}

void BM_OpenDocument(benchmark::State& state) {
    for (auto _ : state) {
        DocumentController controller;
        controller.setTemporaryFolder(fixture().folder);
        auto document = controller.openDocument(fixture().wad);
        // Where no clone can be made, the bytes are copied in the background, after the window could show:
        // counted with the argument 1, waited for outside the timing with 0.
        if (state.range(0) == 0) state.PauseTiming();
        WorkQueues::utility().waitForDone();
        if (state.range(0) == 0) state.ResumeTiming();
        benchmark::DoNotOptimize(document.get());
    }
    setBytes(state);
}

void BM_PlainCopy(benchmark::State& state) {
    const auto out = fixture().folder / "plain.wad";
    for (auto _ : state)
        copyWhole(fixture().wad, out, state.range(0) != 0);
    setBytes(state);
}

void BM_SaveUnchanged(benchmark::State& state) {
    const auto target = fixture().folder / "saved.wad";
    std::filesystem::copy_file(fixture().wad, target, std::filesystem::copy_options::overwrite_existing);
    DocumentController controller;
    controller.setTemporaryFolder(fixture().folder);
    auto document = controller.openDocument(target);
    WorkQueues::utility().waitForDone();
    for (auto _ : state)
        controller.save(document);
    setBytes(state);
}

} // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenDocument)->ArgName("keep")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCopy)->ArgName("fsync")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();
