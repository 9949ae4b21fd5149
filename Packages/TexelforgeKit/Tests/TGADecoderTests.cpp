/*
 * Writes TGA files byte by byte from a Layout and a small generated picture. It then checks that
 * the decoder, reached through ImageBridge from data and from a file, gives the same pixels as
 * that picture saved and reloaded as PNG. pictureFor limits the picture to what each layout can
 * store exactly. putColor and tgaFile encode it in file order, with an optional colour map,
 * run-length packets and a version 2 footer. Other tests cover alpha read from the extension area,
 * damaged files made by patching header bytes at known offsets, a size bound checked before pixels
 * are read, and random damage.
 */
#include "TexelforgeKit/Imaging/ImageBridge.h"
#include "TexelforgeKit/Imaging/TGADecoder.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using namespace texelforgekit;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Ordered so it can key the colour-map index map; equality finds runs and compares decoded pixels.
struct Pixel {
    std::uint8_t r, g, b, a;
    bool operator<(const Pixel& o) const { return std::tie(r, g, b, a) < std::tie(o.r, o.g, o.b, o.a); }
    bool operator==(const Pixel&) const = default;
};

// How a test file is laid out.
struct Layout {
    std::string name;
    std::uint8_t imageType; // 1, 2, 3 or 9, 10, 11 for run-length encoding
    std::uint8_t depth;
    std::uint8_t descriptor = 0; // alpha bits, 0x10 right to left, 0x20 top first
    std::uint8_t mapEntrySize = 0;
    // The map index of the first entry; pixel indices count up from it.
    std::uint16_t mapFirst = 0;
    // The number of identifier bytes written after the header.
    std::uint8_t idLength = 0;
    bool footer = false; // the version 2 footer with an extension area
    // The attributes-type byte at the end of the extension area; the alpha test uses 2, 3 and 4.
    std::uint8_t attributesType = 3;
};

// Lets gtest print a parameter by its name.
void PrintTo(const Layout& l, std::ostream* out) {
    *out << l.name;
}

// Types 9, 10 and 11 are the run-length forms of 1, 2 and 3.
bool rle(const Layout& l) {
    return l.imageType >= 9;
}
bool mapped(const Layout& l) {
    return l.imageType == 1 || l.imageType == 9;
}
bool grey(const Layout& l) {
    return l.imageType == 3 || l.imageType == 11;
}

// The colour depth that decides what a pixel can hold: the map's entries or the pixels themselves.
std::uint8_t colorDepth(const Layout& l) {
    return mapped(l) ? l.mapEntrySize : l.depth;
}

// Little-endian: 0x1234 is written as 0x34, then 0x12.
void put16(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

// The low half goes first, so all 4 bytes are little-endian.
void put32(Bytes& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// A picture of odd size with runs (for run-length packets that cross rows) and varied alpha, limited to
// what the layout can hold: 5-bit channels kept exact, grey as grey, alpha only where there is some.
QImage pictureFor(const Layout& l) {
    const std::uint8_t levels[] = {0, 132, 255}; // survive 5 bits: 132 = 16 << 3 | 16 >> 2
    const std::uint8_t alphas[] = {255, 255, 40, 200, 0};
    const int width = 7, height = 5;
    QImage picture(width, height, QImage::Format_RGBA8888);
    const std::uint8_t depth = colorDepth(l);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Example: x 4, y 1 gives k 3, colour (0, 132, 132) and alpha alphas[3] = 200. Colour
            // repeats in groups of 3 along x and alpha in groups of 2, so equal neighbours form
            // runs.
            const int k = (x / 3 + 2 * y) % 9;
            std::uint8_t r = levels[k % 3], g = levels[k / 3], b = levels[(k + y) % 3];
            std::uint8_t a = alphas[(x / 2 + y) % 5];
            // Grey layouts store one channel, so all three channels take red.
            if (grey(l)) g = b = r;
            // Only 32-bit colour and 16-bit grey carry an 8-bit alpha.
            const bool eightBitAlpha = grey(l) ? l.depth == 16 : depth == 32;
            // 16-bit colour keeps one alpha bit, so alpha is cut at 128, the same threshold
            // putColor uses for bit 15.
            if (depth == 16 && !grey(l))
                a = a >= 128 ? 255 : 0;
            else if (!eightBitAlpha)
                a = 255;
            if (depth == 15) a = 255;
            // RGBA8888 holds 4 bytes per pixel in R, G, B, A order.
            std::uint8_t* p = picture.scanLine(y) + 4 * x;
            p[0] = r, p[1] = g, p[2] = b, p[3] = a;
        }
    }
    return picture;
}

