/*
 * Checks how TextureConverter turns an RGBA picture into a mip texture. The tests cover the size
 * it picks for each size mode and limit, that having no size means no texture, cropping without
 * resampling, the four halved levels, avoidance of the glowing indices, the transparent index on
 * see-through names, and the own-palette path of HalfLifeProfile. The helpers build pictures whose
 * result can be predicted pixel by pixel: inColors paints exact palette colours, seeThroughPicture
 * lays out clear and half-clear columns, clearColumn predicts which columns stay clear at each
 * level, and expectSeeThrough checks every index of every level against that prediction.
 */
#include "RADIdu/Games/HalfLifeProfile.h"
#include "RADIdu/Games/QuakeProfile.h"
#include "RADIdu/Imaging/TextureConverter.h"

#include "ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace radidu;
using radidu::testing::indices;
using radidu::testing::photoLike;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Unwraps the pixel array with value(), so a level without one fails the test instead of comparing
// as empty.
Bytes pixelsOf(const IndexedImage& image) {
    return image.pixelArray().value();
}

// Starts from default ImportOptions and changes only the size mode and the optional side limit, so
// every other option keeps its default.
ImportOptions withMode(SizeMode mode, std::optional<std::int64_t> maxDimension = std::nullopt) {
    ImportOptions options;
    options.sizeMode = mode;
    options.maxDimension = maxDimension;
    return options;
}

// A picture in palette colours: pixel i has the colour of indices[i].
RGBAImage inColors(std::int64_t width, std::int64_t height, const Bytes& colorIndices,
                   const Palette& palette) {
    // Every pixel is fully opaque. colorIndices must hold width × height entries, one per pixel in
    // row order.
    RGBAImage::Bytes bytes;
    const auto colors = palette.colors();
    for (const std::uint8_t index : colorIndices)
        bytes.insert(bytes.end(), {colors[index].r, colors[index].g, colors[index].b, 255});
    return RGBAImage(width, height, std::move(bytes));
}

// 32 × 32, photo-like colours. Columns 0 ... 7 are clear and columns 8 ... 15 alternate clear (even) and
// opaque (odd), so a 2 × 2 average there has alpha exactly 0.5; the rest is opaque.
RGBAImage seeThroughPicture() {
    // Pixel (x, y) has its alpha byte at (y · 32 + x) · 4 + 3; the loop below zeroes it for
    // columns 0 … 7 and the even columns 8 … 14.
    RGBAImage image = photoLike(32, 7);
    for (std::int64_t y = 0; y < 32; ++y)
        for (std::int64_t x = 0; x < 16; ++x)
            if (x < 8 || x % 2 == 0) image.pixels[static_cast<std::size_t>((y * 32 + x) * 4 + 3)] = 0;
    return image;
}

// Whether pixel column x of level `level` of that picture is see-through (alpha below 0.5).
bool clearColumn(std::size_t level, std::int64_t x) {
    // At level 0 the layout is read directly. From level 1 on, each even–odd pair in columns 8 …
    // 15 averages to alpha exactly 0.5, which is not below 0.5, so only the fully clear block
    // stays clear. That block halves each level: 8 >> 1 = 4 columns at level 1, 2 at level 2, 1 at
    // level 3.
    if (level == 0) return x < 8 || (x < 16 && x % 2 == 0);
    return x < (8 >> level);
}

// With transparency, index 255 must appear exactly on the predicted clear columns. Without it,
// index 255 must not appear at all. ASSERT stops this helper at the first wrong pixel, not the
// whole test.
void expectSeeThrough(const MipTexture& texture, bool transparency) {
    ASSERT_EQ(texture.mips.size(), 4u);
    for (std::size_t level = 0; level < texture.mips.size(); ++level) {
        SCOPED_TRACE(level);
        const auto& image = texture.mips[level];
        const Bytes pixels = pixelsOf(image);
        for (std::int64_t y = 0; y < image.height(); ++y)
            for (std::int64_t x = 0; x < image.width(); ++x) {
                const std::uint8_t index = pixels[static_cast<std::size_t>(y * image.width() + x)];
                if (transparency && clearColumn(level, x))
                    ASSERT_EQ(index, 255) << x << "," << y;
                else
                    ASSERT_NE(index, 255) << x << "," << y;
            }
    }
}

} // namespace

