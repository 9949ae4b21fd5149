// Converting the shared 1024×1024 photo-like picture into a full Quake texture with the default import
// options (size, Floyd–Steinberg at strength 0.5 without the fullbright colours, four mip levels); the
// parts that ImagingBench does not measure (decoding, the halving chain); and the same steps called one by
// one, so that the whole can be set against the sum of its parts in one run of a busy machine.

#include "RADIdu/Games/QuakeProfile.h"
#include "RADIdu/Imaging/ColorQuantizer.h"
#include "RADIdu/Imaging/LinearImage.h"
#include "RADIdu/Imaging/Resampler.h"
#include "RADIdu/Imaging/TextureConverter.h"

#include "PhotoPicture.h"

#include <benchmark/benchmark.h>

using namespace radidu;

namespace {

const RGBAImage& picture() {
    static const RGBAImage image = benchmarks::photo();
    return image;
}

void convert(benchmark::State& state, const ImportOptions& options) {
    const auto& image = picture();
    const TextureConverter converter{QuakeProfile()};
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.convert(image, "photo", options));
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(image.width * image.height) * 1e-6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

// The picture already has a valid size: no resampling.
void ConvertPhotoToQuake(benchmark::State& state) {
    convert(state, ImportOptions());
}

// The user's limit of 512 adds a Lanczos resize to half size.
void ConvertPhotoToQuakeAt512(benchmark::State& state) {
    ImportOptions options;
    options.maxDimension = 512;
    convert(state, options);
}

void DecodePhoto(benchmark::State& state) {
    const auto& image = picture();
    for (auto _ : state)
        benchmark::DoNotOptimize(LinearImage(image));
}

// Levels 1 to 3 from level 0.
void HalveThreeLevels(benchmark::State& state) {
    const LinearImage level0(picture());
    for (auto _ : state) {
        LinearImage level = Resampler::halve(level0);
        level = Resampler::halve(level);
        benchmark::DoNotOptimize(Resampler::halve(level));
    }
}

// Decode, then four levels each halved from the last and dithered with a quantizer made for this picture.
void PartsOneByOne(benchmark::State& state) {
    const auto& image = picture();
    const QuakeProfile profile;
    for (auto _ : state) {
        LinearImage level(image);
        const ColorQuantizer quantizer(profile.palette(),
                                       ColorQuantizer::allowedIndices(profile, false, SurfaceKind::solid));
        for (int n = 0; n < 4; ++n) {
            if (n > 0) level = Resampler::halve(level);
            benchmark::DoNotOptimize(
                quantizer.quantize(level, DitherMethod::floydSteinberg, 0.5f, std::nullopt));
        }
    }
}

} // namespace

BENCHMARK(ConvertPhotoToQuake)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ConvertPhotoToQuakeAt512)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DecodePhoto)->Unit(benchmark::kMillisecond);
BENCHMARK(HalveThreeLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(PartsOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();
