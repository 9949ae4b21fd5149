#pragma once
// What the tests of the file and map watchers wait for: a count of calls reached, and kept.

#include <QTest>

#include <gtest/gtest.h>

namespace texelforge::test {

// Long enough for the kernel's events to arrive and a watcher's delay to pass several times over.
constexpr int watcherSettle = 700;

// Waits until the count reaches `expected`, then a while longer to see that it stays there.
inline void expectCalls(const int& calls, int expected) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls >= expected; }, 5000)) << "waiting for call " << expected;
    QTest::qWait(watcherSettle);
    EXPECT_EQ(calls, expected);
}

} // namespace texelforge::test
