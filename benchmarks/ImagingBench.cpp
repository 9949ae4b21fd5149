// Image conversion on a 1024×1024 photo-like picture (smooth gradients, noise and hard edges, made from a
// fixed seed): quantising to the Quake palette, building a Half-Life palette, and a Lanczos resize.

#include "RADIdu/Imaging/ColorQuantizer.h"
#include "RADIdu/Imaging/PaletteBuilder.h"
#include "RADIdu/Imaging/Resampler.h"

#include "PhotoPicture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <unistd.h>

using namespace radidu;

namespace {

// Built once on first use and shared by every benchmark here, so making the picture is never
// timed.
const LinearImage& picture() {
    static const LinearImage image(benchmarks::photo());
    return image;
}

// The palette file is looked up beside the executable found through /proc/self/exe; if readlink
// fails, the length is clamped to 0 and the relative path is tried from the working directory.
Palette quakePalette() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    const std::filesystem::path exe(
        std::string(path, static_cast<std::size_t>(std::max<ssize_t>(length, 0))));
    std::ifstream file(exe.parent_path() / "RADIdu_RADIdu/Games/Quake/palette.lmp", std::ios::binary);
    // The whole file is read into bytes up to its end.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    return Palette::fromData(bytes);
}

const ColorQuantizer& quakeQuantizer() {
    // One quantizer is built on first use, with every one of the 256 indices allowed, and shared
    // by all the quantising benchmarks.
    static const ColorQuantizer quantizer = [] {
        std::set<std::uint8_t> all;
        for (int i = 0; i < 256; ++i)
            all.insert(static_cast<std::uint8_t>(i));
        return ColorQuantizer(quakePalette(), all);
    }();
    return quantizer;
}

// The next mip level of the picture: colours that no longer come from 8-bit values.
const LinearImage& halvedPicture() {
    // Halved once and kept, so the timed loops measure only the quantising.
    static const LinearImage image = Resampler::halve(picture());
    return image;
}

// Strength 1 is passed to every quantise. The counter makes a rate from the pixels of one pass:
// for the 1024 × 1024 picture, 1,048,576 pixels give 1.048576 Mpixel per iteration, divided by the
// time per iteration.
void quantize(benchmark::State& state, DitherMethod dither, ColorQuantizer::Threading threading,
              const LinearImage& image = picture()) {
    const auto& quantizer = quakeQuantizer();
    for (auto _ : state)
        benchmark::DoNotOptimize(quantizer.quantize(image, dither, 1, std::nullopt, threading));
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(image.pixelCount()) * 1e-6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void QuantizeQuakeNoDither(benchmark::State& state) {
    quantize(state, DitherMethod::none, ColorQuantizer::Threading::serial);
}
void QuantizeQuakeFloydSteinberg(benchmark::State& state) {
    quantize(state, DitherMethod::floydSteinberg, ColorQuantizer::Threading::serial);
}
void QuantizeQuakeOrdered(benchmark::State& state) {
    quantize(state, DitherMethod::ordered, ColorQuantizer::Threading::serial);
}
void QuantizeQuakeNoDitherHalved(benchmark::State& state) {
    quantize(state, DitherMethod::none, ColorQuantizer::Threading::serial, halvedPicture());
}
void QuantizeQuakeOrderedHalved(benchmark::State& state) {
    quantize(state, DitherMethod::ordered, ColorQuantizer::Threading::serial, halvedPicture());
}
// Real time is used for the parallel runs, since the benchmark's CPU time covers only the calling
// thread.
void QuantizeQuakeNoDitherParallel(benchmark::State& state) {
    quantize(state, DitherMethod::none, ColorQuantizer::Threading::parallel);
}
// Long rows diffused in segments at once, against QuantizeQuakeFloydSteinberg's one walk.
void QuantizeQuakeFloydSteinbergParallel(benchmark::State& state) {
    quantize(state, DitherMethod::floydSteinberg, ColorQuantizer::Threading::parallel);
}
// One flat colour: its dither pattern can keep the segments' walks from meeting the walk from the left,
// the case where segments gain least.
const LinearImage& flatPicture() {
    // Three floats per pixel: 3 × 1024 × 1024 = 3,145,728 values, all 0.2.
    static const LinearImage image(1024, 1024, std::vector<float>(3 * 1024 * 1024, 0.2f));
    return image;
}
void QuantizeFlatFloydSteinberg(benchmark::State& state) {
    quantize(state, DitherMethod::floydSteinberg, ColorQuantizer::Threading::serial, flatPicture());
}
void QuantizeFlatFloydSteinbergParallel(benchmark::State& state) {
    quantize(state, DitherMethod::floydSteinberg, ColorQuantizer::Threading::parallel, flatPicture());
}

// The lightness-ordered search alone, pixel by pixel: the reference the grid is measured against.
void NearestByLightnessScan(benchmark::State& state) {
    const auto& image = picture();
    const auto& quantizer = quakeQuantizer();
    // The conversion to Oklab is inside the timed loop, so each pixel is measured as conversion
    // plus search.
    for (auto _ : state) {
        std::int64_t sum = 0;
        // Pixels are three interleaved channels, hence the step of 3; the sum of the indices keeps
        // the searches from being optimised away.
        for (std::size_t i = 0; i < image.pixels.size(); i += 3)
            sum += quantizer.nearest(
                ColorSpace::oklab(image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]));
        benchmark::DoNotOptimize(sum);
    }
}

void BuildHalfLifePalette(benchmark::State& state) {
    const auto& image = picture();
    // The k-means builder is asked for 256 colours in each iteration.
    const PaletteBuilder builder{PaletteBuilder::Method::kMeans};
    for (auto _ : state)
        benchmark::DoNotOptimize(builder.colors(image, 256));
    // The count of distinct colours is taken after the loop, so it is not timed.
    state.counters["distinct colours"] = static_cast<double>(PaletteBuilder::samples(image).size());
}

void LanczosResizeToHalf(benchmark::State& state) {
    const auto& image = picture();
    // Every iteration resizes the full 1024 × 1024 picture to 512 × 512.
    for (auto _ : state)
        benchmark::DoNotOptimize(Resampler::resize(image, 512, 512));
}

} // namespace

BENCHMARK(QuantizeQuakeNoDither)->Unit(benchmark::kMillisecond);
BENCHMARK(QuantizeQuakeFloydSteinberg)->Unit(benchmark::kMillisecond);
BENCHMARK(QuantizeQuakeOrdered)->Unit(benchmark::kMillisecond);
BENCHMARK(QuantizeQuakeNoDitherHalved)->Unit(benchmark::kMillisecond);
BENCHMARK(QuantizeQuakeOrderedHalved)->Unit(benchmark::kMillisecond);
BENCHMARK(QuantizeQuakeNoDitherParallel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(QuantizeQuakeFloydSteinbergParallel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(QuantizeFlatFloydSteinberg)->Unit(benchmark::kMillisecond);
BENCHMARK(QuantizeFlatFloydSteinbergParallel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(NearestByLightnessScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildHalfLifePalette)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LanczosResizeToHalf)->Unit(benchmark::kMillisecond)->UseRealTime();
