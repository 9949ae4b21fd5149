/*
 * Tests the liquid warp and sky scroll renderers on indexed images. LiquidWarp::warp enlarges an
 * image by a whole scale, tiles it, and displaces each output pixel along a sine wave whose phase
 * moves with time. Its tests check sizes, the no-amplitude case, specific displaced samples, a NaN
 * time and the preview scale chooser, and compare every pixel with a reference implementation
 * defined here. SkyScroll splits a sky into left and right halves as front and back layers and
 * gives each a scroll offset from time. It composites them so that front index 0 lets the back
 * show through.
 */
#include "RADIdu/Games/LiquidWarp.h"
#include "RADIdu/Games/SkyScroll.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace radidu;

namespace {

using Bytes = IndexedImage::Bytes;

// Read by warpedByDefinition as amplitude, waves per texture and speed. Amplitude 0.125 on an
// 8-texel side shifts by up to one texel.
constexpr LiquidWarp gameWarp{0.125, 0.5, 1.0};
// The offsets test shows the front moving 0.125 and the back 0.0625 of its size per unit of time.
constexpr SkyScroll quakeSky{0.0625, 0.125, 0};

// Every pixel names its place, so a result pixel tells where it was taken from.
IndexedImage numbered(std::int64_t width, std::int64_t height) {
    Bytes pixels(static_cast<std::size_t>(width * height));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 7 % 251 + 1);
    return IndexedImage(width, height, std::move(pixels));
}

std::uint8_t pixel(const IndexedImage& image, std::int64_t x, std::int64_t y) {
    return image.drawablePixels()[static_cast<std::size_t>(y * image.width() + x)];
}

// A sky whose pixel (x, y) holds `front(x, y)` in the left half and `back(x, y)` in the right half.
template <typename Front, typename Back>
IndexedImage sky(std::int64_t layerSide, std::int64_t height, Front front, Back back) {
    Bytes pixels;
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < layerSide; ++x)
            pixels.push_back(front(x, y));
        for (std::int64_t x = 0; x < layerSide; ++x)
            pixels.push_back(back(x, y));
    }
    // Each row holds the front row followed by the back row, so the image is twice the layer side
    // wide.
    return IndexedImage(2 * layerSide, height, std::move(pixels));
}

// Reads row 0 only; the halves tests store x in every pixel, so this names the source column
// behind each layer column.
std::vector<std::int64_t> columnsOf(const IndexedImage& layer) {
    std::vector<std::int64_t> columns;
    for (std::int64_t x = 0; x < layer.width(); ++x)
        columns.push_back(pixel(layer, x, 0));
    return columns;
}

} // namespace

TEST(LiquidWarp, NothingToDrawGivesTheImageItself) {
    const IndexedImage image = numbered(4, 4);
    // A scale or tile count of zero or less leaves the image unchanged.
    for (const auto& [scale, tiles] :
         std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 1}, {1, 0}, {-2, 3}})
        EXPECT_EQ(gameWarp.warp(image, 1.5, scale, tiles), image) << scale << " " << tiles;
    const IndexedImage empty(0, 3, Bytes{});
    EXPECT_EQ(gameWarp.warp(empty, 1.5, 2, 3), empty);
}

TEST(LiquidWarp, ResultIsTheTiledEnlargedSize) {
    // 64*2*3 = 384 wide and 32*2*3 = 192 high.
    const IndexedImage result = gameWarp.warp(numbered(64, 32), 0.7, 2, 3);
    EXPECT_EQ(result.width(), 384);
    EXPECT_EQ(result.height(), 192);
}

TEST(LiquidWarp, WithoutAmplitudeItOnlyTilesAndEnlarges) {
    const LiquidWarp still{0, 0.5, 1.0};
    const IndexedImage image = numbered(5, 3);
    for (const double time : {0.0, 1.7, -42.0}) {
        for (const auto& [scale, tiles] :
             std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 1}, {3, 2}, {2, 3}}) {
            const IndexedImage result = still.warp(image, time, scale, tiles);
            ASSERT_EQ(result.width(), 5 * scale * tiles);
            ASSERT_EQ(result.height(), 3 * scale * tiles);
            for (std::int64_t j = 0; j < result.height(); ++j)
                for (std::int64_t i = 0; i < result.width(); ++i)
                    ASSERT_EQ(pixel(result, i, j), pixel(image, i / scale % 5, j / scale % 3))
                        << "time " << time << " scale " << scale << " tiles " << tiles << " at " << i << ","
                        << j;
        }
    }
}

