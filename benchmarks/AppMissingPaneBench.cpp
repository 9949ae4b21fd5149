// The missing textures pane of a window compared with a map that lists many WADs (10,000 Windows paths make a
// .map of about 220 KB), none of them on this computer: from the pane's making until it is laid out and
// drawn with every location searched, for 2,500, 5,000 and 10,000 listed WADs, so that the time per WAD
// shows whether the cost grows faster than the count. Memory is what the allocator holds more while the pane
// is shown (mallinfo2). Then the pane of 10,000 scrolled from its top to its end with the mouse wheel, a
// notch at a time and each notch drawn: the first 200 notches against the last 200, which cost the same where
// a notch costs the same wherever it is, and the rows alive and the memory held on the way, which stay flat
// where the pane keeps only the rows near the view.

#include "Document/DocumentModel.h"
#include "Document/OpenDocuments.h"
#include "Document/WADDocument.h"
#include "Maps/ListedWADList.h"
#include "Maps/MissingTexturesView.h"
#include "Support/WorkQueues.h"

#include "RADIdu/Games/GameProfileRegistry.h"

#include "OffscreenApplication.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDeadlineTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <time.h>
#include <vector>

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

// The processor time of the calling thread: the scrolling's own, whatever else the machine runs.
double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double heldBytes() {
    return static_cast<double>(mallinfo2().uordblks);
}

// A window of the usual size holding the pane, as clicking Missing makes it, shown.
struct PaneWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    MissingTexturesView* view = nullptr;

    explicit PaneWindow(Fixture& made) {
        window->resize(900, 700);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new MissingTexturesView(*made.model, made.registry, window.get());
        layout->addWidget(view);
        window->show();
    }
};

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
        PaneWindow pane(made);
        const bool shown = settle(*pane.window, *pane.view);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        held = heldBytes() - before;
        pane.window.reset();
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

// The listed WADs' row widgets alive, those deleted later included.
int liveRows() {
    const QWidgetList widgets = QApplication::allWidgets();
    return static_cast<int>(std::ranges::count_if(
        widgets, [](const QWidget* widget) { return widget->objectName() == QLatin1String("ListedWAD"); }));
}

// Wheel notches sent to the scroll area's viewport, where a wheel over the pane's rows ends, until its end:
// the first and the last 200 in wall-clock time and in the thread's processor time, each the least of the
// iterations (which other work on a busy machine disturbs least), the whole scroll per notch, the most rows
// alive and the most memory held more than before the scroll, taken after each 200 notches and outside their
// times, what is left at the end, and how long closing the pane then takes.
void BM_MissingPaneScrolling(benchmark::State& state) {
    constexpr int chunk = 200;
    auto& made = fixture(10000);
    // Seconds of each chunk of notches, wall-clock and processor time.
    struct Chunk {
        double wall = 0;
        double processor = 0;
    };
    // By place in the scroll, the least of the iterations.
    std::vector<Chunk> least;
    double total = 0, held = 0, heldMost = 0, closed = 0;
    int rows = 0, rowsMost = 0;
    int notches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PaneWindow pane(made);
        auto* view = pane.view;
        if (!settle(*pane.window, *view)) {
            state.SkipWithError("the listed WADs were never located");
            return;
        }
        QWidget* viewport = view->scrollArea().viewport();
        QScrollBar* bar = view->scrollArea().verticalScrollBar();
        const QPointF at = viewport->rect().center();
        const double before = heldBytes();
        state.ResumeTiming();
        std::vector<Chunk> chunks;
        notches = 0;
        rowsMost = liveRows();
        heldMost = 0;
        // Seconds spent counting, left out of the scroll's.
        double sampling = 0;
        const auto began = std::chrono::steady_clock::now();
        auto start = began;
        double startProcessor = threadSeconds();
        while (bar->value() < bar->maximum()) {
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
            QCoreApplication::processEvents();
            if (++notches % chunk == 0) {
                const auto now = std::chrono::steady_clock::now();
                const double processor = threadSeconds();
                chunks.push_back(
                    {std::chrono::duration<double>(now - start).count(), processor - startProcessor});
                rowsMost = std::max(rowsMost, liveRows());
                heldMost = std::max(heldMost, heldBytes() - before);
                start = std::chrono::steady_clock::now();
                sampling += std::chrono::duration<double>(start - now).count();
                startProcessor = threadSeconds();
            }
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() - sampling;
        if (least.empty()) least = chunks;
        for (std::size_t c = 0; c < std::min(least.size(), chunks.size()); ++c) {
            least[c].wall = std::min(least[c].wall, chunks[c].wall);
            least[c].processor = std::min(least[c].processor, chunks[c].processor);
        }
        state.PauseTiming();
        held = heldBytes() - before;
        rows = liveRows();
        // Closing the pane scrolled to its end, as leaving its category does.
        const auto closing = std::chrono::steady_clock::now();
        pane.window.reset();
        closed = std::chrono::duration<double>(std::chrono::steady_clock::now() - closing).count();
        WorkQueues::userInitiated().waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (least.size() < 2 || rows == 0) {
        state.SkipWithError("fewer than two chunks of notches");
        return;
    }
    state.counters["notches"] = notches;
    state.counters["first_ms"] = least.front().wall * 1e3;
    state.counters["last_ms"] = least.back().wall * 1e3;
    state.counters["last_to_first"] = least.back().wall / least.front().wall;
    state.counters["first_cpu_ms"] = least.front().processor * 1e3;
    state.counters["last_cpu_ms"] = least.back().processor * 1e3;
    state.counters["last_to_first_cpu"] = least.back().processor / least.front().processor;
    state.counters["per_notch_us"] =
        total / static_cast<double>(state.iterations()) / static_cast<double>(notches) * 1e6;
    state.counters["rows_alive_most"] = rowsMost;
    state.counters["rows_alive_end"] = rows;
    state.counters["held_most_MB"] = heldMost / 1e6;
    state.counters["held_MB"] = held / 1e6;
    state.counters["closed_ms"] = closed * 1e3;
}
BENCHMARK(BM_MissingPaneScrolling)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
