/*
 * Tests SheetView inside the preview: its size within the scroll area, how tile jobs are queued
 * and cancelled on its thread pool as the visible part changes, cancellation when the view is
 * destroyed, image scale per device pixel ratio, restyling on a palette change, and drawing after
 * the file changed on disk. PoolBlocker keeps every pool thread busy so that queued jobs stay
 * queued, which lets the statistics counters for queued, cancelled and started be checked exactly.
 * drawnTiles computes from the layout which entries a draw of the visible part should have asked
 * for.
 */
#include "PreviewTestSupport.h"

#include "CardView.h"
#include "ViewAppearance.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>

using namespace previewtest;
using texelforge::CardView;
using texelforge::ViewAppearance::darkPalette;

namespace {

// Holds every thread of a pool until released, so that jobs queued meanwhile stay queued.
class PoolBlocker {
public:
    // Starts one blocking job per pool thread, then spins until every one of them is running, so
    // that no thread is left free for tile jobs. Each job keeps shared copies of the future and
    // the counter, not a reference to the blocker.
    explicit PoolBlocker(QThreadPool& pool) {
        const int threads = pool.maxThreadCount();
        for (int i = 0; i < threads; ++i)
            pool.start([released = released_, running = running_] {
                ++*running;
                released.wait();
            });
        while (*running_ < threads)
            std::this_thread::yield();
    }
    ~PoolBlocker() { release(); }
    // std::exchange makes release idempotent: the destructor may call it after an explicit
    // release, and setting a promise's value twice would throw.
    void release() {
        if (!std::exchange(done_, true)) promise_.set_value();
    }

private:
    std::promise<void> promise_;
    // Must be declared after promise_, because members are initialised in declaration order and
    // this one reads the promise.
    std::shared_future<void> released_ = promise_.get_future().share();
    std::shared_ptr<std::atomic<int>> running_ = std::make_shared<std::atomic<int>>(0);
    bool done_ = false;
};

// The entries whose tiles a draw of the visible part meets, by the renderer's own rule of lines.
std::set<radidu::UUID> drawnTiles(const SheetView& sheet) {
    std::set<radidu::UUID> ids;
    const QRectF visible(sheet.visibleRect());
    const auto& layout = sheet.renderer().layout();
    const auto& sections = sheet.renderer().content().sections();
    for (std::size_t i = 0; i < layout.sections().size(); ++i) {
        const auto [first, end] = layout.sections()[i].items(visible);
        for (auto k = first; k < end; ++k)
            ids.insert(sections[i].entries[static_cast<std::size_t>(k)].id());
    }
    return ids;
}

// True when no id is in both sets.
bool disjoint(const std::set<radidu::UUID>& a, const std::set<radidu::UUID>& b) {
    return std::none_of(a.begin(), a.end(), [&b](const auto& id) { return b.contains(id); });
}

} // namespace

// 200 textures overflow 640 points at every width tried, so the scroll bar shows. At each width
// the sheet must match the viewport's width, and its height must be the layout height rounded up.
TEST(SheetView, IsAsWideAsTheViewportAndAsTallAsTheLayout) {
    TempFolder folder;
    Preview preview(writeWAD(folder, "walls.wad", texturesWAD(200)));
    ASSERT_FALSE(preview.error);
    SheetView* sheet = preview.controller->sheetView();
    QScrollArea* area = preview.controller->scrollArea();
    ASSERT_NE(sheet, nullptr);
    for (const int width : {860, 700, 520, 1200}) {
        SCOPED_TRACE("width " + std::to_string(width));
        preview.controller->resize(width, 640);
        EXPECT_TRUE(area->verticalScrollBar()->isVisible());
        EXPECT_EQ(sheet->width(), area->viewport()->width());
        EXPECT_EQ(sheet->renderer().layout().width(), sheet->width());
        EXPECT_EQ(sheet->height(), static_cast<int>(std::ceil(sheet->renderer().layout().height())));
    }
}