// Each case pairs a converter, a picture size and options with the size targetSize must return, or
// nullopt when it must refuse.
TEST(TextureConverter, TargetSizes) {
    const TextureConverter quake{QuakeProfile()};
    const TextureConverter halfLife{HalfLifeProfile()};
    struct Case {
        const TextureConverter& converter;
        std::int64_t width, height;
        ImportOptions options;
        std::optional<TextureSize> expected;
    };
    using enum SizeMode;
    // Crop mode rounds down instead: 1000 / 16 = 62.5 → 62 → 992 and 700 / 16 = 43.75 → 43 → 688.
    // Under a limit of 256, scaling keeps the aspect ratio: 700 · 256 / 1000 = 179.2, rounded down
    // to a multiple of 16 gives 176. keepSize accepts only sides that are already valid, so 64 ×
    // 40 and a side of 1040 are refused. A limit of 0 leaves keepSize untouched but refuses the
    // other modes.
    const Case cases[] = {
        // 62.5 sixteens round up to 63, 43.75 to 44.
        {quake, 1000, 700, withMode(scaleToNearest), TextureSize{1008, 704}},
        {quake, 1000, 700, withMode(cropToMultiple), TextureSize{992, 688}},
        {halfLife, 3000, 1500, withMode(scaleToNearest), TextureSize{512, 256}},
        {quake, 5, 5, withMode(scaleToNearest), TextureSize{16, 16}},
        {quake, 5, 5, withMode(cropToMultiple), TextureSize{16, 16}},
        {quake, 2000, 1000, withMode(cropToMultiple), TextureSize{1024, 992}},
        {quake, 64, 48, withMode(keepSize), TextureSize{64, 48}},
        {quake, 64, 40, withMode(keepSize), std::nullopt},
        {quake, 1040, 16, withMode(keepSize), std::nullopt},
        {quake, 1024, 1024, withMode(keepSize, 512), TextureSize{1024, 1024}},
        {halfLife, 1024, 1024, withMode(keepSize), std::nullopt},
        // A user limit caps both sides.
        {quake, 1000, 700, withMode(scaleToNearest, 256), TextureSize{256, 176}},
        {quake, 1000, 700, withMode(cropToMultiple, 256), TextureSize{256, 256}},
        {quake, 1000, 700, withMode(scaleToNearest, 2000), TextureSize{1008, 704}},
        {quake, 1000, 700, withMode(scaleToNearest, 16), TextureSize{16, 16}},
        // A limit below one multiple leaves no size at all, rather than a side of 0.
        {quake, 1000, 700, withMode(scaleToNearest, 0), std::nullopt},
        {quake, 1000, 700, withMode(scaleToNearest, 15), std::nullopt},
        {quake, 1000, 700, withMode(cropToMultiple, 0), std::nullopt},
        {quake, 1000, 700, withMode(cropToMultiple, -40), std::nullopt},
        {quake, 64, 48, withMode(keepSize, 0), TextureSize{64, 48}},
        {quake, 0, 10, withMode(scaleToNearest), std::nullopt},
        {quake, 10, -1, withMode(keepSize), std::nullopt},
    };
    // The trace prints -999 when no limit is set, so a failing case names its mode and limit.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                     std::string(rawValue(c.options.sizeMode)) + " " +
                     std::to_string(c.options.maxDimension.value_or(-999)));
        EXPECT_EQ(c.converter.targetSize(c.width, c.height, c.options), c.expected);
    }
}

// convert returns no texture whenever targetSize would return none, for each of the three modes.
TEST(TextureConverter, NoSizeMeansNoTexture) {
    const TextureConverter quake{QuakeProfile()};
    const RGBAImage picture = photoLike(64, 1);
    EXPECT_FALSE(quake.convert(picture, "wall", withMode(SizeMode::scaleToNearest, 0)));
    // A limit of 8 is below one multiple of 16, so crop mode has no size to give.
    EXPECT_FALSE(quake.convert(picture, "wall", withMode(SizeMode::cropToMultiple, 8)));
    // 40 is not a multiple of 16, so keepSize refuses a 64 × 40 picture.
    EXPECT_FALSE(quake.convert(RGBAImage(64, 40, RGB8{1, 2, 3}, 255), "wall", withMode(SizeMode::keepSize)));
    // With keepSize a limit of 0 is ignored, so a valid 64 × 64 picture still converts at its own
    // size.
    const auto kept = quake.convert(picture, "wall", withMode(SizeMode::keepSize, 0));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->width(), 64);
}

