/*
 * Checks the colour-space helpers and the linear image built on them: the sRGB byte table and
 * curve, OKLab conversion, the correctly rounded cube root and its approximation, and
 * LinearImage's alpha handling, separation and cropping. Cube-root rounding is checked exactly,
 * not against a tolerance. exact splits a double into an odd integer times a power of two, and
 * compareCube uses that to compare a cube with a float in 128-bit integers. The LinearImage tests
 * rely on pixels being interleaved RGB floats, premultiplied by alpha whenever an alpha plane
 * exists.
 */
#include "RADIdu/Imaging/ColorSpace.h"
#include "RADIdu/Imaging/LinearImage.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>

using namespace radidu;

namespace {

using Bytes = std::vector<std::uint8_t>;

// x as an odd integer times a power of two.
struct Exact {
    // Odd, or zero when x is zero; together with exponent, x equals mantissa × 2^exponent.
    unsigned long long mantissa;
    int exponent;
};

// Scales frexp's fraction in [0.5, 1) by 2^53, so any double's significand becomes an exact
// integer, then moves trailing zero bits into the exponent. For 3.0: frexp gives 0.75 and 2, then
// 3·2^51 with exponent −51, stripped to 3 × 2^0. Expects a finite, non-negative x; the tests pass
// only positive values.
Exact exact(double x) {
    int e = 0;
    const double m = std::frexp(x, &e);
    Exact out{static_cast<unsigned long long>(std::ldexp(m, 53)), e - 53};
    // The zero check stops the loop from spinning on x = 0, which stays {0, −53}.
    while (out.mantissa != 0 && (out.mantissa & 1) == 0) {
        out.mantissa >>= 1;
        ++out.exponent;
    }
    return out;
}

// The sign of m³ − x, computed exactly.
int compareCube(double m, double x) {
    // __extension__ keeps pedantic builds from warning about the compiler's non-standard 128-bit
    // type.
    __extension__ typedef unsigned __int128 Wide;
    const Exact em = exact(m), ex = exact(x);
    // A midpoint of two adjacent floats has at most 25 significant bits, so this cube needs at
    // most 75 and cannot overflow.
    Wide cube = static_cast<Wide>(em.mantissa) * em.mantissa * em.mantissa;
    Wide value = ex.mantissa;
    const auto bits = [](Wide v) {
        int n = 0;
        for (; v != 0; v >>= 1)
            ++n;
        return n;
    };
    // Each magnitude is the binary length of its value, so the value lies below 2^magnitude and at
    // or above half of it; a gap of more than one settles the sign without shifting.
    const int magnitudeCube = bits(cube) + 3 * em.exponent, magnitudeValue = bits(value) + ex.exponent;
    if (magnitudeCube > magnitudeValue + 1) return 1;
    if (magnitudeValue > magnitudeCube + 1) return -1;
    // Aligns both to the smaller exponent by shifting the other side left; after the test above
    // the shifted side has at most one bit more than the other. For m = 1.5 (3 × 2^−1) and x = 3:
    // cube 27 at 2^−3, value 3 shifted by 3 to 24, so the result is 1, as 3.375 > 3.
    const int shift = 3 * em.exponent - ex.exponent;
    if (shift >= 0)
        cube <<= shift;
    else
        value <<= -shift;
    return cube < value ? -1 : cube > value ? 1 : 0;
}

} // namespace

TEST(ColorSpace, LinearTableEndsAndRoundTripsThroughTheByteEncoding) {
    const auto& table = ColorSpace::linearTable();
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_EQ(table[255], 1.0f);
    EXPECT_NEAR(table[128], 0.2158605f, 1e-7f);
    // Byte 10 lies on the linear segment of the sRGB curve, so its value is the byte over 255
    // divided by 12.92.
    EXPECT_NEAR(table[10], 10.0f / 255 / 12.92f, 1e-9f);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(ColorSpace::encodedByte(table[static_cast<std::size_t>(i)]), i) << i;
    // Out-of-range input clamps: negative and NaN to byte 0, above 1 to 255.
    EXPECT_EQ(ColorSpace::encodedByte(-0.5f), 0);
    EXPECT_EQ(ColorSpace::encodedByte(NAN), 0);
    EXPECT_EQ(ColorSpace::encodedByte(7.0f), 255);
    EXPECT_EQ(ColorSpace::encodedByte(0.5f), 188);
}

TEST(ColorSpace, OKLabOfReferenceColours) {
    struct Case {
        float r, g, b, l, a, bb;
    };
    // Published OKLab values of white and the sRGB primaries.
    const Case cases[] = {
        {1, 1, 1, 1.0f, 0.0f, 0.0f},
        {1, 0, 0, 0.627955f, 0.224863f, 0.125846f},
        {0, 1, 0, 0.866440f, -0.233888f, 0.179498f},
        {0, 0, 1, 0.452014f, -0.032457f, -0.311528f},
    };
    for (const auto& c : cases) {
        const auto lab = ColorSpace::oklab(c.r, c.g, c.b);
        EXPECT_NEAR(lab.l, c.l, 2e-4f);
        EXPECT_NEAR(lab.a, c.a, 2e-4f);
        EXPECT_NEAR(lab.b, c.bb, 2e-4f);
    }
    // Black is compared exactly, so its conversion must give zero with no residue.
    EXPECT_EQ(ColorSpace::oklab(0, 0, 0), (ColorSpace::Lab{0, 0, 0}));
}

