#include "RADIdu/Concurrency/ParallelLoop.h"
#include "RADIdu/Concurrency/Processors.h"

#include "ProcessorMasks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace radidu;

namespace {

// The processor time the calling thread has used, in milliseconds.
double threadMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// The threads that ran a loop's indices, each index taking a moment so that every thread handed a part
// of the loop gets to run one.
std::set<std::thread::id> threadsOfALoop(std::size_t count) {
    std::set<std::thread::id> threads;
    std::mutex lock;
    parallelFor(count, [&](std::size_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::lock_guard guard(lock);
        threads.insert(std::this_thread::get_id());
    });
    return threads;
}

// What a fresh process limited to `count` processors finds wrong with its pool; empty when nothing is.
std::string poolOnProcessors(std::size_t count, std::size_t expected) {
    if (!radidu::testing::restrictTo(radidu::testing::allowedProcessors(), count)) return "no mask set";
    if (parallelWidth() != expected)
        return "width " + std::to_string(parallelWidth()) + " on " + std::to_string(count) + " processors";
    // Even where more parts are asked for than there are processors, no more threads than those run.
    const FixedParallelWidth wide(64);
    const auto threads = threadsOfALoop(8 * expected + 8);
    if (threads.size() > expected) return std::to_string(threads.size()) + " threads ran the loop";
    if (expected == 1 && *threads.begin() != std::this_thread::get_id()) return "not run on the caller";
    std::size_t total = 0;
    std::mutex lock;
    parallelFor(6, [&](std::size_t) {
        parallelFor(10, [&](std::size_t) {
            const std::lock_guard guard(lock);
            ++total;
        });
    });
    if (total != 60) return "nested loops ran " + std::to_string(total) + " of 60 indices";
    return {};
}

} // namespace

// The pool starts once per process: each count of processors gets a fresh one.
TEST(ParallelLoop, ThePoolHasAThreadForEachProcessorOfTheMaskAndOneRunsLoopsInline) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::size_t allowed = radidu::testing::allowedProcessors().size();
    const std::size_t usable = usableProcessors();
    for (const std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        if (count > allowed) continue;
        EXPECT_EXIT(
            {
                const std::string fault = poolOnProcessors(count, std::min(count, usable));
                std::fprintf(stderr, "%s\n", fault.c_str());
                std::exit(fault.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << count << " processors";
    }
}

TEST(ParallelLoop, LoopsRunInlineWhileOtherWorkKeepsEveryProcessorBusy) {
    // More busy threads than the machine has processors, none of them the pool's.
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    for (std::size_t i = 0; i <= onlineProcessors(); ++i)
        busy.emplace_back([&] {
            while (!stop.load(std::memory_order_relaxed)) {
            }
        });
    // A first reading of the processors' times, then past the span they are measured over (a process held to
    // some of the machine's processors judges by those alone).
    availableWidth();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const std::size_t whileBusy = availableWidth();
    const auto threads = threadsOfALoop(16);
    std::size_t fixed = 0;
    {
        const FixedParallelWidth three(3);
        fixed = availableWidth();
    }
    const std::size_t afterwards = availableWidth();
    stop = true;
    for (auto& thread : busy)
        thread.join();
    EXPECT_EQ(whileBusy, 1u);
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(fixed, 3u);
    EXPECT_EQ(afterwards, 1u);
}

TEST(ParallelLoop, TurnsComeInOrderAndNeverGoBack) {
    std::atomic<std::int64_t> turn{0};
    std::vector<int> order;
    std::vector<std::thread> threads;
    // Started last first; every fourth holds its turn a while, so that those behind it fall asleep.
    for (int k = 11; k >= 0; --k)
        threads.emplace_back([&, k] {
            awaitTurn(turn, k);
            order.push_back(k);
            if (k % 4 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
            passTurn(turn, k + 1);
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    passTurn(turn, 5);
    EXPECT_EQ(turn.load(), 12);
}

TEST(ParallelLoop, ALongWaitSleeps) {
    // A turn that comes late: the waiter spends next to no processor time on it.
    std::atomic<std::int64_t> turn{0};
    double spent = 0;
    std::thread waiter([&] {
        const double before = threadMilliseconds();
        awaitTurn(turn, 1);
        spent = threadMilliseconds() - before;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    passTurn(turn, 1);
    waiter.join();
    EXPECT_LT(spent, 20.0);

    // A caller whose loop waits for a slow index on a worker.
    const FixedParallelWidth two(2);
    const auto caller = std::this_thread::get_id();
    const double before = threadMilliseconds();
    parallelFor(2, [&](std::size_t) {
        if (std::this_thread::get_id() != caller) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    EXPECT_LT(threadMilliseconds() - before, 20.0);
}
