// A launch as a person sees it: a fresh texelforge process opening a Quake WAD of N textures, timed from
// the start of the process until its window has been painted (tools/first-paint-texelforge.cpp), beside a
// fresh process showing a bare Qt window (tools/first-paint-bare.cpp). The two alternate in every
// iteration, on the offscreen platform, each with a runtime folder of its own so that no instance is
// found; the counters are medians and their ratio. The budget is 2× the bare window. The clock stops when
// the probe says its window is painted (a byte on a pipe); the "exit" counters also count the probe's
// ending, which a person never waits for.
//
// With TEXELFORGE_LAUNCH_BEFORE naming another build's first-paint-texelforge, that one runs in the same
// iterations too ("before_ms"), for a before-and-after pair in one run.

#include "RADIdu/Formats/WAD2/WAD2Format.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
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

// Seconds from the spawn to the probe's word that its window is painted, and to the end of the process;
// both negative when it failed or never said it had painted.
struct Timed {
    double painted = -1;
    double exited = -1;
};

Timed timedRun(const std::vector<std::string>& arguments) {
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
    // A state folder of the bench's own: what the user's holds (an interrupted save) would change the start.
    variables.push_back("XDG_STATE_HOME=" + (base / "state").string());
    // The probe's word that its window is painted comes on this descriptor.
    constexpr int paintedDescriptor = 3;
    variables.push_back("FIRST_PAINT_FD=" + std::to_string(paintedDescriptor));
    std::vector<char*> environment;
    for (auto& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (auto& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy: the probe keeps only that end.
    ::posix_spawn_file_actions_adddup2(&actions, pipe[1], paintedDescriptor);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environment.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) {
        ::close(pipe[0]);
        return {};
    }
    char painted = 0;
    ssize_t got;
    do {
        got = ::read(pipe[0], &painted, 1);
    } while (got < 0 && errno == EINTR);
    const auto seen = std::chrono::steady_clock::now();
    ::close(pipe[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    const auto ended = std::chrono::steady_clock::now();
    // A probe that ended without a word painted nothing.
    if (got != 1) return {};
    return {std::chrono::duration<double>(seen - start).count(),
            std::chrono::duration<double>(ended - start).count()};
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
    std::vector<double> bare, launch, earlier, bareExit, launchExit, earlierExit;
    for (auto _ : state) {
        const Timed floor = timedRun({FIRST_PAINT_BARE});
        const Timed seconds = timedRun({FIRST_PAINT_TEXELFORGE, file});
        if (floor.painted < 0 || seconds.painted < 0) return state.SkipWithError("a probe failed");
        if (before) {
            const Timed then = timedRun({before, file});
            if (then.painted < 0)
                return state.SkipWithError("the earlier probe failed or never said it had painted");
            earlier.push_back(then.painted);
            earlierExit.push_back(then.exited);
        }
        bare.push_back(floor.painted);
        launch.push_back(seconds.painted);
        bareExit.push_back(floor.exited);
        launchExit.push_back(seconds.exited);
        state.SetIterationTime(seconds.painted);
    }
    state.counters["textures"] = static_cast<double>(state.range(0));
    state.counters["bare_ms"] = median(bare) * 1e3;
    state.counters["launch_ms"] = median(launch) * 1e3;
    state.counters["ratio"] = median(launch) / median(bare);
    state.counters["exit_ratio"] = median(launchExit) / median(bareExit);
    if (before) {
        state.counters["before_ms"] = median(earlier) * 1e3;
        state.counters["before_ratio"] = median(earlier) / median(bare);
        state.counters["before_exit_ratio"] = median(earlierExit) / median(bareExit);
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