TEST(ColorSpace, CubeRootIsCorrectlyRounded) {
    EXPECT_EQ(ColorSpace::cubeRoot(27.0f), 3.0f);
    EXPECT_EQ(ColorSpace::cubeRoot(0.125f), 0.5f);
    EXPECT_EQ(ColorSpace::cubeRoot(-8.0f), -2.0f);
    EXPECT_EQ(ColorSpace::cubeRoot(0.0f), 0.0f);
    EXPECT_TRUE(std::isinf(ColorSpace::cubeRoot(INFINITY)));
    std::mt19937 random(7);
    std::uniform_int_distribution<std::uint32_t> anyPositive(1, 0x7f7fffffu);
    for (int i = 0; i < 200000; ++i) {
        // The first 100 inputs are the bit patterns 1 to 100, the smallest positive floats; the
        // rest are random positive finite patterns.
        const std::uint32_t bits = i < 100 ? static_cast<std::uint32_t>(i + 1) : anyPositive(random);
        float x;
        std::memcpy(&x, &bits, sizeof x);
        const float root = ColorSpace::cubeRoot(x);
        // The root lies strictly between the cubes of the midpoints to its neighbouring floats.
        const double below = (static_cast<double>(root) + std::nextafter(root, 0.0f)) / 2;
        const double above = (static_cast<double>(root) + std::nextafter(root, INFINITY)) / 2;
        // ASSERT stops at the first miss instead of reporting up to 200000 failures.
        ASSERT_LT(compareCube(below, x), 0) << x;
        ASSERT_GT(compareCube(above, x), 0) << x;
    }
}

TEST(ColorSpace, ApproximateRootsStayWithinTheirError) {
    // Every 17th float from below the table's range to above it: exact outside, within the bound inside.
    for (std::uint32_t bits = 0x37000000u; bits < 0x40400000u; bits += 17) {
        const float x = std::bit_cast<float>(bits);
        const float exact = ColorSpace::cubeRoot(x);
        const float approximate = ColorSpace::approximateCubeRoot(x);
        // Positive floats order like their bit patterns, so these bounds compare values; outside
        // them the approximation must return the exact root.
        if (bits < 0x37800000u || bits >= 0x40000000u) {
            ASSERT_EQ(approximate, exact) << x;
        } else {
            // The bound is relative to the exact root.
            ASSERT_LE(std::fabs(approximate - exact), ColorSpace::approximateCubeRootError * exact) << x;
        }
    }
    EXPECT_EQ(ColorSpace::approximateCubeRoot(0.0f), 0.0f);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int i = 0; i < 200000; ++i) {
        // Dark colours as often as any: their roots come from the steep end of the curve.
        const float scale = i % 2 == 0 ? 1.0f : 1e-3f;
        const float r = unit(random) * scale, g = unit(random) * scale, b = unit(random) * scale;
        const auto exact = ColorSpace::oklab(r, g, b);
        const auto approximate = ColorSpace::approximateOklab(r, g, b);
        // The OKLab bound is absolute, per component.
        ASSERT_LE(std::fabs(approximate.l - exact.l), ColorSpace::approximateOklabError);
        ASSERT_LE(std::fabs(approximate.a - exact.a), ColorSpace::approximateOklabError);
        ASSERT_LE(std::fabs(approximate.b - exact.b), ColorSpace::approximateOklabError);
    }
}

TEST(ColorSpace, SRGBCurveEncodesAndDecodesWithClamping) {
    // Inputs outside [0, 1] give the ends of the curve in both directions.
    EXPECT_EQ(ColorSpace::encode(-1), 0.0f);
    EXPECT_EQ(ColorSpace::encode(2), ColorSpace::encode(1));
    // 0.002 and 0.04 fall on the linear segment near black.
    EXPECT_FLOAT_EQ(ColorSpace::encode(0.002f), 0.002f * 12.92f);
    EXPECT_EQ(ColorSpace::decode(-0.1f), 0.0f);
    EXPECT_EQ(ColorSpace::decode(1.5f), 1.0f);
    EXPECT_FLOAT_EQ(ColorSpace::decode(0.04f), 0.04f / 12.92f);
    EXPECT_NEAR(ColorSpace::decode(ColorSpace::encode(0.3f)), 0.3f, 1e-6f);
}

