// Image conversion on a 1024×1024 photo-like picture (smooth gradients, noise and hard edges, made from a
// fixed seed): quantising to the Quake palette, building a Half-Life palette, and a Lanczos resize.

#include "RADIdu/Imaging/ColorQuantizer.h"
#include "RADIdu/Imaging/PaletteBuilder.h"
#include "RADIdu/Imaging/Resampler.h"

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

RGBAImage photo() {
    constexpr std::int64_t side = 1024;
    std::mt19937 random(20240917);
    std::normal_distribution<float> noise(0.0f, 5.0f);
    RGBAImage::Bytes bytes(static_cast<std::size_t>(side * side * 4));
    for (std::int64_t y = 0; y < side; ++y) {
        for (std::int64_t x = 0; x < side; ++x) {
            const float fx = static_cast<float>(x) / side, fy = static_cast<float>(y) / side;
            // A sky-like vertical gradient, a warm diagonal wash and a slow ripple.
            float r = 40 + 150 * fy + 50 * std::sin(6 * fx + 2 * fy);
            float g = 70 + 110 * fy + 40 * std::sin(4 * fy - 3 * fx);
            float b = 180 - 90 * fy + 30 * std::cos(5 * fx * fy);
            // Hard-edged objects: a disc, a band and a checkered block, each with its own shading.
            const float dx = fx - 0.35f, dy = fy - 0.6f;
            if (dx * dx + dy * dy < 0.04f) {
                r = 200 - 120 * dy * 4;
                g = 60 + 80 * dx * 4;
                b = 30;
            }
            if (fx > 0.6f && fx < 0.9f && fy > 0.15f && fy < 0.45f) {
                const bool dark = ((x / 32) + (y / 32)) % 2 == 0;
                r = dark ? 30 + 40 * fx : 220 - 60 * fy;
                g = dark ? 90 : 200;
                b = dark ? 40 + 50 * fy : 120;
            }
            if (std::fabs(fy - 0.85f - 0.05f * std::sin(12 * fx)) < 0.03f) {
                r = 240;
                g = 230 - 100 * fx;
                b = 20 + 200 * fx;
            }
            const auto at = static_cast<std::size_t>((y * side + x) * 4);
            const float channels[3] = {r, g, b};
            for (std::size_t c = 0; c < 3; ++c)
                bytes[at + c] =
                    static_cast<std::uint8_t>(std::clamp(channels[c] + noise(random), 0.0f, 255.0f));
            bytes[at + 3] = 255;
        }
    }
    return RGBAImage(side, side, std::move(bytes));
}

const LinearImage& picture() {
    static const LinearImage image(photo());
    return image;
}

Palette quakePalette() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    const std::filesystem::path exe(
        std::string(path, static_cast<std::size_t>(std::max<ssize_t>(length, 0))));
    std::ifstream file(exe.parent_path() / "RADIdu_RADIdu/Games/Quake/palette.lmp", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    return Palette::fromData(bytes);
}

const ColorQuantizer& quakeQuantizer() {
    static const ColorQuantizer quantizer = [] {
        std::set<std::uint8_t> all;
        for (int i = 0; i < 256; ++i)
            all.insert(static_cast<std::uint8_t>(i));
        return ColorQuantizer(quakePalette(), all);
    }();
    return quantizer;
}

void quantize(benchmark::State& state, DitherMethod dither, ColorQuantizer::Threading threading) {
    const auto& image = picture();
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
void QuantizeQuakeNoDitherParallel(benchmark::State& state) {
    quantize(state, DitherMethod::none, ColorQuantizer::Threading::parallel);
}

// The lightness-ordered search alone, pixel by pixel: the reference the grid is measured against.
void NearestByLightnessScan(benchmark::State& state) {
    const auto& image = picture();
    const auto& quantizer = quakeQuantizer();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < image.pixels.size(); i += 3)
            sum += quantizer.nearest(
                ColorSpace::oklab(image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]));
        benchmark::DoNotOptimize(sum);
    }
}

void BuildHalfLifePalette(benchmark::State& state) {
    const auto& image = picture();
    const PaletteBuilder builder{PaletteBuilder::Method::kMeans};
    for (auto _ : state)
        benchmark::DoNotOptimize(builder.colors(image, 256));
    state.counters["distinct colours"] = static_cast<double>(PaletteBuilder::samples(image).size());
}

void LanczosResizeToHalf(benchmark::State& state) {
    const auto& image = picture();
    for (auto _ : state)
        benchmark::DoNotOptimize(Resampler::resize(image, 512, 512));
}

} // namespace

BENCHMARK(QuantizeQuakeNoDither)->Unit(benchmark::kMillisecond);
BENCHMARK(QuantizeQuakeFloydSteinberg)->Unit(benchmark::kMillisecond);
BENCHMARK(QuantizeQuakeOrdered)->Unit(benchmark::kMillisecond);
BENCHMARK(QuantizeQuakeNoDitherParallel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(NearestByLightnessScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildHalfLifePalette)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LanczosResizeToHalf)->Unit(benchmark::kMillisecond)->UseRealTime();
