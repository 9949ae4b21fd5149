// The programs of "texelforge-actions" beside bare programs doing the same work with the libraries alone,
// each a fresh process timed from fork to exit, with its CPU time and peak memory:
// - make: a folder of 64 pictures (256 × 256, photo-like) into a Quake WAD, beside tools/make-wad;
// - add: 16 such pictures added to a Quake WAD of 64 textures, beside tools/add-to-wad;
// - list: the plain listing of a Quake WAD of 384 textures (64 × 64 and 128 × 128, random pixels, every
//   one with fullbright pixels to tell), beside tools/list-wad;
// - export: every texture of that WAD as PNG into an empty folder, beside tools/export-wad.
// Each pinned to one CPU (the last this process may use); the export, which draws on every core, also with
// every CPU this process may use. Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// and compare the medians of each pair; the budget for an action is 1.1 × its bare program.

#include "PhotoPicture.h"

#include "RADIdu/Formats/FormatRegistry.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

void savePhoto(const fs::path& path, unsigned seed) {
    const auto photo = radidu::benchmarks::photo(256, seed);
    QImage image(reinterpret_cast<const uchar*>(photo.pixels.data()), 256, 256, 256 * 4, QImage::Format_RGBA8888);
    image.save(QString::fromStdString(path.string()));
}

// A Quake WAD of `count` textures with four levels, random pixels over the whole palette.
void writeWAD(const fs::path& path, int count, bool mixedSizes) {
    std::mt19937 random(11);
    std::vector<radidu::Lump> lumps;
    for (int t = 0; t < count; ++t) {
        const std::int64_t side = mixedSizes && t % 2 == 1 ? 128 : 64;
        std::vector<radidu::IndexedImage> mips;
        for (int level = 0; level < 4; ++level) {
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>((side >> level) * (side >> level)));
            for (auto& pixel : pixels)
                pixel = static_cast<std::uint8_t>(random() & 0xFF);
            mips.emplace_back(side >> level, side >> level, std::move(pixels));
        }
        lumps.emplace_back("tex" + std::to_string(t), radidu::MipTexture(std::move(mips), std::nullopt));
    }
    radidu::FormatRegistry::standard().write(radidu::TextureContainer(std::move(lumps), "wad2", "quake"), path);
}

struct Fixture {
    fs::path folder;
    fs::path pictures;
    std::vector<std::string> added;
    fs::path smallWAD;
    fs::path largeWAD;
    fs::path programs;

    Fixture() {
        folder = fs::temp_directory_path() / ("texelforge-actionsprocessbench-" + std::to_string(::getpid()));
        pictures = folder / "pictures";
        fs::create_directories(pictures);
        for (unsigned i = 0; i < 64; ++i)
            savePhoto(pictures / ("picture" + std::to_string(i) + ".png"), 1000 + i);
        fs::create_directories(folder / "added");
        for (unsigned i = 0; i < 16; ++i) {
            const auto path = folder / "added" / ("new" + std::to_string(i) + ".png");
            savePhoto(path, 2000 + i);
            added.push_back(path.string());
        }
        smallWAD = folder / "small.wad";
        writeWAD(smallWAD, 64, false);
        largeWAD = folder / "large.wad";
        writeWAD(largeWAD, 384, true);
        programs = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    }
    ~Fixture() { fs::remove_all(folder); }

    std::string program(const std::string& name) const {
        return (name == "texelforge-actions" ? programs / "actions" / name : programs / name).string();
    }
};

Fixture& fixture() {
    static Fixture made;
    return made;
}

int lastAllowedCPU() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) != 0) return 0;
    int last = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) last = cpu;
    return last;
}

// Runs the program once per iteration, after `prepare` (untimed), on one CPU or on every CPU this process
// may use.
void runProcess(benchmark::State& state, const std::vector<std::string>& arguments, bool oneCPU,
                const std::function<void()>& prepare = {}) {
    const auto& made = fixture();
    const int cpu = lastAllowedCPU();
    double cpuSeconds = 0;
    double peakMB = 0;
    for (auto _ : state) {
        if (prepare) prepare();
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(cpu, &set);
            if (oneCPU && ::sched_setaffinity(0, sizeof(set), &set) != 0) ::_exit(125);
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
        cpuSeconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
        peakMB = static_cast<double>(usage.ru_maxrss) / 1024;
    }
    state.counters["cpu_ms"] = cpuSeconds * 1000 / static_cast<double>(state.iterations());
    state.counters["peak_MiB"] = peakMB;
}