TEST(LiquidWarp, RowsShiftSidewaysAndColumnsUpAndDown) {
    // An 8 x 8 texture tiled twice: at this moment the wave's phase is a quarter turn at the centre of row
    // and column 0 (shift +1 texel) and three quarters at row and column 8 (shift -1 texel).
    const IndexedImage image = numbered(8, 8);
    // Phase is time*speed = 7π/16. Row 0's centre y = 0.5 adds π*0.5/8 = π/16, giving π/2. Row 8's
    // centre 8.5 adds 17π/16, giving 3π/2.
    const double time = 7 * std::numbers::pi / 16;
    const IndexedImage result = gameWarp.warp(image, time, 1, 2);
    struct Case {
        std::int64_t i, j, sourceX, sourceY;
    };
    // For (8, 0): sx = 8.5 + 1 = 9.5 wraps to column 1, and sy = 0.5 - 1 = -0.5 rounds down to -1
    // and wraps to row 7.
    for (const Case& c : {Case{0, 0, 1, 1}, Case{8, 8, 7, 7}, Case{0, 8, 7, 1}, Case{8, 0, 1, 7}})
        EXPECT_EQ(pixel(result, c.i, c.j), pixel(image, c.sourceX, c.sourceY)) << c.i << "," << c.j;
}

TEST(LiquidWarp, TimesThatAreNotNumbersStillGiveAnImage) {
    // A NaN time must still produce the full 4*2*1 = 8 square output.
    const IndexedImage result = gameWarp.warp(numbered(4, 4), std::numeric_limits<double>::quiet_NaN(), 2, 1);
    EXPECT_EQ(result.width(), 8);
    EXPECT_EQ(result.height(), 8);
}

TEST(LiquidWarp, PreviewScaleIsAWholeFactorFromOneToEight) {
    struct Case {
        std::int64_t width, height, tiles, maxSide, expected;
    };
    // Each expected value is the largest factor from 1 to 8 that keeps the larger side times tiles
    // times factor within maxSide. For 64*3 = 192 that is 1024/192 rounded down, 5; an oversized,
    // zero or huge input falls back to 1 or 8 as listed.
    for (const Case& c : {Case{64, 64, 3, 1024, 5}, Case{64, 64, 1, 1024, 8}, Case{512, 256, 3, 1024, 1},
                          Case{256, 512, 1, 1024, 2}, Case{0, 0, 0, 1024, 8}, Case{16, 16, 1, 0, 1},
                          Case{16, 16, std::numeric_limits<std::int64_t>::max(), 1024, 1}}) {
        const IndexedImage image(c.width, c.height, Bytes(static_cast<std::size_t>(c.width * c.height)));
        EXPECT_EQ(LiquidWarp::scale(image, c.tiles, c.maxSide), c.expected)
            << c.width << "x" << c.height << " tiles " << c.tiles << " max " << c.maxSide;
    }
}

TEST(LiquidWarp, EqualValuesHashAlike) {
    EXPECT_EQ(gameWarp, (LiquidWarp{0.125, 0.5, 1.0}));
    EXPECT_NE(gameWarp, (LiquidWarp{0.125, 0.5, 2.0}));
    // -0.0 must hash like 0.0, since the two compare equal.
    EXPECT_EQ(std::hash<LiquidWarp>{}(LiquidWarp{0.0, 1, 1}),
              std::hash<LiquidWarp>{}(LiquidWarp{-0.0, 1, 1}));
    EXPECT_EQ(std::hash<SkyScroll>{}(SkyScroll{0.0, 1, 0}), std::hash<SkyScroll>{}(SkyScroll{-0.0, 1, 0}));
}

