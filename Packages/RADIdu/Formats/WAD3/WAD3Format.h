#pragma once
// The texture WADs of Half-Life ("wad3"): textures under type 0x43, each with its own 256-colour palette
// after its levels. Throws WADError.

#include "RADIdu/Formats/TextureContainerFormat.h"
#include "RADIdu/Formats/WADFile/WADFile.h"

#include <array>
#include <optional>

namespace radidu {

namespace WAD3LumpType {
constexpr std::uint8_t qpic = 0x42;
constexpr std::uint8_t mipTexture = 0x43;
constexpr std::uint8_t font = 0x46;
} // namespace WAD3LumpType

class WAD3Format final : public TextureContainerFormat {
public:
    static constexpr std::array<std::uint8_t, 4> magic = {'W', 'A', 'D', '3'};
    static inline const std::string formatID = "wad3";
    // Count, 768 colour bytes and two bytes 0 after the levels.
    static constexpr std::int64_t paletteBlockSize = 772;

    std::string id() const override { return formatID; }
    std::string displayName() const override { return "WAD3"; }
    bool matches(std::span<const std::uint8_t> data) const override { return WADFile::startsWith(data, magic); }
    // Keeps the base's reading shortcuts by game id visible beside the overrides.
    using TextureContainerFormat::read;
    using TextureContainerFormat::readDirectory;

    TextureContainer read(Bytes data, const std::string& gameProfileID, const ReadOptions& options) const override;
    TextureContainer read(ByteBuffer data, const std::string& gameProfileID,
                          const ReadOptions& options) const override;
    TextureDirectory readDirectory(Bytes data, const std::string& gameProfileID,
                                   const ReadOptions& options) const override;
    TextureDirectory readDirectory(ByteBuffer data, const std::string& gameProfileID,
                                   const ReadOptions& options) const override;
    TextureDirectory readDirectory(const std::shared_ptr<FileSource>& source, const std::string& gameProfileID,
                                   const ReadOptions& options) const override;
    Bytes write(const TextureContainer& container) const override;
    void write(const TextureContainer& container, const std::filesystem::path& path) const override;

    OpaqueLumpKind describeOpaque(std::uint8_t type, const FileSlice& bytes) const override;
    std::int64_t mipLevels() const override { return 4; }
    std::int64_t encodedSize(const Lump& lump) const override;
    EncodedLump encodeLump(const Lump& lump) const override;
    Lump decodeLump(const std::string& name, std::uint8_t type, Bytes bytes) const override;
    std::int64_t fileSize(const TextureContainer& container) const override;
    void repairStoredTextureType(Lump&) const override {}

    WADFile::Layout layout() const;

    // A texture wholly in memory with its palette (textures embedded in compiled maps).
    static std::optional<MipTexture> decodeOwned(std::span<const std::uint8_t> bytes);
    // The lump bytes of a texture with its palette (the grey ramp when it has none).
    static Bytes encode(const MipTexture& texture, const std::string& name);
    static const Palette& fallbackPalette();
};

} // namespace radidu
