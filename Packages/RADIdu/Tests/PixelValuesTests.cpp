/*
 * Tests how palettes, colormaps, indexed images, mip textures and RGBA images behave when their
 * bytes are owned, sliced from memory, or sliced from a file that may later change. The fixture
 * writes files into a fresh temporary folder and binds FileSource objects to them. Rewriting such
 * a file afterwards makes the source unreadable, so tests can compare strict reads, which throw a
 * WADError or return nothing, with drawing paths, which fall back to the grey ramp, black or zero
 * indices. Lineage tests use fileReadCount() to show that slices sharing a lineage compare equal
 * without reading the file.
 */
#include "RADIdu/Binary/FileSource.h"
#include "RADIdu/Formats/WADError.h"
#include "RADIdu/Model/Colormap.h"
#include "RADIdu/Model/IndexedImage.h"
#include "RADIdu/Model/MipTexture.h"
#include "RADIdu/Model/Palette.h"
#include "RADIdu/Model/RGBAImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <stdexcept>

using namespace radidu;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs f and returns the WADError it throws. If f throws nothing, records a non-fatal failure and
// returns unknownFormat() so the caller's comparison still runs. Exceptions of any other type
// propagate.
WADError thrown(auto&& f) {
    try {
        f();
    } catch (const WADError& e) {
        return e;
    }
    ADD_FAILURE() << "no WADError thrown";
    return WADError::unknownFormat();
}

// Byte i is (i * 37 + seed) mod 256. For seed 5 this gives 5, 42, 79 and so on. Because 37 is odd,
// any 256 consecutive indices give 256 different bytes.
Bytes pattern(std::size_t count, unsigned seed) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 37 + seed) & 0xff);
    return bytes;
}

// Takes a by value so the caller's vector is left untouched, then appends b.
Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Prefixes the colours with a two-byte little-endian count. For example, 256 becomes {0x00, 0x01}
// and 257 becomes {0x01, 0x01}.
Bytes counted(std::uint16_t count, const Bytes& colours) {
    return concat({static_cast<std::uint8_t>(count & 0xff), static_cast<std::uint8_t>(count >> 8)}, colours);
}

// The grey ramp's stored bytes, as readData gives them.
Bytes greyBytes() {
    return Palette::greyRamp().readData("");
}

// Files in a folder of their own, removed afterwards; sources bound to them read the file itself, so a
// rewrite of the file makes them unreadable and every read shows in fileReadCount().
class PixelFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // A random suffix keeps separate runs from sharing, or deleting, each other's folder.
        std::random_device random;
        folder_ = fs::temp_directory_path() / ("texelforge-pixels-" + std::to_string(random()));
        fs::create_directories(folder_);
    }
    // Removes the folder with every file written into it.
    void TearDown() override { fs::remove_all(folder_); }

    fs::path write(const std::string& name, const Bytes& bytes) {
        const auto path = folder_ / name;
        // Truncation makes a later write replace the file as a whole, which is how tests make
        // bound sources unreadable.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::shared_ptr<FileSource> bound(const std::string& name, const Bytes& bytes) {
        const auto path = write(name, bytes);
        // The source starts pending with the bytes in memory and is then bound to the file that
        // holds the same bytes. A failed bind is a non-fatal failure.
        auto source = FileSource::pending(bytes);
        EXPECT_TRUE(source->bind(path, /*cloning*/ false));
        return source;
    }

    // A source bound to a file that was then rewritten with another size.
    std::shared_ptr<FileSource> broken(const std::string& name, const Bytes& bytes) {
        auto source = bound(name, bytes);
        // One extra byte changes the file's size.
        write(name, concat(bytes, {0}));
        return source;
    }

private:
    fs::path folder_;
};

} // namespace

