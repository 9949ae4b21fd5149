// Real paletted textures (PNG) through the quantizer: a picture made only of Quake palette colours must come
// back as exactly the lowest Quake index of each colour.

#include "RADIdu/Imaging/ColorQuantizer.h"

#include "ImagingTestSupport.h"
#include "SharedData.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <map>
#include <optional>

using namespace radidu;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads four bytes from at as one big-endian value, as PNG stores lengths and sizes: 00 00 01 00
// gives 256. The caller keeps at + 3 inside the data.
std::uint32_t bigEndian(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
           static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// The PNGs the shared folder holds: 8 bits per sample, not interlaced, grey, RGB, palette, grey + alpha or
// RGBA. Anything else gives nothing.
std::optional<RGBAImage> readPNG(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const Bytes data((std::istreambuf_iterator<char>(file)), {});
    const Bytes signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // A file that cannot be opened reads as empty and also fails here.
    if (data.size() < 8 || !std::equal(signature.begin(), signature.end(), data.begin())) return std::nullopt;
    std::uint32_t width = 0, height = 0;
    int colourType = -1;
    Bytes compressed, palette, paletteAlpha;
    // Each chunk is a 4-byte length, a 4-byte type, the body and a 4-byte CRC, hence the 12. The
    // CRC is not checked, and chunk types not named below are passed over.
    for (std::size_t at = 8; at + 12 <= data.size();) {
        const std::uint32_t length = bigEndian(data, at);
        // Written as a subtraction, which cannot underflow because the loop keeps at + 12 within
        // the data, so a huge length cannot wrap a sum.
        if (length > data.size() - at - 12) return std::nullopt;
        const std::string type(data.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               data.begin() + static_cast<std::ptrdiff_t>(at + 8));
        const auto body = data.begin() + static_cast<std::ptrdiff_t>(at + 8);
        if (type == "IHDR") {
            // The IHDR body holds width, height, then bit depth at byte 8, colour type at 9 and
            // interlace method at 12; only 8-bit, non-interlaced images pass.
            if (length < 13 || body[8] != 8 || body[12] != 0) return std::nullopt;
            width = bigEndian(data, at + 8);
            height = bigEndian(data, at + 12);
            colourType = body[9];
        } else if (type == "PLTE") {
            palette.assign(body, body + length);
        } else if (type == "tRNS") {
            // For palette images, tRNS holds one alpha per palette index, and it may hold fewer
            // entries than the palette.
            paletteAlpha.assign(body, body + length);
        } else if (type == "IDAT") {
            // The image data may be split across several IDAT chunks that form one zlib stream, so
            // they are joined before inflating.
            compressed.insert(compressed.end(), body, body + length);
        }
        at += 12 + length;
    }
    const std::map<int, std::size_t> channelsOf = {{0, 1}, {2, 3}, {3, 1}, {4, 2}, {6, 4}};
    // The 8192 cap keeps the buffers below bounded.
    if (!channelsOf.contains(colourType) || width == 0 || height == 0 || width > 8192 || height > 8192)
        return std::nullopt;
    const std::size_t channels = channelsOf.at(colourType);
    const std::size_t stride = width * channels;
    // Every row starts with its filter byte: a 64-pixel RGB row is 192 bytes of samples plus 1.
    Bytes raw((stride + 1) * height);
    uLongf rawSize = raw.size();
    // The inflated data must fill the buffer exactly, so a shorter stream is refused.
    if (uncompress(raw.data(), &rawSize, compressed.data(), compressed.size()) != Z_OK ||
        rawSize != raw.size())
        return std::nullopt;
    Bytes rows(stride * height);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t filter = raw[y * (stride + 1)];
        const std::uint8_t* in = raw.data() + y * (stride + 1) + 1;
        std::uint8_t* out = rows.data() + y * stride;
        const std::uint8_t* up = y > 0 ? out - stride : nullptr;
        for (std::size_t i = 0; i < stride; ++i) {
            // a is the same sample one pixel to the left, b the one above and c the one
            // above-left, each 0 outside the image.
            const int a = i >= channels ? out[i - channels] : 0, b = up ? up[i] : 0,
                      c = up && i >= channels ? up[i - channels] : 0;
            int predicted = 0;
            switch (filter) {
            case 0:
                break;
            case 1:
                predicted = a;
                break;
            case 2:
                predicted = b;
                break;
            case 3:
                predicted = (a + b) / 2;
                break;
            case 4: {
                // The Paeth predictor, which prefers a, then b, then c on ties.
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            default:
                return std::nullopt;
            }
            // The sum wraps modulo 256, as the filters require.
            out[i] = static_cast<std::uint8_t>(in[i] + predicted);
        }
    }
    RGBAImage::Bytes rgba(4 * static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
        const std::uint8_t* p = rows.data() + i * channels;
        std::uint8_t* q = rgba.data() + 4 * i;
        switch (colourType) {
        case 0:
            q[0] = q[1] = q[2] = p[0], q[3] = 255;
            break;
        case 2:
            q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 255;
            break;
        case 4:
            q[0] = q[1] = q[2] = p[0], q[3] = p[1];
            break;
        case 6:
            std::copy_n(p, 4, q);
            break;
        case 3:
            // An index whose colour triple would run past the palette gives nothing: with 16
            // entries (48 bytes), index 16 would need bytes 48 to 50.
            if (3 * std::size_t{p[0]} + 2 >= palette.size()) return std::nullopt;
            std::copy_n(palette.data() + 3 * p[0], 3, q);
            // Indices past the tRNS entries are opaque.
            q[3] = p[0] < paletteAlpha.size() ? paletteAlpha[p[0]] : 255;
            break;
        }
    }
    return RGBAImage(width, height, std::move(rgba));
}

} // namespace