// With the pool blocked, take T tiles at the top and B at the bottom. Scrolling to the bottom
// gives queued T+B and cancelled T; scrolling back gives queued 2T+B and cancelled T+B. After
// release only the last T jobs start, so only the top images are cached.
TEST(SheetView, ScrollingCancelsTheQueuedJobsOfTilesThatLeftTheViewAndScrollingBackQueuesThemAgain) {
    TempFolder folder;
    Preview preview(writeWAD(folder, "many.wad", texturesWAD(2000)));
    ASSERT_FALSE(preview.error);
    SheetView& sheet = *preview.controller->sheetView();
    // Held as a separate handle and read live after each step.
    const auto statistics = sheet.statistics();
    PoolBlocker blocker(sheet.queue());
    QScrollBar* bar = preview.controller->scrollArea()->verticalScrollBar();

    preview.controller->grab();
    const auto top = drawnTiles(sheet);
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(statistics->queued, static_cast<std::int64_t>(top.size()));
    EXPECT_EQ(statistics->cancelled, 0);

    bar->setValue(bar->maximum());
    preview.controller->grab();
    const auto bottom = drawnTiles(sheet);
    ASSERT_FALSE(bottom.empty());
    ASSERT_TRUE(disjoint(top, bottom));
    EXPECT_EQ(statistics->queued, static_cast<std::int64_t>(top.size() + bottom.size()));
    EXPECT_EQ(statistics->cancelled, static_cast<std::int64_t>(top.size()));

    bar->setValue(0);
    preview.controller->grab();
    EXPECT_EQ(drawnTiles(sheet), top);
    EXPECT_EQ(statistics->queued, static_cast<std::int64_t>(2 * top.size() + bottom.size()));
    EXPECT_EQ(statistics->cancelled, static_cast<std::int64_t>(top.size() + bottom.size()));

    blocker.release();
    ASSERT_TRUE(waitForTiles(sheet));
    // Only the jobs queued last ever ran.
    EXPECT_EQ(statistics->started, static_cast<std::int64_t>(top.size()));
    for (const auto& id : top)
        EXPECT_TRUE(sheet.renderer().cachedImage(id));
    for (const auto& id : bottom)
        EXPECT_FALSE(sheet.renderer().cachedImage(id));
    saveScreenshot(preview.controller->grab().toImage(), "preview-sheet-2000");
}

// Destroying the controller blocks this thread while the view waits for the pool, so a second
// thread watches the cancelled count. Once it reaches queued, or after ten seconds, that thread
// releases the pool. Every queued job must end up cancelled and none started.
TEST(SheetView, ADestroyedViewCancelsItsQueuedJobs) {
    TempFolder folder;
    Preview preview(writeWAD(folder, "many.wad", texturesWAD(2000)));
    ASSERT_FALSE(preview.error);
    SheetView& sheet = *preview.controller->sheetView();
    const auto statistics = sheet.statistics();
    PoolBlocker blocker(sheet.queue());
    preview.controller->grab();
    const std::int64_t queued = statistics->queued;
    ASSERT_GT(queued, 0);

    // The view waits for the pool's threads as it goes; they are let go once it has cancelled.
    std::thread releaser([&] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (statistics->cancelled < queued && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        blocker.release();
    });
    preview.controller.reset();
    releaser.join();
    EXPECT_EQ(statistics->cancelled, queued);
    EXPECT_EQ(statistics->started, 0);
    QCoreApplication::processEvents();
}

