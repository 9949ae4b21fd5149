/*
 * Tests for ColorQuantizer, which maps linear RGB to the palette index whose Oklab colour is
 * nearest, among a chosen set of allowed indices. The tests cover its sorted entries, its fast
 * search against brute force, LabSearchGrid, dithering (none, ordered and Floyd–Steinberg) with
 * strength and transparency masks, parallel runs matching serial ones, MipmapGenerator levels and
 * the shared quantizer cache. A quantizer is built from a palette and an allowed set and then
 * queried through index, nearest (a position in entries) or quantize. plainFloydSteinberg is a
 * straightforward reference walk that the fast error diffusion must match exactly.
 */
#include "RADIdu/Concurrency/ParallelLoop.h"
#include "RADIdu/Games/GameProfileRegistry.h"
#include "RADIdu/Imaging/ColorQuantizer.h"
#include "RADIdu/Imaging/MipmapGenerator.h"
#include "RADIdu/Imaging/PaletteBuilder.h"

#include "ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

using namespace radidu;
using radidu::testing::bruteForceIndex;
using radidu::testing::indices;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The filler entries (i, 0, 77) all differ in red, so only the listed overrides can collide with
// each other or with the filler.
Palette paletteWith(std::initializer_list<std::pair<int, RGB8>> colours) {
    Palette::Colors all{};
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = {static_cast<std::uint8_t>(i), 0, 77};
    for (const auto& [index, colour] : colours)
        all[static_cast<std::size_t>(index)] = colour;
    return Palette(all);
}

// Each value is repeated into all three channels, so values needs width × height elements.
LinearImage greys(std::int64_t width, std::int64_t height, const std::vector<float>& values) {
    std::vector<float> pixels;
    for (const float v : values)
        pixels.insert(pixels.end(), {v, v, v});
    return LinearImage(width, height, pixels);
}

Bytes pixelsOf(const IndexedImage& image) {
    return image.pixelArray().value();
}

// Black at 0 and white at 255 only.
ColorQuantizer blackAndWhite() {
    return ColorQuantizer(Palette::greyRamp(), {0, 255});
}

} // namespace

TEST(DitherMethod, RawValues) {
    // Each method survives a round trip through its raw string.
    for (const auto m : {DitherMethod::none, DitherMethod::floydSteinberg, DitherMethod::ordered})
        EXPECT_EQ(ditherMethodFromRawValue(rawValue(m)), m);
    EXPECT_EQ(rawValue(DitherMethod::floydSteinberg), "floydSteinberg");
    // Raw values are matched case-sensitively, so "Ordered" is rejected.
    EXPECT_FALSE(ditherMethodFromRawValue("Ordered"));
}

TEST(ColorQuantizer, AllowedIndicesLeaveOutFullbrightsAndTheTransparentIndex) {
    const std::pair<std::uint8_t, std::uint8_t> fullbrights{224, 255};
    // The first flag false drops the fullbright range 224–255. With it true, the second flag true
    // drops only the transparent index 255, and false drops nothing.
    EXPECT_EQ(ColorQuantizer::allowedIndices(fullbrights, 255, false, true), indices(0, 223));
    EXPECT_EQ(ColorQuantizer::allowedIndices(fullbrights, 255, true, true), indices(0, 254));
    EXPECT_EQ(ColorQuantizer::allowedIndices(fullbrights, 255, true, false), indices(0, 255));
    // With no fullbright range and no transparent index, all 256 stay.
    EXPECT_EQ(ColorQuantizer::allowedIndices(std::nullopt, std::nullopt, false, true), indices(0, 255));
}

