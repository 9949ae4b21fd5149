// The missing textures pane of a window compared with a map that lists many WADs (10,000 Windows paths make a
// .map of about 220 KB), none of them on this computer: from the pane's making until it is laid out and
// drawn with every location searched, for 2,500, 5,000 and 10,000 listed WADs, so that the time per WAD
// shows whether the cost grows faster than the count. Memory is what the allocator holds more while the pane
// is shown (mallinfo2).

#include "Document/DocumentModel.h"
#include "Document/OpenDocuments.h"
#include "Document/WADDocument.h"
#include "Maps/ListedWADList.h"
#include "Maps/MissingTexturesView.h"
#include "Support/WorkQueues.h"

#include "RADIdu/Games/GameProfileRegistry.h"

#include "OffscreenApplication.h"

#include <QBoxLayout>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>

using namespace texelforge;

namespace {

struct Fixture {
    QTemporaryDir folder;
    OpenDocuments registry;
    std::unique_ptr<DocumentModel> model;

    explicit Fixture(int listed) {
        // Four folders above the map's, all nearly empty, so that the search looks at the same few entries
        // for every WAD whatever else the machine's temporary folder holds.
        const auto maps = std::filesystem::path(folder.path().toStdString()) / "a" / "b" / "c" / "maps";
        std::filesystem::create_directories(maps);
        std::string wads;
        for (int i = 0; i < listed; ++i)
            wads += (i ? ";" : "") + std::string("C:\\Quake\\id1\\wads\\") + std::to_string(i) + ".wad";
        const auto map = maps / "listing.map";
        std::ofstream(map) << "// Game: Quake\n{\n\"classname\" \"worldspawn\"\n\"wad\" \"" << wads
                           << "\"\n{\n( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) wall 0 0 0 1 1\n}\n}\n";
        const auto profile = radidu::GameProfileRegistry::standard().profile("quake");
        model = std::make_unique<DocumentModel>(std::make_shared<WADDocument>(std::nullopt, profile));
        model->setConnectedMaps({ConnectedMap::read(map)});
        registry.registerModel(*model);
    }
};

Fixture& fixture(int listed) {
    benchsupport::offscreenApplication("AppMissingPaneBench");
    static std::map<int, std::unique_ptr<Fixture>> made;
    auto& entry = made[listed];
    if (!entry) entry = std::make_unique<Fixture>(listed);
    return *entry;
}

double heldBytes() {
    return static_cast<double>(mallinfo2().uordblks);
}

// Runs the event loop until the listed WADs' locations are in and shown, then draws the window once more.
bool settle(QWidget& window, MissingTexturesView& view) {
    QTimer wake;
    wake.start(2);
    QDeadlineTimer deadline(600'000);
    QCoreApplication::processEvents();
    while (view.listedList()->isSearching()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window.repaint();
    return true;
}

// The pane made and shown in a window, as clicking Missing does, until it shows the located WADs.
void BM_MissingPaneWithListedWADs(benchmark::State& state) {
    const int listed = static_cast<int>(state.range(0));
    auto& made = fixture(listed);
    double held = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double before = heldBytes();
        const auto start = std::chrono::steady_clock::now();
        auto window = std::make_unique<QWidget>();
        window->resize(900, 700);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new MissingTexturesView(*made.model, made.registry, window.get());
        layout->addWidget(view);
        window->show();
        const bool shown = settle(*window, *view);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        held = heldBytes() - before;
        window.reset();
        WorkQueues::userInitiated().waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!shown) {
            state.SkipWithError("the listed WADs were never located");
            return;
        }
    }
    state.counters["per_wad_us"] = seconds / static_cast<double>(state.iterations()) / listed * 1e6;
    state.counters["held_MB"] = held / 1e6;
}
BENCHMARK(BM_MissingPaneWithListedWADs)
    ->ArgName("listed")
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
