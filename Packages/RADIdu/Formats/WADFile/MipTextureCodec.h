#pragma once
// The stored form of one texture in WAD2, WAD3 and compiled maps: a 40-byte header (name, width, height,
// four level offsets) and four levels of palette indices. Recognition never throws; only encoding can fail,
// with WADError::unreadable, when a level's file has changed or gone.

#include "RADIdu/Binary/FileSource.h"
#include "RADIdu/Model/MipTexture.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace radidu::MipTextureCodec {

struct Layout {
    std::int64_t width;
    std::int64_t height;
    std::array<std::int64_t, 4> offsets;
    bool operator==(const Layout&) const = default;
};

constexpr std::int64_t headerSize = 40;
constexpr std::int64_t maximumSide = 4096;

std::optional<Layout> layout(std::span<const std::uint8_t> bytes);
bool hasStandardLayout(std::span<const std::uint8_t> bytes);
// The same from the lump's first bytes (at least the header for a match) and its full length, so a
// directory can be read without the pixels.
std::optional<Layout> layout(std::span<const std::uint8_t> head, std::int64_t byteCount);
bool hasStandardLayout(std::span<const std::uint8_t> head, std::int64_t byteCount);
// Levels as slices of the lump's source, read on demand; nothing is read now.
MipTexture stored(const Layout& layout, const FileSlice& slice);
// Levels copied into memory.
std::optional<MipTexture> decode(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> encode(const MipTexture& texture, const std::string& name);
// 40 plus the pixel counts of the first four levels: the length encode produces.
std::int64_t encodedSize(const MipTexture& texture);

} // namespace radidu::MipTextureCodec