// A 40 × 24 picture of exact palette colours, cropped with dithering off, must map back to the
// same indices in its centre 32 × 16 window.
TEST(TextureConverter, CropCutsTheCentreWithoutResamplingAndHalvesFourLevels) {
    const QuakeProfile profile;
    const auto colors = profile.palette().colors();
    // The lowest index of each colour, which exact matching picks.
    std::array<std::uint8_t, 256> lowest{};
    // For each index i, finds the smallest j whose colour equals colour i. Any palette colour that
    // appears more than once comes back from matching as its first occurrence, so the expected
    // window must use that index.
    for (int i = 255; i >= 0; --i)
        for (int j = 0; j <= i; ++j)
            if (colors[static_cast<std::size_t>(j)] == colors[static_cast<std::size_t>(i)]) {
                lowest[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(j);
                break;
            }
    // A fixed seed keeps the picture the same on every run. Indices are drawn below 224, so none
    // falls in the range the fullbright test below treats as glowing.
    std::mt19937 random(3);
    Bytes source(40 * 24);
    for (auto& index : source)
        index = static_cast<std::uint8_t>(random() % 224);

    ImportOptions options = withMode(SizeMode::cropToMultiple);
    options.dither = DitherMethod::none;
    const auto texture =
        TextureConverter(profile).convert(inColors(40, 24, source, profile.palette()), "wall", options);
    ASSERT_TRUE(texture);
    // A Quake texture carries no palette of its own.
    EXPECT_FALSE(texture->palette);
    ASSERT_EQ(texture->mips.size(), 4u);
    // Each level halves both sides of the one before: 32 × 16, 16 × 8, 8 × 4, 4 × 2.
    const std::int64_t sizes[4][2] = {{32, 16}, {16, 8}, {8, 4}, {4, 2}};
    for (std::size_t level = 0; level < 4; ++level) {
        EXPECT_EQ(texture->mips[level].width(), sizes[level][0]);
        EXPECT_EQ(texture->mips[level].height(), sizes[level][1]);
    }
    // Cropping 40 × 24 to 32 × 16 keeps the centre, so (40 − 32) / 2 = 4 columns and (24 − 16) / 2
    // = 4 rows are cut from each side. That is rows 4 … 19 and columns 4 … 35 of the source.
    Bytes window;
    for (std::size_t y = 4; y < 20; ++y)
        for (std::size_t x = 4; x < 36; ++x)
            window.push_back(lowest[source[y * 40 + x]]);
    EXPECT_EQ(pixelsOf(texture->mips[0]), window);
}

// Every third pixel is replaced by one of the palette colours 224 … 254. By default none may map
// to an index of 224 or above at any level. With avoidFullbrights off, at least one must map there
// at level 0.
TEST(TextureConverter, AvoidsTheFullbrightColoursUnlessAllowed) {
    const QuakeProfile profile;
    // A photo strewn with the game's glowing colours.
    RGBAImage picture = photoLike(64, 5);
    const auto colors = profile.palette().colors();
    for (std::size_t i = 0; i < 64 * 64; i += 3) {
        // i % 31 cycles through offsets 0 … 30, so the glow colours are indices 224 … 254.
        const RGB8 glow = colors[224 + i % 31];
        picture.pixels[i * 4] = glow.r;
        picture.pixels[i * 4 + 1] = glow.g;
        picture.pixels[i * 4 + 2] = glow.b;
    }
    const TextureConverter converter(profile);
    ImportOptions options;
    const MipTexture avoiding = converter.convert(picture, "wall", options).value();
    for (const auto& level : avoiding.mips)
        for (const std::uint8_t index : pixelsOf(level))
            ASSERT_LT(index, 224);

    options.avoidFullbrights = false;
    const Bytes level0 = pixelsOf(converter.convert(picture, "wall", options).value().mips[0]);
    EXPECT_TRUE(std::any_of(level0.begin(), level0.end(), [](std::uint8_t index) { return index >= 224; }));
}

// The leading brace in "{fence" marks a see-through name. The same picture is converted with
// transparency on, then off, and checked against the clearColumn prediction.
TEST(TextureConverter, SeeThroughTexturesGetTheTransparentIndexAtEveryLevel) {
    const TextureConverter converter{QuakeProfile()};
    const RGBAImage picture = seeThroughPicture();
    ImportOptions options;
    expectSeeThrough(converter.convert(picture, "{fence", options).value(), true);
    options.transparency = false;
    expectSeeThrough(converter.convert(picture, "{fence", options).value(), false);
}

// A white picture at alpha 128 under a solid name is not made transparent. Each channel is scaled
// by 128 / 255 instead, and every one of the 16 × 16 pixels must match the index that a quantizer
// over 0 … 223 picks for that grey.
TEST(TextureConverter, PartlyClearPixelsOfOtherKindsAreDarkenedByTheirAlpha) {
    const QuakeProfile profile;
    ImportOptions options;
    options.dither = DitherMethod::none;
    const auto texture = TextureConverter(profile)
                             .convert(RGBAImage(16, 16, RGB8{255, 255, 255}, 128), "wall", options)
                             .value();
    const float darkened = 128.0f / 255.0f;
    const std::uint8_t expected =
        ColorQuantizer(profile.palette(), indices(0, 223)).index(darkened, darkened, darkened);
    EXPECT_EQ(pixelsOf(texture.mips[0]), Bytes(256, expected));
}

// A picture using only ten distinct colours gets a palette whose first ten slots are exactly those
// colours in r, g, b order; the other 246 slots hold the default RGB8. Every level uses only
// indices 0 … 9.
TEST(TextureConverter, OwnPaletteHoldsAFewColoursInTheFirstSlots) {
    const TextureConverter converter{HalfLifeProfile()};
    const RGB8 ten[10] = {{200, 10, 10}, {10, 200, 10}, {10, 10, 200}, {250, 250, 250}, {0, 0, 0},
                          {128, 64, 32}, {32, 64, 128}, {90, 90, 90},  {255, 128, 0},   {0, 255, 255}};
    RGBAImage::Bytes bytes;
    for (std::size_t i = 0; i < 32 * 32; ++i) {
        // The colour of pixel i is ten[(i · 7 + i / 32) % 10]. Adding the row number shifts the
        // pattern from row to row, so level 0 can be compared against the same expression.
        const RGB8 c = ten[(i * 7 + i / 32) % 10];
        bytes.insert(bytes.end(), {c.r, c.g, c.b, 255});
    }
    const auto texture =
        converter.convert(RGBAImage(32, 32, std::move(bytes)), "wall", ImportOptions()).value();
    ASSERT_TRUE(texture.palette);
    const auto colors = texture.palette->colors();
    // Distinct colours come in the order of their packed sRGB value.
    std::vector<RGB8> sorted(std::begin(ten), std::end(ten));
    std::sort(sorted.begin(), sorted.end(),
              [](RGB8 a, RGB8 b) { return std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b); });
    EXPECT_TRUE(std::equal(sorted.begin(), sorted.end(), colors.begin()));
    EXPECT_TRUE(std::all_of(colors.begin() + 10, colors.end(), [](RGB8 c) { return c == RGB8{}; }));
    for (const auto& level : texture.mips)
        for (const std::uint8_t index : pixelsOf(level))
            ASSERT_LT(index, 10);
    // Exact colours carry no dithering error: level 0 is the picture itself.
    const Bytes level0 = pixelsOf(texture.mips[0]);
    for (std::size_t i = 0; i < level0.size(); ++i)
        ASSERT_EQ(colors[level0[i]], ten[(i * 7 + i / 32) % 10]);
}

