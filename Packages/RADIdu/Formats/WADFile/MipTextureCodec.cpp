#include "RADIdu/Formats/WADFile/MipTextureCodec.h"

#include "RADIdu/Binary/ByteReader.h"
#include "RADIdu/Binary/ByteWriter.h"
#include "RADIdu/Formats/WADError.h"

#include <algorithm>

namespace radidu::MipTextureCodec {

namespace {

std::int64_t levelBytes(std::int64_t width, std::int64_t height, int level) {
    return (width >> level) * (height >> level);
}

std::size_t levelCount(const MipTexture& texture) { return std::min<std::size_t>(texture.mips.size(), 4); }

} // namespace

std::optional<Layout> layout(std::span<const std::uint8_t> bytes) {
    try {
        const ByteReader reader(bytes);
        Layout result{reader.uint32(16), reader.uint32(20), {}};
        if (result.width < 1 || result.width > maximumSide || result.height < 1 || result.height > maximumSide)
            return std::nullopt;
        for (int i = 0; i < 4; ++i) {
            const std::int64_t offset = reader.uint32(24 + 4 * i);
            if (offset < headerSize) return std::nullopt;
            reader.checkRange(offset, levelBytes(result.width, result.height, i));
            result.offsets[static_cast<std::size_t>(i)] = offset;
        }
        return result;
    } catch (const WADError&) {
        return std::nullopt;
    }
}

bool hasStandardLayout(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < static_cast<std::size_t>(headerSize)) return false;
    const ByteReader reader(bytes);
    const std::int64_t width = reader.uint32(16), height = reader.uint32(20);
    if (width < 1 || width > maximumSide || height < 1 || height > maximumSide) return false;
    std::int64_t expected = headerSize;
    for (int i = 0; i < 4; ++i) {
        if (reader.uint32(24 + 4 * i) != expected) return false;
        expected += levelBytes(width, height, i);
    }
    return reader.count() == expected;
}

MipTexture stored(const Layout& layout, const FileSlice& slice) {
    std::vector<IndexedImage> mips;
    mips.reserve(4);
    for (int i = 0; i < 4; ++i) {
        const std::int64_t w = layout.width >> i, h = layout.height >> i;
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
        if (!ok) throw WADError::unreadable(name);
    }
    return writer.take();
}

} // namespace radidu::MipTextureCodec