void runPinned(benchmark::State& state, const std::vector<std::string>& arguments,
               const std::function<void()>& prepare = {}) {
    runProcess(state, arguments, true, prepare);
}

#define PROCESS_BENCHMARK(name) BENCHMARK(name)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond)

void BM_ActionsMake(benchmark::State& state) {
    const auto& made = fixture();
    runPinned(state, {made.program("texelforge-actions"), "make", made.pictures.string(), "--game", "quake",
                      "--output", (made.folder / "actions.wad").string()});
}
PROCESS_BENCHMARK(BM_ActionsMake);

void BM_BareMake(benchmark::State& state) {
    const auto& made = fixture();
    runPinned(state, {made.program("make-wad"), made.pictures.string(), (made.folder / "bare.wad").string()});
}
PROCESS_BENCHMARK(BM_BareMake);

// The WAD to add to, fresh for each run.
std::vector<std::string> addArguments(std::vector<std::string> front, const fs::path& wad) {
    const auto& made = fixture();
    front.push_back(wad.string());
    front.insert(front.end(), made.added.begin(), made.added.end());
    return front;
}

void BM_ActionsAdd(benchmark::State& state) {
    const auto& made = fixture();
    const auto wad = made.folder / "actions-add.wad";
    runPinned(state, addArguments({made.program("texelforge-actions"), "add"}, wad),
              [&] { fs::copy_file(made.smallWAD, wad, fs::copy_options::overwrite_existing); });
}
PROCESS_BENCHMARK(BM_ActionsAdd);

void BM_BareAdd(benchmark::State& state) {
    const auto& made = fixture();
    const auto wad = made.folder / "bare-add.wad";
    runPinned(state, addArguments({made.program("add-to-wad")}, wad),
              [&] { fs::copy_file(made.smallWAD, wad, fs::copy_options::overwrite_existing); });
}
PROCESS_BENCHMARK(BM_BareAdd);

void BM_ActionsList(benchmark::State& state) {
    const auto& made = fixture();
    runPinned(state, {made.program("texelforge-actions"), "list", made.largeWAD.string()});
}
PROCESS_BENCHMARK(BM_ActionsList);

void BM_BareList(benchmark::State& state) {
    const auto& made = fixture();
    runPinned(state, {made.program("list-wad"), made.largeWAD.string()});
}
PROCESS_BENCHMARK(BM_BareList);

// Into an empty folder each run: the names found taken would be numbered.
void exportTextures(benchmark::State& state, bool actions, bool oneCPU) {
    const auto& made = fixture();
    const auto folder = made.folder / (actions ? "actions-export" : "bare-export");
    const auto arguments =
        actions ? std::vector<std::string>{made.program("texelforge-actions"), "export", made.largeWAD.string(),
                                           "--output-dir", folder.string()}
                : std::vector<std::string>{made.program("export-wad"), made.largeWAD.string(), folder.string()};
    runProcess(state, arguments, oneCPU, [&] { fs::remove_all(folder); });
}

void BM_ActionsExport(benchmark::State& state) {
    exportTextures(state, true, true);
}
PROCESS_BENCHMARK(BM_ActionsExport);

void BM_BareExport(benchmark::State& state) {
    exportTextures(state, false, true);
}
PROCESS_BENCHMARK(BM_BareExport);

void BM_ActionsExportEveryCPU(benchmark::State& state) {
    exportTextures(state, true, false);
}
PROCESS_BENCHMARK(BM_ActionsExportEveryCPU);

void BM_BareExportEveryCPU(benchmark::State& state) {
    exportTextures(state, false, false);
}
PROCESS_BENCHMARK(BM_BareExportEveryCPU);

} // namespace
