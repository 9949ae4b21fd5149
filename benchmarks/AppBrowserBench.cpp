// The browsers on the offscreen platform. Opening: a generated WAD2 of 4,096 textures (three of 64×64 to one
// of 128×128, about 39 MB) read as a document, shown in a 1240 × 820 window, timed until the last thumbnail
// of the first screen is shown; the budget is 500 ms. Scrolling: a grid of 10,000 textures scrolled a page
// at a time to the end, each page's new tiles given their thumbnails and painted; the budget is 16 ms a
// page on average ("page" below, in seconds per page). The list: a new visible list of 10,000 textures (the
// search that hid them all cleared) applied, and one screen of rows painted with their thumbnails; the budget
// is 50 ms.

#include "Document/DocumentController.h"
#include "Document/DocumentModel.h"
#include "Document/OpenDocuments.h"
#include "Document/WADDocument.h"
#include "Grid/TextureGridView.h"
#include "List/TextureListView.h"
#include "Support/WorkQueues.h"
#include "Views/MainWindow.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Games/GameProfileRegistry.h"

#include "OffscreenApplication.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace texelforge;

namespace {

void application() { benchsupport::offscreenApplication("AppGridBench"); }

radidu::Lump texture(int index, std::int64_t side) {
    std::vector<radidu::IndexedImage> mips;
    for (int level = 0; level < 4; ++level) {
        const std::int64_t size = side >> level;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size * size));
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(index) * 13) % 224);
        mips.emplace_back(size, size, std::move(pixels));
    }
    char name[16];
    std::snprintf(name, sizeof name, "tex%05d", index);
    return radidu::Lump(name, radidu::MipTexture(std::move(mips)));
}

struct Fixture {
    std::filesystem::path folder, wad;

    Fixture() {
        folder =
            std::filesystem::temp_directory_path() / ("texelforge-gridbench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::vector<radidu::Lump> lumps;
        for (int t = 0; t < 4096; ++t)
            lumps.push_back(texture(t, t % 4 == 3 ? 128 : 64));
        wad = folder / "grid.wad";
        radidu::FormatRegistry::standard().write(radidu::TextureContainer(std::move(lumps), "wad2", "quake"),
                                                 wad);
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

// Runs the event loop until the grid shows tiles and none waits for its thumbnail; sleeps while it waits.
bool settle(TextureGridView& grid) {
    QTimer wake;
    wake.start(2);
    QDeadlineTimer deadline(10000);
    QCoreApplication::processEvents();
    while (grid.shownCount() == 0 || grid.pendingThumbnails() > 0) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void BM_OpenToFirstScreen(benchmark::State& state) {
    application();
    fixture();
    for (auto _ : state) {
        OpenDocuments registry;
        DocumentController controller;
        controller.setTemporaryFolder(fixture().folder);
        auto document = controller.openDocument(fixture().wad);
        auto window = std::make_unique<MainWindow>(document, fixture().wad, registry);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        auto* grid = window->findChild<TextureGridView*>();
        const bool shown = grid && settle(*grid);
        state.PauseTiming();
        if (!shown) state.SkipWithError("the first screen never finished");
        state.counters["tiles"] = grid ? grid->shownCount() : 0;
        window->closeWithoutAsking();
        window.reset();
        WorkQueues::userInitiated().waitForDone();
        WorkQueues::utility().waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!shown) return;
    }
}
BENCHMARK(BM_OpenToFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_ScrollPageByPage(benchmark::State& state) {
    application();
    std::vector<radidu::Lump> lumps;
    for (int t = 0; t < 10000; ++t)
        lumps.push_back(texture(t, 64));
    const auto profile = radidu::GameProfileRegistry::standard().resolve("quake");
    std::int64_t pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh document each time: every page renders its thumbnails.
        auto document = std::make_shared<WADDocument>(std::nullopt, profile, fixture().folder);
        document->setStorage(radidu::TextureContainer(lumps, "wad2", "quake"));
        document->setChosenGame("quake");
        auto model = std::make_unique<DocumentModel>(document);
        auto grid = std::make_unique<TextureGridView>(*model);
        grid->resize(MainWindow::defaultSize);
        grid->show();
        settle(*grid);
        QScrollBar& bar = *grid->verticalScrollBar();
        state.ResumeTiming();
        while (bar.value() < bar.maximum()) {
            bar.setValue(bar.value() + bar.pageStep());
            settle(*grid);
            grid->viewport()->repaint();
            ++pages;
        }
        state.PauseTiming();
        grid.reset();
        model.reset();
        state.ResumeTiming();
    }
    state.counters["page"] = benchmark::Counter(static_cast<double>(pages),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pages"] = static_cast<double>(pages) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ScrollPageByPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Runs the event loop until the list shows all its rows and the first one's thumbnail.
bool settle(TextureListView& list, int rows) {
    QTimer wake;
    wake.start(2);
    QDeadlineTimer deadline(10000);
    QCoreApplication::processEvents();
    while (list.lumpsModel().rowCount() != rows || list.pendingThumbnails() > 0 ||
           (rows > 0 && list.thumbnail(std::max(list.rowAt(0), 0)).isNull())) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void BM_ListNewVisibleList(benchmark::State& state) {
    application();
    std::vector<radidu::Lump> lumps;
    for (int t = 0; t < 10000; ++t)
        lumps.push_back(texture(t, 64));
    const auto profile = radidu::GameProfileRegistry::standard().resolve("quake");
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh document whose search hides everything: every thumbnail is drawn anew.
        auto document = std::make_shared<WADDocument>(std::nullopt, profile, fixture().folder);
        document->setStorage(radidu::TextureContainer(lumps, "wad2", "quake"));
        document->setChosenGame("quake");
        auto model = std::make_unique<DocumentModel>(document);
        model->setSearchText(QStringLiteral("no such texture"));
        auto list = std::make_unique<TextureListView>(*model);
        list->resize(MainWindow::defaultSize);
        list->show();
        settle(*list, 0);
        state.ResumeTiming();
        model->setSearchText(QString());
        const bool shown = settle(*list, 10000);
        list->viewport()->repaint();
        state.PauseTiming();
        if (!shown) state.SkipWithError("the rows never showed");
        state.counters["rows"] = list->rowAt(list->viewport()->height() - 1) - list->rowAt(0) + 1;
        list.reset();
        model.reset();
        state.ResumeTiming();
        if (!shown) return;
    }
}
BENCHMARK(BM_ListNewVisibleList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace
