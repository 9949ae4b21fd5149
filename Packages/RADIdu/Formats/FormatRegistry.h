#pragma once
// Recognises a file by its first bytes, hands it to the right container format and detects its game;
// refuses known foreign signatures by name; writes a container through the format its formatID names.
// Reads and writes throw WADError (writes to a path also std::filesystem::filesystem_error).

#include "RADIdu/Formats/TextureContainerFormat.h"

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace radidu {

class FormatRegistry {
public:
    using FormatPointer = std::shared_ptr<const TextureContainerFormat>;
    using Bytes = std::vector<std::uint8_t>;

    struct KnownSignature {
        std::vector<std::uint8_t> magic;
        std::string name;
        KnownSignature(std::string_view magicText, std::string displayName)
            : magic(magicText.begin(), magicText.end()), name(std::move(displayName)) {}
    };

    struct Detection {
        struct Supported {
            FormatPointer format;
        };
        struct Unsupported {
            std::string name;
        };
        struct Unknown {};
        std::variant<Supported, Unsupported, Unknown> value;
    };

    FormatRegistry(std::vector<FormatPointer> formats, std::vector<KnownSignature> knownUnsupported);

    // WAD2, WAD3; refuses Doom's IWAD and PWAD and Quake's PAK archives.
    static const FormatRegistry& standard();

    const std::vector<FormatPointer>& formats() const { return formats_; }
    const std::vector<KnownSignature>& knownUnsupported() const { return knownUnsupported_; }

    Detection detect(std::span<const std::uint8_t> data) const;

    // Reads with every game's tolerated lump types, then replaces the game by the detected one.
    TextureContainer read(Bytes data) const;
    TextureContainer read(ByteBuffer data) const;
    TextureDirectory readDirectory(Bytes data) const;
    TextureDirectory readDirectory(ByteBuffer data) const;
    // The same over a source that reads its file on demand (FileSource::open): the header, the directory
    // and the texture headers, no pixels, though the game detection may sample some. Equal facts, game and
    // errors; a file that changes meanwhile throws WADError::unreadable.
    TextureDirectory readDirectory(const std::shared_ptr<FileSource>& source) const;
    // Reads for the named game (an unknown id reads as the first game's rules); no detection.
    TextureContainer read(Bytes data, const std::string& gameProfileID) const;
    TextureDirectory readDirectory(Bytes data, const std::string& gameProfileID) const;

    FormatPointer format(const std::string& id) const;
    Bytes write(const TextureContainer& container) const;
    void write(const TextureContainer& container, const std::filesystem::path& path) const;

private:
    FormatPointer supportedFormat(std::span<const std::uint8_t> data) const;
    FormatPointer writer(const TextureContainer& container) const;

    std::vector<FormatPointer> formats_;
    std::vector<KnownSignature> knownUnsupported_;
};

} // namespace radidu
