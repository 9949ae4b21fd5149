// A screen of the grid: 60 textures of 256×256 asked for at 192 pixels (96-point tiles on a 2× screen)
// through one document's thumbnail cache, timed until the last answer, from a cold cache (every texture
// rendered) and a warm one (every answer a hit). The budgets are 20 ms cold and 5 ms warm.
// Beside them, the drawing alone the way it was and the way it is (BM_DrawScreen/0 and /1).

#include "Browser/ThumbnailCache.h"

#include "TexelforgeKit/Imaging/BitmapRecycler.h"
#include "TexelforgeKit/Imaging/ImageBridge.h"
#include "TexelforgeKit/Rendering/TextureRendering.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Games/GameProfileRegistry.h"
#include "RADIdu/Games/QuakeProfile.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace radidu;
using texelforge::ThumbnailCache;
using texelforgekit::TextureRendering;

namespace {

constexpr int screenCount = 60;
constexpr std::int64_t side = 256;
constexpr std::int64_t minimumPixels = 192;
constexpr std::int64_t byteLimit = 134'217'728;

// Written out and read back, so the pixels come from the file's bytes as they do in the program.
const TextureContainer& container() {
    static const TextureContainer instance = [] {
        std::vector<Lump> lumps;
        for (int t = 0; t < screenCount; ++t) {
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

const TextureRendering& rendering() {
    static const TextureRendering instance(GameProfileRegistry::standard().profile(QuakeProfile::profileID));
    return instance;
}

// Asks for the whole screen at once, as the grid does when it fills, and waits for the last answer; false
// when that answer is not the full-size picture.
bool askForScreen(ThumbnailCache& cache) {
    QFuture<ThumbnailCache::Answer> last;
    std::int64_t request = 0;
    for (const auto& lump : container().lumps)
        last = cache.thumbnail(lump, minimumPixels, rendering(), ++request);
    const auto answer = last.result();
    benchmark::DoNotOptimize(answer);
    return answer && answer->width() == side;
}

void BM_ThumbnailScreenCold(benchmark::State& state) {
    container();
    for (auto _ : state) {
        state.PauseTiming();
        auto cache = std::make_unique<ThumbnailCache>(byteLimit);
        state.ResumeTiming();
        const bool answered = askForScreen(*cache);
        state.PauseTiming();
        cache.reset();
        state.ResumeTiming();
        if (!answered) return state.SkipWithError("no thumbnail");
    }
}
BENCHMARK(BM_ThumbnailScreenCold)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThumbnailScreenWarm(benchmark::State& state) {
    ThumbnailCache cache(byteLimit);
    if (!askForScreen(cache)) return state.SkipWithError("no thumbnail");
    for (auto _ : state)
        askForScreen(cache);
}
BENCHMARK(BM_ThumbnailScreenWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

// The drawing of a screen's 60 textures alone, kept as the cache keeps them, two ways in turn: through the
// texture's RGBA image copied into a fresh image as before, and straight from the indices into memory of
// thumbnails that went. Each round drops the last round's images first, as a cold cache that replaces
// another does.
void BM_DrawScreen(benchmark::State& state) {
    const bool straight = state.range(0) == 1;
    const auto& lumps = container().lumps;
    const auto kind = radidu::SurfaceKind::solid;
    texelforgekit::BitmapRecycler recycler(16 << 20);
    std::vector<QImage> kept;
    kept.reserve(lumps.size());
    for (auto _ : state) {
        state.PauseTiming();
        kept.clear();
        state.ResumeTiming();
        for (const auto& lump : lumps) {
            const auto& texture = *lump.mipTexture();
            const auto image =
                straight ? rendering().image(texture, kind, 0, std::nullopt, &recycler)
                         : texelforgekit::ImageBridge::qImage(rendering().rgba(texture, kind, 0));
            kept.push_back(*image);
        }
    }
    state.SetLabel(straight ? "straight, recycled memory" : "through RGBA, fresh memory");
}
BENCHMARK(BM_DrawScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
