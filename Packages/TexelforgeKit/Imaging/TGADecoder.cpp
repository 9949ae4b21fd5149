/*
 * Decodes a TGA file held in memory into a QImage, reading every multi-byte field as
 * little-endian. header() checks the 18-byte header, and decode() then steps past the image
 * identifier and the colour map. It checks with looksLikeTGA that the file can hold the pixels,
 * then feeds each pixel, raw or from run-length packets, through PixelSink, which places it by the
 * descriptor's origin bits. Once every pixel is placed, the alpha channel is kept, forced opaque
 * or relabelled premultiplied, using the extension area's attributes type found through the
 * footer, or else the pixel depth and the descriptor.
 */
#include "TexelforgeKit/Imaging/TGADecoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace texelforgekit {

namespace {

// The version 2 footer is a 4-byte extension-area offset, a 4-byte developer-area offset and the
// 18-byte signature, 26 bytes in all; hasFooter compares only the signature.
constexpr std::int64_t footerSize = 26;
constexpr std::array<std::uint8_t, 18> footerSignature = {'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O',
                                                          'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0};
// The attributes type is the last byte of the 495-byte extension area, at offset 494 from its
// start.
constexpr std::int64_t extensionSize = 495;
constexpr std::int64_t attributesTypeOffset = 494;
// A run-length packet covers at most this many pixels.
constexpr std::int64_t packetPixels = 128;

using Bytes = std::span<const std::uint8_t>;
using RGBA = std::array<std::uint8_t, 4>;

// Little-endian read; the caller keeps at + 1 inside the span.
std::uint16_t uint16At(Bytes bytes, std::int64_t at) {
    const auto i = static_cast<std::size_t>(at);
    return static_cast<std::uint16_t>(bytes[i] | bytes[i + 1] << 8);
}

std::uint32_t uint32At(Bytes bytes, std::int64_t at) {
    const auto i = static_cast<std::size_t>(at);
    return static_cast<std::uint32_t>(bytes[i]) | static_cast<std::uint32_t>(bytes[i + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[i + 2]) << 16 | static_cast<std::uint32_t>(bytes[i + 3]) << 24;
}

// Rounds up to whole bytes: depth 15 takes 2 bytes, 24 takes 3 and 8 takes 1.
std::int64_t bytesPerPixel(std::uint8_t depth) {
    return (depth + 7) / 8;
}

bool isColorDepth(std::uint8_t depth) {
    return depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

enum class AlphaBits { none, one, eight };

// Grey images carry alpha only as a second byte at depth 16. True-colour pixels and colour-map
// entries have 8-bit alpha at 32 bits, a single attribute bit at 16, and none at 15 or 24.
AlphaBits alphaBitsOf(std::uint8_t depth, bool grey) {
    if (grey) return depth == 16 ? AlphaBits::eight : AlphaBits::none;
    if (depth == 32) return AlphaBits::eight;
    if (depth == 16) return AlphaBits::one;
    return AlphaBits::none;
}

// Widens a 5-bit channel by repeating its top bits in the low ones, so 0 stays 0, 31 becomes 248 |
// 7 = 255, and 16 becomes 128 | 4 = 132.
std::uint8_t expand5(unsigned value) {
    return static_cast<std::uint8_t>(value << 3 | value >> 2);
}

// One pixel or colour-map entry; the alpha of a 1-bit attribute is 0 or 255.
RGBA colorAt(const std::uint8_t* p, std::uint8_t depth, bool grey) {
    if (grey) return {p[0], p[0], p[0], depth == 16 ? p[1] : std::uint8_t{255}};
    switch (depth) {
    case 15:
    case 16: {
        // Red is in bits 10–14, green in 5–9 and blue in 0–4; bit 15 is the attribute, which
        // counts only at depth 16.
        const unsigned word = static_cast<unsigned>(p[0] | p[1] << 8);
        const std::uint8_t alpha = depth == 16 && (word & 0x8000) ? 255 : 0;
        return {expand5(word >> 10 & 31), expand5(word >> 5 & 31), expand5(word & 31), alpha};
    }
    case 24:
        // Stored in blue, green, red order.
        return {p[2], p[1], p[0], 255};
    default:
        return {p[2], p[1], p[0], p[3]};
    }
}

// The extension area's attributes type, when the file ends with the footer and its extension area lies
// whole between the header and the footer.
std::optional<std::uint8_t> attributesType(Bytes file) {
    const auto size = static_cast<std::int64_t>(file.size());
    if (size < TGADecoder::headerSize + footerSize || !TGADecoder::hasFooter(file)) return std::nullopt;
    const std::int64_t footerAt = size - footerSize;
    // The footer starts with the extension area's offset. The area must begin after the header and
    // fit whole before the footer; comparing against footerAt - extension keeps the sum from
    // overflowing.
    const std::int64_t extension = uint32At(file, footerAt);
    if (extension < TGADecoder::headerSize || extension > footerAt || extensionSize > footerAt - extension)
        return std::nullopt;
    // The area's first field is its own size; a smaller area has no attributes-type byte.
    if (uint16At(file, extension) < extensionSize) return std::nullopt;
    return file[static_cast<std::size_t>(extension + attributesTypeOffset)];
}

// Places pixels in file order: rows from the bottom unless the descriptor says top first, columns from the
// left unless it says right first.
class PixelSink {
public:
    // Expects exactly width × height calls to put; after the last pixel it starts no new row.
    PixelSink(QImage& image, std::uint8_t descriptor)
        : image_(image), width_(image.width()), height_(image.height()), topFirst_(descriptor & 0x20),
          rightFirst_(descriptor & 0x10) {
        startRow();
    }

    void put(const RGBA& color) {
        // In a right-first file the first pixel of each row lands in the last column.
        const int x = rightFirst_ ? width_ - 1 - column_ : column_;
        std::memcpy(row_ + 4 * x, color.data(), 4);
        if (++column_ == width_) {
            column_ = 0;
            ++rowIndex_;
            if (rowIndex_ < height_) startRow();
        }
    }

private:
    void startRow() { row_ = image_.scanLine(topFirst_ ? rowIndex_ : height_ - 1 - rowIndex_); }

    QImage& image_;
    int width_;
    int height_;
    bool topFirst_;
    bool rightFirst_;
    int column_ = 0;
    int rowIndex_ = 0;
    std::uint8_t* row_ = nullptr;
};

} // namespace

std::int64_t TGADecoder::Header::colorMapBytes() const {
    // Only a type-1 map takes space; 256 entries of 24 bits take 768 bytes.
    return colorMapType == 1 ? colorMapLength * bytesPerPixel(colorMapEntrySize) : 0;
}

std::int64_t TGADecoder::Header::maxEncodedSize() const {
    // A run-length stream at its worst spends one packet byte on every pixel.
    const std::int64_t perPixel = bytesPerPixel(pixelDepth) + (isRunLengthEncoded() ? 1 : 0);
    // A 2 × 2 run-length image of 32 bits with no identifier or map needs at most 18 + 4 × (4 + 1)
    // = 38 bytes.
    return headerSize + idLength + colorMapBytes() + width * height * perPixel;
}

std::optional<TGADecoder::Header> TGADecoder::header(Bytes bytes) {
    if (static_cast<std::int64_t>(bytes.size()) < headerSize) return std::nullopt;
    Header h;
    h.idLength = bytes[0];
    h.colorMapType = bytes[1];
    h.imageType = bytes[2];
    h.colorMapFirst = uint16At(bytes, 3);
    h.colorMapLength = uint16At(bytes, 5);
    h.colorMapEntrySize = bytes[7];
    h.width = uint16At(bytes, 12);
    h.height = uint16At(bytes, 14);
    h.pixelDepth = bytes[16];
    h.descriptor = bytes[17];

    if (h.colorMapType > 1 || h.width == 0 || h.height == 0) return std::nullopt;
    // Interleaved rows (descriptor bits 6 and 7) went out with the first version of the format.
    if (h.descriptor & 0xC0) return std::nullopt;
    // A colour map must have a size we can step over, even where the pixels don't use it.
    if (h.colorMapType == 1 && !isColorDepth(h.colorMapEntrySize)) return std::nullopt;
    // Types 1 and 9 are colour-mapped, 2 and 10 true-colour, 3 and 11 grey; the second of each
    // pair is run-length encoded, which is why isRunLengthEncoded tests for 9 or more.
    switch (h.imageType) {
    case 1:
    case 9:
        // Mapped pixels are 8- or 16-bit indices into a non-empty map.
        if (h.colorMapType != 1 || h.colorMapLength == 0) return std::nullopt;
        if (h.pixelDepth != 8 && h.pixelDepth != 16) return std::nullopt;
        break;
    case 2:
    case 10:
        if (!isColorDepth(h.pixelDepth)) return std::nullopt;
        break;
    case 3:
    case 11:
        if (h.pixelDepth != 8 && h.pixelDepth != 16) return std::nullopt;
        break;
    default:
        return std::nullopt;
    }
    return h;
}

bool TGADecoder::hasFooter(Bytes tail) {
    if (static_cast<std::int64_t>(tail.size()) < footerSize) return false;
    return std::equal(footerSignature.begin(), footerSignature.end(), tail.end() - footerSignature.size());
}

bool TGADecoder::looksLikeTGA(const Header& header, std::int64_t fileSize, bool footer) {
    if (footer) return true;
    // These are the bytes before the pixels: header, identifier and colour map.
    const std::int64_t before = headerSize + header.idLength + header.colorMapBytes();
    const std::int64_t perPixel = bytesPerPixel(header.pixelDepth);
    const std::int64_t pixels = header.width * header.height;
    // The fewest bytes the pixels can take. Raw data needs one value per pixel; run-length data
    // needs one packet per 128 pixels, each a count byte plus one value. For example, 300 pixels
    // of 24 bits need 900 raw bytes, or 3 × 4 = 12 encoded.
    const std::int64_t least = header.isRunLengthEncoded()
                                   ? (pixels + packetPixels - 1) / packetPixels * (1 + perPixel)
                                   : pixels * perPixel;
    // Checking before <= fileSize first keeps the subtraction from going negative.
    return before <= fileSize && least <= fileSize - before;
}

std::optional<QImage> TGADecoder::decode(Bytes file) {
    const auto h = header(file);
    if (!h) return std::nullopt;
    const auto size = static_cast<std::int64_t>(file.size());
    std::int64_t pos = headerSize + h->idLength;
    // The first test keeps size - pos non-negative before the colour map is measured against it.
    if (pos > size || h->colorMapBytes() > size - pos) return std::nullopt;

    const bool mapped = h->imageType == 1 || h->imageType == 9;
    const bool grey = h->imageType == 3 || h->imageType == 11;
    std::vector<RGBA> colorMap;
    if (mapped) {
        const std::int64_t entryBytes = bytesPerPixel(h->colorMapEntrySize);
        colorMap.reserve(h->colorMapLength);
        // Entries are read with the true-colour layouts, never as grey; the check above keeps
        // every entry inside the file.
        for (std::int64_t i = 0; i < h->colorMapLength; ++i)
            colorMap.push_back(colorAt(file.data() + pos + i * entryBytes, h->colorMapEntrySize, false));
    }
    pos += h->colorMapBytes();

    const std::int64_t pixelBytes = bytesPerPixel(h->pixelDepth);
    // Both sides come from 16-bit fields, so the count is at most 65535 × 65535 and fits in 64
    // bits.
    const std::int64_t pixelCount = h->width * h->height;
    // Refuse before allocating when the file is too short for the image, however well it compresses.
    if (!looksLikeTGA(*h, size, false)) return std::nullopt;

    // Filled with straight alpha; a null image means the allocation failed.
    QImage image(static_cast<int>(h->width), static_cast<int>(h->height), QImage::Format_RGBA8888);
    if (image.isNull()) return std::nullopt;

    PixelSink sink(image, h->descriptor);
    bool badIndex = false;
    const auto colorOf = [&](const std::uint8_t* p) -> RGBA {
        if (!mapped) return colorAt(p, h->pixelDepth, grey);
        const int index = h->pixelDepth == 16 ? p[0] | p[1] << 8 : p[0];
        // Indices count from colorMapFirst: with a first entry of 16, index 20 picks entry 4 and
        // index 10 is out of range.
        const int entry = index - h->colorMapFirst;
        if (entry < 0 || entry >= static_cast<int>(colorMap.size())) {
            // A bad index is recorded and painted clear so decoding can continue; the decode then
            // fails once the pixels are done.
            badIndex = true;
            return {0, 0, 0, 0};
        }
        return colorMap[static_cast<std::size_t>(entry)];
    };

    std::int64_t done = 0;
    if (!h->isRunLengthEncoded()) {
        // This loop needs no bounds check per pixel, because looksLikeTGA has confirmed that
        // pixelCount × pixelBytes bytes follow pos.
        for (; done < pixelCount; ++done, pos += pixelBytes)
            sink.put(colorOf(file.data() + pos));
    } else {
        while (done < pixelCount) {
            if (pos >= size) return std::nullopt;
            // The low 7 bits give the count minus one (1 to 128). The high bit marks one value
            // repeated; otherwise that many raw values follow.
            const std::uint8_t packet = file[static_cast<std::size_t>(pos++)];
            // A packet that runs past the last pixel is cut there.
            const std::int64_t count = std::min<std::int64_t>((packet & 0x7F) + 1, pixelCount - done);
            if (packet & 0x80) {
                if (pixelBytes > size - pos) return std::nullopt;
                const RGBA color = colorOf(file.data() + pos);
                pos += pixelBytes;
                for (std::int64_t i = 0; i < count; ++i)
                    sink.put(color);
            } else {
                // Dividing instead of multiplying count by pixelBytes keeps the test from
                // overflowing.
                if (count > (size - pos) / pixelBytes) return std::nullopt;
                for (std::int64_t i = 0; i < count; ++i, pos += pixelBytes)
                    sink.put(colorOf(file.data() + pos));
            }
            done += count;
        }
    }
    if (badIndex) return std::nullopt;

    // Which alpha to believe: the extension area's attributes type when the file has one; otherwise an
    // 8-bit alpha channel, and the 1-bit attribute only when the descriptor counts it as alpha. Writers
    // that leave every alpha at 0 meant an opaque picture.
    const AlphaBits bits = alphaBitsOf(mapped ? h->colorMapEntrySize : h->pixelDepth, grey);
    const auto attributes = attributesType(file);
    bool useAlpha = bits != AlphaBits::none;
    bool premultiplied = false;
    bool trustZeroAlpha = false;
    // Attributes types 3 and 4 keep whatever alpha the depth provides, and 0 to 2 drop it; values
    // above 4 fall through as if the file had no extension area.
    if (attributes && *attributes <= 4) {
        useAlpha = useAlpha && *attributes >= 3;
        premultiplied = *attributes == 4;
        trustZeroAlpha = true;
    } else if (bits == AlphaBits::one) {
        // The descriptor's low 4 bits count the alpha bits; 0 means the attribute bit is not
        // alpha.
        useAlpha = (h->descriptor & 0x0F) >= 1;
    }

    const auto forEachPixel = [&](auto&& body) {
        for (int y = 0; y < image.height(); ++y) {
            std::uint8_t* row = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x)
                body(row + 4 * x);
        }
    };
    // Without an attributes type, an image whose alpha bytes are all 0 is made opaque.
    if (useAlpha && !trustZeroAlpha) {
        bool anyAlpha = false;
        forEachPixel([&](std::uint8_t* p) { anyAlpha = anyAlpha || p[3] != 0; });
        useAlpha = anyAlpha;
    }
    if (!useAlpha) {
        forEachPixel([](std::uint8_t* p) { p[3] = 255; });
    } else if (premultiplied) {
        // Relabels the format without touching the bytes, since the stored colours already include
        // the alpha.
        image.reinterpretAsFormat(QImage::Format_RGBA8888_Premultiplied);
    }
    return image;
}

} // namespace texelforgekit
