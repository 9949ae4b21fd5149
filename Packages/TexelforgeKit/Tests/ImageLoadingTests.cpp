/*
 * Tests how ImageBridge loads pictures from data and from files. It covers EXIF and HEIF
 * orientation, Qt's own formats, PNG gamma and chromaticity tags weighed against plain sRGB, the
 * refusal of pictures too large to decode, and HEIC through libheif. Every picture is built in
 * memory. quarters paints four coloured areas that reveal any turn or flip, and hand-written
 * encoders make a GIF, which Qt can't write, and a PNG whose zlib stream stays tiny at any size.
 * Loading takes an optional bound on the larger side, and pixelSize reports the size as displayed.
 */
#include "TexelforgeKit/Imaging/ImageBridge.h"

#include "SharedData.h"

#include <QBuffer>
#include <QColor>
#include <QColorSpace>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <libheif/heif.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace texelforgekit;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Red, green, blue and white quarters, top left to bottom right: shows any turn or flip.
QImage quarters(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    // Using width - width / 2 for the right and bottom parts covers odd sizes, so the four areas
    // always fill the image.
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::white);
    return image;
}

// The colour near the middle of a quarter (0 top left, 1 top right, 2 bottom left, 3 bottom right) is
// close to `expected`, lossy compression allowing.
::testing::AssertionResult quarterIs(const QImage& image, int quarter, QColor expected) {
    // Samples the centre of the chosen quarter: for a width of 40, x is 10 for the left quarters
    // and 30 for the right.
    const int x = image.width() / 4 + (quarter % 2) * image.width() / 2;
    const int y = image.height() / 4 + (quarter / 2) * image.height() / 2;
    const QColor actual = image.pixelColor(x, y);
    const int distance = std::abs(actual.red() - expected.red()) +
                         std::abs(actual.green() - expected.green()) +
                         std::abs(actual.blue() - expected.blue());
    // The sum of the three channel differences may reach 40, which leaves room for JPEG and HEVC
    // loss.
    if (distance <= 40) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "quarter " << quarter << " is " << actual.name().toStdString()
                                         << ", not " << expected.name().toStdString();
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // Quality 100 keeps the lossy formats as close as they get to their source.
    EXPECT_TRUE(image.save(&buffer, format, 100));
    return data;
}

// An APP1 segment whose EXIF holds only an orientation, put right after the JPEG's start marker.
QByteArray withOrientation(QByteArray jpeg, std::uint8_t orientation) {
    // A big-endian TIFF header, then one directory entry. A single SHORT fills the first two of
    // its four value bytes, so the orientation goes in the second byte of the pair.
    const Bytes tiff = {'M',  'M',  0, 42, 0, 0, 0, 8, // big-endian, first directory at 8
                        0,    1,                       // one entry
                        0x01, 0x12, 0, 3,  0, 0, 0, 1, 0, orientation, 0, 0, // orientation, SHORT, 1 value
                        0,    0,    0, 0};                                   // no next directory
    QByteArray segment("\xFF\xE1", 2);
    // The length counts itself (2), the Exif header (6) and the 26 TIFF bytes, 34 in all, stored
    // big-endian.
    const int length = 2 + 6 + static_cast<int>(tiff.size());
    segment.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF));
    segment.append("Exif\0\0", 6);
    segment.append(reinterpret_cast<const char*>(tiff.data()), static_cast<qsizetype>(tiff.size()));
    // Offset 2 lies just after the two-byte start-of-image marker, so the new segment comes before
    // all the others.
    jpeg.insert(2, segment);
    return jpeg;
}

QString written(const QTemporaryDir& folder, const QString& name, const QByteArray& data) {
    const QString path = folder.filePath(name);
    QFile file(path);
    // A failure to open is recorded, but the path is still returned and the test goes on.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    return path;
}

// MARK: A PNG of black grey pixels of any size, its zlib stream written by hand: one fixed-code block of a
// literal 0 and then copies of 258 bytes at distance 1, so even a huge picture takes little memory.

