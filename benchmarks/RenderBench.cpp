// Rendering level 0 of every texture of a WAD of 512 textures of 128×128 to RGBA, lit as Quake's software
// renderer would at half light: the work of filling the browser's thumbnails in the preview's light.

#include "TexelforgeKit/Rendering/TextureRendering.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Games/GameProfileRegistry.h"
#include "RADIdu/Games/QuakeProfile.h"

#include <benchmark/benchmark.h>

using namespace radidu;
using texelforgekit::Lighting;
using texelforgekit::TextureRendering;

namespace {

constexpr int textureCount = 512;
constexpr std::int64_t side = 128;

// Written out and read back, so the pixels come from the file's bytes as they do in the program.
const TextureContainer& container() {
    static const TextureContainer instance = [] {
        std::vector<Lump> lumps;
        lumps.reserve(textureCount);
        for (int t = 0; t < textureCount; ++t) {
            std::vector<IndexedImage> mips;
            for (int level = 0; level < 4; ++level) {
                const std::int64_t s = side >> level;
                std::vector<std::uint8_t> pixels(static_cast<std::size_t>(s * s));
                for (std::size_t i = 0; i < pixels.size(); ++i)
                    pixels[i] = static_cast<std::uint8_t>(i * 13 + static_cast<std::size_t>(t));
                mips.emplace_back(s, s, std::move(pixels));
            }
            lumps.emplace_back("TEX" + std::to_string(t), MipTexture(std::move(mips)));
        }
        const auto bytes = FormatRegistry::standard().write(TextureContainer(lumps, "wad2", "quake"));
        return FormatRegistry::standard().read(bytes, QuakeProfile::profileID);
    }();
    return instance;
}

void BM_RenderLevel0SoftwareLight(benchmark::State& state) {
    const auto profile = GameProfileRegistry::standard().profile(QuakeProfile::profileID);
    const TextureRendering rendering(profile, 1.0, Lighting{Lighting::Look::software, 0.5});
    const auto& lumps = container().lumps;
    std::vector<std::pair<const MipTexture*, SurfaceKind>> textures;
    for (const auto& lump : lumps)
        textures.emplace_back(lump.mipTexture(), profile->classify(lump.facts()));
    for (auto _ : state) {
        for (const auto& [texture, kind] : textures) {
            auto pixels = rendering.rgba(*texture, kind, 0);
            benchmark::DoNotOptimize(pixels.pixels.data());
        }
    }
    // Reported per texture.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(textures.size()));
    state.counters["per texture"] =
        benchmark::Counter(static_cast<double>(textures.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_RenderLevel0SoftwareLight)->Unit(benchmark::kMillisecond);