Pixel pixelAt(const QImage& image, int x, int y) {
    const std::uint8_t* p = image.constScanLine(y) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

void putColor(Bytes& out, const Pixel& p, std::uint8_t depth, bool greyPixels) {
    // Grey pixels write the red value, plus alpha as a second byte at 16 bits.
    if (greyPixels) {
        out.push_back(p.r);
        if (depth == 16) out.push_back(p.a);
        return;
    }
    switch (depth) {
    case 15:
    case 16:
        // Five bits per channel with red highest and bit 15 set for alpha of 128 or more: (132,
        // 255, 0, 200) gives 16 << 10 | 31 << 5 | 0x8000 = 0xC3E0, written as E0 C3.
        put16(out, static_cast<unsigned>((p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3) |
                                         (p.a >= 128 ? 0x8000 : 0)));
        break;
    case 24:
        // Colour is stored blue first.
        out.insert(out.end(), {p.b, p.g, p.r});
        break;
    default:
        // 32 bits add alpha after blue, green and red.
        out.insert(out.end(), {p.b, p.g, p.r, p.a});
    }
}

// The layout's file for the picture.
Bytes tgaFile(const Layout& l, const QImage& picture) {
    const int width = picture.width(), height = picture.height();
    // Pixels in file order.
    std::vector<Pixel> order;
    for (int row = 0; row < height; ++row) {
        // Descriptor bit 0x20 puts the top row first and bit 0x10 writes each row right to left;
        // otherwise rows go bottom first, left to right.
        const int y = l.descriptor & 0x20 ? row : height - 1 - row;
        for (int column = 0; column < width; ++column) {
            const int x = l.descriptor & 0x10 ? width - 1 - column : column;
            order.push_back(pixelAt(picture, x, y));
        }
    }
    std::map<Pixel, unsigned> indices;
    std::vector<Pixel> colorMap;
    if (mapped(l)) {
        // Colours get map indices in the order they first appear in the file, offset by mapFirst;
        // emplace skips a colour already there.
        for (const auto& p : order) {
            if (indices.emplace(p, static_cast<unsigned>(colorMap.size()) + l.mapFirst).second)
                colorMap.push_back(p);
        }
    }

    // The 18-byte header: identifier length, map type, image type, map first index and length,
    // entry size, x and y origin, width at offset 12, height at 14, depth at 16 and descriptor at
    // 17. The damaged-file tests patch these offsets.
    Bytes out = {l.idLength, static_cast<std::uint8_t>(mapped(l) ? 1 : 0), l.imageType};
    put16(out, l.mapFirst);
    put16(out, static_cast<unsigned>(colorMap.size()));
    out.push_back(l.mapEntrySize);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<unsigned>(width));
    put16(out, static_cast<unsigned>(height));
    out.push_back(l.depth);
    out.push_back(l.descriptor);
    // Identifier bytes cycle through the letters a to z.
    for (std::uint8_t i = 0; i < l.idLength; ++i)
        out.push_back(static_cast<std::uint8_t>('a' + i % 26));
    for (const auto& c : colorMap)
        putColor(out, c, l.mapEntrySize, false);

    const auto encoded = [&](const Pixel& p) {
        Bytes one;
        if (mapped(l)) {
            const unsigned index = indices.at(p);
            // Mapped pixels are indices: 2 bytes at depth 16, otherwise 1.
            if (l.depth == 16)
                put16(one, index);
            else
                one.push_back(static_cast<std::uint8_t>(index));
        } else {
            putColor(one, p, l.depth, grey(l));
        }
        return one;
    };
    if (!rle(l)) {
        for (const auto& p : order) {
            const auto one = encoded(p);
            out.insert(out.end(), one.begin(), one.end());
        }
    } else {
        // Runs of equal pixels become run packets, the rest raw packets; both run on across rows.
        std::size_t at = 0;
        // A run packet is the header 0x80 | (count − 1) followed by one pixel; a raw packet is the
        // header count − 1 followed by its pixels; each holds 1 to 128 pixels.
        while (at < order.size()) {
            std::size_t run = 1;
            while (at + run < order.size() && run < 128 && order[at + run] == order[at])
                ++run;
            if (run >= 2) {
                out.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
                const auto one = encoded(order[at]);
                out.insert(out.end(), one.begin(), one.end());
                at += run;
                continue;
            }
            std::size_t raw = 1;
            // A raw packet stops before a pixel that equals the next one, leaving that pair to a
            // run: A B C C becomes raw 0x01 A B, then run 0x81 C.
            while (at + raw < order.size() && raw < 128 &&
                   !(at + raw + 1 < order.size() && order[at + raw] == order[at + raw + 1]))
                ++raw;
            out.push_back(static_cast<std::uint8_t>(raw - 1));
            for (std::size_t i = 0; i < raw; ++i) {
                const auto one = encoded(order[at + i]);
                out.insert(out.end(), one.begin(), one.end());
            }
            at += raw;
        }
    }
    if (l.footer) {
        // The extension area starts where the pixel data ends, and the footer records that offset.
        const auto extension = static_cast<std::uint32_t>(out.size());
        Bytes area(495, 0);
        // Its first two bytes give its size, 495, little-endian; its last byte is the attributes
        // type.
        area[0] = 495 & 0xFF;
        area[1] = 495 >> 8;
        area[494] = l.attributesType;
        out.insert(out.end(), area.begin(), area.end());
        put32(out, extension);
        // A developer directory offset of 0 means there is none.
        put32(out, 0);
        const char signature[] = "TRUEVISION-XFILE.";
        out.insert(out.end(), signature, signature + sizeof signature); // with its 0
    }
    return out;
}

