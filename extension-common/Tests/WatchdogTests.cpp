/*
 * Checks both outcomes of Watchdog: a 5 ms limit fires the callback exactly once, and destroying
 * it well within an hour's limit fires nothing.
 */
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using texelforge::Watchdog;

TEST(Watchdog, CallsOnceWhenTheLimitHasPassed) {
    std::promise<void> called;
    std::atomic<int> calls{0};
    {
        Watchdog watchdog(std::chrono::milliseconds(5), [&] {
            // Only the first call sets the promise, because a second set_value would throw; a
            // second call therefore shows up only in calls.
            if (++calls == 1) called.set_value();
        });
        ASSERT_EQ(called.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }
    EXPECT_EQ(calls.load(), 1);
}

TEST(Watchdog, DestroyedBeforeTheLimitItNeverCalls) {
    std::atomic<int> calls{0};
    {
        Watchdog watchdog(std::chrono::hours(1), [&] { ++calls; });
    }
    EXPECT_EQ(calls.load(), 0);
}
