/*
 * Reads and writes the mip texture form: a header whose width and height sit at bytes 16 and 20
 * and whose four level offsets follow from byte 24, then four levels of indices, each halving both
 * sides. layout checks that every level fits inside the lump. hasStandardLayout further demands
 * that the levels lie back to back right after the header, with nothing after the last. stored and
 * decode turn a layout into a MipTexture, and encode writes the header and levels back.
 */
#include "RADIdu/Formats/WADFile/MipTextureCodec.h"

#include "RADIdu/Binary/ByteReader.h"
#include "RADIdu/Binary/ByteWriter.h"
#include "RADIdu/Formats/WADError.h"

#include <algorithm>

namespace radidu::MipTextureCodec {

namespace {

// Pixels in level `level`: each side is shifted right by the level. Example: 64 by 32 at level 2
// gives 16 * 8 = 128.
std::int64_t levelBytes(std::int64_t width, std::int64_t height, int level) {
    return (width >> level) * (height >> level);
}

// Only the first four levels are ever encoded; any further levels of a texture are left out.
std::size_t levelCount(const MipTexture& texture) { return std::min<std::size_t>(texture.mips.size(), 4); }

} // namespace

std::optional<Layout> layout(std::span<const std::uint8_t> head, std::int64_t byteCount) {
    // With fewer bytes than a header there is no layout, and nothing is thrown.
    if (head.size() < static_cast<std::size_t>(headerSize)) return std::nullopt;
    const ByteReader reader(head.first(static_cast<std::size_t>(headerSize)));
    Layout result{reader.uint32(16), reader.uint32(20), {}};
    if (result.width < 1 || result.width > maximumSide || result.height < 1 || result.height > maximumSide)
        return std::nullopt;
    for (int i = 0; i < 4; ++i) {
        const std::int64_t offset = reader.uint32(24 + 4 * i);
        // offset is at most byteCount before the subtraction, so the difference is never negative.
        // A level starting inside the header or running past the lump's end rejects the whole
        // texture.
        if (offset < headerSize || offset > byteCount ||
            byteCount - offset < levelBytes(result.width, result.height, i))
            return std::nullopt;
        result.offsets[static_cast<std::size_t>(i)] = offset;
    }
    return result;
}

std::optional<Layout> layout(std::span<const std::uint8_t> bytes) {
    return layout(bytes, static_cast<std::int64_t>(bytes.size()));
}

bool hasStandardLayout(std::span<const std::uint8_t> head, std::int64_t byteCount) {
    if (head.size() < static_cast<std::size_t>(headerSize)) return false;
    const ByteReader reader(head.first(static_cast<std::size_t>(headerSize)));
    const std::int64_t width = reader.uint32(16), height = reader.uint32(20);
    if (width < 1 || width > maximumSide || height < 1 || height > maximumSide) return false;
    // Example: 64 by 32 needs offsets 40, 2088, 2600 and 2728, and a length of exactly 2760.
    std::int64_t expected = headerSize;
    for (int i = 0; i < 4; ++i) {
        if (reader.uint32(24 + 4 * i) != expected) return false;
        expected += levelBytes(width, height, i);
    }
    return byteCount == expected;
}

bool hasStandardLayout(std::span<const std::uint8_t> bytes) {
    return hasStandardLayout(bytes, static_cast<std::int64_t>(bytes.size()));
}

MipTexture stored(const Layout& layout, const FileSlice& slice) {
    std::vector<IndexedImage> mips;
    mips.reserve(4);
    for (int i = 0; i < 4; ++i) {
        const std::int64_t w = layout.width >> i, h = layout.height >> i;
        // Each level's slice starts at the lump's own offset in the source plus the level's offset
        // within the lump.
        mips.emplace_back(w, h, PixelStorage::stored(FileSlice(slice.source(), slice.offset() + layout.offsets[static_cast<std::size_t>(i)], w * h)));
    }
    return MipTexture(std::move(mips), std::nullopt);
}

std::optional<MipTexture> decode(std::span<const std::uint8_t> bytes) {
    const auto found = layout(bytes);
    if (!found) return std::nullopt;
    std::vector<IndexedImage> mips;
    mips.reserve(4);
    for (int i = 0; i < 4; ++i) {
        const std::int64_t w = found->width >> i, h = found->height >> i;
        const auto start = bytes.begin() + found->offsets[static_cast<std::size_t>(i)];
        // layout has already checked that every level fits, so these ranges stay inside bytes.
        mips.emplace_back(w, h, std::vector<std::uint8_t>(start, start + w * h));
    }
    return MipTexture(std::move(mips), std::nullopt);
}

std::int64_t encodedSize(const MipTexture& texture) {
    std::int64_t size = headerSize;
    for (std::size_t i = 0; i < levelCount(texture); ++i) size += texture.mips[i].pixelCount();
    return size;
}

std::vector<std::uint8_t> encode(const MipTexture& texture, const std::string& name) {
    ByteWriter writer;
    writer.reserve(static_cast<std::size_t>(encodedSize(texture)));
    writer.string(name, 16);
    writer.uint32(static_cast<std::uint32_t>(texture.width()));
    writer.uint32(static_cast<std::uint32_t>(texture.height()));
    const std::size_t levels = levelCount(texture);
    std::int64_t offset = headerSize;
    // Levels missing from the texture get offset 0 in the header and no bytes after it.
    for (std::size_t i = 0; i < 4; ++i) {
        if (i < levels) {
            writer.uint32(static_cast<std::uint32_t>(offset));
            offset += texture.mips[i].pixelCount();
        } else {
            writer.uint32(0);
        }
    }
    for (std::size_t i = 0; i < levels; ++i) {
        const bool ok = texture.mips[i].withPixels([&](std::span<const std::uint8_t> pixels) { writer.bytes(pixels); });
        // withPixels returns false when a level's pixels cannot be obtained; the error then names
        // the lump being encoded.
        if (!ok) throw WADError::unreadable(name);
    }
    return writer.take();
}

} // namespace radidu::MipTextureCodec
