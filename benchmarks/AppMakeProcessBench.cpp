// "texelforge-actions make" of a folder of 64 pictures (256 × 256, photo-like) into a Quake WAD, beside
// tools/make-wad doing the same conversion and write with the libraries alone: each a fresh process pinned
// to one CPU (the last this process may use), timed from fork to exit, with its CPU time and peak memory.
// Run both side by side with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true and
// compare the medians; the budget for the action is 1.1 × the bare program.

#include "PhotoPicture.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each instance makes a folder under the temporary directory, named with this process's id, and
// fills it with 64 PNG pictures; the destructor removes the whole folder, the WADs both programs
// write included.
struct Fixture {
    fs::path folder;
    fs::path pictures;
    fs::path programs;

    Fixture() {
        folder = fs::temp_directory_path() / ("texelforge-makebench-" + std::to_string(::getpid()));
        pictures = folder / "pictures";
        fs::create_directories(pictures);
        // Seeds 1000 to 1063 give each picture content of its own, so no two conversions repeat
        // the same work.
        for (unsigned i = 0; i < 64; ++i) {
            const auto photo = radidu::benchmarks::photo(256, 1000 + i);
            // The QImage only wraps the photo's RGBA bytes, 256 × 4 = 1024 bytes per row, so the
            // photo must stay alive until save returns, which it does within this loop body.
            QImage image(reinterpret_cast<const uchar*>(photo.pixels.data()), 256, 256, 256 * 4,
                         QImage::Format_RGBA8888);
            image.save(QString::fromStdString((pictures / ("picture" + std::to_string(i) + ".png")).string()));
        }
        // Two folders above this executable: the actions program is looked for under actions/
        // there, make-wad directly in it.
        programs = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    }
    ~Fixture() { fs::remove_all(folder); }
};

Fixture& fixture() {
    static Fixture made;
    return made;
}

// The highest CPU index in this process's affinity mask, or 0 when the mask can't be read; with
// CPUs {0, 2, 5} allowed it returns 5.
int lastAllowedCPU() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) != 0) return 0;
    int last = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) last = cpu;
    return last;
}

void runPinned(benchmark::State& state, const std::vector<std::string>& arguments) {
    const auto& made = fixture();
    const int cpu = lastAllowedCPU();
    double cpuSeconds = 0;
    double peakMB = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // In the child, exit codes 125 (pinning failed), 126 (stdout not redirected) and 127 (exec
        // failed) all reach the parent as a nonzero status and skip the benchmark.
        const pid_t child = ::fork();
        if (child == 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(cpu, &set);
            if (::sched_setaffinity(0, sizeof(set), &set) != 0) ::_exit(125);
            ::setenv("XDG_CONFIG_HOME", (made.folder / "config").c_str(), 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            std::vector<char*> argv;
            for (const auto& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            if (!::freopen("/dev/null", "w", stdout)) ::_exit(126);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the program failed");
        // User plus system time, summed over the iterations and averaged on the cpu_ms counter.
        cpuSeconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
        // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives MiB; only the last
        // iteration's peak is kept.
        peakMB = static_cast<double>(usage.ru_maxrss) / 1024;
    }
    state.counters["cpu_ms"] = cpuSeconds * 1000 / static_cast<double>(state.iterations());
    state.counters["peak_MiB"] = peakMB;
}

void BM_ActionsMake(benchmark::State& state) {
    const auto& made = fixture();
    runPinned(state, {(made.programs / "actions" / "texelforge-actions").string(), "make", made.pictures.string(),
                      "--game", "quake", "--output", (made.folder / "actions.wad").string()});
}
BENCHMARK(BM_ActionsMake)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BareMake(benchmark::State& state) {
    const auto& made = fixture();
    runPinned(state, {(made.programs / "make-wad").string(), made.pictures.string(),
                      (made.folder / "bare.wad").string()});
}
BENCHMARK(BM_BareMake)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