TEST(ColorQuantizer, EntriesAreSortedByLightnessAndTiesGoToTheLowerIndex) {
    const RGB8 teal{0, 128, 128};
    // Indices 17 and 203 hold the same teal, an exact tie.
    const ColorQuantizer quantizer(paletteWith({{17, teal}, {203, teal}}), indices(0, 255));
    const auto& entries = quantizer.entries();
    ASSERT_EQ(entries.size(), 256u);
    for (std::size_t i = 1; i < entries.size(); ++i)
        EXPECT_TRUE(entries[i - 1].lab.l < entries[i].lab.l ||
                    (entries[i - 1].lab.l == entries[i].lab.l && entries[i - 1].index < entries[i].index));
    const auto& table = ColorSpace::linearTable();
    // The linear values of bytes (0, 128, 128) hit teal exactly, and the tie goes to 17.
    EXPECT_EQ(quantizer.index(table[0], table[128], table[128]), 17);
    const auto image = greys(1, 1, {0});
    LinearImage tealImage(2, 1, {table[0], table[128], table[128], table[0], table[128], table[128]});
    for (const auto dither : {DitherMethod::none, DitherMethod::ordered, DitherMethod::floydSteinberg}) {
        if (dither == DitherMethod::ordered) continue; // ordered moves the colour off the palette entry
        EXPECT_EQ(pixelsOf(quantizer.quantize(tealImage, dither, 1, std::nullopt)), (Bytes{17, 17}));
    }
    // nearest returns a position in entries, not a palette index, so it is mapped through
    // entries()[…].index.
    EXPECT_EQ(quantizer
                  .entries()[static_cast<std::size_t>(
                      quantizer.nearest(ColorSpace::oklab(table[0], table[128], table[128])))]
                  .index,
              17);
    // Without 17 the duplicate stands in.
    EXPECT_EQ(ColorQuantizer(paletteWith({{17, teal}, {203, teal}}), indices(18, 255))
                  .index(table[0], table[128], table[128]),
              203);
    // Negative components count as 0.
    EXPECT_EQ(ColorQuantizer(Palette::greyRamp(), indices(0, 255)).index(-1, -2, -3), 0);
}

TEST(ColorQuantizer, FastSearchAgreesWithBruteForce) {
    // The built palette: k-means colours of a photo-like picture, dense where the picture is.
    const LinearImage photo(radidu::testing::photoLike(64, 5));
    Palette::Colors built{};
    // The k-means colours crowd where the picture's colours are, so many targets lie near borders
    // between entries.
    const auto colours = PaletteBuilder{PaletteBuilder::Method::kMeans}.colors(photo, 256);
    std::copy(colours.begin(), colours.end(), built.begin());
    struct Case {
        const char* name;
        Palette palette;
        std::set<std::uint8_t> allowed;
    };
    // The cases cover a game palette whole and limited to 0–223, a second game palette, and the
    // built palette.
    const Case cases[] = {
        {"Quake", radidu::testing::gamePalette("Quake"), indices(0, 255)},
        {"Quake without fullbrights", radidu::testing::gamePalette("Quake"), indices(0, 223)},
        {"Hexen II", radidu::testing::gamePalette("HexenII"), indices(0, 255)},
        {"built", Palette(built), indices(0, 255)},
    };
    const auto& table = ColorSpace::linearTable();
    for (const auto& c : cases) {
        const ColorQuantizer quantizer(c.palette, c.allowed);
        // Fixed seeds keep any failing colour reproducible.
        std::mt19937 random(2024);
        std::uniform_real_distribution<float> unit(0, 1);
        std::uniform_int_distribution<int> byte(0, 255);
        // Random linear colours, palette colours exactly (distance 0, duplicates tie) and colours from
        // bytes; the image path and the single look-up must both give the brute-force index.
        constexpr std::size_t count = 200000;
        std::vector<float> pixels(3 * count);
        for (std::size_t i = 0; i < count; ++i) {
            float* p = pixels.data() + 3 * i;
            // Half the pixels are uniform random linear colours, a quarter are exact palette
            // colours (distance 0), and a quarter are decoded random bytes.
            switch (i % 4) {
            case 0:
            case 1:
                for (int k = 0; k < 3; ++k)
                    p[k] = unit(random);
                break;
            case 2: {
                const RGB8 e = c.palette[static_cast<std::uint8_t>(byte(random))];
                p[0] = table[e.r], p[1] = table[e.g], p[2] = table[e.b];
                break;
            }
            default:
                for (int k = 0; k < 3; ++k)
                    p[k] = table[static_cast<std::size_t>(byte(random))];
            }
        }
        const auto quantised =
            pixelsOf(quantizer.quantize(LinearImage(count, 1, pixels), DitherMethod::none, 0, std::nullopt));
        for (std::size_t i = 0; i < count; ++i) {
            const float* p = pixels.data() + 3 * i;
            const auto expected = bruteForceIndex(quantizer, ColorSpace::oklab(p[0], p[1], p[2]));
            ASSERT_EQ(quantised[i], expected) << c.name << " " << p[0] << " " << p[1] << " " << p[2];
            // Every sixteenth pixel also goes through nearest, which checks the single look-up at
            // a lower cost.
            if (i % 16 == 0) {
                const auto lab = ColorSpace::oklab(p[0], p[1], p[2]);
                ASSERT_EQ(quantizer.entries()[static_cast<std::size_t>(quantizer.nearest(lab))].index,
                          expected);
            }
        }
        // Beyond the range of the RGB cube the plain search answers.
        for (const float v : {1.5f, 4.0f, 1e6f})
            EXPECT_EQ(quantizer.index(v, v * 0.5f, 0),
                      bruteForceIndex(quantizer, ColorSpace::oklab(v, v * 0.5f, 0)));
    }
}

TEST(LabSearchGrid, ASureGuessFromANearbyTargetIsTheExactAnswer) {
    const ColorQuantizer quantizer(radidu::testing::gamePalette("Quake"), indices(0, 223));
    std::vector<ColorSpace::Lab> labs;
    std::vector<std::uint8_t> keys;
    for (const auto& entry : quantizer.entries()) {
        labs.push_back(entry.lab);
        keys.push_back(entry.index);
    }
    // The grid holds each entry's Lab and uses the palette index of that entry as its key.
    const LabSearchGrid grid(labs, keys);
    std::mt19937 random(31);
    std::uniform_real_distribution<float> unit(0, 1), shift(-1, 1);
    std::uniform_int_distribution<std::size_t> entry(0, labs.size() - 1);
    // Each component of the guess differs from the target by at most this much.
    const float error = 2e-4f;
    std::size_t sure = 0;
    for (int i = 0; i < 200000; ++i) {
        // Random colours, and points just off palette colours and off the middle between two of them,
        // where a small error decides.
        ColorSpace::Lab target;
        if (i % 3 == 0) {
            target = ColorSpace::oklab(unit(random), unit(random), unit(random));
        } else {
            const auto& x = labs[entry(random)];
            // For i % 3 == 1, y is x, so the target is a palette colour itself. For i % 3 == 2 the
            // target is the midpoint of two entries.
            const auto& y = i % 3 == 1 ? x : labs[entry(random)];
            target = {(x.l + y.l) / 2, (x.a + y.a) / 2, (x.b + y.b) / 2};
        }
        const ColorSpace::Lab guessed = {target.l + error * shift(random), target.a + error * shift(random),
                                         target.b + error * shift(random)};
        // A sure answer must hold for every point within error of the guess, so it has to equal
        // the brute-force answer for the target.
        const auto guess = grid.nearestWithin(guessed, error);
        if (!guess.sure) continue;
        ++sure;
        ASSERT_EQ(keys[static_cast<std::size_t>(guess.position)], bruteForceIndex(quantizer, target)) << i;
    }
    // Most guesses are sure; the rest go the exact way.
    EXPECT_GT(sure, 100000u);
}

TEST(ColorQuantizer, RowsInParallelGiveTheSerialResult) {
    // Every thread of the pool, whatever else the machine is doing.
    const FixedParallelWidth all(parallelWidth());
    const LinearImage photo(radidu::testing::photoLike(160, 9));
    const ColorQuantizer quantizer(radidu::testing::gamePalette("Quake"), indices(0, 223));
    // Neither method carries error between pixels, so rows can be split freely, and the results
    // must be identical to the serial run.
    for (const auto dither : {DitherMethod::none, DitherMethod::ordered})
        EXPECT_EQ(quantizer.quantize(photo, dither, 0.8f, std::nullopt, ColorQuantizer::Threading::parallel),
                  quantizer.quantize(photo, dither, 0.8f, std::nullopt, ColorQuantizer::Threading::serial));
}