// Counts 255 and 257 sit on either side of 256. With either one, colours, data and drawing all
// show the ramp, while readData still returns the 768 stored bytes.
TEST(Palette, CountedPaletteWithAnotherCountShowsTheGreyRampButWritesItsBytes) {
    const Bytes colours = pattern(768, 5);
    for (const std::uint16_t count : std::initializer_list<std::uint16_t>{255, 257}) {
        // The in-memory slice is 770 bytes: two count bytes, then the colours.
        const auto palette = Palette::storedAfterCount(FileSlice(counted(count, colours)));
        EXPECT_EQ(palette.readColors("p"), Palette::greyRamp().readColors("")) << count;
        EXPECT_EQ(palette.colors(), Palette::greyRamp().colors()) << count;
        EXPECT_EQ(palette.data(), greyBytes()) << count;
        const IndexedImage image(2, 1, Bytes{5, 200});
        // Indices 5 and 200 draw as ramp greys. Every alpha is 255 because no index is
        // transparent.
        EXPECT_EQ(palette.rgba(image, std::set<std::uint8_t>{}).pixels,
                  (Bytes{5, 5, 5, 255, 200, 200, 200, 255}));
        EXPECT_EQ(palette.readData("p"), colours) << count;
    }
    const auto proper = Palette::storedAfterCount(FileSlice(counted(256, colours)));
    EXPECT_EQ(proper.readColors("p"), Palette::fromData(colours).readColors(""));
    // Entry 1 is taken from colours bytes 3 to 5, three bytes per entry after the count.
    EXPECT_EQ(proper[1], (RGB8{colours[3], colours[4], colours[5]}));
}

TEST(Palette, FromDataTakesExactly768Bytes) {
    // The size is rejected on both sides of 768, and also when empty; the error carries the
    // rejected size.
    for (const std::size_t count : std::initializer_list<std::size_t>{0, 767, 769}) {
        EXPECT_EQ(thrown([&] { Palette::fromData(Bytes(count, 1)); }),
                  WADError::invalidPalette(static_cast<std::int64_t>(count)));
    }
    const Bytes bytes = pattern(768, 3);
    const auto palette = Palette::fromData(bytes);
    EXPECT_TRUE(palette.isOwned());
    EXPECT_EQ(palette[2], (RGB8{bytes[6], bytes[7], bytes[8]}));
    EXPECT_EQ(palette.readData("p"), bytes);
    // Ramp entry i is (i, i, i).
    EXPECT_EQ(Palette::greyRamp()[77], (RGB8{77, 77, 77}));
}

TEST(Palette, EqualityAcrossForms) {
    const Bytes other = pattern(768, 9);
    const auto grey = Palette::greyRamp();
    const auto storedGrey = Palette::stored(FileSlice(greyBytes()));
    const auto countedOff = Palette::storedAfterCount(FileSlice(counted(255, other)));
    const auto countedGrey = Palette::storedAfterCount(FileSlice(counted(256, greyBytes())));
    struct Case {
        const char* what;
        Palette a, b;
        bool equal;
    };
    const Case cases[] = {
        {"owned against stored, same colours", grey, storedGrey, true},
        {"owned against a counted palette read as the ramp", grey, countedOff, true},
        {"counted and not counted, both read as the ramp", storedGrey, countedOff, true},
        // Same form compares the raw stored bytes, not what they show.
        {"two counted palettes with different stored bytes", countedOff, countedGrey, false},
        {"owned, different colours", grey, Palette::fromData(other), false},
        {"not counted, different bytes", storedGrey, Palette::stored(FileSlice(other)), false},
    };
    // Each case is checked in both orders, so equality must be symmetric.
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        EXPECT_EQ(c.b == c.a, c.equal) << c.what;
    }
}

TEST_F(PixelFiles, UnreadablePalettesThrowStrictlyAndDrawBlack) {
    // The file holds a plain 768-byte palette at offset 0 and a 770-byte counted palette at offset
    // 768. Each slice is given as source, offset, length.
    const auto source = broken("palettes", concat(greyBytes(), counted(256, greyBytes())));
    const auto plain = Palette::stored(FileSlice(source, 0, 768));
    const auto withCount = Palette::storedAfterCount(FileSlice(source, 768, 770));
    // Strict reads throw unreadable, carrying the name passed in.
    EXPECT_EQ(thrown([&] { plain.readColors("sky"); }), WADError::unreadable("sky"));
    EXPECT_EQ(thrown([&] { withCount.readData("sky"); }), WADError::unreadable("sky"));
    // Non-strict access gives empty colours, black entries and 768 zero bytes.
    EXPECT_EQ(plain.colors(), Palette::Colors{});
    EXPECT_EQ(plain[200], RGB8{});
    EXPECT_EQ(plain.data(), Bytes(768, 0));
    // Unreadable counts as absent colours on both sides, but never as the colours of a readable palette.
    EXPECT_EQ(plain, withCount);
    EXPECT_NE(plain, Palette::greyRamp());
    EXPECT_NE(Palette::greyRamp(), withCount);
}