QByteArray asData(const Bytes& bytes) {
    // Copies the bytes into a QByteArray for the loaders that take data.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QByteArray pngOf(const QImage& picture) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Saves the picture as PNG in memory.
    EXPECT_TRUE(picture.save(&buffer, "png"));
    return png;
}

std::vector<Pixel> pixelsOf(const QImage& image) {
    // Pixels in row order, read as 4 bytes each, so the image must be in a 4-byte R, G, B, A
    // format.
    std::vector<Pixel> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            out.push_back(pixelAt(image, x, y));
    return out;
}

// Descriptor 0x08 counts 8 alpha bits, with rows bottom first.
const Layout rgb32{"true colour 32", 2, 32, 0x08};

} // namespace

class TGAKinds : public ::testing::TestWithParam<Layout> {};

TEST_P(TGAKinds, DecodeToThePixelsOfTheSamePictureInPNG) {
    const Layout& l = GetParam();
    const QImage picture = pictureFor(l);
    // Decoding the PNG through the same ImageBridge call gives the expected pixels after the same
    // conversion the TGA data goes through.
    const auto fromPNG = ImageBridge::loadImage(pngOf(picture), std::nullopt);
    ASSERT_TRUE(fromPNG);
    const Bytes file = tgaFile(l, picture);

    // Recognised by its header alone in data...
    const auto fromData = ImageBridge::loadImage(asData(file), std::nullopt);
    ASSERT_TRUE(fromData);
    EXPECT_EQ(fromData->format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(pixelsOf(*fromData), pixelsOf(*fromPNG));
    // The size is read from the header: 7 × 5.
    EXPECT_EQ(ImageBridge::pixelSize(asData(file)), (PixelSize{7, 5}));

    // ...and by its extension in a file.
    QTemporaryDir folder;
    // The temporary folder and the file in it are removed when folder goes out of scope.
    const QString path = folder.filePath("picture.tga");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(asData(file));
    out.close();
    const auto fromFile = ImageBridge::loadImage(path, std::nullopt);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(pixelsOf(*fromFile), pixelsOf(*fromPNG));
    EXPECT_EQ(ImageBridge::pixelSize(path), (PixelSize{7, 5}));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TGAKinds,
    ::testing::Values(Layout{"true colour 24, bottom first", 2, 24},
                      Layout{"true colour 32, top first, with id", 2, 32, 0x28, 0, 0, 9},
                      Layout{"true colour 32 rle, right to left", 10, 32, 0x18},
                      Layout{"true colour 24 rle, top right first", 10, 24, 0x30},
                      Layout{"true colour 16 with alpha bit", 2, 16, 0x01}, Layout{"true colour 15", 2, 15},
                      Layout{"true colour 16 rle with alpha bit", 10, 16, 0x21},
                      Layout{"mapped 8, 24-bit entries", 1, 8, 0, 24},
                      Layout{"mapped 8 rle, 32-bit entries", 9, 8, 0x28, 32},
                      Layout{"mapped 16, 16-bit entries from 3", 1, 16, 0x01, 16, 3},
                      Layout{"mapped 8 rle, 15-bit entries from 200", 9, 8, 0x20, 15, 200},
                      Layout{"grey 8", 3, 8}, Layout{"grey 8 rle, top first", 11, 8, 0x20},
                      Layout{"grey 16 with alpha", 3, 16, 0x08},
                      Layout{"grey 16 rle with alpha", 11, 16, 0x28},
                      Layout{"true colour 32 with footer", 2, 32, 0x08, 0, 0, 0, true, 3},
                      Layout{"mapped rle with footer", 9, 8, 0x20, 24, 0, 2, true, 0}),
    [](const auto& instance) {
        // gtest parameter names may hold only letters, digits and underscores, so every other
        // character becomes '_'.
        std::string name = instance.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
            '_');
        return name;
    });