TEST(SkyScroll, LayersAreTheLeftAndRightHalves) {
    struct Case {
        std::int64_t width;
        std::vector<std::int64_t> front, back;
    };
    std::vector<std::int64_t> left, right;
    for (std::int64_t x = 0; x < 128; ++x) {
        left.push_back(x);
        right.push_back(128 + x);
    }
    // Halves round down and the back starts at the half. Width 5 leaves column 4 unused, width 1
    // gives both layers column 0, and width 0 gives empty layers.
    for (const Case& c : {Case{256, left, right}, Case{3, {0}, {1}}, Case{2, {0}, {1}}, Case{1, {0}, {0}},
                          Case{5, {0, 1}, {2, 3}}, Case{0, {}, {}}}) {
        Bytes pixels;
        for (std::int64_t y = 0; y < 2; ++y)
            for (std::int64_t x = 0; x < c.width; ++x)
                pixels.push_back(static_cast<std::uint8_t>(x));
        const auto layers = SkyScroll::layers(IndexedImage(c.width, 2, std::move(pixels)));
        EXPECT_EQ(layers.front.height(), 2);
        EXPECT_EQ(layers.back.height(), 2);
        EXPECT_EQ(columnsOf(layers.front), c.front) << "width " << c.width;
        EXPECT_EQ(columnsOf(layers.back), c.back) << "width " << c.width;
    }
}

TEST(SkyScroll, LayersOfARealSizedSkyAreSquare) {
    const auto layers = SkyScroll::layers(numbered(256, 128));
    EXPECT_EQ(layers.front.width(), 128);
    EXPECT_EQ(layers.back.width(), 128);
    EXPECT_EQ(pixel(layers.front, 5, 100), pixel(numbered(256, 128), 5, 100));
    EXPECT_EQ(pixel(layers.back, 5, 100), pixel(numbered(256, 128), 133, 100));
}

TEST(SkyScroll, OffsetsAreFractionsFromZeroUpToOne) {
    struct Case {
        double time, front, back;
    };
    for (const Case& c : {Case{10, 0.25, 0.625}, Case{-2, 0.75, 0.875}, Case{0, 0, 0}, Case{8, 0, 0.5},
                          Case{-1e-300, 0, 0}, Case{std::numeric_limits<double>::quiet_NaN(), 0, 0},
                          Case{std::numeric_limits<double>::infinity(), 0, 0}}) {
        // At time 8 the front's 1.0 wraps to 0. A tiny negative time, NaN and infinity must all
        // give 0 rather than 1 or NaN.
        const auto offsets = quakeSky.offsets(c.time);
        EXPECT_EQ(offsets.front, c.front) << "time " << c.time;
        EXPECT_EQ(offsets.back, c.back) << "time " << c.time;
    }
}

TEST(SkyScroll, AtTimeZeroTheBackShowsThroughTransparentFrontPixels) {
    const auto front = [](std::int64_t x, std::int64_t y) {
        // Index 0 on every third diagonal marks transparent front pixels.
        return std::uint8_t((x + y) % 3 == 0 ? 0 : 10 + x);
    };
    const auto back = [](std::int64_t x, std::int64_t y) { return std::uint8_t(100 + x + 8 * y); };
    // The 16x8 sky composites to one 8x8 layer at scale 1.
    const IndexedImage result = quakeSky.composite(sky(8, 8, front, back), 0, 1);
    ASSERT_EQ(result.width(), 8);
    ASSERT_EQ(result.height(), 8);
    for (std::int64_t y = 0; y < 8; ++y)
        for (std::int64_t x = 0; x < 8; ++x)
            EXPECT_EQ(pixel(result, x, y), front(x, y) == 0 ? back(x, y) : front(x, y)) << x << "," << y;
}

TEST(SkyScroll, LayersMoveDiagonallyAtTheirOwnSpeeds) {
    // At time 4 the front has moved half its size and the back a quarter.
    const auto back = [](std::int64_t x, std::int64_t y) {
        return std::uint8_t(x == 32 && y == 32 ? 77 : 5);
    };
    const auto opaque = [](std::int64_t x, std::int64_t y) {
        return std::uint8_t(x == 64 && y == 64 ? 99 : 1);
    };
    // The front has moved 64, so output (0, 0) shows front (64, 64): 99 when opaque, or through
    // its hole the back's (32, 32), 77.
    EXPECT_EQ(pixel(quakeSky.composite(sky(128, 128, opaque, back), 4, 1), 0, 0), 99);
    const auto holed = [](std::int64_t x, std::int64_t y) {
        return std::uint8_t(x == 64 && y == 64 ? 0 : 1);
    };
    EXPECT_EQ(pixel(quakeSky.composite(sky(128, 128, holed, back), 4, 1), 0, 0), 77);
}

