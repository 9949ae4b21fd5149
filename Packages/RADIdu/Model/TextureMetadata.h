#pragma once
// Extra per-texture fields a format might carry. No reader of ours fills them in, but they take part in
// equality and facts, and changing them drops a lump's kept directory entry like any content change.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace radidu {

struct TextureMetadata {
    std::optional<std::uint32_t> flags;
    std::optional<std::uint32_t> contents;
    std::optional<std::int32_t> value;
    std::optional<std::string> nextFrame;
    std::optional<std::string> storedName;
    std::optional<std::vector<std::uint8_t>> raw;

    bool operator==(const TextureMetadata&) const = default;
};

} // namespace radidu
