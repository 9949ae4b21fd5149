/*
 * Checks the processor-counting functions against hand-written texts and against the live machine.
 * Quota and load-average texts are parsed on their own. /proc/stat texts come from the local
 * stat() helper as two readings 100 ticks apart: processorTimes parses them, otherWork measures
 * the busy share on a mask's processors, and idleWidth or loopWidth turn that into a thread count.
 * The affinity test narrows a separate thread's mask with ProcessorMasks.h.
 */
#include "RADIdu/Concurrency/Processors.h"

#include "ProcessorMasks.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace radidu;

TEST(Processors, AQuotaIsReadAsTheProcessorsItsTimeAllowsRoundedUp) {
    struct Case {
        const char* text;
        std::optional<std::size_t> processors;
    };
    // Each text is a quota and a period, and the count is the quota over the period rounded up:
    // 150000 over 100000 is 1.5 and reads as 2, and 1 over 100000 still reads as 1. "max", a zero
    // on either side, a missing period, a sign or trailing letters give nothing, while trailing
    // whitespace is accepted.
    const Case cases[] = {
        {"max 100000\n", std::nullopt},
        {"200000 100000\n", 2},
        {"150000 100000\n", 2},
        {"50000 100000\n", 1},
        {"1 100000", 1},
        {"400000 50000", 8},
        {"100000 100000 \n", 1},
        {"0 100000\n", std::nullopt},
        {"100000 0\n", std::nullopt},
        {"100000\n", std::nullopt},
        {"", std::nullopt},
        {"-100000 100000", std::nullopt},
        {"12x 100000", std::nullopt},
        {"18446744073709551615 1", 18446744073709551615ull},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quotaProcessors(c.text), c.processors) << '"' << c.text << '"';
}