// Built without being shown, the renderer draws at scale 2. After show() the scale follows the
// offscreen window's ratio of 1, so tiles first rendered at the bottom are half as wide. The
// cached top tiles keep their doubled width.
TEST(SheetView, TilesRenderedAfterAScaleChangeHaveTheNewScaleWhileCachedOnesKeepTheirs) {
    TempFolder folder;
    // Large enough that both scales take fewer pixels than the texture has.
    Preview preview(writeWAD(folder, "walls.wad", texturesWAD(60, 256)),
                    PreviewViewController::preferredContentSize,
                    /*shown*/ false);
    ASSERT_FALSE(preview.error);
    SheetView& sheet = *preview.controller->sheetView();
    // Without a window.
    EXPECT_EQ(sheet.renderer().scale(), 2);
    preview.controller->grab();
    ASSERT_TRUE(waitForTiles(sheet));
    const auto top = drawnTiles(sheet);
    ASSERT_FALSE(top.empty());
    const int doubled = sheet.renderer().cachedImage(*top.begin())->width();

    // The offscreen screen has one pixel per point.
    preview.controller->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(sheet.renderer().scale(), preview.controller->windowHandle()->devicePixelRatio());
    ASSERT_EQ(sheet.renderer().scale(), 1);
    QScrollBar* bar = preview.controller->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    preview.controller->grab();
    ASSERT_TRUE(waitForTiles(sheet));
    const auto bottom = drawnTiles(sheet);
    ASSERT_TRUE(disjoint(top, bottom));
    for (const auto& id : bottom)
        EXPECT_EQ(sheet.renderer().cachedImage(id)->width() * 2, doubled);
    for (const auto& id : top)
        EXPECT_EQ(sheet.renderer().cachedImage(id)->width(), doubled);
}

// Setting the dark palette restyles the sheet's tiles, while the cached image keeps its cacheKey,
// so it was not rendered again. The card shown below 480 points follows palette changes as well.
TEST(SheetView, AnAppearanceChangeRestylesTheViewsAndKeepsTheImages) {
    TempFolder folder;
    Preview preview(writeWAD(folder, "walls.wad", texturesWAD(40, 64)));
    ASSERT_FALSE(preview.error);
    SheetView& sheet = *preview.controller->sheetView();
    ASSERT_FALSE(texelforge::ViewAppearance::isDark(sheet));
    EXPECT_EQ(sheet.renderer().tiles().style(), SheetView::style(false));
    preview.controller->grab();
    ASSERT_TRUE(waitForTiles(sheet));
    const auto id = *drawnTiles(sheet).begin();
    const auto image = sheet.renderer().cachedImage(id);
    ASSERT_TRUE(image);

    preview.controller->setPalette(darkPalette());
    EXPECT_EQ(sheet.renderer().tiles().style(), SheetView::style(true));
    EXPECT_EQ(sheet.renderer().cachedImage(id)->cacheKey(), image->cacheKey());
    saveScreenshot(preview.controller->grab().toImage(), "preview-sheet-dark");

    preview.controller->resize(400, 640);
    const auto* card = dynamic_cast<CardView*>(preview.controller->shownView());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->tiles().style(), SheetView::style(true));
    saveScreenshot(preview.controller->grab().toImage(), "preview-card-dark");
    preview.controller->setPalette(QPalette());
    EXPECT_EQ(card->tiles().style(), SheetView::style(false));
}

// Twenty textures and one picture entry, after which the file is overwritten with only a
// signature, so the rows are read from a file that no longer holds them. Drawing must still finish
// without an error, and the tiles must not be queued again.
TEST(SheetView, AFileThatChangesUnderThePreviewIsDrawnWithoutFailing) {
    TempFolder folder;
    std::vector<radidu::testing::RawEntry> entries;
    for (int i = 0; i < 20; ++i)
        entries.push_back(rawEntry("wall" + std::to_string(i), mipLump("wall" + std::to_string(i), 64, 64)));
    // A picture, whose size its row reads from the file.
    std::vector<std::uint8_t> picture = {2, 0, 0, 0, 2, 0, 0, 0, 1, 2, 3, 4};
    entries.push_back(rawEntry("pic", picture, 0x42));
    const auto file = writeWAD(folder, "walls.wad", wadFile("WAD2", entries));
    Preview preview(file);
    ASSERT_FALSE(preview.error);
    SheetView& sheet = *preview.controller->sheetView();
    writeWAD(folder, "walls.wad", {'W', 'A', 'D', '2'});

    preview.controller->grab();
    ASSERT_TRUE(waitForTiles(sheet));
    ASSERT_FALSE(drawnTiles(sheet).empty());
    saveScreenshot(preview.controller->grab().toImage(), "preview-sheet-changed-file");
    // Each tile was tried once: drawing again queues nothing.
    const std::int64_t queued = sheet.statistics()->queued;
    preview.controller->grab();
    EXPECT_EQ(sheet.statistics()->queued, queued);
    EXPECT_FALSE(sheet.isLoading());
}
