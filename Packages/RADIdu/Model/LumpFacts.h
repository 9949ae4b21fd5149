#pragma once
// The cheap summary of a lump that lists, previews and validation work from; built without reading pixels.

#include "RADIdu/Model/TextureMetadata.h"
#include "RADIdu/Model/UUID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace radidu {

struct TextureSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const TextureSize&) const = default;
};

struct LumpFacts {
    UUID id;
    std::string name;
    std::optional<TextureSize> textureSize; // present exactly for mip textures
    std::optional<std::uint8_t> storedTextureType;
    LumpMetadata metadata;

    bool isTexture() const { return textureSize.has_value(); }
    bool operator==(const LumpFacts&) const = default;
};

} // namespace radidu