TEST(Colormap, TakesOnlyTheTwoFileSizes) {
    struct Case {
        std::size_t size;
        bool made;
    };
    // Only 16384 and 16385 bytes make a colormap. In both cases the table matches the leading
    // bytes of the data.
    for (const auto& c : {Case{16383, false}, Case{16384, true}, Case{16385, true}, Case{16386, false}}) {
        const Bytes bytes = pattern(c.size, 11);
        const auto colormap = Colormap::fromData(bytes);
        ASSERT_EQ(colormap.has_value(), c.made) << c.size;
        if (colormap) {
            EXPECT_TRUE(std::equal(colormap->table().begin(), colormap->table().end(), bytes.begin()));
        }
    }
}

TEST(Colormap, LevelForLight) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Light at or below about zero gives level 63, and light of 2 or more gives level 0. Levels
    // fall in between: 0.5 gives 48, 1.5 gives 16. Infinities clamp to the ends, and NaN gives
    // normalLevel.
    const std::pair<double, std::int64_t> cases[] = {
        {-1, 63}, {0, 63},  {0.01, 63}, {0.5, 48},  {1.0, Colormap::normalLevel}, {0.984375, 33}, {1.5, 16},
        {2.0, 0}, {5.0, 0}, {inf, 0},   {-inf, 63}, {nan, Colormap::normalLevel},
    };
    for (const auto& [light, level] : cases)
        EXPECT_EQ(Colormap::level(light), level) << light;
}

TEST(Colormap, IndexClampsTheLevel) {
    Bytes bytes(16384);
    // The byte at level l and index i is (l * 3 + i) mod 256. So index(9, 17) is 17 * 3 + 9 = 60,
    // and level 63 gives 63 * 3 + 9 = 198.
    for (std::size_t l = 0; l < 64; ++l) {
        for (std::size_t i = 0; i < 256; ++i)
            bytes[l * 256 + i] = static_cast<std::uint8_t>(l * 3 + i);
    }
    const auto colormap = *Colormap::fromData(bytes);
    // Level -5 clamps to 0 and level 100 clamps to 63.
    EXPECT_EQ(colormap.index(9, -5), 9);
    EXPECT_EQ(colormap.index(9, 0), 9);
    EXPECT_EQ(colormap.index(9, 17), 60);
    EXPECT_EQ(colormap.index(9, 63), 198);
    EXPECT_EQ(colormap.index(9, 100), 198);
}

TEST_F(PixelFiles, UnreadableStoredImageGivesNothingStrictAndZerosToDraw) {
    const Bytes pixels = pattern(16, 1);
    const auto source = bound("image", concat(Bytes(8, 0), pixels));
    IndexedImage image(4, 4, PixelStorage::stored(FileSlice(source, 8, 16)));
    ASSERT_EQ(image.pixelArray(), pixels);

    // The 30-byte rewrite differs from the 24 bytes the source was bound to, so the stored slice
    // can no longer be read.
    write("image", Bytes(30, 1));
    EXPECT_FALSE(image.pixelArray());
    EXPECT_EQ(image.drawablePixels(), Bytes(16, 0));
    bool called = false;
    // Neither callback runs on unreadable pixels, and both calls report failure.
    EXPECT_FALSE(image.withPixels([&](std::span<const std::uint8_t>) { called = true; }));
    EXPECT_FALSE(image.withMutablePixels([&](std::span<std::uint8_t>) { return called = true; }));
    EXPECT_FALSE(called);
    EXPECT_FALSE(image.storage().isOwned());
    // An unreadable image is unequal to its old pixels, yet still equal to itself.
    EXPECT_NE(image, IndexedImage(4, 4, pixels));
    EXPECT_EQ(image, image);

    // Drawing goes on with index 0 for every pixel.
    const auto rgba = Palette::fromData(pattern(768, 2)).rgba(image, std::set<std::uint8_t>{});
    // All indices draw as 0. Entry 0 of pattern(768, 2) is 2, 39, 76, with alpha 255.
    const Bytes first = {2, 39, 76, 255};
    for (std::size_t at = 0; at < rgba.pixels.size(); at += 4) {
        ASSERT_TRUE(
            std::equal(first.begin(), first.end(), rgba.pixels.begin() + static_cast<std::ptrdiff_t>(at)));
    }
}

