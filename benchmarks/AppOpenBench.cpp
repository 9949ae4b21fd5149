// Opening a Quake WAD of 4,096 textures (about 39 MB) as a window would: the document read, the model
// built, validation asked for and the first texture selected, up to the moment the window can show; then
// the same until the validation, the texture statistics and the fullbright counts that follow in the
// background are done. Against a plain read of the same bytes (both into warm memory, see
// PlainFileIO.h).

#include "Document/DocumentController.h"
#include "Document/DocumentModel.h"
#include "Document/WADDocument.h"
#include "Support/WorkQueues.h"

#include "RADIdu/Formats/FormatRegistry.h"

#include "PlainFileIO.h"
#include "Serially.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace texelforge;

namespace {

// Walls, liquids, skies, animation frames and see-through textures; five sizes averaging 7,168 pixels.
std::vector<radidu::Lump> textures(int count) {
    const std::array<std::string, 8> stems = {"wall",    "*lava",  "sky",   "+0slime",
                                              "+1slime", "{grate", "metal", "floor"};
    const std::array<std::pair<std::int64_t, std::int64_t>, 5> sizes = {
        {{64, 64}, {128, 64}, {64, 128}, {96, 96}, {64, 96}}};
    std::vector<radidu::Lump> lumps;
    lumps.reserve(static_cast<std::size_t>(count));
    for (int t = 0; t < count; ++t) {
        const auto [width, height] = sizes[static_cast<std::size_t>(t) % sizes.size()];
        std::vector<radidu::IndexedImage> mips;
        for (int level = 0; level < 4; ++level) {
            const std::int64_t w = width >> level, h = height >> level;
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w * h));
            for (std::int64_t y = 0; y < h; ++y)
                for (std::int64_t x = 0; x < w; ++x) {
                    // One texture in four has a small glowing patch in fullbright colours.
                    const bool glows = t % 4 == 0 && x < 4 && y < 4;
                    pixels[static_cast<std::size_t>(y * w + x)] =
                        static_cast<std::uint8_t>(glows ? 240 + x : (x * 7 + y * 13 + t * 29) % 224);
                }
            mips.emplace_back(w, h, std::move(pixels));
        }
        const auto& stem = stems[static_cast<std::size_t>(t) % stems.size()];
        lumps.emplace_back(stem + std::to_string(t), radidu::MipTexture(std::move(mips)));
    }
    return lumps;
}

struct Fixture {
    QTemporaryDir settings;
    std::filesystem::path folder, wad;

    Fixture() {
        benchsupport::keepFreedMemory();
        // The model reads its settings; keep the user's own out of it.
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        folder = std::filesystem::temp_directory_path() / ("texelforge-openbench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        wad = folder / "big.wad";
        radidu::FormatRegistry::standard().write(radidu::TextureContainer(textures(4096), "wad2", "quake"), wad);
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

struct Opened {
    std::unique_ptr<DocumentController> controller;
    DocumentController::DocumentPointer document;
    std::unique_ptr<DocumentModel> model;
};

// What a window does before it first shows: open, build its model, ask for validation, select the first
// texture shown.
Opened openForWindow() {
    Opened opened;
    opened.controller = std::make_unique<DocumentController>();
    opened.controller->setTemporaryFolder(fixture().folder);
    opened.document = opened.controller->openDocument(fixture().wad);
    opened.model = std::make_unique<DocumentModel>(opened.document);
    opened.model->refreshDerived(true);
    if (!opened.model->visibleLumps().empty())
        opened.model->setSelection(DocumentModel::Selection{opened.model->visibleLumps().front().id()});
    return opened;
}

// Runs the event loop until the model's background work is applied.
void finishBackground(DocumentModel& model) {
    bool validated = false;
    model.validationFinished([&validated] { validated = true; });
    while (!validated || !model.isValidated())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    WorkQueues::userInitiated().waitForDone();
    QCoreApplication::processEvents();
}

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(fixture().wad)));
}

void BM_PlainRead(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(benchsupport::readWhole(fixture().wad).data());
    setBytes(state);
}

void BM_OpenReadyToShow(benchmark::State& state) {
    for (auto _ : state) {
        auto opened = openForWindow();
        benchmark::DoNotOptimize(opened.model.get());
        state.PauseTiming();
        finishBackground(*opened.model);
        WorkQueues::utility().waitForDone();
        opened = {};
        state.ResumeTiming();
    }
    setBytes(state);
}

void BM_OpenAndFinishBackground(benchmark::State& state) {
    for (auto _ : state) {
        auto opened = openForWindow();
        finishBackground(*opened.model);
        benchmark::DoNotOptimize(opened.model->issues().size());
        state.PauseTiming();
        WorkQueues::utility().waitForDone();
        opened = {};
        state.ResumeTiming();
    }
    setBytes(state);
}

} // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenReadyToShow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(benchmarks::Serially<BM_OpenReadyToShow>)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenAndFinishBackground)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(benchmarks::Serially<BM_OpenAndFinishBackground>)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