class BitWriter {
public:
    void bits(unsigned value, int count) { // least significant bit first
        for (int i = 0; i < count; ++i)
            bit(value >> i & 1);
    }
    void code(unsigned value, int count) { // Huffman codes go most significant bit first
        for (int i = count - 1; i >= 0; --i)
            bit(value >> i & 1);
    }
    Bytes finish() { return std::move(bytes_); }

private:
    // Starts a new byte once the previous eight bits are filled; used_ counts the bits already
    // taken in the last byte.
    void bit(unsigned b) {
        if (used_ == 0) bytes_.push_back(0);
        bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | b << used_);
        used_ = (used_ + 1) % 8;
    }
    Bytes bytes_;
    int used_ = 0;
};

// One fixed-code block: a literal 0, then copies of the previous 258 bytes at distance 1 at 13
// bits each, then literals for a remainder under 258.
Bytes zlibOfZeros(std::uint64_t count) {
    BitWriter writer;
    writer.bits(1, 1); // last block
    writer.bits(1, 2); // fixed codes
    std::uint64_t done = 0;
    const auto literalZero = [&] {
        writer.code(0x30, 8);
        ++done;
    };
    literalZero();
    while (count - done >= 258) {
        writer.code(0xC5, 8); // length 258
        writer.code(0, 5);    // distance 1
        done += 258;
    }
    // Fewer than 258 bytes remain, so single literal zeros finish the count.
    while (done < count)
        literalZero();
    writer.code(0, 7); // end of block
    // The two-byte zlib header goes before the deflate stream and the Adler-32 checksum after it,
    // big-endian.
    Bytes out = {0x78, 0x01};
    const Bytes stream = writer.finish();
    out.insert(out.end(), stream.begin(), stream.end());
    // Adler-32 of count zero bytes: the low sum stays 1 and the high sum grows by 1 per byte. For
    // a 300×200 picture that is 200·301 = 60200 in the top half and 1 in the bottom.
    const std::uint32_t adler = static_cast<std::uint32_t>(count % 65521) << 16 | 1;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(adler >> shift));
    return out;
}

// The reflected CRC-32 that PNG uses, worked out bit by bit.
std::uint32_t crc32(const Bytes& bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const auto byte : bytes) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? 0xEDB88320 ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

// A PNG chunk: the data's length, big-endian, then the type and the data, then a CRC over the type
// and data only.
void chunk(QByteArray& png, const char* type, const Bytes& data) {
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    const auto put32 = [&](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.append(static_cast<char>(value >> shift & 0xFF));
    };
    put32(static_cast<std::uint32_t>(data.size()));
    png.append(reinterpret_cast<const char*>(typed.data()), static_cast<qsizetype>(typed.size()));
    put32(crc32(typed));
}

QByteArray blackGreyPNG(std::uint32_t width, std::uint32_t height) {
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    Bytes header;
    for (const auto value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<std::uint8_t>(value >> shift));
    header.insert(header.end(), {8, 0, 0, 0, 0}); // 8-bit grey
    chunk(png, "IHDR", header);
    // height·(1 + width) bytes, because each row has a filter-type byte before its width grey
    // bytes. All zero means no filtering and black pixels.
    chunk(png, "IDAT", zlibOfZeros(std::uint64_t{height} * (1 + width)));
    chunk(png, "IEND", {});
    return png;
}

