#pragma once
// Compiled maps made in code, for the map tests and the fuzzers' seeds: a header of the given kind, then
// the given lumps one after another.

#include "RADIdu/Formats/BSP/MapTextures.h"
#include "WADFixtures.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace radidu::testing::BSP {

using Bytes = std::vector<std::uint8_t>;
using MapTextures::Format;

inline std::array<std::uint8_t, 4> magicOf(Format format) {
    switch (format) {
    case Format::bsp29:
        return {0x1D, 0, 0, 0};
    case Format::bsp2:
        return {'B', 'S', 'P', '2'};
    case Format::bsp2Precursor:
        return {'2', 'P', 'S', 'B'};
    case Format::bsp30:
        return {0x1E, 0, 0, 0};
    }
    return {};
}

inline void setInt32(Bytes& bytes, std::size_t at, std::int32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

// A compiled map: the header, then the given lumps one after another in index order.
inline Bytes bspFile(Format format, const std::map<int, Bytes>& lumps) {
    const auto magic = magicOf(format);
    Bytes out(magic.begin(), magic.end());
    out.resize(static_cast<std::size_t>(MapTextures::headerSize));
    for (const auto& [index, data] : lumps) {
        const auto at = 4 + 8 * static_cast<std::size_t>(index);
        setInt32(out, at, static_cast<std::int32_t>(out.size()));
        setInt32(out, at + 4, static_cast<std::int32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

// A slot of the texture directory: the offset of one of the lump's textures, or a raw value.
struct Slot {
    std::optional<std::size_t> texture;
    std::int32_t raw = 0;
};
inline Slot to(std::size_t texture) {
    return {texture, 0};
}
inline Slot raw(std::int32_t offset) {
    return {std::nullopt, offset};
}

// The count, the slots, then the textures one after another.
inline Bytes textureLump(const std::vector<Slot>& slots, const std::vector<Bytes>& textures) {
    std::vector<std::int32_t> starts;
    std::int64_t at = 4 + 4 * static_cast<std::int64_t>(slots.size());
    for (const auto& t : textures) {
        starts.push_back(static_cast<std::int32_t>(at));
        at += static_cast<std::int64_t>(t.size());
    }
    Bytes out;
    putU32(out, static_cast<std::uint32_t>(slots.size()));
    for (const auto& slot : slots)
        putU32(out, static_cast<std::uint32_t>(slot.texture ? starts[*slot.texture] : slot.raw));
    for (const auto& t : textures)
        out.insert(out.end(), t.begin(), t.end());
    return out;
}

// A texture header whose pixels the map leaves to a WAD.
inline Bytes referencedTexture(const std::string& name, std::uint32_t width = 16, std::uint32_t height = 16) {
    Bytes out;
    const auto field = nameField(name);
    out.insert(out.end(), field.begin(), field.end());
    putU32(out, width);
    putU32(out, height);
    for (int i = 0; i < 4; ++i)
        putU32(out, 0);
    return out;
}

// The entities' text as compilers leave it, ended by a byte 0.
inline Bytes entities(const std::string& text) {
    Bytes out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

} // namespace radidu::testing::BSP
