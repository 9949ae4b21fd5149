/*
 * Tests conversions between the library's RGBA and indexed images and QImage: premultiplied RGBA
 * in the bridge's colour space, 8-bit indexed over a palette, thumbnails, tiling and PNG data.
 * Most tests also check that empty or zero-sized input gives no result rather than an image.
 */
#include "TexelforgeKit/Imaging/ImageBridge.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

using namespace texelforgekit;
using radidu::IndexedImage;
using radidu::Palette;
using radidu::RGBAImage;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Pixel = std::array<std::uint8_t, 4>;

// Assumes four bytes per pixel, as in the RGBA8888 formats the bridge produces.
Pixel pixelAt(const QImage& image, int x, int y) {
    const std::uint8_t* p = image.constScanLine(y) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

Pixel pixelAt(const RGBAImage& image, std::int64_t x, std::int64_t y) {
    // Row-major, four bytes per pixel: the pixel starts at byte 4·(y·width + x).
    const auto at = static_cast<std::size_t>(4 * (y * image.width + x));
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

// Each pixel's colour tells where it stands; alpha opaque.
RGBAImage positions(std::int64_t width, std::int64_t height) {
    // The values are cut to 8 bits, so coordinates above 255 repeat colours.
    Bytes pixels;
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x)
            pixels.insert(pixels.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                         static_cast<std::uint8_t>(x ^ y), 255});
    return RGBAImage(width, height, std::move(pixels));
}

// Index i gives (i, 255 − i, i·7 mod 256), so index 1 is (1, 254, 7).
Palette rampPalette() {
    Palette::Colors colors;
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                     static_cast<std::uint8_t>(i * 7)};
    return Palette(colors);
}

} // namespace

TEST(ImageBridge, PremultipliesIntoTheImageAndBackOut) {
    const RGBAImage source(3, 1, Bytes{200, 100, 50, 128, 9, 8, 7, 0, 1, 2, 3, 255});
    const auto image = ImageBridge::qImage(source);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(image->colorSpace(), ImageBridge::colorSpace());
    // Premultiplied by alpha 128 of 255: 200·128/255 ≈ 100.4 gives 100, and likewise 50 and 25.
    // Alpha 0 clears the colour.
    EXPECT_EQ(pixelAt(*image, 0, 0), (Pixel{100, 50, 25, 128}));
    EXPECT_EQ(pixelAt(*image, 1, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(*image, 2, 0), (Pixel{1, 2, 3, 255}));

    const auto back = ImageBridge::rgbaImage(*image);
    ASSERT_TRUE(back);
    // The way back is not exact: 100·255/128 ≈ 199.2 gives 199, and the clear pixel's colour stays
    // 0.
    EXPECT_EQ(back->pixels, (Bytes{199, 100, 50, 128, 0, 0, 0, 0, 1, 2, 3, 255}));

    // Any format reads back as straight RGBA.
    QImage argb(1, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(10, 20, 30, 255));
    EXPECT_EQ(ImageBridge::rgbaImage(argb)->pixels, (Bytes{10, 20, 30, 255}));

    // No image for an empty source or one of zero width.
    EXPECT_FALSE(ImageBridge::qImage(RGBAImage()));
    EXPECT_FALSE(ImageBridge::qImage(RGBAImage(0, 4, Bytes{})));
    EXPECT_FALSE(ImageBridge::rgbaImage(QImage()));
}

TEST(ImageBridge, IndexedImagesKeepTheirIndicesOverThePalette) {
    const Palette palette = rampPalette();
    const IndexedImage indexed(3, 2, Bytes{0, 1, 2, 253, 254, 255});
    const auto image = ImageBridge::indexedQImage(indexed, palette);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format(), QImage::Format_Indexed8);
    EXPECT_EQ(image->colorCount(), 256);
    // A 256-colour table with no alpha, and the indices kept as they were, for example 255 at (2,
    // 1).
    EXPECT_FALSE(image->hasAlphaChannel());
    EXPECT_EQ(image->pixelIndex(2, 1), 255);
    EXPECT_EQ(image->pixel(1, 0), qRgb(1, 254, 7));
    EXPECT_FALSE(ImageBridge::indexedQImage(IndexedImage(0, 0, Bytes{}), palette));

    // In colour, with chosen indices see-through.
    const auto colored = ImageBridge::qImage(indexed, palette, {255});
    ASSERT_TRUE(colored);
    EXPECT_EQ(pixelAt(*colored, 1, 0), (Pixel{1, 254, 7, 255}));
    // Index 255 sits at (2, 1). Chosen as see-through, it reads as all zero.
    EXPECT_EQ(pixelAt(*colored, 2, 1), (Pixel{0, 0, 0, 0}));
}