// Qt writes no GIF. This one has the quarters' four colours, and a clear code before every two pixels
// keeps its LZW codes at 3 bits.
QByteArray gifOf(const QImage& image) {
    const QRgb colors[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    QByteArray gif("GIF89a");
    const auto put16 = [&](int value) {
        gif.append(static_cast<char>(value & 0xFF)).append(static_cast<char>(value >> 8));
    };
    put16(image.width());
    put16(image.height());
    gif.append(static_cast<char>(0x91)).append('\0').append('\0'); // a global table of 4 colours
    for (const QRgb c : colors)
        gif.append(static_cast<char>(qRed(c)))
            .append(static_cast<char>(qGreen(c)))
            .append(static_cast<char>(qBlue(c)));
    gif.append(',');
    put16(0);
    put16(0);
    put16(image.width());
    put16(image.height());
    gif.append('\0').append('\2'); // no local table; codes start at 2 bits plus one

    // Each pixel's index is its place in the table, found by colour with alpha forced opaque, so
    // the image must use only these four colours.
    std::vector<unsigned> indices;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            indices.push_back(static_cast<unsigned>(
                std::find(std::begin(colors), std::end(colors), image.pixel(x, y) | 0xFF000000) -
                std::begin(colors)));
    BitWriter bits;
    // With a 2-bit minimum, the clear code is 4, the end code is 5, and codes start at 3 bits.
    // After a clear, two pixels add only one table entry (6), so the width never grows to 4 bits.
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i % 2 == 0) bits.bits(4, 3); // clear
        bits.bits(indices[i], 3);
    }
    bits.bits(5, 3); // end
    const Bytes stream = bits.finish();
    // The data goes in sub-blocks of at most 255 bytes, each after its length byte. A zero-length
    // block then ends the data, and ';' ends the file.
    for (std::size_t at = 0; at < stream.size(); at += 255) {
        const std::size_t length = std::min<std::size_t>(255, stream.size() - at);
        gif.append(static_cast<char>(length));
        gif.append(reinterpret_cast<const char*>(stream.data() + at), static_cast<qsizetype>(length));
    }
    gif.append('\0').append(';');
    return gif;
}

} // namespace

TEST(ImageLoading, EXIFOrientationTurnsThePictureAndSwapsItsSides) {
    // Orientation 6 on a 40×30 JPEG: it is reported and loaded as 30×40.
    const QByteArray jpeg = withOrientation(encoded(quarters(40, 30), "jpeg"), 6);
    EXPECT_EQ(ImageBridge::pixelSize(jpeg), (PixelSize{30, 40}));

    const auto full = ImageBridge::loadImage(jpeg, std::nullopt);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), QSize(30, 40));
    EXPECT_EQ(full->format(), QImage::Format_RGBA8888_Premultiplied);
    // Turned a quarter clockwise: the stored bottom left is now top left.
    EXPECT_TRUE(quarterIs(*full, 0, Qt::blue));
    EXPECT_TRUE(quarterIs(*full, 1, Qt::red));
    EXPECT_TRUE(quarterIs(*full, 2, Qt::white));
    EXPECT_TRUE(quarterIs(*full, 3, Qt::green));

    // A bound of 20 on the larger side of 30×40 gives 15×20, still turned.
    const auto bounded = ImageBridge::loadImage(jpeg, 20);
    ASSERT_TRUE(bounded);
    EXPECT_EQ(bounded->size(), QSize(15, 20));
    EXPECT_TRUE(quarterIs(*bounded, 0, Qt::blue));
    // A bound above the size doesn't enlarge the picture.
    EXPECT_EQ(ImageBridge::loadImage(jpeg, 1000)->size(), QSize(30, 40));

    // Orientations up to 4 keep the sides.
    EXPECT_EQ(ImageBridge::pixelSize(withOrientation(encoded(quarters(40, 30), "jpeg"), 3)),
              (PixelSize{40, 30}));

    QTemporaryDir folder;
    const QString path = written(folder, "photo.jpg", jpeg);
    EXPECT_EQ(ImageBridge::pixelSize(path), (PixelSize{30, 40}));
    // From a file, a bound of 8 gives 6×8.
    EXPECT_EQ(ImageBridge::loadImage(path, 8)->size(), QSize(6, 8));
}