TEST(SkyScroll, ScaleEnlargesEachTexel) {
    const auto front = [](std::int64_t x, std::int64_t y) { return std::uint8_t((x * y) % 4); };
    const auto back = [](std::int64_t x, std::int64_t y) { return std::uint8_t(50 + x + 4 * y); };
    const IndexedImage image = sky(4, 4, front, back);
    const IndexedImage small = quakeSky.composite(image, 0, 1);
    // Scale 3 turns each texel of the 4x4 result into a 3x3 block.
    const IndexedImage large = quakeSky.composite(image, 0, 3);
    ASSERT_EQ(large.width(), 12);
    ASSERT_EQ(large.height(), 12);
    for (std::int64_t y = 0; y < 12; ++y)
        for (std::int64_t x = 0; x < 12; ++x)
            EXPECT_EQ(pixel(large, x, y), pixel(small, x / 3, y / 3));
}

TEST(SkyScroll, NothingToCompositeGivesTheFrontLayer) {
    const IndexedImage image = numbered(8, 4);
    const IndexedImage front = SkyScroll::layers(image).front;
    // Scale 0 returns the front layer as it is, and an empty width or height stays empty.
    EXPECT_EQ(quakeSky.composite(image, 3, 0), front);
    EXPECT_EQ(quakeSky.composite(IndexedImage(0, 4, Bytes{}), 3, 1).width(), 0);
    EXPECT_EQ(quakeSky.composite(IndexedImage(6, 0, Bytes{}), 3, 1).height(), 0);
}

namespace {

// The warp computed pixel by pixel as its definition reads: the sample at the pixel's centre, both
// coordinates rounded down and wrapped.
IndexedImage warpedByDefinition(const LiquidWarp& warp, const IndexedImage& image, double time,
                                std::int64_t scale, std::int64_t tiles) {
    const auto w = image.width();
    const auto h = image.height();
    const auto outWidth = w * tiles * scale;
    const auto outHeight = h * tiles * scale;
    const auto source = image.drawablePixels();
    Bytes out;
    // floor comes before % because % truncates toward zero and keeps negatives negative; adding
    // count brings them into range, so -0.5 becomes -1 and then 7 for count 8.
    const auto wrap = [](double position, std::int64_t count) {
        auto whole = static_cast<std::int64_t>(std::floor(position)) % count;
        return whole < 0 ? whole + count : whole;
    };
    for (std::int64_t j = 0; j < outHeight; ++j) {
        for (std::int64_t i = 0; i < outWidth; ++i) {
            // Pixel centre in texel units: at scale 2, i = 0 gives 0.25.
            const double x = (static_cast<double>(i) + 0.5) / static_cast<double>(scale);
            const double y = (static_cast<double>(j) + 0.5) / static_cast<double>(scale);
            const double phase = time * warp.speed;
            const double k = 2 * std::numbers::pi * warp.wavesPerTexture;
            // Rows move sideways by a sine of y and columns up and down by a sine of x, each sized
            // as amplitude times the texture side in texels.
            const double sx = x + warp.amplitude * static_cast<double>(w) * std::sin(phase + k * y / static_cast<double>(h));
            const double sy = y + warp.amplitude * static_cast<double>(h) * std::sin(phase + k * x / static_cast<double>(w));
            out.push_back(source[static_cast<std::size_t>(wrap(sy, h) * w + wrap(sx, w))]);
        }
    }
    return IndexedImage(outWidth, outHeight, std::move(out));
}

} // namespace

TEST(LiquidWarp, EveryPixelIsTheSampleItsDefinitionNames) {
    // Large enough to be warped in bands on several threads, and small ones done in one go.
    for (const auto& [width, height, scale, tiles] : std::vector<std::array<std::int64_t, 4>>{
             {64, 64, 5, 3}, {16, 32, 3, 1}, {5, 3, 2, 2}, {256, 128, 1, 3}}) {
        const IndexedImage image = numbered(width, height);
        for (const double time : {0.0, 0.37, 12.5, -3.25}) {
            const IndexedImage result = gameWarp.warp(image, time, scale, tiles);
            const IndexedImage expected = warpedByDefinition(gameWarp, image, time, scale, tiles);
            ASSERT_EQ(result.width(), expected.width());
            const auto got = result.drawablePixels();
            const auto want = expected.drawablePixels();
            std::size_t differing = 0;
            // Counts mismatches so that a failure reports one number instead of one message per
            // pixel.
            for (std::size_t i = 0; i < got.size(); ++i)
                differing += got[i] != want[i] ? 1 : 0;
            EXPECT_EQ(differing, 0u) << width << "x" << height << " scale " << scale << " tiles " << tiles
                                     << " time " << time;
        }
    }
}