TEST(ColorQuantizer, StrengthIsClampedToZeroToOne) {
    const LinearImage photo(radidu::testing::photoLike(40, 1));
    const ColorQuantizer quantizer(radidu::testing::gamePalette("Quake"), indices(0, 255));
    const auto plain = quantizer.quantize(photo, DitherMethod::none, 1, std::nullopt);
    // Strength 0 or below turns both dither methods into plain matching.
    EXPECT_EQ(quantizer.quantize(photo, DitherMethod::floydSteinberg, 0, std::nullopt), plain);
    EXPECT_EQ(quantizer.quantize(photo, DitherMethod::floydSteinberg, -3, std::nullopt), plain);
    EXPECT_EQ(quantizer.quantize(photo, DitherMethod::ordered, 0, std::nullopt), plain);
    // Strength above 1 acts as 1.
    EXPECT_EQ(quantizer.quantize(photo, DitherMethod::floydSteinberg, 2, std::nullopt),
              quantizer.quantize(photo, DitherMethod::floydSteinberg, 1, std::nullopt));
    // At full strength the photo's off-palette colours do change the result.
    EXPECT_NE(quantizer.quantize(photo, DitherMethod::floydSteinberg, 1, std::nullopt), plain);
    EXPECT_EQ(quantizer.quantize(photo, DitherMethod::ordered, 2, std::nullopt),
              quantizer.quantize(photo, DitherMethod::ordered, 1, std::nullopt));
}

TEST(ColorQuantizer, OrderedDitherShiftsTheEncodedValueByTheMatrix) {
    // (B + 0.5) / 16 − 0.5 for the matrix, row by row.
    constexpr std::array<std::array<float, 4>, 4> shift = {{
        {-0.46875f, 0.03125f, -0.34375f, 0.15625f},
        {0.28125f, -0.21875f, 0.40625f, -0.09375f},
        {-0.28125f, 0.21875f, -0.40625f, 0.09375f},
        {0.46875f, -0.03125f, 0.34375f, -0.15625f},
    }};
    const ColorQuantizer quantizer(Palette::greyRamp(), indices(0, 255));
    // The grey that encodes to exactly 0.5.
    const float grey = ColorSpace::decode(0.5f);
    const auto image =
        quantizer.quantize(greys(4, 4, std::vector<float>(16, grey)), DitherMethod::ordered, 1, std::nullopt);
    const auto pixels = pixelsOf(image);
    for (std::size_t y = 0; y < 4; ++y)
        for (std::size_t x = 0; x < 4; ++x) {
            // The matrix shifts the encoded value by 48/255 × shift, which is then decoded back to
            // linear and matched by brute force. For example pixel (1, 0) moves by only 48/255 ×
            // 0.03125 ≈ 0.006.
            const float encoded = ColorSpace::encode(grey) + 48.0f / 255 * shift[y][x];
            const float v = ColorSpace::decode(encoded);
            EXPECT_EQ(pixels[y * 4 + x], bruteForceIndex(quantizer, ColorSpace::oklab(v, v, v)))
                << x << "," << y;
        }
    // Value 0 lowers 0.5 by 0.088 (to about byte 105), value 15 raises it as far (about 150).
    EXPECT_NEAR(pixels[0], 105, 1);
    EXPECT_NEAR(pixels[12], 150, 1);
}

TEST(ColorQuantizer, FloydSteinbergRunsOddRowsRightToLeft) {
    // Row 1 starts at its last pixel: 0.3 turns white, and its error darkens its left neighbour 0.35 to
    // black. Left to right, 0.35 would have turned white first.
    const auto image = blackAndWhite().quantize(greys(2, 2, {0, 0, 0.35f, 0.3f}),
                                                DitherMethod::floydSteinberg, 1, std::nullopt);
    EXPECT_EQ(pixelsOf(image), (Bytes{0, 0, 0, 255}));
    // Row 0 runs left to right: the same pair there turns out the other way.
    const auto first =
        blackAndWhite().quantize(greys(2, 1, {0.35f, 0.3f}), DitherMethod::floydSteinberg, 1, std::nullopt);
    EXPECT_EQ(pixelsOf(first), (Bytes{255, 0}));
}

