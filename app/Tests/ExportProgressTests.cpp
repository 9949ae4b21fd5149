/*
 * Tests ExportProgress, which runs work away from the calling thread and copies the Reporter's
 * counts into done and total when run starts and on each poll. It also shows its sheet only once a
 * poll finds more than showDelay elapsed, and hands the work's value or thrown exception to a
 * completion callback. It also tests ExportProgressView, the dialog bound to it. The tests use
 * HeldWork to hold the work midway with a semaphore, so that polls and cancels happen while it
 * runs. A clock passed to make lets each poll see a chosen elapsed time.
 */
#include "Transfer/ExportProgress.h"
#include "Views/ExportProgressView.h"

#include "TestSupport.h"

#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace texelforge;

namespace {

// Work the test holds until it releases it: it reports 1 of 2, waits, then reports 2 of 2 and answers
// whether it was cancelled (or throws).
struct HeldWork {
    // Shared so that the lambda from work() keeps the semaphore alive on its own. A count of 0
    // makes acquire block until release.
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>(0);

    std::function<int(ExportProgress::Reporter&)> work(bool throws) const {
        return [gate = gate, throws](ExportProgress::Reporter& reporter) {
            reporter.report(1, 2);
            gate->acquire();
            // This report comes after the test's cancels, so its answer reflects them.
            const bool cancelled = reporter.report(2, 2);
            if (throws) throw std::runtime_error("the disk is full");
            return cancelled ? -1 : 42;
        };
    }
    void release() const { gate->release(); }
};

} // namespace

TEST(ExportProgressTests, TheSheetShowsFromTheFirstPollPastHalfASecondAndTheWorkEndsWithItsResult) {
    struct Case {
        std::string name;
        // The elapsed milliseconds at each poll while the work is held.
        std::vector<std::int64_t> polls;
        bool throws;
        int cancels;
        bool shown;
        std::optional<int> value; // none: the failure
    };
    const std::vector<Case> cases = {
        {"done within half a second", {0, 100, 200, 300, 400, 500}, false, 0, false, 42},
        {"longer", {100, 400, 501, 600, 2000}, false, 0, true, 42},
        {"thrown work", {100, 700}, true, 0, true, std::nullopt},
        {"cancelled once", {100}, false, 1, false, -1},
        {"cancelled twice", {100}, false, 2, false, -1},
    };
    for (const auto& c : cases) {
        std::int64_t now = 0;
        // The clock reads `now` by reference, so setting it before each poll sets the time that
        // poll sees.
        auto progress = ExportProgress::make("Exporting", [&now] { return now; });
        QSignalSpy shown(progress.get(), &ExportProgress::isShownChanged);
        HeldWork held;
        std::optional<ExportProgress::Result<int>> result;
        progress->run<int>(held.work(c.throws), [&](ExportProgress::Result<int> ended) { result = ended; });
        EXPECT_TRUE(progress->isPolling()) << c.name;
        for (const auto elapsed : c.polls) {
            now = elapsed;
            progress->poll();
            // In "longer", the polls at 100 and 400 stay hidden, and the first poll past showDelay
            // shows the sheet, which then stays shown. "cancelled once" never polls past the
            // delay, so it never shows.
            EXPECT_EQ(progress->isShown(), c.shown && elapsed > ExportProgress::showDelay)
                << c.name << elapsed;
        }
        // A second cancel changes nothing: the flag stays set and the work still answers -1.
        for (int i = 0; i < c.cancels; ++i)
            progress->cancel();
        held.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000)) << c.name;

        EXPECT_EQ(progress->isShown(), c.shown) << c.name;
        // The sheet does not hide when the work ends, and isShownChanged fires at most once.
        EXPECT_EQ(shown.count(), c.shown ? 1 : 0) << c.name;
        EXPECT_FALSE(progress->isPolling()) << c.name;
        EXPECT_EQ(progress->reporter()->state().cancelled, c.cancels > 0) << c.name;
        if (c.value) {
            ASSERT_TRUE(result->succeeded()) << c.name;
            EXPECT_EQ(result->value(), *c.value) << c.name;
        } else {
            ASSERT_FALSE(result->succeeded()) << c.name;
            try {
                // The failure carries the thrown exception itself, so rethrowing recovers its type
                // and message.
                std::rethrow_exception(result->error());
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "the disk is full");
            }
        }
    }
}

TEST(ExportProgressTests, TheFirstPollRunsAtOnceAndCopiesOnlyChanges) {
    // The clock stays at 0, so the sheet never shows here.
    auto progress = ExportProgress::make("Exporting", [] { return std::int64_t{0}; });
    QSignalSpy done(progress.get(), &ExportProgress::doneChanged);
    QSignalSpy total(progress.get(), &ExportProgress::totalChanged);
    // These counts are reported before run, so only run's own pass can have copied them before the
    // first poll.
    progress->reporter()->report(3, 12);
    HeldWork held;
    bool finished = false;
    progress->run<int>(
        [gate = held.gate](ExportProgress::Reporter&) {
            gate->acquire();
            return 0;
        },
        [&](ExportProgress::Result<int>) { finished = true; });
    // Before any event: the pass that run() makes itself.
    EXPECT_EQ(progress->done(), 3);
    EXPECT_EQ(progress->total(), 12);
    progress->poll();
    progress->reporter()->report(4, 12);
    progress->poll();
    // done changed once in run's pass (to 3) and once at the second poll (to 4). total changed
    // only in run's pass, since the poll that followed it found nothing new.
    EXPECT_EQ(done.count(), 2);
    EXPECT_EQ(total.count(), 1);
    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
}

TEST(ExportProgressTests, TheBarShowsTheCountAndAnEmptyBarForNothingCounted) {
    struct Case {
        std::int64_t done, total;
        int value, maximum;
    };
    auto progress = ExportProgress::make("Exporting 12 textures…");
    ExportProgressView view(progress);
    // {0, 0} gives a range of 0 to 1 with value 0: a QProgressBar whose minimum and maximum are
    // both 0 would show a busy indicator instead of an empty bar.
    for (const Case& c : {Case{0, 0, 0, 1}, Case{1, 1, 1, 1}, Case{3, 12, 3, 12}}) {
        progress->reporter()->report(c.done, c.total);
        progress->poll();
        EXPECT_EQ(view.bar().value(), c.value) << c.done << " of " << c.total;
        EXPECT_EQ(view.bar().maximum(), c.maximum) << c.done << " of " << c.total;
        EXPECT_EQ(view.bar().minimum(), 0);
    }
    EXPECT_EQ(view.width(), ExportProgressView::sheetWidth);
}

TEST(ExportProgressTests, EscapeCancelAndCloseOnlyAskTheExportToStop) {
    QWidget window;
    window.resize(600, 400);
    window.show();
    auto progress = ExportProgress::make("Exporting 3 textures…");
    progress->reporter()->report(1, 3);
    progress->poll();
    auto* view = new ExportProgressView(progress, &window);
    view->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    test::saveScreenshot(*view, "export-progress");

    // Escape, which would reject a plain QDialog, only sets the cancel flag here.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(progress->reporter()->state().cancelled);

    for (int i = 0; i < 2; ++i)
        view->cancelButton().click();
    // close is refused, and the dialog records no result.
    EXPECT_FALSE(view->close());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->result(), 0);

    // Only whoever presents it closes it.
    view->done(QDialog::Rejected);
    EXPECT_FALSE(view->isVisible());
    // The view is deleted explicitly while its parent window still exists.
    delete view;
}
