#pragma once
// The texture WADs of Quake and Hexen II ("wad2"): textures under type 0x44 without palettes; a texture
// found under a type a game tolerates remembers that type until it is repaired. Throws WADError.

#include "RADIdu/Formats/TextureContainerFormat.h"
#include "RADIdu/Formats/WADFile/WADFile.h"

#include <array>
#include <optional>

namespace radidu {

namespace WAD2LumpType {
constexpr std::uint8_t palette = 0x40;
constexpr std::uint8_t qtex = 0x41;
constexpr std::uint8_t qpic = 0x42;
constexpr std::uint8_t sound = 0x43;
constexpr std::uint8_t mipTexture = 0x44;
} // namespace WAD2LumpType

class WAD2Format final : public TextureContainerFormat {
public:
    static constexpr std::array<std::uint8_t, 4> magic = {'W', 'A', 'D', '2'};
    static inline const std::string formatID = "wad2";

    std::string id() const override { return formatID; }
    std::string displayName() const override { return "WAD2"; }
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
    void repairStoredTextureType(Lump& lump) const override;

    WADFile::Layout layout() const;

    // The size a picture lump declares, when its bytes hold it (shared with WAD3).
    static std::optional<OpaqueLumpKind> pictureSize(const FileSlice& bytes);
};

} // namespace radidu