TEST(TGADecoder, AlphaFollowsTheExtensionAreaOrElseTheChannel) {
    QImage picture(2, 1, QImage::Format_RGBA8888);
    const auto set = [&](int x, Pixel p) {
        std::uint8_t* at = picture.scanLine(0) + 4 * x;
        at[0] = p.r, at[1] = p.g, at[2] = p.b, at[3] = p.a;
    };
    // Converted to non-premultiplied RGBA8888 so stored values compare directly.
    const auto decoded = [&](const Layout& l) {
        const auto image = TGADecoder::decode(tgaFile(l, picture));
        EXPECT_TRUE(image);
        return image ? image->convertToFormat(QImage::Format_RGBA8888) : QImage();
    };

    set(0, {100, 50, 20, 128});
    set(1, {10, 20, 30, 0});
    // Without an extension area, an alpha of 128 is kept as written.
    EXPECT_EQ(pixelAt(decoded(rgb32), 0, 0), (Pixel{100, 50, 20, 128}));
    // The extension area says the alpha holds nothing useful.
    Layout noAlpha = rgb32;
    noAlpha.footer = true;
    noAlpha.attributesType = 2;
    EXPECT_EQ(pixelAt(decoded(noAlpha), 0, 0), (Pixel{100, 50, 20, 255}));
    // Premultiplied alpha, as the extension area says.
    Layout premultiplied = noAlpha;
    premultiplied.attributesType = 4;
    set(0, {50, 25, 10, 128});
    // (50, 25, 10) at alpha 128, read as premultiplied, is about (100, 50, 20): 50 × 255 / 128 ≈
    // 100.
    EXPECT_EQ(pixelAt(decoded(premultiplied), 0, 0), (Pixel{100, 50, 20, 128}));

    // Every alpha 0 and no extension area: an opaque picture from a writer that left alpha empty...
    set(0, {100, 50, 20, 0});
    // Both pixels become opaque, including the second, which was written with alpha 0 from the
    // start.
    EXPECT_EQ(pixelsOf(decoded(rgb32)), (std::vector<Pixel>{{100, 50, 20, 255}, {10, 20, 30, 255}}));
    // ...unless the extension area says the alpha counts.
    Layout useful = rgb32;
    useful.footer = true;
    // The default attributes type of 3 keeps alpha 0.
    EXPECT_EQ(pixelAt(decoded(useful), 1, 0).a, 0);
    // A 16-bit pixel's attribute bit is alpha only when the descriptor counts one alpha bit.
    const Layout sixteen{"16", 2, 16};
    set(0, {255, 0, 0, 0});
    set(1, {0, 0, 255, 255});
    EXPECT_EQ(pixelAt(decoded(sixteen), 0, 0), (Pixel{255, 0, 0, 255}));
}

