#pragma once
// The two colour spaces of image conversion: linear light (where colours are averaged, resampled and
// dithered) and OKLab (where colour distances are measured), and the one rule that turns a linear value back
// into an sRGB byte. Everything is single precision, rounded operation by operation (the core is built
// without fused multiply-adds), and the cube root is our own, correctly rounded, so results do not depend on
// the platform's maths library. Throws nothing.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace radidu {

struct ColorSpace {
    ColorSpace() = delete;

    struct Lab {
        float l = 0;
        float a = 0;
        float b = 0;

        bool operator==(const Lab&) const = default;
    };

    // One linear piece of approximateCubeRoot: the root of m × 2^e is about a + b m over 1/256 of 1 ... 2.
    struct CubeRootPiece {
        float a = 0, b = 0;
    };
    // The biased exponent of 2^-16; pieces follow for e = -16 ... 0, each octave's 256 in order.
    static constexpr std::uint32_t firstCubeRootOctave = 127 - 16;
    static constexpr std::uint32_t cubeRootPieceCount = 17 * 256;
    using CubeRootPieces = std::array<CubeRootPiece, cubeRootPieceCount>;
    static const CubeRootPieces& cubeRootPieces();

    // Entry i is the sRGB byte i in linear light; built once, safe to read from any thread.
    static const std::array<float, 256>& linearTable();

    // The cube root of x rounded to the nearest float (checked against exact integer arithmetic for every
    // non-negative float). Zero, infinity and NaN come back as x + x.
    [[gnu::always_inline]] static float cubeRoot(float x) {
        const float magnitude = std::fabs(x);
        if (!(magnitude > 0) || !(magnitude < INFINITY)) return x + x;
        const double d = magnitude;
        // A first guess within a few per cent from the exponent bits, then two Halley steps (each cubes the
        // relative error), which leave the double far closer to the root than any float rounding boundary.
        double y = std::bit_cast<double>(std::bit_cast<std::uint64_t>(d) / 3 + 0x2A9F7893782DA1CEull);
        double y3 = y * y * y;
        y = y * (y3 + 2 * d) / (2 * y3 + d);
        y3 = y * y * y;
        y = y * (y3 + 2 * d) / (2 * y3 + d);
        return std::copysign(static_cast<float>(y), x);
    }

    // The cube root of a non-negative x within a relative error of approximateCubeRootError of cubeRoot(x)
    // (a linear piece of a table per 1/256 of an octave, no division): for a first guess that a caller
    // confirms or redoes exactly. Values outside 2^-16 ... 2 take cubeRoot itself.
    [[gnu::always_inline]] static float approximateCubeRoot(float x) {
        return approximateCubeRoot(x, cubeRootPieces());
    }
    // The same, with cubeRootPieces() fetched once by a caller that takes many roots.
    [[gnu::always_inline]] static float approximateCubeRoot(float x, const CubeRootPieces& pieces) {
        const auto bits = std::bit_cast<std::uint32_t>(x);
        const std::uint32_t piece = (bits >> 15) - (firstCubeRootOctave << 8);
        if (piece >= cubeRootPieceCount) [[unlikely]]
            return cubeRoot(x);
        const CubeRootPiece& line = pieces[piece];
        const float m = std::bit_cast<float>((bits & 0x7fffffu) | 0x3f800000u);
        return line.a + line.b * m;
    }
    static constexpr float approximateCubeRootError = 4e-7f;

    // OKLab of a linear RGB triple with components in 0 ... 1 through approximateCubeRoot: each of l, a and
    // b lies within approximateOklabError of what oklab() gives.
    [[gnu::always_inline]] static Lab approximateOklab(float r, float g, float b) {
        return approximateOklab(r, g, b, cubeRootPieces());
    }
    [[gnu::always_inline]] static Lab approximateOklab(float r, float g, float b,
                                                       const CubeRootPieces& pieces) {
        return labOfRoots(approximateRoots(r, g, b, pieces));
    }
    // The two halves of approximateOklab: the cube roots of the colour's cone responses, and the matrix
    // from them to OKLab (labOfRootMatrix, row by row), summed left to right.
    [[gnu::always_inline]] static std::array<float, 3> approximateRoots(float r, float g, float b,
                                                                        const CubeRootPieces& pieces) {
        return {approximateCubeRoot(0.41222146f * r + 0.53633255f * g + 0.051445995f * b, pieces),
                approximateCubeRoot(0.2119035f * r + 0.6806995f * g + 0.10739696f * b, pieces),
                approximateCubeRoot(0.08830246f * r + 0.28171885f * g + 0.6299787f * b, pieces)};
    }
    static constexpr std::array<std::array<float, 3>, 3> labOfRootMatrix = {{
        {0.21045426f, 0.7936178f, -0.004072047f},
        {1.9779985f, -2.4285922f, 0.4505937f},
        {0.025904037f, 0.78277177f, -0.80867577f},
    }};
    [[gnu::always_inline]] static Lab labOfRoots(const std::array<float, 3>& roots) {
        // Adding a negative product is subtracting the positive one: the same rounding.
        const auto row = [&](std::size_t k) {
            const auto& m = labOfRootMatrix[k];
            return m[0] * roots[0] + m[1] * roots[1] + m[2] * roots[2];
        };
        return {row(0), row(1), row(2)};
    }
    // Roots below 1 differ by at most their relative error, which the second matrix (rows of absolute sum
    // up to 4.86) carries over, and each side's sums round a few times more: twice all that.
    static constexpr float approximateOklabError =
        2 * (4.86f * (approximateCubeRootError + 1.2e-7f) + 2 * 5 * 4.86f * 6e-8f);

    // OKLab of a linear RGB triple whose components are not negative.
    [[gnu::always_inline]] static Lab oklab(float r, float g, float b) {
        const float l = cubeRoot(0.41222146f * r + 0.53633255f * g + 0.051445995f * b);
        const float m = cubeRoot(0.2119035f * r + 0.6806995f * g + 0.10739696f * b);
        const float s = cubeRoot(0.08830246f * r + 0.28171885f * g + 0.6299787f * b);
        return {0.21045426f * l + 0.7936178f * m - 0.004072047f * s,
                1.9779985f * l - 2.4285922f * m + 0.4505937f * s,
                0.025904037f * l + 0.78277177f * m - 0.80867577f * s};
    }

    // The squared OKLab distance, summed as l, then a, then b: every nearest-colour decision uses exactly
    // this.
    static float squaredDistance(const Lab& x, const Lab& y) {
        const float dl = x.l - y.l;
        const float da = x.a - y.a;
        const float db = x.b - y.b;
        return dl * dl + da * da + db * db;
    }

    // Linear light to the sRGB transfer curve, the value clamped to 0 ... 1 first.
    static float encode(float linear);
    // The sRGB transfer curve back to linear light, the value clamped to 0 ... 1 first.
    static float decode(float encoded);
    // A linear value as an sRGB byte: encode, then the integer part of v × 255 + 0.5. Negative and NaN
    // values count as 0.
    static std::uint8_t encodedByte(float linear);
};

} // namespace radidu