TEST(Processors, TheRunnableThreadsAreTheFourthFieldOfTheLoadAverages) {
    struct Case {
        const char* text;
        std::optional<std::size_t> runnable;
    };
    // Only the count before the slash in the fourth field matters: "34/328" gives 34, and 0 is
    // accepted. A fourth field without a slash, too few fields or a non-digit count give nothing.
    const Case cases[] = {
        {"0.52 0.58 0.59 3/467 12345\n", 3},
        {"30.33 15.48 8.78 34/328 29818\n", 34},
        {"0.00 0.00 0.00 0/1 1", 0},
        {"0.52 0.58 0.59 3\n", std::nullopt},
        {"0.52 0.58 3/467", std::nullopt},
        {"", std::nullopt},
        {"0.52 0.58 0.59 x/467 1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runnableThreads(c.text), c.runnable) << '"' << c.text << '"';
    // This machine's own text reads, with this thread among the runnable ones.
    const auto now = runnableThreadsNow();
    ASSERT_TRUE(now.has_value());
    EXPECT_GE(*now, 1u);
}

TEST(Processors, TheUsableOnesAreThoseOfTheAffinityMask) {
    const auto allowed = radidu::testing::allowedProcessors();
    ASSERT_FALSE(allowed.empty());
    // A quota, where one is set, can only lower the count.
    const std::size_t all = usableProcessors();
    EXPECT_GE(all, 1u);
    EXPECT_LE(all, allowed.size());
    EXPECT_LE(all, onlineProcessors());
    // Each narrowing runs on its own thread, because restrictTo sets the calling thread's mask and
    // the test thread must keep its full mask for the later rounds. Counts past the mask's size
    // are skipped.
    for (const std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        if (n > allowed.size()) continue;
        std::size_t seen = 0;
        std::thread([&] {
            // If narrowing fails, seen stays 0 and the check below fails.
            if (radidu::testing::restrictTo(allowed, n)) seen = usableProcessors();
        }).join();
        // The narrowed count is capped by whatever limit usableProcessors already applied: under a
        // quota of two, n = 3 expects 2.
        EXPECT_EQ(seen, std::min(n, all)) << n << " processors";
    }
}

namespace {

// A text of /proc/stat for processors that have been busy 1,000 ticks and idle 5,000, and then each busy for
// `busy` more of `span` (half of it in user time, half in system time) and idle for the rest.
std::string stat(const std::vector<std::uint64_t>& busy, std::uint64_t span) {
    std::string text = "cpu  0 0 0 0 0 0 0 0 0 0\n";
    for (std::size_t cpu = 0; cpu < busy.size(); ++cpu) {
        // Busy time is split between user and system, with the odd tick going to system: busy 51
        // gives user 525 and system 526. Together with the 1,000 base ticks, the busy total grows
        // by exactly busy.
        const std::uint64_t user = 500 + busy[cpu] / 2, system = 500 + busy[cpu] - busy[cpu] / 2;
        // Idle fills the rest, so each processor's total grows by exactly span: with busy 100 and
        // span 100, idle stays 5000.
        const std::uint64_t idle = 5000 + span - busy[cpu];
        text += "cpu" + std::to_string(cpu) + " " + std::to_string(user) + " 0 " + std::to_string(system) +
                " " + std::to_string(idle) + " 0 0 0 0 0 0\n";
    }
    return text + "intr 12345 0 0\nctxt 999\n";
}

} // namespace

TEST(Processors, TheLoopWidthFollowsTheOtherWorkOnTheMasksOwnProcessors) {
    struct Case {
        const char* what;
        std::vector<std::uint64_t> busy;
        std::vector<int> mask;
        double own;
        std::size_t width;
    };
    const std::vector<std::uint64_t> idle(8, 0), full(8, 100);
    // Only the mask's processors count: six busy processors outside {0,1} leave width 2, while
    // both inside at half busy make one processor's worth of other work and leave 1. `own` is this
    // process's own busy time in processors, which these cases expect to be discounted. Processor
    // 9, beyond the eight readings, counts as idle.
    const Case cases[] = {
        {"its two idle while the other six are busy", {0, 0, 100, 100, 100, 100, 100, 100}, {0, 1}, 0, 2},
        {"its two busy with other work", {100, 100, 0, 0, 0, 0, 0, 0}, {0, 1}, 0, 1},
        {"one of its two busy", {100, 0, 100, 100, 100, 100, 100, 100}, {0, 1}, 0, 1},
        {"both half busy", {50, 50, 0, 0, 0, 0, 0, 0}, {0, 1}, 0, 1},
        {"a little busy", {20, 20, 100, 100, 100, 100, 100, 100}, {0, 1}, 0, 2},
        {"busy with this process's own loops", full, {0, 1}, 2, 2},
        {"half with its own loops, half with others", full, {0, 1}, 1, 1},
        {"two of its four busy", {0, 0, 100, 100, 0, 0, 100, 100}, {2, 3, 4, 5}, 0, 2},
        {"all of its four busy", {0, 0, 100, 100, 100, 100, 0, 0}, {2, 3, 4, 5}, 0, 1},
        {"a processor the readings lack counts as idle", idle, {0, 9}, 0, 2},
    };
    for (const auto& c : cases) {
        const auto before = processorTimes(stat(idle, 0));
        const auto after = processorTimes(stat(c.busy, 100));
        ASSERT_TRUE(before && after) << c.what;
        EXPECT_EQ(idleWidth(c.mask.size(), otherWork(*before, *after, c.mask, c.own)), c.width) << c.what;
    }
    // Texts that say nothing of any processor.
    for (const char* text :
         {"", "cpu  1 2 3 4 5 6 7 8 9 10\n", "cpu0 1 2 3\n", "cpux 1 2 3 4\n", "intr 1 2\n"})
        EXPECT_FALSE(processorTimes(text).has_value()) << '"' << text << '"';
    // This machine's own text has a line for each processor this thread may run on.
    const auto now = processorTimesNow();
    ASSERT_TRUE(now.has_value());
    for (const int cpu : affinityMask()) {
        ASSERT_LT(static_cast<std::size_t>(cpu), now->size());
        EXPECT_GT((*now)[static_cast<std::size_t>(cpu)].all, 0u) << "processor " << cpu;
    }
}

TEST(Processors, AProcessHeldToSomeProcessorsUsesThemWhenTheyAreIdleWhateverRunsElsewhere) {
    struct Case {
        const char* what;
        std::size_t usable;
        std::vector<int> mask;
        // Each processor's busy time over a span of 100 ticks, none where no span was measured yet.
        std::optional<std::vector<std::uint64_t>> busy;
        // The fourth field of /proc/loadavg: the machine's runnable threads, this one among them.
        const char* runnable;
        std::size_t width;
    };
    // Busy over the span: the third processor alone, the six past the first two, the first two, three.
    const std::vector<std::uint64_t> third{0, 0, 100, 0, 0, 0, 0, 0}, six{0, 0, 100, 100, 100, 100, 100, 100},
        two{100, 100, 0, 0, 0, 0, 0, 0}, three{100, 100, 100, 0, 0, 0, 0, 0};
    const std::vector<int> all{0, 1, 2, 3, 4, 5, 6, 7};
    // "The whole machine, three others runnable" traces as "4/400", which becomes 3 other threads,
    // and 8 less 3 gives 5. With 12 runnable, the 11 others exceed the machine and the width falls
    // to 1. Under a quota of two, six others still leave two processors free, while seven leave
    // one. On mask {0,1}, threads elsewhere do not narrow the width.
    const Case cases[] = {
        {"two idle, eight threads pinned to a third", 2, {0, 1}, third, "9/400", 2},
        {"two idle, eight threads on the six others", 2, {0, 1}, six, "9/400", 2},
        {"two busy with other work", 2, {0, 1}, two, "3/400", 1},
        {"two, nothing measured yet, many runnable", 2, {0, 1}, std::nullopt, "40/400", 2},
        {"one, idle", 1, {3}, third, "1/400", 1},
        {"four under a quota of two, two of them busy", 2, {0, 1, 2, 3}, two, "3/400", 2},
        {"four under a quota of two, three of them busy", 2, {0, 1, 2, 3}, three, "4/400", 1},
        {"the whole machine, idle", 8, all, third, "1/400", 8},
        {"the whole machine, three others runnable", 8, all, third, "4/400", 5},
        {"the whole machine, more runnable than it has processors", 8, all, third, "12/400", 1},
        {"the whole machine under a quota of two, six others fit beyond it", 2, all, third, "7/400", 2},
        {"the whole machine under a quota of two, seven others", 2, all, third, "8/400", 1},
    };
    const std::vector<std::uint64_t> idle(8, 0);
    for (const auto& c : cases) {
        MachineLoad load;
        const auto runnable = runnableThreads(std::string("1.00 1.00 1.00 ") + c.runnable + " 999\n");
        ASSERT_TRUE(runnable) << c.what;
        // Less this thread, the pool's own.
        load.otherThreads = *runnable - 1;
        if (c.busy) {
            const auto before = processorTimes(stat(idle, 0));
            const auto after = processorTimes(stat(*c.busy, 100));
            ASSERT_TRUE(before && after) << c.what;
            // Busy time on the case's mask with no share counted as this process's own; busyHere
            // stays unset where no span was measured.
            load.busyHere = otherWork(*before, *after, c.mask, 0);
        }
        EXPECT_EQ(loopWidth(c.usable, c.mask.size(), 8, load), c.width) << c.what;
    }
}
