// Converting the shared 1024×1024 photo-like picture into a full Quake texture with the default import
// options (size, Floyd–Steinberg at strength 0.5 without the fullbright colours, four mip levels); the
// parts that ImagingBench does not measure (decoding, the halving chain); and the same steps called one by
// one, so that the whole can be set against the sum of its parts in one run of a busy machine. The first
// conversion of a fresh process is also measured on fewer processors and beside busy processes, against
// the serial path under the same limits.

#include "RADIdu/Concurrency/ParallelLoop.h"
#include "RADIdu/Games/QuakeProfile.h"
#include "RADIdu/Imaging/ColorQuantizer.h"
#include "RADIdu/Imaging/LinearImage.h"
#include "RADIdu/Imaging/Resampler.h"
#include "RADIdu/Imaging/TextureConverter.h"

#include "PhotoPicture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <sched.h>
#include <spawn.h>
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

// The child's side of the fresh-process benchmarks: one conversion, its time in nanoseconds on stdout. The
// child first narrows itself to the first TEXELFORGE_BENCH_PROCESSORS processors it may use, where set,
// and runs every loop inline on itself with TEXELFORGE_BENCH_SERIAL.
constexpr const char* convertOnceVariable = "TEXELFORGE_BENCH_CONVERT_ONCE";
constexpr const char* processorsVariable = "TEXELFORGE_BENCH_PROCESSORS";
constexpr const char* serialVariable = "TEXELFORGE_BENCH_SERIAL";
// A busy child of the benchmark: spins on the processor named, until it is killed.
constexpr const char* spinVariable = "TEXELFORGE_BENCH_SPIN_ON";

std::vector<int> allowedProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> allowed;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set)) allowed.push_back(cpu);
    return allowed;
}

bool runOn(const std::vector<int>& processors) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : processors)
        CPU_SET(cpu, &set);
    return ::sched_setaffinity(0, sizeof set, &set) == 0;
}

int convertOnce() {
    if (const char* processors = std::getenv(processorsVariable)) {
        auto allowed = allowedProcessors();
        allowed.resize(std::min(allowed.size(), static_cast<std::size_t>(std::atoi(processors))));
        if (!runOn(allowed)) return 1;
    }
    std::optional<FixedParallelWidth> serial;
    if (std::getenv(serialVariable)) serial.emplace(1);
    const RGBAImage image = benchmarks::photo();
    const TextureConverter converter{QuakeProfile()};
    const auto start = std::chrono::steady_clock::now();
    const auto texture = converter.convert(image, "photo", ImportOptions());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(texture);
    std::printf("%lld\n", static_cast<long long>(std::chrono::nanoseconds(elapsed).count()));
    return 0;
}

[[noreturn]] void spin(int processor) {
    runOn({processor});
    volatile unsigned long turns = 0;
    for (;;)
        turns = turns + 1;
}

std::optional<std::string> executable() {
    char exe[4096];
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) return std::nullopt;
    return std::string(exe, static_cast<std::size_t>(length));
}

