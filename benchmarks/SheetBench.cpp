// Writing a contact sheet of 1,000 textures of 128×128 as a PDF (medium tiles, A4, 24 pages): every tile
// rendered at four pixels per point, stored losslessly, a link on every page, staged and moved into place.

#include "TexelforgeKit/Sheets/ContactSheetWriter.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Games/GameProfileRegistry.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

using namespace texelforgekit;
namespace fs = std::filesystem;

namespace {

constexpr int textureCount = 1000;
constexpr std::int64_t side = 128;

// Fonts need an application; the benchmark runs without a display.
void application() {
    static int argc = 1;
    static char name[] = "SheetBench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication instance(argc, argv);
}

// Noisy textures compress about as badly as textures can; smooth ones about as well.
SheetContent content(bool noisy) {
    radidu::TextureDirectory directory{{}, "wad2", "quake"};
    std::vector<radidu::UUID> ids;
    for (int t = 0; t < textureCount; ++t) {
        std::vector<radidu::IndexedImage> mips;
        for (int level = 0; level < 4; ++level) {
            const std::int64_t s = side >> level;
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(s * s));
            std::uint32_t x = static_cast<std::uint32_t>(t) * 2654435761u + 1u;
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                x = x * 1664525u + 1013904223u;
                pixels[i] =
                    static_cast<std::uint8_t>(noisy ? x >> 24 : i / 512 + static_cast<std::size_t>(t));
            }
            mips.emplace_back(s, s, std::move(pixels));
        }
        const radidu::Lump lump("TEX" + std::to_string(t), radidu::MipTexture(std::move(mips)));
        ids.push_back(lump.id());
        directory.entries.emplace_back(lump, 22'000);
    }
    return SheetContent::contactSheet(directory, ids, "bench.wad", 22'000'000,
                                      radidu::GameProfileRegistry::standard().profile("quake"),
                                      radidu::FormatRegistry::standard().format("wad2"));
}

void BM_ContactSheetPDF(benchmark::State& state) {
    application();
    const ContactSheetWriter writer(content(state.range(0) != 0), ContactSheetOptions(),
                                    QDateTime::currentDateTime());
    const fs::path folder =
        fs::temp_directory_path() / ("texelforge-sheetbench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path pdf = folder / "bench.pdf";
    for (auto _ : state) {
        writer.write(pdf, {}, [](const fs::path& staged, const fs::path& destination) {
            fs::rename(staged, destination);
        });
    }
    state.counters["pages"] = static_cast<double>(writer.pages().pageCount());
    state.counters["MB"] = static_cast<double>(fs::file_size(pdf)) / 1e6;
    fs::remove_all(folder);
}
BENCHMARK(BM_ContactSheetPDF)->ArgName("noisy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
