// The memory a window keeps through its saves: a generated WAD2 of about 50 MB (610 textures of 256 × 256
// with four levels) shown in a window on the offscreen platform, then eight times its first texture selected
// and deleted and the WAD saved as Ctrl+S saves it, each save waited for until the window's check has moved
// its lumps onto the file written. Counters, in MB of resident memory: after the open ("open"), after the
// eighth save ("saved"), and what the saves must stay within ("bound": the open's, a tenth of the file and
// the deleted textures' bytes). The heap is set up as the window program's start sets it up.

#include "Document/DocumentController.h"
#include "Document/DocumentModel.h"
#include "Document/OpenDocuments.h"
#include "Grid/TextureGridView.h"
#include "Support/WorkQueues.h"
#include "Views/MainWindow.h"

#include "RADIdu/Formats/FormatRegistry.h"

#include "OffscreenApplication.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace texelforge;

namespace {

constexpr int textureCount = 610;
constexpr int rounds = 8;
constexpr double megabyte = 1024.0 * 1024.0;

double residentBytes() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

struct Fixture {
    std::filesystem::path folder, wad;

    Fixture() {
        folder =
            std::filesystem::temp_directory_path() / ("texelforge-savememory-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "tmp");
        std::vector<radidu::Lump> lumps;
        for (int t = 0; t < textureCount; ++t) {
            std::vector<radidu::IndexedImage> mips;
            for (int level = 0; level < 4; ++level) {
                const std::int64_t side = 256 >> level;
                std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side * side));
                for (std::size_t i = 0; i < pixels.size(); ++i)
                    pixels[i] = static_cast<std::uint8_t>((i * 13 + static_cast<std::size_t>(t) * 7) % 224);
                mips.emplace_back(side, side, std::move(pixels));
            }
            lumps.emplace_back("wall" + std::to_string(t), radidu::MipTexture(std::move(mips)));
        }
        wad = folder / "saved.wad";
        radidu::FormatRegistry::standard().write(radidu::TextureContainer(std::move(lumps), "wad2", "quake"),
                                                 wad);
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
};

// Runs the event loop until `done`, waking every few milliseconds; false after ten seconds. What the window
// deletes later goes as in the program's own event loop.
bool waitUntil(const std::function<bool()>& done) {
    QTimer wake;
    wake.start(2);
    QDeadlineTimer deadline(10000);
    QCoreApplication::processEvents();
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

// Started, its file checked, its textures shown with their thumbnails.
bool settled(MainWindow& window) {
    auto* grid = window.findChild<TextureGridView*>();
    return waitUntil([&] {
        return window.isStarted() && !window.model().isCheckingFile() && grid && grid->shownCount() > 0 &&
               grid->pendingThumbnails() == 0;
    });
}

void BM_SavesAfterDeletes(benchmark::State& state) {
    const Fixture fixture;
    // The textures made for the file are gone: the open is measured without the memory they took.
    ::malloc_trim(0);
    // The heap as the window program's start leaves it (StartupHeap): blocks up to 32 MB come from it, it
    // keeps up to 64 MB that were freed, and 16 MB of it are in place for the first window.
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
    benchmark::DoNotOptimize(std::vector<std::uint8_t>(std::size_t(16) << 20, 1).data());
    benchsupport::offscreenApplication("AppSaveMemoryBench");
    const double fileBytes = static_cast<double>(std::filesystem::file_size(fixture.wad));
    for (auto _ : state) {
        OpenDocuments registry;
        DocumentController controller;
        controller.setTemporaryFolder(fixture.folder / "tmp");
        auto document = controller.openDocument(fixture.wad);
        auto window = std::make_unique<MainWindow>(document, fixture.wad, registry);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        WorkQueues::utility().waitForDone();
        if (!settled(*window)) return state.SkipWithError("the window never showed its textures");
        const double opened = residentBytes();

        DocumentModel& model = window->model();
        double deleted = 0;
        for (int round = 0; round < rounds; ++round) {
            const radidu::Lump& first = model.container().lumps.front();
            deleted += static_cast<double>(first.originalEntry() ? first.originalEntry()->byteCount() : 0);
            const radidu::UUID id = first.id();
            model.setSelection({id});
            QCoreApplication::processEvents();
            model.deleteLumps(model.selection());

            bool moved = false;
            const auto checked = QObject::connect(
                &model, &DocumentModel::fileChecked, [&moved](DocumentModel::FileCheckResult result) {
                    if (result == DocumentModel::FileCheckResult::movedOntoSave) moved = true;
                });
            bool saved = false;
            std::exception_ptr failure;
            controller.saveInBackground(document, fixture.wad, WorkQueues::writes(),
                                        [&](std::exception_ptr error) {
                                            failure = error;
                                            saved = true;
                                        });
            const bool done = waitUntil([&] { return saved && moved; }) && settled(*window);
            QObject::disconnect(checked);
            if (!done || failure) return state.SkipWithError("a save did not finish and move the lumps");
        }
        const double after = residentBytes();
        state.counters["open"] = opened / megabyte;
        state.counters["saved"] = after / megabyte;
        state.counters["bound"] = (opened + fileBytes / 10 + deleted) / megabyte;
        state.counters["file"] = fileBytes / megabyte;

        window->closeWithoutAsking();
        window.reset();
        WorkQueues::userInitiated().waitForDone();
        WorkQueues::utility().waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SavesAfterDeletes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