TEST(ImageLoading, QtFormatsLoadFromDataAndFiles) {
    QTemporaryDir folder;
    for (const char* format : {"png", "bmp", "gif", "tiff"}) {
        SCOPED_TRACE(format);
        const QByteArray data =
            QByteArray(format) == "gif" ? gifOf(quarters(24, 16)) : encoded(quarters(24, 16), format);
        // A misleading extension does not matter: the content decides.
        const QString path = written(folder, QStringLiteral("picture.tga"), data);
        for (const auto& image :
             {ImageBridge::loadImage(data, std::nullopt), ImageBridge::loadImage(path, std::nullopt)}) {
            ASSERT_TRUE(image);
            EXPECT_EQ(image->size(), QSize(24, 16));
            EXPECT_TRUE(quarterIs(*image, 1, Qt::green));
            EXPECT_TRUE(quarterIs(*image, 2, Qt::blue));
        }
        EXPECT_EQ(ImageBridge::pixelSize(data), (PixelSize{24, 16}));
        // A bound of 12 on 24×16 halves both sides, giving 12×8.
        EXPECT_EQ(ImageBridge::loadImage(path, 12)->size(), QSize(12, 8));
    }
    // Each of these gives no picture and no size: data that is no picture, a missing file, a
    // folder, and a device of endless zeros.
    EXPECT_FALSE(ImageBridge::loadImage(QByteArray("not a picture at all"), std::nullopt));
    EXPECT_FALSE(ImageBridge::pixelSize(QByteArray("not a picture at all")));
    EXPECT_FALSE(ImageBridge::loadImage(folder.filePath("missing.png"), std::nullopt));
    EXPECT_FALSE(ImageBridge::loadImage(folder.path(), std::nullopt));
    EXPECT_FALSE(ImageBridge::pixelSize(QStringLiteral("/dev/zero")));
}

// A grey ramp, 0 to 255 from left to right, with no colour information of its own.
QImage greyRamp() {
    QImage image(256, 2, QImage::Format_RGB32);
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 2; ++y)
            image.setPixel(x, y, qRgb(x, x, x));
    return image;
}

// The PNG with `extra` chunks right after its header chunk.
QByteArray withChunks(QByteArray png, const std::vector<std::pair<const char*, Bytes>>& extra) {
    QByteArray chunks;
    for (const auto& [type, data] : extra)
        chunk(chunks, type, data);
    // 8 + 8 + 13 + 4 = 33 covers the signature, IHDR's length and type, its 13 data bytes and its
    // CRC, so the new chunks go straight after IHDR.
    return png.insert(8 + 8 + 13 + 4, chunks);
}

// gAMA holds the gamma times 100000 as 32 big-endian bits, so 45455 stands for 1/2.2.
Bytes gammaChunk(std::uint32_t timesHundredThousand) {
    return {static_cast<std::uint8_t>(timesHundredThousand >> 24),
            static_cast<std::uint8_t>(timesHundredThousand >> 16),
            static_cast<std::uint8_t>(timesHundredThousand >> 8),
            static_cast<std::uint8_t>(timesHundredThousand)};
}

// A cHRM chunk of white, red, green and blue, each x then y times 100000.
Bytes chromaticitiesChunk(const std::array<std::uint32_t, 8>& values) {
    Bytes data;
    for (const std::uint32_t value : values)
        for (int shift = 24; shift >= 0; shift -= 8)
            data.push_back(static_cast<std::uint8_t>(value >> shift));
    return data;
}