// Floyd–Steinberg written plainly: every pixel matched by index(), the error spread through a copy of the
// picture in the order the pixels are visited.
Bytes plainFloydSteinberg(const ColorQuantizer& quantizer, LinearImage image, float strength) {
    // Clamps to [0, 1]. NaN fails v > 0 and becomes 0.
    const auto unit = [](float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; };
    const std::int64_t width = image.width, height = image.height;
    Bytes out(static_cast<std::size_t>(width * height));
    for (std::int64_t y = 0; y < height; ++y) {
        // Even rows run left to right and odd rows right to left.
        const std::int64_t dir = y % 2 == 0 ? 1 : -1;
        // carry holds the 7/16 share for the next pixel in walk order. It is reset at each row, so
        // no error crosses the end of a row.
        std::array<float, 3> carry = {0, 0, 0};
        for (std::int64_t step = 0; step < width; ++step) {
            const std::int64_t x = dir > 0 ? step : width - 1 - step;
            const float* value = image.pixels.data() + 3 * (y * width + x);
            // The clamped colour is the one matched and the one the error is measured from, so any
            // excess cut off by clamping is lost.
            const std::array<float, 3> c = {unit(value[0] + carry[0]), unit(value[1] + carry[1]),
                                            unit(value[2] + carry[2])};
            const std::uint8_t index = quantizer.index(c[0], c[1], c[2]);
            out[static_cast<std::size_t>(y * width + x)] = index;
            // The chosen index is looked up in entries to get its linear r, g, b.
            const auto& entry = *std::find_if(quantizer.entries().begin(), quantizer.entries().end(),
                                              [&](const auto& e) { return e.index == index; });
            const std::array<float, 3> error = {strength * (c[0] - entry.r), strength * (c[1] - entry.g),
                                                strength * (c[2] - entry.b)};
            for (std::size_t k = 0; k < 3; ++k)
                carry[k] = error[k] * (7.0f / 16);
            // On the last row only the carry along the row is passed.
            if (y + 1 == height) continue;
            // 3/16 goes behind, 5/16 straight below and 1/16 ahead, relative to the walk
            // direction. With the 7/16 carry these make 16/16.
            for (const auto& [to, share] : {std::pair{x - dir, 3.0f / 16}, {x, 5.0f / 16}, {x + dir, 1.0f / 16}}) {
                // Shares that fall off either edge are dropped.
                if (to < 0 || to >= width) continue;
                // image is a by-value copy, so the error is added without touching the caller's
                // picture.
                float* below = image.pixels.data() + 3 * ((y + 1) * width + to);
                for (std::size_t k = 0; k < 3; ++k)
                    below[k] += error[k] * share;
            }
        }
    }
    return out;
}

TEST(ColorQuantizer, FloydSteinbergGivesThePlainIndices) {
    // The fast way guesses each pixel's colour and cell approximately and confirms them; a dense palette of
    // the picture's own colours puts many pixels near the borders between colours.
    const LinearImage photo(radidu::testing::photoLike(96, 2));
    Palette::Colors built{};
    const auto colours = PaletteBuilder{PaletteBuilder::Method::kMeans}.colors(photo, 256);
    std::copy(colours.begin(), colours.end(), built.begin());
    for (const auto& palette : {radidu::testing::gamePalette("Quake"), Palette(built)}) {
        const ColorQuantizer quantizer(palette, indices(0, 223));
        // Both a full strength of 1 and half strength must match the reference index for index.
        for (const float strength : {1.0f, 0.5f})
            EXPECT_EQ(pixelsOf(quantizer.quantize(photo, DitherMethod::floydSteinberg, strength, std::nullopt)),
                      plainFloydSteinberg(quantizer, photo, strength))
                << strength;
    }
}