// Starts this program again with `variables` as its whole environment; what it wrote on stdout is read
// into `output` unless that is null, in which case the child is left running.
std::optional<pid_t> spawnSelf(const std::string& exe, std::vector<std::string> variables,
                               std::string* output) {
    int out[2];
    if (::pipe(out) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> envp;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string path = exe;
    char* argv[] = {path.data(), nullptr};
    pid_t child = 0;
    const int failed = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (output) {
        char buffer[64];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            output->append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (failed != 0) return std::nullopt;
    return child;
}

// One conversion in a fresh child process; its time in seconds.
std::optional<double> convertInChild(const std::string& exe, std::vector<std::string> variables) {
    variables.push_back(std::string(convertOnceVariable) + "=1");
    std::string text;
    const auto child = spawnSelf(exe, std::move(variables), &text);
    if (!child) return std::nullopt;
    int status = 0;
    ::waitpid(*child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) return std::nullopt;
    return std::strtod(text.c_str(), nullptr) * 1e-9;
}

// The same conversion as ConvertPhotoToQuake, the first one of a fresh process.
void ConvertPhotoFirstInFreshProcess(benchmark::State& state) {
    const auto exe = executable();
    if (!exe) {
        state.SkipWithError("no executable path");
        return;
    }
    for (auto _ : state) {
        const auto seconds = convertInChild(*exe, {});
        if (!seconds) {
            state.SkipWithError("the child conversion failed");
            return;
        }
        state.SetIterationTime(*seconds);
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The first conversion of a fresh process limited to the first range(0) processors it may use, beside
// range(1) busy processes (one spinning on each of those processors, in turn; with range(2) 1, on each of the
// other processors instead; with 2, all on the first of the others), and the serial path in the same
// conditions: children of the two alternate, each iteration one of each. The iteration's time is the
// parallel child's; the counters are both medians and their ratio.
void ConvertPhotoFirstOnProcessors(benchmark::State& state) {
    const auto exe = executable();
    const auto allowed = allowedProcessors();
    const auto processors = static_cast<std::size_t>(state.range(0));
    const bool elsewhere = state.range(2) != 0;
    const bool oneOther = state.range(2) == 2;
    if (!exe || allowed.size() < processors || (elsewhere && allowed.size() == processors)) {
        state.SkipWithError("fewer processors than asked for");
        return;
    }
    std::vector<pid_t> busy;
    for (std::int64_t i = 0; i < state.range(1); ++i) {
        const auto n = static_cast<std::size_t>(i);
        const int processor = !elsewhere ? allowed[n % processors]
                              : oneOther ? allowed[processors]
                                         : allowed[processors + n % (allowed.size() - processors)];
        if (const auto child =
                spawnSelf(*exe, {std::string(spinVariable) + "=" + std::to_string(processor)}, nullptr))
            busy.push_back(*child);
    }
    const std::string limit = std::string(processorsVariable) + "=" + std::to_string(processors);
    const std::string serialPath = std::string(serialVariable) + "=1";
    std::vector<double> parallelTimes, serialTimes;
    bool failed = false;
    for (auto _ : state) {
        const bool serialFirst = parallelTimes.size() % 2 == 1;
        std::optional<double> serial, parallel;
        if (serialFirst) serial = convertInChild(*exe, {limit, serialPath});
        parallel = convertInChild(*exe, {limit});
        if (!serialFirst) serial = convertInChild(*exe, {limit, serialPath});
        if (!serial || !parallel) {
            failed = true;
            break;
        }
        serialTimes.push_back(*serial);
        parallelTimes.push_back(*parallel);
        state.SetIterationTime(*parallel);
    }
    for (const pid_t child : busy) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    if (failed) {
        state.SkipWithError("a child conversion failed");
        return;
    }
    state.counters["serial_ms"] = median(serialTimes) * 1e3;
    state.counters["parallel_ms"] = median(parallelTimes) * 1e3;
    state.counters["ratio"] = median(parallelTimes) / median(serialTimes);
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
BENCHMARK(ConvertPhotoFirstOnProcessors)
    ->ArgNames({"processors", "busy", "elsewhere"})
    ->Args({1, 0, 0})
    ->Args({2, 0, 0})
    ->Args({4, 0, 0})
    ->Args({8, 0, 0})
    ->Args({8, 8, 0})
    ->Args({2, 2, 0})
    ->Args({2, 6, 1})
    ->Args({2, 8, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(11);
BENCHMARK(ConvertSmallPictures)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(QuantizeSmallPictures)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ConvertPhotoToQuake)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ConvertPhotoToQuakeAt512)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DecodePhoto)->Unit(benchmark::kMillisecond);
BENCHMARK(HalveThreeLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(PartsOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (std::getenv(convertOnceVariable)) return convertOnce();
    if (const char* processor = std::getenv(spinVariable)) spin(std::atoi(processor));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
