/*
 * Builds two tables on first use, then shares them: the linear value of each sRGB byte, and the
 * linear pieces behind approximateCubeRoot. Also holds the sRGB transfer curve in both directions
 * and the rounding to a byte.
 */
#include "RADIdu/Imaging/ColorSpace.h"

#include <algorithm>
#include <cmath>

namespace radidu {

namespace {

constexpr float inverseGamma = 1.0f / 2.4f;

} // namespace

const std::array<float, 256>& ColorSpace::linearTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> values{};
        for (std::size_t i = 0; i < values.size(); ++i) {
            const float x = static_cast<float>(i) / 255.0f;
            // The sRGB decode curve: a straight segment up to 0.04045, the 2.4 power above it.
            values[i] = x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
        }
        return values;
    }();
    return table;
}

const ColorSpace::CubeRootPieces& ColorSpace::cubeRootPieces() {
    static const std::array<CubeRootPiece, cubeRootPieceCount> pieces = [] {
        std::array<CubeRootPiece, cubeRootPieceCount> made{};
        for (std::size_t n = 0; n < made.size(); ++n) {
            // The chord through the part's ends, raised by half its largest gap to the curve (which is
            // concave), so that the error is spread to both sides.
            const double scale = std::ldexp(1.0, static_cast<int>(n / 256) - 16);
            // n picks the octave (n / 256) and its part (n % 256); for n = 300, scale is 2^-15 and
            // m0 is 1 + 44/256.
            const double m0 = 1 + static_cast<double>(n % 256) / 256, m1 = m0 + 1.0 / 256;
            const double f0 = std::cbrt(scale * m0), f1 = std::cbrt(scale * m1);
            const double b = (f1 - f0) / (m1 - m0);
            double gap = 0;
            // Checks 63 interior points for the curve's largest rise above the chord.
            for (int k = 1; k < 64; ++k) {
                const double m = m0 + (m1 - m0) * k / 64;
                gap = std::max(gap, std::cbrt(scale * m) - (f0 + b * (m - m0)));
            }
            // The intercept is moved to m = 0 so the piece evaluates as a + b m directly.
            made[n] = {static_cast<float>(f0 - b * m0 + gap / 2), static_cast<float>(b)};
        }
        return made;
    }();
    return pieces;
}

float ColorSpace::encode(float linear) {
    // NaN counts as 0, like a negative value.
    const float v = linear > 0 ? std::min(linear, 1.0f) : 0.0f;
    return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, inverseGamma) - 0.055f;
}

float ColorSpace::decode(float encoded) {
    // NaN fails the comparison and so gives 0.
    if (!(encoded > 0)) return 0;
    if (encoded > 1) return 1;
    return encoded <= 0.04045f ? encoded / 12.92f : std::pow((encoded + 0.055f) / 1.055f, 2.4f);
}

std::uint8_t ColorSpace::encodedByte(float linear) {
    // Adding 0.5 before the cast truncates makes it round to the nearest byte.
    const float scaled = encode(linear) * 255.0f + 0.5f;
    return static_cast<std::uint8_t>(std::clamp(scaled, 0.0f, 255.0f));
}

} // namespace radidu