TEST(ColorQuantizer, FloydSteinbergOverLongRowsInSegmentsGivesTheIndicesOfOneWalk) {
    using Threading = ColorQuantizer::Threading;
    // As many segments as the rows allow, whatever the machine's processors and load: fewer threads than
    // segments take them in turn.
    const FixedParallelWidth segments(8);
    const ColorQuantizer quake(radidu::testing::gamePalette("Quake"), indices(0, 223));
    const auto bw = blackAndWhite();
    // The photo is 640 wide and cropped to 20 rows.
    const LinearImage photo = LinearImage(radidu::testing::photoLike(640, 3)).cropped(640, 20);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> anything(0.0f, 1.0f);
    std::vector<float> noisy(3 * 480 * 9);
    for (auto& v : noisy)
        v = anything(random);
    struct Case {
        const char* name;
        const ColorQuantizer& quantizer;
        LinearImage image;
        bool plain;
    };
    // plain marks the cases also checked against plainFloydSteinberg. The rest are only checked
    // parallel against serial.
    const std::vector<Case> cases = {
        {"photo", quake, photo, true},
        // One flat grey in black and white dithers to a fixed pattern, which walks begun apart may keep
        // out of step for good.
        {"flat grey", bw, greys(1000, 20, std::vector<float>(20000, 0.5f)), true},
        {"noise", quake, LinearImage(480, 9, noisy), false},
        {"one row", quake, photo.cropped(640, 1), true},
        {"just two segments", quake, photo.cropped(320, 4), false},
        {"just one segment", quake, photo.cropped(319, 4), false},
    };
    for (const auto& c : cases)
        for (const float strength : {0.0f, 0.5f, 1.0f}) {
            const auto serial = c.quantizer.quantize(c.image, DitherMethod::floydSteinberg, strength,
                                                     std::nullopt, Threading::serial);
            EXPECT_EQ(c.quantizer.quantize(c.image, DitherMethod::floydSteinberg, strength, std::nullopt,
                                           Threading::parallel),
                      serial)
                << c.name << " at " << strength;
            if (c.plain) {
                EXPECT_EQ(pixelsOf(serial), plainFloydSteinberg(c.quantizer, c.image, strength))
                    << c.name << " at " << strength;
            }
        }

    // Clear pixels in runs across the seams and a clear row: they neither take nor pass error.
    std::vector<bool> clear(static_cast<std::size_t>(photo.pixelCount()));
    for (std::int64_t y = 0; y < photo.height; ++y)
        for (std::int64_t x = 0; x < photo.width; ++x)
            clear[static_cast<std::size_t>(y * photo.width + x)] = y == 7 || (x / 37 + y) % 3 == 0;
    // Masked pixels receive index 255.
    const ColorQuantizer::Transparency transparency{clear, 255};
    EXPECT_EQ(quake.quantize(photo, DitherMethod::floydSteinberg, 0.5f, transparency, Threading::parallel),
              quake.quantize(photo, DitherMethod::floydSteinberg, 0.5f, transparency, Threading::serial));
}