// For a see-through name the own palette keeps slot 255 for the profile's see-through colour,
// whether or not transparency is applied to the pixels.
TEST(TextureConverter, OwnPaletteOfASeeThroughTextureKeepsTheTransparentSlot) {
    const HalfLifeProfile profile;
    const TextureConverter converter(profile);
    const RGBAImage picture = seeThroughPicture();
    for (const bool transparency : {true, false}) {
        SCOPED_TRACE(transparency);
        ImportOptions options;
        options.transparency = transparency;
        const auto texture = converter.convert(picture, "{grate", options).value();
        ASSERT_TRUE(texture.palette);
        EXPECT_EQ((*texture.palette)[255], profile.seeThroughColor());
        expectSeeThrough(texture, transparency);
    }

    // A noisy picture has far more than 256 colours: 255 are picked, slot 255 stays the see-through one.
    const auto own = converter.ownPalette(LinearImage(photoLike(32, 9)), SurfaceKind::transparent);
    // With a transparent surface only 255 colours are picked, and none of the quantizer's entries
    // may map to slot 255. A solid surface gets all 256 slots from the same picture.
    EXPECT_EQ(own.colors[255], profile.seeThroughColor());
    EXPECT_EQ(own.quantizer.entries().size(), 255u);
    EXPECT_TRUE(std::none_of(own.quantizer.entries().begin(), own.quantizer.entries().end(),
                             [](const ColorQuantizer::Entry& e) { return e.index == 255; }));
    EXPECT_EQ(
        converter.ownPalette(LinearImage(photoLike(32, 9)), SurfaceKind::solid).quantizer.entries().size(),
        256u);
}

// When every pixel is clear there is nothing to pick colours from: the quantizer holds a single
// entry at index 0. Under the see-through name, level 0 is still all index 255.
TEST(TextureConverter, APictureWithoutOpaquePixelsMatchesSlotZero) {
    const TextureConverter converter{HalfLifeProfile()};
    const RGBAImage clear(16, 16, RGB8{9, 9, 9}, 0);
    const auto seeThrough = converter.ownPalette(LinearImage(clear), SurfaceKind::transparent);
    ASSERT_EQ(seeThrough.quantizer.entries().size(), 1u);
    EXPECT_EQ(seeThrough.quantizer.entries()[0].index, 0);
    const auto texture = converter.convert(clear, "{glass", ImportOptions()).value();
    EXPECT_EQ(pixelsOf(texture.mips[0]), Bytes(256, 255));
}