TEST(ImageBridge, IndexedImagesDrawnStraightMatchTheirRGBAImages) {
    const Palette palette = rampPalette();
    // 768 indices for 48×16. i·7 wraps at 256, so the indices spread over the whole palette.
    Bytes indices(256 * 3);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<std::uint8_t>(i * 7);
    const IndexedImage indexed(48, 16, indices);
    Palette::Alpha ramp;
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<std::uint8_t>(i);
    const struct {
        const char* what;
        std::optional<QImage> straight;
        RGBAImage viaRGBA;
    } cases[] = {
        {"opaque", ImageBridge::qImage(indexed, palette, std::set<std::uint8_t>{}),
         palette.rgba(indexed, std::set<std::uint8_t>{})},
        {"see-through indices", ImageBridge::qImage(indexed, palette, std::set<std::uint8_t>{0, 7, 255}),
         palette.rgba(indexed, std::set<std::uint8_t>{0, 7, 255})},
        {"an opacity per index", ImageBridge::qImageWithOpacities(indexed, palette, ramp),
         palette.rgba(indexed, ramp)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.straight);
        EXPECT_EQ(c.straight->format(), QImage::Format_RGBA8888_Premultiplied);
        EXPECT_EQ(c.straight->colorSpace(), ImageBridge::colorSpace());
        // Each direct conversion must equal, pixel for pixel, the route through the palette's RGBA
        // image and then qImage.
        EXPECT_EQ(*c.straight, *ImageBridge::qImage(c.viaRGBA));
    }
    EXPECT_FALSE(ImageBridge::qImageWithOpacities(IndexedImage(0, 3, Bytes{}), palette, ramp));
}

TEST(ImageBridge, ThumbnailsShrinkToTheLargerSideAndNeverGrow) {
    const auto tall = ImageBridge::qImage(positions(10, 1000));
    ASSERT_TRUE(tall);
    // 10×1000 bounded to 100 on its larger side: a scale of 0.1 gives 1×100.
    const auto small = ImageBridge::thumbnail(*tall, 100);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size(), QSize(1, 100));
    EXPECT_EQ(small->format(), QImage::Format_RGBA8888_Premultiplied);
    // A bound above the size leaves the image as it is.
    EXPECT_EQ(ImageBridge::thumbnail(*tall, 2000)->size(), QSize(10, 1000));
    // 30×20 bounded to 8: the other side is 20·8/30 ≈ 5.3, giving 8×5.
    EXPECT_EQ(ImageBridge::thumbnail(*ImageBridge::qImage(positions(30, 20)), 8)->size(), QSize(8, 5));
}

TEST(ImageBridge, TilesFromTheTopLeftAndCutsAtTheEdges) {
    const RGBAImage source = positions(64, 64);
    const auto tiled = ImageBridge::tiled(*ImageBridge::qImage(source), 100, 100);
    ASSERT_TRUE(tiled);
    ASSERT_EQ(tiled->size(), QSize(100, 100));
    // Every third pixel is checked against the source wrapped at 64.
    for (int y = 0; y < 100; y += 3)
        for (int x = 0; x < 100; x += 3)
            ASSERT_EQ(pixelAt(*tiled, x, y), pixelAt(source, x % 64, y % 64));
    // The last pixel maps to 99 % 64 = 35, so the tiling starts at the top left and is cut at the
    // right and bottom edges.
    EXPECT_EQ(pixelAt(*tiled, 99, 99), pixelAt(source, 35, 35));
    EXPECT_FALSE(ImageBridge::tiled(*ImageBridge::qImage(source), 0, 10));
    EXPECT_FALSE(ImageBridge::tiled(QImage(), 10, 10));
}

TEST(ImageBridge, PNGDataLoadsBackToTheSamePixels) {
    RGBAImage source = positions(9, 4);
    // Pixel 0 is made fully clear with a zero colour. Premultiplying drops the colour of a clear
    // pixel, so only a zero colour survives the round trip exactly.
    source.pixels[3] = 0; // one clear pixel
    source.pixels[0] = source.pixels[1] = source.pixels[2] = 0;
    const auto png = ImageBridge::pngData(*ImageBridge::qImage(source));
    ASSERT_TRUE(png);
    EXPECT_TRUE(png->startsWith("\x89PNG"));
    const auto loaded = ImageBridge::loadImage(*png, std::nullopt);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(ImageBridge::rgbaImage(*loaded), source);
    EXPECT_FALSE(ImageBridge::pngData(QImage()));
}
