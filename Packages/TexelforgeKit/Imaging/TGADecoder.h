#pragma once
// Truevision TGA pictures, which Qt reads only in part: uncompressed and run-length-encoded colour-mapped,
// true-colour and grey images of 8, 15, 16, 24 and 32 bits, either origin, with or without the version 2
// footer. Every size and count is checked against the bytes at hand; a damaged file gives none. Throws
// nothing.

#include <QImage>

#include <cstdint>
#include <optional>
#include <span>

namespace texelforgekit {

class TGADecoder {
public:
    static constexpr std::int64_t headerSize = 18;

    struct Header {
        std::uint8_t idLength = 0;
        std::uint8_t colorMapType = 0;
        std::uint8_t imageType = 0;
        std::uint16_t colorMapFirst = 0;
        std::uint16_t colorMapLength = 0;
        std::uint8_t colorMapEntrySize = 0;
        std::int64_t width = 0;
        std::int64_t height = 0;
        std::uint8_t pixelDepth = 0;
        std::uint8_t descriptor = 0;

        bool isRunLengthEncoded() const { return imageType >= 9; }
        // Bytes of the colour map that follows the image identifier (0 when there is none).
        std::int64_t colorMapBytes() const;
        // The most bytes a well-formed file with this header needs before its footer: enough to read of a
        // file that claims to be larger.
        std::int64_t maxEncodedSize() const;
    };

    // The header at the start of `bytes` when its fields describe an image this decoder reads; none
    // otherwise (too short, unknown type, impossible depth, a side of 0).
    static std::optional<Header> header(std::span<const std::uint8_t> bytes);

    // Whether `tail`, the last bytes of a file, is the version 2 footer.
    static bool hasFooter(std::span<const std::uint8_t> tail);
    // Whether a file of `fileSize` bytes that starts with `header` looks like a TGA picture: it has the
    // footer, or enough bytes for the image the header describes. TGA has no signature, so this is for
    // content that no other reader claimed.
    static bool looksLikeTGA(const Header& header, std::int64_t fileSize, bool footer);

    // The picture of a whole file as RGBA (Format_RGBA8888, or its premultiplied form when the file says
    // its alpha is premultiplied); none when the file is damaged or the image cannot be allocated. Callers
    // bound the size first: the decoded image takes 4 × width × height bytes.
    static std::optional<QImage> decode(std::span<const std::uint8_t> bytes);
};

} // namespace texelforgekit