TEST(ImageLoading, APNGTaggedOnlyWithTheGammaOfSRGBIsSRGB) {
    QTemporaryDir folder;
    const QByteArray plain = encoded(greyRamp(), "png");
    QImage tagged = greyRamp();
    // sRGB primaries with a pure 2.2 power curve; Qt writes this as an iCCP profile chunk.
    tagged.setColorSpace(QColorSpace(QColorSpace::Primaries::SRgb, 2.2f));
    const QByteArray profiled = encoded(tagged, "png");
    ASSERT_TRUE(profiled.contains("iCCP"));

    // Loads the same bytes from memory and from a file and requires the first row's red values to
    // match. An empty row means that loading failed.
    const auto greys = [&](const QByteArray& data) {
        std::vector<std::vector<int>> both;
        for (const auto& image : {ImageBridge::loadImage(data, std::nullopt),
                                  ImageBridge::loadImage(written(folder, "ramp.png", data), std::nullopt)}) {
            std::vector<int> row;
            if (image)
                for (int x = 0; x < 256; ++x)
                    row.push_back(qRed(image->pixel(x, 0)));
            both.push_back(std::move(row));
        }
        EXPECT_EQ(both[0], both[1]) << "data and file";
        return both[0];
    };
    // The untagged ramp loads unchanged (index 10 reads 10) and is the reference for every case.
    const auto original = greys(plain);
    ASSERT_EQ(original.size(), 256u);
    EXPECT_EQ(original[10], 10);
    const Bytes sRGBPrimaries = chromaticitiesChunk({31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000});

    // The cases show the rule. A gAMA within about 0.3 % of 1/2.2 counts as sRGB, while 1 % off
    // does not. A cHRM, where present, must match the sRGB primaries and D65 white to within
    // rounding. An sRGB chunk is enough by itself. An ICC profile is used even when an sRGB-like
    // gAMA sits beside it.
    const struct {
        const char* what;
        QByteArray data;
        bool asSRGB;
    } cases[] = {
        // What many tools write into ordinary sRGB pictures: libpng, too, takes it for sRGB.
        {"gAMA 1/2.2", withChunks(plain, {{"gAMA", gammaChunk(45455)}}), true},
        {"gAMA 0.3 % off 1/2.2", withChunks(plain, {{"gAMA", gammaChunk(45600)}}), true},
        {"gAMA 1/1.8", withChunks(plain, {{"gAMA", gammaChunk(55556)}}), false},
        {"gAMA 1 % off 1/2.2", withChunks(plain, {{"gAMA", gammaChunk(45000)}}), false},
        // ImageMagick and many editors write the sRGB primaries and D65 white beside the gamma.
        {"gAMA 1/2.2 and the sRGB primaries",
         withChunks(plain, {{"gAMA", gammaChunk(45455)}, {"cHRM", sRGBPrimaries}}), true},
        {"the sRGB primaries rounded otherwise, then gAMA 1/2.2",
         withChunks(plain,
                    {{"cHRM", chromaticitiesChunk({31269, 32899, 63999, 33001, 30000, 60000, 15000, 5999})},
                     {"gAMA", gammaChunk(45455)}}),
         true},
        {"gAMA 1/2.2 and the primaries of Adobe RGB",
         withChunks(plain,
                    {{"gAMA", gammaChunk(45455)},
                     {"cHRM", chromaticitiesChunk({31270, 32900, 64000, 33000, 21000, 71000, 15000, 6000})}}),
         false},
        {"gAMA 1/2.2 and a white point of D50",
         withChunks(plain,
                    {{"gAMA", gammaChunk(45455)},
                     {"cHRM", chromaticitiesChunk({34570, 35850, 64000, 33000, 30000, 60000, 15000, 6000})}}),
         false},
        {"gAMA 1/1.8 and the sRGB primaries",
         withChunks(plain, {{"gAMA", gammaChunk(55556)}, {"cHRM", sRGBPrimaries}}), false},
        // The sRGB chunk says so itself, alone or with the gamma and primaries libpng writes beside it.
        {"sRGB chunk", withChunks(plain, {{"sRGB", {0}}}), true},
        {"sRGB chunk, gAMA 1/2.2 and the sRGB primaries",
         withChunks(plain, {{"sRGB", {0}}, {"gAMA", gammaChunk(45455)}, {"cHRM", sRGBPrimaries}}), true},
        // A real profile says more than the gamma beside it.
        {"ICC profile of gamma 2.2 and gAMA 1/2.2", withChunks(profiled, {{"gAMA", gammaChunk(45455)}}),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto decoded = greys(c.data);
        ASSERT_EQ(decoded.size(), 256u);
        // Data taken as sRGB decodes equal to the untagged ramp; any other tag converts the greys,
        // so they must differ.
        if (c.asSRGB)
            EXPECT_EQ(decoded, original);
        else
            EXPECT_NE(decoded, original);
    }
}

// The PNG without its chunks of the given types.
QByteArray withoutChunks(const QByteArray& png, const std::vector<QByteArray>& types) {
    // Keeps the 8-byte signature, then walks the chunks. Each takes 12 bytes (length, type, CRC)
    // plus its data, and chunks of the listed types are left out.
    QByteArray kept = png.first(8);
    // Stops once fewer than 12 bytes remain, the size of an empty chunk.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length = length << 8 | static_cast<std::uint8_t>(png[at + i]);
        const qsizetype whole = 12 + static_cast<qsizetype>(length);
        if (std::find(types.begin(), types.end(), png.mid(at + 4, 4)) == types.end())
            kept.append(png.mid(at, whole));
        at += whole;
    }
    return kept;
}

