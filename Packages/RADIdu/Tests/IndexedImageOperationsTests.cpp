/*
 * Tests two whole-image operations on indexed images: joining two images side by side, and
 * shifting an image by half its width and height with wrap-around. The helpers build images whose
 * pixel values encode their position and read single pixels by coordinates. A third helper makes a
 * file-backed image whose file is rewritten after binding, so its pixels cannot be read. Both
 * operations must then treat those pixels as zeros and return owned storage.
 */
#include "RADIdu/Binary/FileSource.h"
#include "RADIdu/Model/IndexedImage.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace radidu;
using radidu::testing::TempFolder;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Pixel (x, y) of a w-wide image holds a value that names its position.
IndexedImage numbered(std::int64_t w, std::int64_t h, std::uint8_t base) {
    // Value is base + y*16 + x, wrapping modulo 256. With base 0, pixel (3, 2) holds 35.
    Bytes pixels;
    for (std::int64_t y = 0; y < h; ++y)
        for (std::int64_t x = 0; x < w; ++x)
            pixels.push_back(static_cast<std::uint8_t>(base + y * 16 + x));
    return IndexedImage(w, h, std::move(pixels));
}

std::uint8_t at(const IndexedImage& image, std::int64_t x, std::int64_t y) {
    // Rows are stored one after another, width bytes each, from the top.
    return image.drawablePixels()[static_cast<std::size_t>(y * image.width() + x)];
}

// A stored image whose file was rewritten afterwards, so its pixels can no longer be read.
IndexedImage unreadable(const TempFolder& folder, std::int64_t w, std::int64_t h) {
    const auto path = folder / "pixels";
    const Bytes bytes(static_cast<std::size_t>(w * h), 9);
    // The file first holds w*h bytes of 9, matching the pending source, so that binding succeeds.
    radidu::testing::writeFile(path, bytes);
    auto source = FileSource::pending(bytes);
    // EXPECT_TRUE records a failure without leaving the helper, so the image is still built.
    EXPECT_TRUE(source->bind(path, /*cloning*/ false));
    IndexedImage image(w, h, PixelStorage::stored(FileSlice(source, 0, w * h)));
    // The file is rewritten one byte longer with different bytes; the next check shows that
    // pixelArray() then returns nothing.
    radidu::testing::writeFile(path, Bytes(bytes.size() + 1, 1));
    EXPECT_FALSE(image.pixelArray());
    return image;
}

} // namespace

TEST(IndexedImageJoined, RowsOfTheRightImageFollowRowsOfTheLeft) {
    const auto left = numbered(8, 4, 0);
    const auto right = numbered(6, 4, 128);
    // Joining 8x4 with 6x4 gives 14x4: in each row, joined column 8 + x is column x of the right
    // image.
    const auto joined = left.joined(right);
    ASSERT_EQ(joined.width(), 14);
    ASSERT_EQ(joined.height(), 4);
    EXPECT_TRUE(joined.storage().isOwned());
    for (std::int64_t y = 0; y < 4; ++y) {
        for (std::int64_t x = 0; x < 8; ++x)
            EXPECT_EQ(at(joined, x, y), at(left, x, y));
        for (std::int64_t x = 0; x < 6; ++x)
            EXPECT_EQ(at(joined, 8 + x, y), at(right, x, y));
    }
    // A zero-width left image contributes nothing, so the result equals the right image.
    EXPECT_EQ(IndexedImage(0, 2, Bytes{}).joined(numbered(3, 2, 0)), numbered(3, 2, 0));
}

TEST(IndexedImageJoined, UnreadablePixelsJoinAsZeros) {
    TempFolder folder;
    // The readable left image is 2x3 and the unreadable right one 3x3, so joined columns 2 to 4
    // must hold zeros.
    const auto joined = numbered(2, 3, 1).joined(unreadable(folder, 3, 3));
    ASSERT_EQ(joined.width(), 5);
    for (std::int64_t y = 0; y < 3; ++y) {
        // Pixel (1, y) of the left image built with base 1 holds 1 + y*16 + 1.
        EXPECT_EQ(at(joined, 1, y), 1 + y * 16 + 1);
        for (std::int64_t x = 2; x < 5; ++x)
            EXPECT_EQ(at(joined, x, y), 0);
    }
}

TEST(IndexedImageOffsetByHalf, WrapsByHalfTheSidesRoundedDown) {
    const auto image = numbered(5, 3, 0);
    const auto shifted = image.offsetByHalf();
    ASSERT_EQ(shifted.width(), 5);
    ASSERT_EQ(shifted.height(), 3);
    // For 5x3 the halves rounded down are 2 and 1, so output (0, 0) comes from source (2, 1).
    EXPECT_EQ(at(shifted, 0, 0), at(image, 2, 1));
    for (std::int64_t y = 0; y < 3; ++y)
        for (std::int64_t x = 0; x < 5; ++x)
            EXPECT_EQ(at(shifted, x, y), at(image, (x + 2) % 5, (y + 1) % 3)) << x << "," << y;

    // Even sides: shifting twice is the identity.
    const auto even = numbered(4, 6, 3);
    // With sides 4 and 6 the shifts are 2 and 3, and two shifts move by the full size.
    EXPECT_EQ(even.offsetByHalf().offsetByHalf(), even);
}

TEST(IndexedImageOffsetByHalf, EmptyImagesStayAndUnreadableOnesBecomeZeros) {
    EXPECT_EQ(IndexedImage(0, 7, Bytes{}).offsetByHalf(), IndexedImage(0, 7, Bytes{}));
    EXPECT_EQ(IndexedImage(7, 0, Bytes{}).offsetByHalf(), IndexedImage(7, 0, Bytes{}));

    TempFolder folder;
    // The unreadable 4x2 image becomes 8 zero bytes in owned storage rather than staying
    // file-backed.
    const auto shifted = unreadable(folder, 4, 2).offsetByHalf();
    EXPECT_TRUE(shifted.storage().isOwned());
    EXPECT_EQ(shifted.drawablePixels(), Bytes(8, 0));
}
