// A launch as a person sees it: a fresh texelforge process opening a Quake WAD of N textures, timed from
// the start of the process until its window has been painted (tools/first-paint-texelforge.cpp), beside a
// fresh process showing a bare Qt window (tools/first-paint-bare.cpp). The two alternate in every
// iteration, on the offscreen platform, each with a runtime folder of its own so that no instance is
// found; the counters are medians and their ratio. The budget is 2× the bare window.
//
// With TEXELFORGE_LAUNCH_BEFORE naming another build's first-paint-texelforge, that one runs in the same
// iterations too ("before_ms"), for a before-and-after pair in one run.

#include "RADIdu/Formats/WAD2/WAD2Format.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path path;
    explicit Folder(const std::string& prefix) {
        std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
        path = ::mkdtemp(pattern.data());
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
};

const Folder& home() {
    static const Folder folder("texelforge-launchbench-");
    return folder;
}

// N textures of 64 × 64 with four levels, each a little different.
fs::path wad(std::int64_t count) {
    static std::map<std::int64_t, fs::path> made;
    if (const auto found = made.find(count); found != made.end()) return found->second;
    using namespace radidu;
    std::vector<Lump> lumps;
    for (std::int64_t t = 0; t < count; ++t) {
        std::vector<IndexedImage> mips;
        for (int level = 0; level < 4; ++level) {
            const std::int64_t side = 64 >> level;
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side * side));
            for (std::size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = static_cast<std::uint8_t>((i * 13 + static_cast<std::size_t>(t)) % 224);
            mips.emplace_back(side, side, std::move(pixels));
        }
        lumps.emplace_back("wall" + std::to_string(t), MipTexture(std::move(mips), std::nullopt));
    }
    const fs::path path = home().path / ("textures" + std::to_string(count) + ".wad");
    WAD2Format().write(TextureContainer(lumps, "wad2", "quake"), path);
    return made[count] = path;
}

// Seconds from the spawn to the end of the process; negative when it failed.
double timedRun(const std::vector<std::string>& arguments) {
    const Folder runtime("texelforge-launchrun-");
    fs::permissions(runtime.path, fs::perms::owner_all, fs::perm_options::replace);
    std::vector<std::string> variables;
    for (char** at = environ; *at; ++at) {
        const std::string variable(*at);
        const std::string name = variable.substr(0, variable.find('='));
        if (name == "QT_QPA_PLATFORM" || name.starts_with("XDG_")) continue;
        variables.push_back(variable);
    }
    const fs::path& base = home().path;
    variables.push_back("QT_QPA_PLATFORM=offscreen");
    variables.push_back("XDG_RUNTIME_DIR=" + runtime.path.string());
    variables.push_back("XDG_CONFIG_HOME=" + (base / "config").string());
    variables.push_back("XDG_CACHE_HOME=" + (base / "cache").string());
    variables.push_back("XDG_DATA_HOME=" + (base / "data").string());
    std::vector<char*> environment;
    for (auto& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (auto& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environment.data()) != 0) return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_LaunchBesideABareWindow(benchmark::State& state) {
    const std::string file = wad(state.range(0)).string();
    const char* before = std::getenv("TEXELFORGE_LAUNCH_BEFORE");
    // One of each first: the libraries and the file in the page cache.
    timedRun({FIRST_PAINT_BARE});
    timedRun({FIRST_PAINT_TEXELFORGE, file});
    std::vector<double> bare, launch, earlier;
    for (auto _ : state) {
        const double floor = timedRun({FIRST_PAINT_BARE});
        const double seconds = timedRun({FIRST_PAINT_TEXELFORGE, file});
        if (floor < 0 || seconds < 0) return state.SkipWithError("a probe failed");
        if (before) {
            const double then = timedRun({before, file});
            if (then < 0) return state.SkipWithError("the earlier probe failed");
            earlier.push_back(then);
        }
        bare.push_back(floor);
        launch.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["textures"] = static_cast<double>(state.range(0));
    state.counters["bare_ms"] = median(bare) * 1e3;
    state.counters["launch_ms"] = median(launch) * 1e3;
    state.counters["ratio"] = median(launch) / median(bare);
    if (before) {
        state.counters["before_ms"] = median(earlier) * 1e3;
        state.counters["before_ratio"] = median(earlier) / median(bare);
    }
}
BENCHMARK(BM_LaunchBesideABareWindow)
    ->Arg(396)
    ->Arg(4096)
    ->Arg(16384)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

} // namespace