TEST(LinearImage, AlphaPlaneOnlyWhenSomePixelIsNotOpaque) {
    // Every pixel is opaque, so no alpha plane is made; index 17 is the blue of pixel 5.
    RGBAImage opaque(3, 2, RGB8{10, 20, 30}, 255);
    const LinearImage decoded(opaque);
    EXPECT_FALSE(decoded.alpha);
    EXPECT_EQ(decoded.pixels[0], ColorSpace::linearTable()[10]);
    EXPECT_EQ(decoded.pixels[17], ColorSpace::linearTable()[30]);

    // Byte 4·4+3 is the alpha of pixel 4; one non-opaque pixel is enough for a plane covering all
    // six.
    opaque.pixels[4 * 4 + 3] = 254;
    const LinearImage withAlpha(opaque);
    ASSERT_TRUE(withAlpha.alpha);
    EXPECT_EQ(withAlpha.alpha->size(), 6u);
    EXPECT_EQ((*withAlpha.alpha)[0], 1.0f);
    EXPECT_EQ((*withAlpha.alpha)[4], 254.0f / 255.0f);
    // Colour is premultiplied: pixel 4's red, at index 12, is its linear value times its alpha.
    EXPECT_EQ(withAlpha.pixels[12], 254.0f / 255.0f * ColorSpace::linearTable()[10]);

    // An empty picture gives an empty image, also without an alpha plane.
    const LinearImage empty(RGBAImage(0, 0, Bytes{}));
    EXPECT_EQ(empty, LinearImage(0, 0, {}));
}

TEST(LinearImage, SeparatedMasksBelowThresholdAndUnpremultipliesTheRest) {
    // A clear pixel, a half-transparent white one (A = 128) and an opaque grey.
    const RGBAImage picture(3, 1, Bytes{9, 9, 9, 0, 255, 255, 255, 128, 128, 128, 128, 255});
    const LinearImage image(picture);
    EXPECT_EQ(image.pixels[0], 0.0f);
    EXPECT_EQ((*image.alpha)[0], 0.0f);
    // The clear pixel's colour is zeroed by premultiplying; the white one becomes 128/255 ≈ 0.502.
    EXPECT_NEAR(image.pixels[3], 0.502f, 1e-3f);

    // Alpha below 0.5 marks a pixel transparent with colour 0; the rest are divided by their
    // alpha, so the white at 128/255 ≈ 0.502 is kept and returns to 1, and the result has no alpha
    // plane.
    const auto split = image.separated(0.5f);
    EXPECT_EQ(split.transparent, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(split.colors.alpha);
    EXPECT_EQ(split.colors.pixels[0], 0.0f);
    EXPECT_EQ(split.colors.pixels[3], 1.0f);
    EXPECT_EQ(split.colors.pixels[6], ColorSpace::linearTable()[128]);

    // Alpha exactly at the threshold stays opaque.
    const LinearImage half(1, 1, {0.25f, 0.25f, 0.25f}, std::vector<float>{0.5f});
    const auto halfSplit = half.separated(0.5f);
    EXPECT_EQ(halfSplit.transparent, std::vector<bool>{false});
    // 0.25 premultiplied at alpha 0.5 unpremultiplies to 0.5.
    EXPECT_EQ(halfSplit.colors.pixels[0], 0.5f);

    // Without an alpha plane, separation returns the image unchanged and marks nothing.
    const LinearImage plain(2, 1, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f});
    const auto plainSplit = plain.separated(0.5f);
    EXPECT_EQ(plainSplit.colors, plain);
    EXPECT_EQ(plainSplit.transparent, (std::vector<bool>{false, false}));
}

TEST(LinearImage, CroppedTakesTheCentredWindow) {
    std::vector<float> pixels, alpha;
    for (int i = 0; i < 20; ++i) {
        pixels.insert(pixels.end(), {float(i), float(i), float(i)});
        alpha.push_back(float(i) / 20);
    }
    const LinearImage image(5, 4, pixels, alpha);
    // A width of 2 from 5 starts at column (5 − 2) / 2 = 1; a height of 10 exceeds 4, so all rows
    // stay. Values equal their source index, so crop pixel 2 (index 6) is source (1, 1) = 6, and
    // alpha 7 is source (2, 3) = 17.
    const auto crop = image.cropped(2, 10);
    EXPECT_EQ(crop.width, 2);
    EXPECT_EQ(crop.height, 4);
    // Column 1 onwards, all rows.
    EXPECT_EQ(crop.pixels[0], 1.0f);
    EXPECT_EQ(crop.pixels[3], 2.0f);
    EXPECT_EQ(crop.pixels[6], 6.0f);
    EXPECT_EQ((*crop.alpha)[7], 17.0f / 20);
    // 3 × 2 starts at (1, 1); crop pixel 5, at row 1 and column 2, comes from source (3, 2) = 13.
    const auto middle = image.cropped(3, 2);
    EXPECT_EQ(middle.pixels[0], 6.0f);
    EXPECT_EQ(middle.pixels[3 * 5], 13.0f);
}