TEST_F(PixelFiles, PixelsInMemoryAreLookedAtWhereTheyAreAndOutliveABind) {
    const Bytes pixels = pattern(16, 3);
    const Bytes bytes = concat(Bytes(8, 0), pixels);
    const auto path = write("image", bytes);
    const auto source = FileSource::pending(bytes);
    const IndexedImage image(4, 4, PixelStorage::stored(FileSlice(source, 8, 16)));
    const auto* memory = source->bytesInMemory().get();
    ASSERT_NE(memory, nullptr);

    // The view is the source's own bytes; binding while it is looked at leaves them in place.
    const auto seen = image.withPixels([&](std::span<const std::uint8_t> view) {
        // The view is offset 8 into the source's own memory. Binding inside the callback must
        // leave those bytes alive until it returns.
        EXPECT_EQ(view.data(), memory->data() + 8);
        EXPECT_TRUE(source->bind(path, /*cloning*/ false));
        return Bytes(view.begin(), view.end());
    });
    EXPECT_EQ(seen, pixels);
    // Once the view is gone the source holds no memory. The next read goes to the file and is
    // counted once.
    EXPECT_EQ(source->bytesInMemory(), nullptr);
    EXPECT_EQ(source->fileReadCount(), 0);
    EXPECT_EQ(image.withPixels([](std::span<const std::uint8_t> view) { return Bytes(view.begin(), view.end()); }),
              pixels);
    EXPECT_EQ(source->fileReadCount(), 1);

    // A slice past the end of bytes in memory is as unreadable as one past the end of a file.
    const IndexedImage outside(4, 4, PixelStorage::stored(FileSlice(FileSource::inMemory(bytes), 9, 16)));
    EXPECT_FALSE(outside.withPixels([](std::span<const std::uint8_t>) {}));
    EXPECT_FALSE(outside.pixelArray());
}

TEST_F(PixelFiles, SameLineageIsEqualWithoutReading) {
    const Bytes pixels = pattern(16, 4);
    const auto a = bound("a", concat(greyBytes(), pixels));
    // b holds the 16 pixels and then a counted palette, so its palette slice starts at 18, after
    // the pixels and the two count bytes.
    const auto b = bound("b", concat(pixels, counted(256, greyBytes())));
    const auto lineage = FileSlice::newLineage();
    const IndexedImage imageA(4, 4, PixelStorage::stored(FileSlice(a, 768, 16, lineage)));
    const IndexedImage imageB(4, 4, PixelStorage::stored(FileSlice(b, 0, 16, lineage)));
    const auto paletteLineage = FileSlice::newLineage();
    const auto paletteA = Palette::stored(FileSlice(a, 0, 768, paletteLineage));
    const auto paletteB = Palette::stored(FileSlice(b, 18, 768, paletteLineage));

    EXPECT_EQ(imageA, imageB);
    EXPECT_EQ(paletteA, paletteB);
    EXPECT_EQ(MipTexture({imageA}, paletteA), MipTexture({imageB}, paletteB));
    // Hashing does no file read either, yet it matches the hash of an owned image with the same
    // pixels.
    EXPECT_EQ(std::hash<IndexedImage>{}(imageA), std::hash<IndexedImage>{}(IndexedImage(4, 4, pixels)));
    EXPECT_EQ(std::hash<MipTexture>{}(MipTexture({imageA}, paletteA)),
              std::hash<MipTexture>{}(MipTexture({IndexedImage(4, 4, pixels)}, Palette::greyRamp())));
    EXPECT_EQ(a->fileReadCount(), 0);
    EXPECT_EQ(b->fileReadCount(), 0);

    // Without a shared lineage the bytes decide, which takes reads.
    const IndexedImage fresh(4, 4, PixelStorage::stored(FileSlice(b, 0, 16)));
    EXPECT_EQ(imageA, fresh);
    EXPECT_GT(a->fileReadCount(), 0);
    // A slice shifted by one byte holds different bytes, so the images differ.
    EXPECT_NE(imageA, IndexedImage(4, 4, PixelStorage::stored(FileSlice(b, 1, 16))));
}