TEST(QuakePaletteImages, QuantizeToTheLowestIndexOfEachColour) {
    SKIP_WITHOUT_SHARED_DATA("images");
    const auto palette = radidu::testing::gamePalette("Quake");
    std::map<std::uint32_t, int> lowest, lowestDim;
    // Walking down from 255, the last write for each colour is its lowest index.
    for (int i = 255; i >= 0; --i) {
        const RGB8 c = palette[static_cast<std::uint8_t>(i)];
        const std::uint32_t key = std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
        lowest[key] = i;
        // lowestDim records only indices below 224, the ones the dim quantizer may use.
        if (i < 224) lowestDim[key] = i;
    }
    const ColorQuantizer all(palette, radidu::testing::indices(0, 255));
    const ColorQuantizer dim(palette, radidu::testing::indices(0, 223));

    std::size_t checked = 0, unreadable = 0, notOpaque = 0, otherColours = 0, changedPixels = 0;
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(radidu::testing::sharedData("images")))
        if (entry.is_regular_file() && entry.path().extension() == ".png") files.push_back(entry.path());
    // Sorted so files are checked, and failures reported, in the same order on every run.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        const auto picture = readPNG(path);
        if (!picture) {
            ++unreadable;
            continue;
        }
        if (picture->hasTransparency()) {
            ++notOpaque;
            continue;
        }
        std::vector<std::uint32_t> keys;
        bool inPalette = true;
        // Stops at the first pixel whose colour matches no palette entry. keys holds one entry per
        // pixel, in the order the quantized indices come.
        for (std::size_t at = 0; at < picture->pixels.size() && inPalette; at += 4) {
            const auto* p = picture->pixels.data() + at;
            keys.push_back(std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
            inPalette = lowest.contains(keys.back());
        }
        if (!inPalette) {
            ++otherColours;
            continue;
        }
        ++checked;
        const LinearImage image(*picture);
        const auto everything = all.quantize(image, DitherMethod::none, 0, std::nullopt).pixelArray().value();
        const auto withoutFullbrights =
            dim.quantize(image, DitherMethod::none, 0, std::nullopt).pixelArray().value();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            ASSERT_EQ(everything[i], lowest[keys[i]]) << path << " pixel " << i;
            // Only colours found solely among the fullbrights move, and then to a colour that is not one.
            if (lowestDim.contains(keys[i])) {
                ASSERT_EQ(withoutFullbrights[i], lowestDim[keys[i]]) << path << " pixel " << i;
            } else {
                // A colour found only among indices 224 to 255 must map below 224; which index it
                // maps to is not checked.
                ASSERT_LT(withoutFullbrights[i], 224) << path << " pixel " << i;
                ++changedPixels;
            }
        }
    }
    std::cout << "[ shared   ] " << checked << " Quake-palette pictures checked (" << changedPixels
              << " fullbright pixels moved); skipped: " << notOpaque << " not opaque, " << otherColours
              << " with other colours, " << unreadable << " unreadable\n";
    // A folder with no readable, opaque, palette-only picture fails rather than passing with
    // nothing checked.
    EXPECT_GT(checked, 0u);
}
