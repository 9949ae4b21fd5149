#include "RADIdu/Concurrency/Processors.h"

#include "ProcessorMasks.h"

#include <gtest/gtest.h>

#include <thread>

using namespace radidu;

TEST(Processors, AQuotaIsReadAsTheProcessorsItsTimeAllowsRoundedUp) {
    struct Case {
        const char* text;
        std::optional<std::size_t> processors;
    };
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
    for (const std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        if (n > allowed.size()) continue;
        std::size_t seen = 0;
        std::thread([&] {
            if (radidu::testing::restrictTo(allowed, n)) seen = usableProcessors();
        }).join();
        EXPECT_EQ(seen, std::min(n, all)) << n << " processors";
    }
}
