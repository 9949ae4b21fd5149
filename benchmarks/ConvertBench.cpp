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

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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

// The child's side of ConvertPhotoFirstInFreshProcess: one conversion, its time in nanoseconds on stdout.
constexpr const char* convertOnceVariable = "TEXELFORGE_BENCH_CONVERT_ONCE";

int convertOnce() {
    const RGBAImage image = benchmarks::photo();
    const TextureConverter converter{QuakeProfile()};
    const auto start = std::chrono::steady_clock::now();
    const auto texture = converter.convert(image, "photo", ImportOptions());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(texture);
    std::printf("%lld\n", static_cast<long long>(std::chrono::nanoseconds(elapsed).count()));
    return 0;
}

// The same conversion as ConvertPhotoToQuake, the first one of a fresh process.
void ConvertPhotoFirstInFreshProcess(benchmark::State& state) {
    char exe[4096];
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) {
        state.SkipWithError("no executable path");
        return;
    }
    exe[length] = 0;
    for (auto _ : state) {
        int out[2];
        if (::pipe(out) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string variable = std::string(convertOnceVariable) + "=1";
        char* argv[] = {exe, nullptr};
        char* envp[] = {variable.data(), nullptr};
        pid_t child = 0;
        const int failed = posix_spawn(&child, exe, &actions, nullptr, argv, envp);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string text;
        char buffer[64];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        ::close(out[0]);
        int status = 0;
        if (failed == 0) ::waitpid(child, &status, 0);
        if (failed != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) {
            state.SkipWithError("the child conversion failed");
            return;
        }
        state.SetIterationTime(std::strtod(text.c_str(), nullptr) * 1e-9);
    }
}

// Sixteen different 256 × 256 pictures converted one after the other, as an import of many pictures
// does; per picture.
const std::vector<RGBAImage>& smallPictures() {
    static const std::vector<RGBAImage> pictures = [] {
        std::vector<RGBAImage> made;
        for (unsigned seed = 0; seed < 16; ++seed)
            made.push_back(benchmarks::photo(256, seed));
        return made;
    }();
    return pictures;
}

void ConvertSmallPictures(benchmark::State& state) {
    const auto& pictures = smallPictures();
    const TextureConverter converter{QuakeProfile()};
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(converter.convert(pictures[next], "wall", ImportOptions()));
        next = (next + 1) % pictures.size();
    }
}

// The quantising of those pictures' four levels alone, with one quantizer made beforehand.
void QuantizeSmallPictures(benchmark::State& state) {
    const auto& pictures = smallPictures();
    const QuakeProfile profile;
    const ColorQuantizer quantizer(profile.palette(),
                                   ColorQuantizer::allowedIndices(profile, false, SurfaceKind::solid));
    std::vector<std::vector<LinearImage>> levels;
    for (const auto& picture : pictures) {
        std::vector<LinearImage> chain{LinearImage(picture)};
        for (int n = 1; n < 4; ++n)
            chain.push_back(Resampler::halve(chain.back()));
        levels.push_back(std::move(chain));
    }
    std::size_t next = 0;
    for (auto _ : state) {
        for (const auto& level : levels[next])
            benchmark::DoNotOptimize(quantizer.quantize(level, DitherMethod::floydSteinberg, 0.5f, std::nullopt));
        next = (next + 1) % levels.size();
    }
}

} // namespace

BENCHMARK(ConvertPhotoFirstInFreshProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(ConvertSmallPictures)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(QuantizeSmallPictures)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ConvertPhotoToQuake)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ConvertPhotoToQuakeAt512)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DecodePhoto)->Unit(benchmark::kMillisecond);
BENCHMARK(HalveThreeLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(PartsOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (std::getenv(convertOnceVariable)) return convertOnce();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
