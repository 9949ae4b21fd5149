#include "TexelforgeKit/Imaging/DecodeBudget.h"
#include "TexelforgeKit/Imaging/ImageBridge.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

using texelforgekit::DecodeBudget;
using texelforgekit::ImageBridge;

namespace {

// Waits until `count` takers are waiting; false after 10 s.
bool whenWaiting(const DecodeBudget& budget, std::int64_t count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (budget.waiting() != count) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

TEST(DecodeBudget, SharesThatFitAreHeldAtOnceAndTheNextWaitsItsTurn) {
    DecodeBudget budget(100);
    auto first = budget.take(60);
    auto second = budget.take(40);
    EXPECT_EQ(budget.held(), 100);

    // A large share asks first, a small one after it: the small one does not overtake it. Which thread goes
    // on first once both are held is up to the scheduler; what the small one finds held when it gets its
    // share is not: the large one's share already, beside its own.
    std::optional<DecodeBudget::Lease> large;
    std::thread waitingLarge([&] { large = budget.take(70); });
    ASSERT_TRUE(whenWaiting(budget, 1));
    std::int64_t heldWithSmall = 0;
    std::thread waitingSmall([&] {
        auto small = budget.take(10);
        heldWithSmall = budget.held();
    });
    ASSERT_TRUE(whenWaiting(budget, 2));

    // 40 free: room for the small one, but the large one is first.
    first = {};
    EXPECT_TRUE(whenWaiting(budget, 2));
    // 100 free: the large one, then the small one beside it.
    second = {};
    waitingLarge.join();
    waitingSmall.join();
    EXPECT_EQ(heldWithSmall, 80);
    EXPECT_EQ(budget.held(), 70);
    large.reset();
    EXPECT_EQ(budget.held(), 0);
    EXPECT_EQ(budget.waiting(), 0);
}

TEST(DecodeBudget, AShareLargerThanTheBudgetIsHeldAlone) {
    DecodeBudget budget(100);
    {
        const auto whole = budget.take(1'000);
        EXPECT_EQ(whole.bytes(), 100);
        EXPECT_EQ(budget.held(), 100);
    }
    EXPECT_EQ(budget.held(), 0);
    // A lease moved on still gives its share back once.
    auto moved = budget.take(30);
    DecodeBudget::Lease other = std::move(moved);
    EXPECT_EQ(budget.held(), 30);
    other = budget.take(20);
    EXPECT_EQ(budget.held(), 20);
}

TEST(DecodeBudget, LoadingAPictureWaitsForItsShare) {
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "png"));

    DecodeBudget& budget = ImageBridge::decodeBudget();
    EXPECT_EQ(budget.capacity(), ImageBridge::decodeBudgetBytes);
    auto everything = budget.take(budget.capacity());
    std::atomic<bool> loaded = false;
    std::optional<QImage> image;
    std::thread loading([&] {
        image = ImageBridge::loadImage(png, std::nullopt);
        loaded = true;
    });
    ASSERT_TRUE(whenWaiting(budget, 1));
    EXPECT_FALSE(loaded);
    everything = {};
    loading.join();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(64, 32));
    EXPECT_EQ(budget.held(), 0);
}
