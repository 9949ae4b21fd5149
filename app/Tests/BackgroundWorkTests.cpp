/*
 * Checks runInBackground and runInBackgroundWithOutcome on the utility pool. A returned value, or
 * any thrown object whether standard or not, reaches exactly one main-thread callback. Nothing is
 * delivered once the guarding QObject has been destroyed. The tests wait by spinning the event
 * loop until a callback has recorded something.
 */
#include "Document/BackgroundWork.h"
#include "Support/WorkQueues.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using namespace texelforge;

namespace {

// A value of 0 with no failures means no callback has run yet, which is why the succeeding case
// returns 7 rather than 0.
struct Outcome {
    int value = 0;
    int failures = 0;
    bool onMainThread = true;
};

// The outcome is captured by reference, so it has to outlive the delivery; each caller waits
// before its outcome leaves scope.
void run(const QPointer<QObject>& guard, Outcome& outcome, std::function<int()> work) {
    runInBackground(
        WorkQueues::utility(), guard, std::move(work),
        [&outcome](int value) {
            outcome.value = value;
            outcome.onMainThread = QThread::currentThread() == qApp->thread();
        },
        [&outcome] {
            ++outcome.failures;
            outcome.onMainThread = QThread::currentThread() == qApp->thread();
        });
}

} // namespace

TEST(BackgroundWorkTests, WorkThatThrowsEndsInItsFailureOnTheMainThread) {
    const struct {
        const char* name;
        std::function<int()> work;
        Outcome expected;
    } cases[] = {
        {"result", [] { return 7; }, {7, 0, true}},
        {"bad_alloc", []() -> int { throw std::bad_alloc(); }, {0, 1, true}},
        {"runtime_error", []() -> int { throw std::runtime_error("disk gone"); }, {0, 1, true}},
        {"not an exception", []() -> int { throw 42; }, {0, 1, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QObject model;
        Outcome outcome;
        run(&model, outcome, c.work);
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.value != 0 || outcome.failures != 0; }, 5000));
        // Delivers anything still queued, so a second, stray callback would change value or
        // failures before the checks.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(outcome.value, c.expected.value);
        EXPECT_EQ(outcome.failures, c.expected.failures);
        EXPECT_TRUE(outcome.onMainThread);
    }
}

TEST(BackgroundWorkTests, NothingIsHandedToAModelThatHasGone) {
    Outcome outcome;
    {
        auto model = std::make_unique<QObject>();
        run(model.get(), outcome, []() -> int { throw std::runtime_error("late"); });
        WorkQueues::utility().waitForDone();
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(outcome.failures, 0);
}

TEST(BackgroundWorkTests, WorkWithAnOutcomeHandsBackItsValueOrWhatItThrew) {
    QObject model;
    std::vector<BackgroundOutcome<std::string>> outcomes;
    bool onMainThread = true;
    // onMainThread can only go from true to false, so a single delivery off the main thread fails
    // the check for both calls.
    const auto keep = [&](BackgroundOutcome<std::string> outcome) {
        onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
        outcomes.push_back(std::move(outcome));
    };
    runInBackgroundWithOutcome(
        WorkQueues::utility(), QPointer<QObject>(&model), [] { return std::string("read"); }, keep);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 1; }, 5000));
    runInBackgroundWithOutcome(
        WorkQueues::utility(), QPointer<QObject>(&model),
        []() -> std::string { throw std::runtime_error("disk gone"); }, keep);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 2; }, 5000));
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(std::get<0>(outcomes[0]), "read");
    // Index 1 holds the exception_ptr; rethrowing it shows the original runtime_error came through
    // with its message.
    ASSERT_EQ(outcomes[1].index(), 1u);
    try {
        std::rethrow_exception(std::get<1>(outcomes[1]));
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "disk gone");
    }

    // Nothing for a model that has gone.
    {
        // As above, the value is ready before the model goes, and it is still dropped at delivery,
        // so the count stays at two.
        auto gone = std::make_unique<QObject>();
        runInBackgroundWithOutcome(
            WorkQueues::utility(), QPointer<QObject>(gone.get()), [] { return std::string("late"); }, keep);
        WorkQueues::utility().waitForDone();
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(outcomes.size(), 2u);
}
