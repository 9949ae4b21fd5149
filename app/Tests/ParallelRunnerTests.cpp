/*
 * Checks ParallelRunner::run, which calls `work` for indices 0 to count-1 with at most `width`
 * pieces running at once. It reports each finished piece through `progress`, and `done` receives
 * either all results in index order or nothing once `isCancelled` returns true. Callbacks stop
 * once the context object is destroyed. `Counting` builds work that records how many pieces
 * overlap, and `defaultWidth` is checked against the process's CPU affinity.
 */
#include "Import/ParallelRunner.h"
#include "ImportFixtures.h"

#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <sched.h>

using namespace texelforge;

namespace {

// Pieces that note how many run at once; later indices finish first.
struct Counting {
    // Shared pointers let the lambda's copies outlive a temporary Counting, as in the context
    // test, and still share the counters.
    std::shared_ptr<std::atomic<int>> running = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> most = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> started = std::make_shared<std::atomic<int>>(0);

    std::function<std::int64_t(std::int64_t)> work(std::int64_t count) const {
        return [running = running, most = most, started = started, count](std::int64_t index) {
            ++*started;
            const int now = ++*running;
            // Raises `most` to `now` only if it is larger; on failure compare_exchange_weak
            // reloads `seen`, and the loop retries while `now` is still larger.
            int seen = most->load();
            while (now > seen && !most->compare_exchange_weak(seen, now)) {
            }
            // With count 12, index 0 sleeps 24 ms and index 11 sleeps 2 ms, so results come back
            // out of order and the runner has to sort them.
            std::this_thread::sleep_for(std::chrono::milliseconds(2 * (count - index)));
            --*running;
            return index * 10;
        };
    }
};

} // namespace

TEST(ParallelRunnerTests, RunsAtMostItsWidthAndGivesTheResultsInIndexOrder) {
    QObject context;
    for (const int width : {1, 3}) {
        Counting counting;
        int progress = 0;
        // The outer optional records whether `done` ran; the inner one records whether it received
        // results.
        std::optional<std::optional<std::vector<std::int64_t>>> ended;
        ParallelRunner::Pieces<std::int64_t> pieces;
        pieces.work = counting.work(12);
        pieces.progress = [&] { ++progress; };
        pieces.done = [&](std::optional<std::vector<std::int64_t>> results) { ended = std::move(results); };
        ParallelRunner::run(&context, 12, width, std::move(pieces));
        // qWaitFor keeps processing events while it waits, so callbacks delivered through the
        // event loop can arrive.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); }, 20000)) << width;
        ASSERT_TRUE(ended->has_value()) << width;
        std::vector<std::int64_t> expected;
        for (std::int64_t i = 0; i < 12; ++i)
            expected.push_back(i * 10);
        EXPECT_EQ(**ended, expected) << width;
        EXPECT_EQ(progress, 12) << width;
        EXPECT_LE(counting.most->load(), width) << width;
    }
    EXPECT_GE(ParallelRunner::defaultWidth(), 2);
}

TEST(ParallelRunnerTests, TheDefaultWidthIsTheProcessorsTheProcessMayUseAndAtLeastTwo) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // A pid of 0 reads the calling thread's affinity.
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    const int all = ParallelRunner::defaultWidth();
    for (const int count : {1, 3}) {
        // Counts larger than the number of allowed processors cannot be tested here.
        if (count > CPU_COUNT(&allowed)) continue;
        // A thread of its own, made to run on the first `count` processors it was allowed.
        int width = 0;
        // A separate thread, so that narrowing the affinity leaves the test's main thread
        // unchanged.
        std::thread([&] {
            cpu_set_t fewer;
            CPU_ZERO(&fewer);
            // Takes the first `count` allowed processors; for example, allowed {0, 2, 4, 6} and
            // count 3 give {0, 2, 4}.
            for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
                if (CPU_ISSET(cpu, &allowed)) {
                    CPU_SET(cpu, &fewer);
                    ++taken;
                }
            // If narrowing fails, `width` stays 0 and the check below fails.
            if (::sched_setaffinity(0, sizeof fewer, &fewer) == 0) width = ParallelRunner::defaultWidth();
        }).join();
        // A CPU quota, where one is set, can only lower it.
        EXPECT_EQ(width, std::max(2, std::min(count, all))) << count << " processors";
    }
}

TEST(ParallelRunnerTests, ACancellationStartsNothingMoreAndEndsWithoutResults) {
    QObject context;
    Counting counting;
    int progress = 0;
    std::optional<std::optional<std::vector<std::int64_t>>> ended;
    ParallelRunner::Pieces<std::int64_t> pieces;
    pieces.work = counting.work(20);
    pieces.progress = [&] { ++progress; };
    // Cancellation is reported once two pieces have finished, while up to three run at once, so at
    // most 2 + 3 pieces can start.
    pieces.isCancelled = [&] { return progress >= 2; };
    pieces.done = [&](std::optional<std::vector<std::int64_t>> results) { ended = std::move(results); };
    ParallelRunner::run(&context, 20, 3, std::move(pieces));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); }, 20000));
    EXPECT_FALSE(ended->has_value());
    // The pieces still running when it was noticed end without progress.
    EXPECT_EQ(progress, 2);
    EXPECT_LE(counting.started->load(), 2 + 3);
    // Zero running means `done` waited for the pieces that were still running.
    EXPECT_EQ(counting.running->load(), 0);
}

TEST(ParallelRunnerTests, NothingComesBackOnceTheContextIsGone) {
    auto context = std::make_unique<QObject>();
    int calls = 0;
    ParallelRunner::Pieces<std::int64_t> pieces;
    pieces.work = Counting().work(4);
    pieces.progress = [&] { ++calls; };
    pieces.done = [&](std::optional<std::vector<std::int64_t>>) { ++calls; };
    ParallelRunner::run(context.get(), 4, 2, std::move(pieces));
    // Destroyed at once, while pieces are still pending, so any later callback would be counted.
    context.reset();
    test::settle();
    EXPECT_EQ(calls, 0);

    // No pieces: done at once, with no results to give.
    QObject alive;
    std::optional<std::optional<std::vector<int>>> ended;
    ParallelRunner::Pieces<int> none;
    none.work = [](std::int64_t) { return 0; };
    none.done = [&](std::optional<std::vector<int>> results) { ended = std::move(results); };
    ParallelRunner::run(&alive, 0, 2, std::move(none));
    // An engaged but empty vector, not nullopt, which would mean cancellation; the check needs no
    // wait.
    ASSERT_TRUE(ended && *ended);
    EXPECT_TRUE((*ended)->empty());
}