TEST(TGADecoder, DamagedFilesGiveNone) {
    const QImage picture = pictureFor(rgb32);
    const Bytes good = tgaFile(rgb32, picture);
    const Layout rleLayout{"rle", 10, 32, 0x08};
    const Bytes goodRLE = tgaFile(rleLayout, picture);
    const Layout mappedLayout{"mapped", 1, 8, 0, 24};
    // The mapped file uses its own picture, limited to what 24-bit entries hold.
    const Bytes goodMapped = tgaFile(mappedLayout, pictureFor(mappedLayout));
    ASSERT_TRUE(TGADecoder::decode(good));
    ASSERT_TRUE(TGADecoder::decode(goodRLE));
    ASSERT_TRUE(TGADecoder::decode(goodMapped));

    // Copies the file and overwrites bytes from the given offset.
    const auto with = [](Bytes bytes, std::size_t at, std::vector<std::uint8_t> values) {
        std::copy(values.begin(), values.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        return bytes;
    };
    // Copies the file cut to the given size.
    const auto cut = [](Bytes bytes, std::size_t size) {
        bytes.resize(size);
        return bytes;
    };
    // Each case changes one thing in a valid file. Offsets follow tgaFile's header: 12 and 14 are
    // width and height, 16 the depth, 17 the descriptor, 1 the map type, 5 the map length and 7
    // its entry size. The last byte of the uncompressed mapped file is its final index, and 250
    // lies outside every map here, since the 7 × 5 picture has at most 35 colours.
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"shorter than a header", cut(good, 17)},
        {"width 0", with(good, 12, {0, 0})},
        {"height 0", with(good, 14, {0, 0})},
        {"unknown image type", with(good, 2, {4})},
        {"compressed type of the first version", with(good, 2, {32})},
        {"impossible depth", with(good, 16, {12})},
        {"colour map type 2", with(good, 1, {2})},
        {"interleaved rows", with(good, 17, {0x48})},
        {"identifier past the end", with(cut(good, 40), 0, {255})},
        {"pixels cut short", cut(good, good.size() - 1)},
        {"run-length packets cut short", cut(goodRLE, goodRLE.size() - 2)},
        {"mapped image without a map", with(goodMapped, 1, {0})},
        {"colour map past the end", with(goodMapped, 5, {0xFF, 0xFF})},
        {"colour map with impossible entries", with(goodMapped, 7, {20})},
        {"index outside the map", with(goodMapped, goodMapped.size() - 1, {250})},
        {"huge size declared", with(good, 12, {0xFF, 0xFF, 0xFF, 0xFF})},
    };
    QTemporaryDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each damaged file must be refused by the decoder, by ImageBridge from data, and by
        // ImageBridge from a .tga file.
        EXPECT_FALSE(TGADecoder::decode(c.file));
        EXPECT_FALSE(ImageBridge::loadImage(asData(c.file), std::nullopt));
        const QString path = folder.filePath("damaged.tga");
        QFile out(path);
        // Truncate, so a shorter case does not keep the tail of a longer earlier one.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(asData(c.file));
        out.close();
        EXPECT_FALSE(ImageBridge::loadImage(path, 64));
    }
}

TEST(TGADecoder, MeasuresWithoutDecodingAndRefusesMoreThanTheBound) {
    // 65535 × 65535 pixels declared in a file that holds none of them: measured from the header, and
    // refused before anything is read or allocated, whatever size is asked for.
    Bytes file = tgaFile(rgb32, pictureFor(rgb32));
    // Bytes 12 to 15 are the width and height, set to 0xFFFF each.
    file[12] = file[13] = file[14] = file[15] = 0xFF;
    QTemporaryDir folder;
    const QString path = folder.filePath("huge.tga");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(asData(file));
    out.close();
    EXPECT_EQ(ImageBridge::pixelSize(path), (PixelSize{65535, 65535}));
    EXPECT_FALSE(ImageBridge::loadImage(path, 256));
}

TEST(TGADecoder, SurvivesRandomDamage) {
    const Layout layouts[] = {rgb32, {"rle", 10, 24, 0x20}, {"mapped rle", 9, 16, 0x01, 16, 3}};
    // A fixed seed makes every run damage the same bytes.
    std::mt19937 random(7);
    for (const auto& l : layouts) {
        const Bytes good = tgaFile(l, pictureFor(l));
        for (int round = 0; round < 300; ++round) {
            Bytes bytes = good;
            // One to four random bytes are overwritten.
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < flips; ++i)
                bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
            // Every third round also cuts the file to a random shorter length, possibly 0.
            if (round % 3 == 0) bytes.resize(random() % bytes.size());
            const auto image = TGADecoder::decode(bytes);
            // Only checks that decoding returns and that any image it gives has a real size.
            if (image) {
                EXPECT_GT(image->width(), 0);
                EXPECT_GT(image->height(), 0);
            }
        }
    }
}
