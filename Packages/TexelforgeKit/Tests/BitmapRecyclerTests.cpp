#include "TexelforgeKit/Imaging/BitmapRecycler.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using texelforgekit::BitmapRecycler;

TEST(BitmapRecycler, TheMemoryOfAnImageThatGoesMakesTheNextOfItsSize) {
    BitmapRecycler recycler(100'000);
    QImage first = recycler.image(64, 64, QImage::Format_RGBA8888_Premultiplied);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(64, 64));
    EXPECT_EQ(first.bytesPerLine(), 256);
    first.fill(Qt::red);
    const uchar* memory = first.constBits();
    EXPECT_EQ(recycler.keptBytes(), 0);

    // A copy shares it: the memory comes back once the last copy goes.
    std::optional<QImage> copy = first;
    first = QImage();
    EXPECT_EQ(recycler.keptBytes(), 0);
    EXPECT_EQ(copy->pixelColor(5, 5), QColor(Qt::red));
    copy.reset();
    EXPECT_EQ(recycler.keptBytes(), 64 * 64 * 4);

    // Another size is fresh memory; the same byte count takes the kept block.
    const QImage other = recycler.image(10, 10, QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(recycler.keptBytes(), 64 * 64 * 4);
    const QImage again = recycler.image(128, 32, QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(again.constBits(), memory);
    EXPECT_EQ(recycler.keptBytes(), 0);

    // Rows keep Qt's 32-bit alignment in narrower formats.
    EXPECT_EQ(recycler.image(3, 2, QImage::Format_Indexed8).bytesPerLine(), 4);
    EXPECT_TRUE(recycler.image(0, 5, QImage::Format_RGBA8888_Premultiplied).isNull());
}

TEST(BitmapRecycler, KeepsNoMoreThanItsLimitAndImagesOutliveIt) {
    auto recycler = std::make_unique<BitmapRecycler>(50'000);
    {
        const QImage a = recycler->image(100, 100, QImage::Format_RGBA8888_Premultiplied);
        const QImage b = recycler->image(100, 100, QImage::Format_RGBA8888_Premultiplied);
        const QImage c = recycler->image(50, 50, QImage::Format_RGBA8888_Premultiplied);
    }
    // 40,000 and 10,000 kept; the second 40,000 would pass the limit.
    EXPECT_EQ(recycler->keptBytes(), 50'000);

    QImage survivor = recycler->image(20, 20, QImage::Format_RGBA8888_Premultiplied);
    survivor.fill(Qt::blue);
    recycler.reset();
    EXPECT_EQ(survivor.pixelColor(19, 19), QColor(Qt::blue));
    survivor = QImage();
}
