// An import of 100 pictures of 512 × 512 (PNG files written once) into a Quake session: every picture read,
// then every one converted with the default options, as the import sheet and the command-line actions run
// it. First one picture at a time, then as many at once as the process may use processors, in the same run:
// the parallel one reports its speed-up over the first and the cores it kept busy (CPU time ÷ wall time).
// Runs under a plain QCoreApplication, as the actions do.

#include "Import/ImportSession.h"
#include "Import/ParallelRunner.h"

#include "TexelforgeKit/Imaging/ImageBridge.h"

#include "RADIdu/Games/GameProfileRegistry.h"

#include "PhotoPicture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace texelforge;

namespace {

constexpr int pictureCount = 100;
constexpr int side = 512;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "AppImportBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication made(argc, argv);
    return made;
}

// 100 different crops of the shared photo-like picture.
struct Pictures {
    QTemporaryDir folder;
    std::vector<ImportSource> sources;

    Pictures() {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
        const radidu::RGBAImage photo = radidu::benchmarks::photo();
        const QImage whole = *texelforgekit::ImageBridge::qImage(photo);
        for (int i = 0; i < pictureCount; ++i) {
            const QImage crop = whole.copy((i * 37) % side, (i * 53) % side, side, side);
            const QString path = folder.filePath(QStringLiteral("picture%1.png").arg(i));
            crop.save(path);
            sources.push_back(ImportSource::file(path.toStdString()));
        }
    }
};

Pictures& pictures() {
    static Pictures made;
    return made;
}

template <typename T> void wait(const QFuture<T>& future) {
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Wall seconds of the one-at-a-time import, for the speed-up of the parallel one.
double oneAtATimeSeconds = 0;

void import(benchmark::State& state, int width) {
    application();
    const auto& sources = pictures().sources;
    const auto game = radidu::GameProfileRegistry::standard().profile("quake");
    double wall = 0;
    double cpu = 0;
    double loading = 0;
    std::size_t converted = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds();
        auto session = std::make_shared<ImportSession>(
            ImportSession::Purpose::add(), game, std::unordered_set<std::string>{}, radidu::ImportOptions());
        session->setParallelWidth(width);
        wait(session->load(sources));
        loading += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto lumps = session->convertAll();
        wait(lumps);
        converted = lumps.result() ? lumps.result()->size() : 0;
        cpu += cpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perIteration = wall / static_cast<double>(state.iterations());
    state.counters["textures"] = static_cast<double>(converted);
    state.counters["width"] = width;
    state.counters["cores_busy"] = cpu / wall;
    state.counters["load_share"] = loading / wall;
    if (width == 1) {
        oneAtATimeSeconds = perIteration;
    } else if (oneAtATimeSeconds > 0) {
        state.counters["speedup"] = oneAtATimeSeconds / perIteration;
    }
}

void ImportOneAtATime(benchmark::State& state) {
    import(state, 1);
}

void ImportInParallel(benchmark::State& state) {
    import(state, ParallelRunner::defaultWidth());
}

} // namespace

BENCHMARK(ImportOneAtATime)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(ImportInParallel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