TEST(ImageLoading, RealPicturesTaggedWithTheGammaAndPrimariesOfSRGBLoadAsUntagged) {
    // Skipped when the shared pictures are not present.
    SKIP_WITHOUT_SHARED_DATA("images/lq_tech");
    const auto read = [](const std::string& name) {
        QFile file(QString::fromStdString(radidu::testing::sharedData("images/" + name).string()));
        // An empty array for a file that can't be opened; the assertions below catch it.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray sRGBPrimaries = [] {
        const Bytes chunk = chromaticitiesChunk({31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000});
        return QByteArray(reinterpret_cast<const char*>(chunk.data()), static_cast<qsizetype>(chunk.size()));
    }();
    const QByteArray tech = read("lq_tech/t_tech03.png");
    const QByteArray planet = read("lq_tech/plus_0planet_a_fbr.png");
    ASSERT_FALSE(tech.isEmpty());
    ASSERT_FALSE(planet.isEmpty());
    // planet must really carry the sRGB cHRM bytes, or the second case would compare a picture
    // with itself.
    ASSERT_TRUE(planet.contains("cHRM") && planet.contains(sRGBPrimaries));
    const struct {
        const char* what;
        QByteArray tagged;
        QByteArray untagged;
    } cases[] = {
        // As ImageMagick writes it.
        {"t_tech03 with gAMA and cHRM added",
         withChunks(tech,
                    {{"gAMA", gammaChunk(45455)},
                     {"cHRM", chromaticitiesChunk({31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000})}}),
         tech},
        {"a texture that comes with gAMA and cHRM", planet, withoutChunks(planet, {"gAMA", "cHRM"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto tagged = ImageBridge::loadImage(c.tagged, std::nullopt);
        const auto untagged = ImageBridge::loadImage(c.untagged, std::nullopt);
        ASSERT_TRUE(tagged && untagged);
        // The tags make no difference to the loaded pixels: both QImages are equal.
        EXPECT_EQ(*tagged, *untagged);
    }
}

TEST(ImageLoading, RefusesPicturesAboveTheBoundBeforeDecoding) {
    // 17000 × 17000 pixels would take more than 1 GiB as RGBA: measured, but refused from the header.
    const QByteArray huge = blackGreyPNG(17000, 17000);
    EXPECT_EQ(ImageBridge::pixelSize(huge), (PixelSize{17000, 17000}));
    EXPECT_FALSE(ImageBridge::loadImage(huge, std::nullopt));

    // The same making at a small size is a valid picture.
    const auto small = ImageBridge::loadImage(blackGreyPNG(300, 200), std::nullopt);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size(), QSize(300, 200));
    // Rows of all-zero grey decode to black.
    EXPECT_EQ(small->pixel(150, 100), qRgb(0, 0, 0));
}

TEST(ImageLoading, HEICThroughLibheif) {
    // The context is freed on the skip path too.
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code != heif_error_Ok) {
        heif_context_free(context);
        GTEST_SKIP() << "libheif has no HEVC encoder here";
    }
    heif_encoder_set_lossy_quality(encoder, 95);

    // 64 × 48 quarters, stored turned: the file says to turn it a quarter clockwise for display.
    const QImage picture = quarters(64, 48).convertToFormat(QImage::Format_RGB888);
    heif_image* image = nullptr;
    ASSERT_EQ(heif_image_create(64, 48, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code,
              heif_error_Ok);
    ASSERT_EQ(heif_image_add_plane(image, heif_channel_interleaved, 64, 48, 8).code, heif_error_Ok);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // Copied row by row, because the plane's stride can be wider than 64·3 bytes.
    for (int y = 0; y < 48; ++y)
        std::memcpy(plane + y * stride, picture.constScanLine(y), 64 * 3);
    heif_encoding_options* options = heif_encoding_options_alloc();
    // The stored pixels stay 64×48; only the orientation recorded in the file says to turn them.
    options->image_orientation = heif_orientation_rotate_90_cw;
    ASSERT_EQ(heif_context_encode_image(context, image, encoder, options, nullptr).code, heif_error_Ok);
    // The options, image and encoder are released once encoding is done, and the context keeps the
    // encoded image for writing.
    heif_encoding_options_free(options);
    heif_image_release(image);
    heif_encoder_release(encoder);

    QByteArray heic;
    // libheif's writer: version 1 of the callback, appending each piece to the QByteArray passed
    // as the target.
    heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* target) {
                           static_cast<QByteArray*>(target)->append(static_cast<const char*>(data),
                                                                    static_cast<qsizetype>(size));
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                       }};
    ASSERT_EQ(heif_context_write(context, &writer, &heic).code, heif_error_Ok);
    heif_context_free(context);

    QTemporaryDir folder;
    const QString path = written(folder, "photo.heic", heic);
    // With the orientation applied, the size reads 48×64 both from data and from the file.
    EXPECT_EQ(ImageBridge::pixelSize(heic), (PixelSize{48, 64}));
    EXPECT_EQ(ImageBridge::pixelSize(path), (PixelSize{48, 64}));
    for (const auto& loaded :
         {ImageBridge::loadImage(heic, std::nullopt), ImageBridge::loadImage(path, std::nullopt)}) {
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->size(), QSize(48, 64));
        EXPECT_EQ(loaded->format(), QImage::Format_RGBA8888_Premultiplied);
        EXPECT_TRUE(quarterIs(*loaded, 0, Qt::blue));
        EXPECT_TRUE(quarterIs(*loaded, 1, Qt::red));
        EXPECT_TRUE(quarterIs(*loaded, 3, Qt::green));
    }
    // A bound of 32 on 48×64 gives 24×32.
    EXPECT_EQ(ImageBridge::loadImage(heic, 32)->size(), QSize(24, 32));

    // The same file declaring itself 4 × 3 of its pixels: its stream is larger than it says, which a damaged
    // file can push to gigabytes, so it is refused rather than decoded.
    QByteArray understated = heic;
    const char declared[] = {0, 0, 0, 16, 0, 0, 0, 12};
    qsizetype boxes = 0;
    // Each ispe box is found by its type. box + 8 skips the type and its four bytes of version and
    // flags to reach the declared width and height, and both are replaced. boxes counts the
    // replacements.
    for (qsizetype box = understated.indexOf("ispe"); box >= 0; box = understated.indexOf("ispe", box + 4), ++boxes)
        understated.replace(box + 8, 8, declared, 8);
    // At least one box must have been rewritten, or the refusal below would show nothing.
    ASSERT_GT(boxes, 0);
    // The stream holds more than the declared size allows, so no picture is returned.
    EXPECT_FALSE(ImageBridge::loadImage(understated, std::nullopt));
}