TEST(ColorQuantizer, FloydSteinbergSplitAnewForEveryBandOfRowsGivesTheIndicesOfOneWalk) {
    using Threading = ColorQuantizer::Threading;
    const ColorQuantizer quake(radidu::testing::gamePalette("Quake"), indices(0, 223));
    const LinearImage photo(radidu::testing::photoLike(640, 4));
    const auto serial =
        quake.quantize(photo, DitherMethod::floydSteinberg, 0.5f, std::nullopt, Threading::serial);
    // The processors free for the picture come and go while it is walked, as other work starts and ends.
    std::atomic<bool> done{false};
    std::thread changing([&] {
        // Each round holds a new pinned width for 300 µs, cycling through 1, 2, 4 and 8.
        for (std::size_t round = 0; !done; ++round) {
            const FixedParallelWidth width(std::size_t{1} << (round % 4));
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    const auto parallel =
        quake.quantize(photo, DitherMethod::floydSteinberg, 0.5f, std::nullopt, Threading::parallel);
    // The width changes go on only while the parallel walk runs.
    done = true;
    changing.join();
    EXPECT_EQ(parallel, serial);
}

TEST(ColorQuantizer, MaskedPixelsNeitherTakeNorPassErrorAndGetTheTransparentIndex) {
    const auto quantizer = blackAndWhite();
    // 0.3 turns white and would pass its error on; 0.35 alone turns white.
    const auto image = greys(3, 1, {0.3f, 0.35f, 0.3f});
    EXPECT_EQ(pixelsOf(quantizer.quantize(image, DitherMethod::floydSteinberg, 1, std::nullopt)),
              (Bytes{255, 0, 255}));
    const ColorQuantizer::Transparency first{{true, false, false}, 7};
    // The masked first pixel gets 7 and passes nothing on, so 0.35 is the first pixel matched: it
    // turns white and its error takes 0.3 to black.
    EXPECT_EQ(pixelsOf(quantizer.quantize(image, DitherMethod::floydSteinberg, 1, first)),
              (Bytes{7, 255, 0}));
    const ColorQuantizer::Transparency middle{{false, true, false}, 7};
    // Pixel 0's error does not pass through the masked middle, so the last 0.3 is matched on its
    // own and turns white.
    EXPECT_EQ(pixelsOf(quantizer.quantize(image, DitherMethod::floydSteinberg, 1, middle)),
              (Bytes{255, 7, 255}));
    for (const auto dither : {DitherMethod::none, DitherMethod::ordered})
        EXPECT_EQ(pixelsOf(quantizer.quantize(image, dither, 1, middle))[1], 7);
}

TEST(ColorQuantizer, UnreadablePaletteMatchesEverythingToTheLowestAllowedIndex) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("texelforge-quantizer-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto path = folder / "palette";
    const Bytes bytes = Palette::greyRamp().data();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 768);
    // The source is bound to the file while it still holds exactly the grey ramp's 768 bytes.
    auto source = FileSource::pending(bytes);
    ASSERT_TRUE(source->bind(path, false));
    // Once bound, the file grows by one byte.
    std::ofstream(path, std::ios::binary | std::ios::app).put(0);
    const auto palette = Palette::stored(FileSlice(source, 0, 768));
    const ColorQuantizer quantizer(palette, indices(40, 90));
    // On the grey ramp, white's nearest allowed index would be 90. Getting 40 shows the fallback
    // to the lowest allowed index.
    EXPECT_EQ(quantizer.index(1, 1, 1), 40);
    EXPECT_EQ(pixelsOf(quantizer.quantize(greys(2, 1, {0.2f, 0.9f}), DitherMethod::floydSteinberg, 1,
                                          std::nullopt)),
              (Bytes{40, 40}));
    std::filesystem::remove_all(folder);
}

TEST(MipmapGenerator, LevelsFromALinearPicture) {
    const ColorQuantizer quantizer(radidu::testing::gamePalette("Quake"), indices(0, 254));
    // Asking for zero levels gives no levels.
    EXPECT_TRUE(MipmapGenerator::mips(greys(4, 4, std::vector<float>(16, 0.5f)), 0, quantizer,
                                      DitherMethod::none, 0, std::nullopt)
                    .empty());
    // Opaque left half, clear right half: the see-through pixels get 255 on every level.
    std::vector<float> alpha(64), colours;
    for (std::size_t i = 0; i < 64; ++i) {
        // Columns 0–3 are opaque and 4–7 are clear, with each colour premultiplied as 0.5 × alpha.
        alpha[i] = i % 8 < 4 ? 1.0f : 0.0f;
        colours.insert(colours.end(), 3, 0.5f * alpha[i]);
    }
    const LinearImage image(8, 8, colours, alpha);
    // Four levels from 8 × 8 halve down to 1 × 1, with 255 as the transparent index.
    const auto levels = MipmapGenerator::mips(image, 4, quantizer, DitherMethod::floydSteinberg, 1, 255);
    ASSERT_EQ(levels.size(), 4u);
    const std::int64_t sides[] = {8, 4, 2, 1};
    for (std::size_t n = 0; n < 4; ++n) {
        EXPECT_EQ(levels[n].width(), sides[n]);
        const auto pixels = pixelsOf(levels[n]);
        // The last level averages everything to alpha 0.5, which stays opaque.
        EXPECT_EQ(pixels.back(), n < 3 ? 255 : quantizer.index(0.5f, 0.5f, 0.5f)) << n;
        // The first pixel lies in the opaque half on every level.
        EXPECT_NE(pixels.front(), 255) << n;
    }
    // Without a transparent index the premultiplied colours are matched as they are.
    const auto plain = MipmapGenerator::mips(image, 1, quantizer, DitherMethod::none, 0, std::nullopt);
    // The clear pixels' premultiplied colour is black, so it is matched to black's index.
    EXPECT_EQ(pixelsOf(plain[0]).back(), quantizer.index(0, 0, 0));
}

TEST(MipmapGenerator, LevelsFromAPictureEqualThoseFromItsLinearImage) {
    const ColorQuantizer quantizer(radidu::testing::gamePalette("Quake"), indices(0, 223));
    // Large enough for level 0 to run beside the others, and a small one; partly clear pixels are matched
    // premultiplied, as without a transparent index. Beside them even where the machine is busy.
    const FixedParallelWidth beside(4);
    for (const std::int64_t side : {512, 48}) {
        RGBAImage picture = radidu::testing::photoLike(side, 3);
        // Every thirteenth pixel's alpha byte (offset 3 + 52k) is set to a partial value.
        for (std::size_t i = 3; i < picture.pixels.size(); i += 4 * 13)
            picture.pixels[i] = static_cast<std::uint8_t>(i % 251);
        LinearImage linear(picture);
        // Dropping alpha and passing no transparent index must give the same levels as the RGBA
        // picture overload.
        linear.alpha.reset();
        for (const auto dither : {DitherMethod::floydSteinberg, DitherMethod::ordered})
            EXPECT_EQ(MipmapGenerator::mips(picture, 4, quantizer, dither, 0.6f),
                      MipmapGenerator::mips(linear, 4, quantizer, dither, 0.6f, std::nullopt))
                << side;
    }
}

TEST(MipmapGenerator, LevelsFromAnIndexedImage) {
    const ColorQuantizer quantizer(Palette::greyRamp(), indices(0, 255));
    const IndexedImage image(2, 2, Bytes{0, 255, 255, 0});
    // Asking for one level or zero levels both return just the image.
    EXPECT_EQ(MipmapGenerator::mips(image, Palette::greyRamp(), 1, quantizer),
              std::vector<IndexedImage>{image});
    EXPECT_EQ(MipmapGenerator::mips(image, Palette::greyRamp(), 0, quantizer),
              std::vector<IndexedImage>{image});
    const auto levels = MipmapGenerator::mips(image, Palette::greyRamp(), 3, quantizer);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0], image);
    // Black and white average to linear 0.5, the grey of byte 188.
    EXPECT_EQ(pixelsOf(levels[1]), Bytes{188});
    EXPECT_EQ(pixelsOf(levels[2]), Bytes{188});
}

