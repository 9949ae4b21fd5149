#pragma once
// Hand-made WAD files for tests: lumps laid out exactly as given, with odd gaps and raw entry fields.

#include <array>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace radidu::testing {

inline void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}
inline void putU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline std::array<std::uint8_t, 16> nameField(const std::string& name) {
    std::array<std::uint8_t, 16> field{};
    std::memcpy(field.data(), name.data(), std::min<std::size_t>(name.size(), 16));
    return field;
}

// A mip texture lump in standard layout; pixel values follow a pattern from `seed`.
inline std::vector<std::uint8_t> mipLump(const std::string& name, std::uint32_t width, std::uint32_t height,
                                         std::uint8_t seed = 1) {
    std::vector<std::uint8_t> out;
    const auto field = nameField(name);
    out.insert(out.end(), field.begin(), field.end());
    putU32(out, width);
    putU32(out, height);
    std::uint32_t offset = 40;
    for (int i = 0; i < 4; ++i) {
        putU32(out, offset);
        offset += (width >> i) * (height >> i);
    }
    for (std::uint32_t i = 40; i < offset; ++i) out.push_back(static_cast<std::uint8_t>(i * 7 + seed));
    return out;
}

// A WAD3 texture lump: levels, colour count, 768 colour bytes, two bytes 0.
inline std::vector<std::uint8_t> wad3Lump(const std::string& name, std::uint32_t width, std::uint32_t height,
                                          std::uint8_t seed = 1, std::uint16_t count = 256) {
    auto out = mipLump(name, width, height, seed);
    putU16(out, count);
    for (int i = 0; i < 768; ++i) out.push_back(static_cast<std::uint8_t>(i + seed));
    putU16(out, 0);
    return out;
}

struct RawEntry {
    std::array<std::uint8_t, 16> name{};
    std::uint8_t type = 0x44;
    std::uint8_t compression = 0;
    std::uint8_t pad1 = 0;
    std::uint8_t pad2 = 0;
    std::vector<std::uint8_t> data;
    std::uint32_t gapBefore = 0;                 // bytes of junk before the lump
    std::optional<std::uint32_t> statedSize;     // the entry's size field, when not the data's length
};

inline RawEntry rawEntry(const std::string& name, std::vector<std::uint8_t> data, std::uint8_t type = 0x44,
                         std::uint8_t compression = 0) {
    RawEntry e;
    e.name = nameField(name);
    e.type = type;
    e.compression = compression;
    e.data = std::move(data);
    return e;
}

// Header, then each lump after its gap, then the directory (optionally with junk before it).
inline std::vector<std::uint8_t> wadFile(const char* magic, const std::vector<RawEntry>& entries,
                                         std::uint32_t gapBeforeDirectory = 0) {
    std::vector<std::uint8_t> out(magic, magic + 4);
    putU32(out, static_cast<std::uint32_t>(entries.size()));
    putU32(out, 0); // directory offset, patched below
    std::vector<std::uint32_t> offsets;
    for (const auto& e : entries) {
        out.insert(out.end(), e.gapBefore, 0xCC);
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    out.insert(out.end(), gapBeforeDirectory, 0xDD);
    const auto directory = static_cast<std::uint32_t>(out.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        putU32(out, offsets[i]);
        putU32(out, static_cast<std::uint32_t>(e.data.size()));
        putU32(out, e.statedSize.value_or(static_cast<std::uint32_t>(e.data.size())));
        out.insert(out.end(), {e.type, e.compression, e.pad1, e.pad2});
        out.insert(out.end(), e.name.begin(), e.name.end());
    }
    for (int i = 0; i < 4; ++i) out[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(directory >> (8 * i));
    return out;
}

} // namespace radidu::testing