TEST(IndexedImage, MutationOwnsThePixelsAndLeavesCopiesAlone) {
    IndexedImage image(2, 2, PixelStorage::stored(FileSlice(Bytes{1, 2, 3, 4})));
    const IndexedImage storedCopy = image;
    // Writing turns the stored pixels into an owned copy. The earlier copy keeps its stored slice
    // and its original bytes, and the body's result comes back as an optional.
    const auto size = image.withMutablePixels([](std::span<std::uint8_t> p) {
        p[0] = 9;
        return p.size();
    });
    EXPECT_EQ(size, std::optional<std::size_t>(4));
    EXPECT_TRUE(image.storage().isOwned());
    EXPECT_EQ(image.pixelArray(), (Bytes{9, 2, 3, 4}));
    EXPECT_FALSE(storedCopy.storage().isOwned());
    EXPECT_EQ(storedCopy.pixelArray(), (Bytes{1, 2, 3, 4}));

    const IndexedImage ownedCopy = image;
    // A body that throws still leaves its writes in the image. The copy taken before the call
    // keeps the old owned bytes.
    EXPECT_THROW(image.withMutablePixels([](std::span<std::uint8_t> p) {
        p[1] = 8;
        throw std::runtime_error("body failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(image.pixelArray(), (Bytes{9, 8, 3, 4}));
    EXPECT_EQ(ownedCopy.pixelArray(), (Bytes{9, 2, 3, 4}));
    EXPECT_EQ(image.withPixels([](std::span<const std::uint8_t> p) { return p[1]; }),
              std::optional<std::uint8_t>(8));
}

TEST(IndexedImage, OwnedAndStoredCompareByBytes) {
    const Bytes pixels = {1, 2, 3, 4, 5, 6};
    const IndexedImage owned(3, 2, pixels);
    // Owned and stored compare by content in both orders. Dimensions count too: 3 by 2 differs
    // from 2 by 3 with the same bytes.
    EXPECT_EQ(owned, IndexedImage(3, 2, PixelStorage::stored(FileSlice(pixels))));
    EXPECT_EQ(IndexedImage(3, 2, PixelStorage::stored(FileSlice(pixels))), owned);
    EXPECT_NE(owned, IndexedImage(2, 3, pixels));
    EXPECT_NE(owned, IndexedImage(3, 2, Bytes{1, 2, 3, 4, 5, 7}));
    // A mip texture with a palette differs from one without, and the number of images counts.
    EXPECT_NE(MipTexture({owned}), MipTexture({owned}, Palette::greyRamp()));
    EXPECT_NE(MipTexture({owned}), MipTexture({owned, IndexedImage(1, 1, Bytes{1})}));
}

TEST(Palette, RGBAFromTransparentIndicesAndFromAlpha) {
    Palette::Colors colors;
    for (std::size_t i = 0; i < 256; ++i) {
        // Entry i is (i, 255 - i, i / 2), so index 255 draws as 255, 0, 127.
        colors[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                     static_cast<std::uint8_t>(i / 2)};
    }
    const Palette palette(colors);
    const IndexedImage image(3, 1, Bytes{0, 1, 255});

    const auto opaque = palette.rgba(image, std::set<std::uint8_t>{});
    EXPECT_EQ(opaque, RGBAImage(3, 1, Bytes{0, 255, 0, 255, 1, 254, 0, 255, 255, 0, 127, 255}));
    EXPECT_FALSE(opaque.hasTransparency());

    // Only index 255 appears in the image, so byte 11, its alpha, becomes 0. Index 7 has no
    // effect, and pixel 0's alpha at byte 3 stays 255.
    const auto cut = palette.rgba(image, std::set<std::uint8_t>{255, 7});
    EXPECT_EQ(cut.pixels[11], 0);
    EXPECT_EQ(cut.pixels[3], 255);
    EXPECT_TRUE(cut.hasTransparentPixels());

    Palette::Alpha alpha;
    alpha.fill(255);
    // Per-index alpha: index 1, the second pixel, gets alpha 128 at byte 7. That counts as
    // transparency but not as a transparent pixel.
    alpha[1] = 128;
    const auto faded = palette.rgba(image, alpha);
    EXPECT_EQ(faded.pixels[7], 128);
    EXPECT_TRUE(faded.hasTransparency());
    EXPECT_FALSE(faded.hasTransparentPixels());
}

TEST(RGBAImage, TransparencyThresholds) {
    struct Case {
        std::uint8_t alpha;
        bool transparency, transparentPixels;
    };
    // Any alpha below 255 is transparency; alpha 127 or below also makes transparent pixels.
    for (const auto& c : {Case{255, false, false}, Case{254, true, false}, Case{128, true, false},
                          Case{127, true, true}, Case{0, true, true}}) {
        // A 2 by 3 image filled with one colour and alpha: 6 pixels of 4 bytes each, 24 bytes.
        const RGBAImage image(2, 3, RGB8{1, 2, 3}, c.alpha);
        EXPECT_EQ(image.pixels.size(), 24u);
        EXPECT_EQ(image.hasTransparency(), c.transparency) << int(c.alpha);
        EXPECT_EQ(image.hasTransparentPixels(), c.transparentPixels) << int(c.alpha);
    }
    // A default-constructed image reports no transparency.
    EXPECT_FALSE(RGBAImage().hasTransparency());
}