TEST(ColorQuantizer, AllowedIndicesFollowTheGame) {
    const auto& games = radidu::GameProfileRegistry::standard();
    // For Quake a solid surface without the flag drops index 224 onward and keeps 224 indices, and
    // with the flag it keeps all 256.
    const auto quake = radidu::ColorQuantizer::allowedIndices(*games.resolve("quake"), false, radidu::SurfaceKind::solid);
    EXPECT_EQ(quake.size(), 224u);
    EXPECT_FALSE(quake.count(224));
    EXPECT_EQ(radidu::ColorQuantizer::allowedIndices(*games.resolve("quake"), true, radidu::SurfaceKind::solid).size(), 256u);
    const auto seeThrough =
        radidu::ColorQuantizer::allowedIndices(*games.resolve("quake"), true, radidu::SurfaceKind::transparent);
    // A transparent surface gives up only index 255.
    EXPECT_EQ(seeThrough.size(), 255u);
    EXPECT_FALSE(seeThrough.count(255));
    // Hexen II keeps all 256 even without the flag.
    EXPECT_EQ(radidu::ColorQuantizer::allowedIndices(*games.resolve("hexen2"), false, radidu::SurfaceKind::solid).size(), 256u);
}

// A batch shares one quantizer per palette and colours; another palette or set of colours gets its own.
TEST(ColorQuantizer, SharedQuantizersAreOnePerPaletteAndColours) {
    const Palette grey = Palette::greyRamp();
    const Palette tinted = paletteWith({{0, {255, 0, 0}}});
    // The same palette and allowed set give the same shared object. Changing either one gives a
    // different object.
    const auto first = ColorQuantizer::shared(grey, indices(0, 127));
    EXPECT_EQ(ColorQuantizer::shared(grey, indices(0, 127)), first);
    EXPECT_NE(ColorQuantizer::shared(grey, indices(0, 126)), first);
    const auto other = ColorQuantizer::shared(tinted, indices(0, 127));
    EXPECT_NE(other, first);
    EXPECT_EQ(other->palette(), tinted);
    // The shared quantizer equals one built directly from the same inputs.
    EXPECT_EQ(*first, ColorQuantizer(grey, indices(0, 127)));
    // Asking for many others pushes the first out, never changes it.
    for (int last = 10; last < 30; ++last)
        (void)ColorQuantizer::shared(grey, indices(0, last));
    const auto again = ColorQuantizer::shared(grey, indices(0, 127));
    // After twenty other requests, the one returned for the first inputs still equals the first,
    // which the held pointer keeps unchanged.
    EXPECT_EQ(*again, *first);
}
