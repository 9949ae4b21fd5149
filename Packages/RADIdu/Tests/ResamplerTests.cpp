#include "RADIdu/Imaging/Resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace radidu;

namespace {

float sum(const std::vector<float>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0f);
}

LinearImage grey(std::int64_t width, std::int64_t height, const std::vector<float>& values) {
    std::vector<float> pixels;
    for (const float v : values)
        pixels.insert(pixels.end(), {v, v, v});
    return LinearImage(width, height, pixels);
}

} // namespace

TEST(Resampler, TapsSpanThreeFilterWidthsAndSumToOne) {
    struct Case {
        std::int64_t source, target;
        std::size_t firstTaps;
        std::int64_t firstIndex;
    };
    const Case cases[] = {
        // Upscaling: three source pixels each side. Centre of output 0 is −0.25: taps −3 ... 2, wrapped.
        {4, 8, 6, 1},
        // Downscaling by 4: twelve each side. Centre 1.5: taps −10 ... 13, all within |x| < 3.
        {16, 4, 24, 6},
        // Same size: centre i, taps i − 2 ... i + 2 (x = ±3 is skipped).
        {5, 5, 5, 3},
    };
    for (const auto& c : cases) {
        const auto taps = Resampler::contributions(c.source, c.target);
        ASSERT_EQ(taps.size(), static_cast<std::size_t>(c.target));
        EXPECT_EQ(taps[0].indices.size(), c.firstTaps) << c.source << "→" << c.target;
        EXPECT_EQ(taps[0].indices[0], c.firstIndex) << c.source << "→" << c.target;
        for (const auto& t : taps) {
            EXPECT_NEAR(sum(t.weights), 1.0f, 1e-6f);
            for (const auto i : t.indices)
                EXPECT_TRUE(i >= 0 && i < c.source);
        }
    }
    EXPECT_TRUE(Resampler::contributions(7, 0).empty());
    // Same size: the centre tap is 1 before normalising, the others the Lanczos lobes at ±1 and ±2 (0).
    const auto same = Resampler::contributions(5, 5)[2];
    EXPECT_EQ(same.indices, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
    EXPECT_NEAR(same.weights[2], 1.0f, 1e-6f);
    EXPECT_NEAR(same.weights[1], 0.0f, 1e-6f);
    // Halving a pair: symmetric taps, half the weight on each source pixel.
    const auto pair = Resampler::contributions(2, 1)[0];
    float onZero = 0;
    for (std::size_t t = 0; t < pair.indices.size(); ++t)
        if (pair.indices[t] == 0) onZero += pair.weights[t];
    EXPECT_NEAR(onZero, 0.5f, 1e-6f);
}

TEST(Resampler, ResizeWrapsAroundTheEdgesAndClampsOnlyTheResult) {
    // A single bright column at the right edge shows up at the left edge of the result.
    const auto edge = Resampler::resize(grey(8, 1, {0, 0, 0, 0, 0, 0, 0, 1}), 16, 1);
    EXPECT_GT(edge.pixels[0], 0.01f);
    EXPECT_EQ(edge.width, 16);
    // A hard step overshoots; every result value is still within 0 ... 1.
    std::vector<float> hard(64);
    for (std::size_t i = 0; i < 64; ++i)
        hard[i] = (i % 8) < 4 ? 0.0f : 1.0f;
    const auto resized = Resampler::resize(grey(8, 8, hard), 13, 5);
    for (const float v : resized.pixels)
        EXPECT_TRUE(v >= 0 && v <= 1) << v;
    const auto minmax = std::minmax_element(resized.pixels.begin(), resized.pixels.end());
    EXPECT_EQ(*minmax.first, 0.0f);
    EXPECT_EQ(*minmax.second, 1.0f);
}

TEST(Resampler, ResizeOfOneColumnRepeatsIt) {
    const auto wide = Resampler::resize(grey(1, 2, {0.2f, 0.7f}), 8, 2);
    for (std::int64_t x = 0; x < 8; ++x) {
        EXPECT_NEAR(wide.pixels[static_cast<std::size_t>(3 * x)], 0.2f, 1e-6f);
        EXPECT_NEAR(wide.pixels[static_cast<std::size_t>(3 * (8 + x))], 0.7f, 1e-6f);
    }
}

TEST(Resampler, SameSizeIsUntouchedAndAlphaIsFilteredAlike) {
    const LinearImage odd(2, 1, {1.5f, -0.5f, 0.25f, 0.1f, 0.2f, 0.3f}, std::vector<float>{1.25f, 0.5f});
    EXPECT_EQ(Resampler::resize(odd, 2, 1), odd);

    const LinearImage image(4, 2, std::vector<float>(24, 0.5f), std::vector<float>{1, 0, 1, 0, 1, 0, 1, 0});
    const auto resized = Resampler::resize(image, 2, 3);
    ASSERT_TRUE(resized.alpha);
    EXPECT_EQ(resized.alpha->size(), 6u);
    const auto plain = Resampler::resize(grey(4, 2, {1, 0, 1, 0, 1, 0, 1, 0}), 2, 3);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ((*resized.alpha)[i], plain.pixels[3 * i]);
    EXPECT_FALSE(Resampler::resize(grey(2, 2, {0, 0, 0, 0}), 3, 3).alpha);
}

TEST(Resampler, HalveAveragesBlocksAndDropsOddEdges) {
    std::vector<float> values(15);
    std::iota(values.begin(), values.end(), 0.0f);
    const auto half = Resampler::halve(grey(5, 3, values));
    EXPECT_EQ(half.width, 2);
    EXPECT_EQ(half.height, 1);
    EXPECT_EQ(half.pixels[0], 0.25f * (0 + 1 + 5 + 6));
    EXPECT_EQ(half.pixels[3], 0.25f * (2 + 3 + 7 + 8));

    const LinearImage one(1, 1, {0.3f, 0.6f, 0.9f}, std::vector<float>{0.4f});
    EXPECT_EQ(Resampler::halve(one), one);

    const auto column = Resampler::halve(grey(1, 4, {0.1f, 0.3f, 0.5f, 0.9f}));
    EXPECT_EQ(column.width, 1);
    EXPECT_EQ(column.height, 2);
    EXPECT_EQ(column.pixels[0], 0.25f * (0.1f + 0.1f + 0.3f + 0.3f));
    EXPECT_EQ(column.pixels[3], 0.25f * (0.5f + 0.5f + 0.9f + 0.9f));

    // Nothing to average: unchanged rather than a 1 × 1 level read from nowhere.
    EXPECT_EQ(Resampler::halve(LinearImage(0, 3, {})), LinearImage(0, 3, {}));

    // Two opaque and two clear pixels halve to alpha exactly 0.5.
    const LinearImage block(2, 2, std::vector<float>(12, 0.5f), std::vector<float>{1, 0, 0, 1});
    EXPECT_EQ((*Resampler::halve(block).alpha)[0], 0.5f);
}

TEST(Resampler, HalvingAPictureEqualsHalvingItsDecodedColours) {
    const std::vector<std::pair<std::int64_t, std::int64_t>> sizes = {{7, 6}, {5, 3}, {1, 4}, {4, 1},
                                                                      {1, 1}, {0, 3}, {64, 33}};
    std::uint32_t state = 12345;
    for (const auto& [width, height] : sizes) {
        RGBAImage::Bytes bytes(static_cast<std::size_t>(4 * width * height));
        for (auto& b : bytes) {
            state = state * 1664525u + 1013904223u;
            b = static_cast<std::uint8_t>(state >> 24);
        }
        // Every other pixel opaque, so that premultiplied and plain values both occur.
        for (std::size_t i = 3; i < bytes.size(); i += 8)
            bytes[i] = 255;
        const RGBAImage picture(width, height, bytes);
        LinearImage expected = Resampler::halve(LinearImage(picture));
        expected.alpha.reset();
        EXPECT_EQ(Resampler::halveColors(picture), expected) << width << " × " << height;
    }
}
