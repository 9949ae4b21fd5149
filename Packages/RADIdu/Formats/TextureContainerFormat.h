#pragma once
// The seam between containers and bytes: what one container format (WAD2, WAD3) implements.
// Formats are stateless and may be used from any thread. Readers and writers throw WADError.

#include "RADIdu/Binary/FileSource.h"
#include "RADIdu/Model/Lump.h"
#include "RADIdu/Model/TextureContainer.h"
#include "RADIdu/Model/TextureDirectory.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace radidu {

// What a non-texture lump holds, for the user's information.
struct OpaqueLumpKind {
    struct Picture {
        std::int64_t width, height;
        bool operator==(const Picture&) const = default;
    };
    struct Raw {
        std::int64_t byteCount;
        bool operator==(const Raw&) const = default;
    };
    struct PaletteLump {
        bool operator==(const PaletteLump&) const = default;
    };
    std::variant<Picture, Raw, PaletteLump> value;

    static OpaqueLumpKind picture(std::int64_t w, std::int64_t h) { return {Picture{w, h}}; }
    static OpaqueLumpKind raw(std::int64_t byteCount) { return {Raw{byteCount}}; }
    static OpaqueLumpKind palette() { return {PaletteLump{}}; }
    bool operator==(const OpaqueLumpKind&) const = default;
};

struct ReadOptions {
    // Lump types besides the format's own under which a lump in standard layout is still a texture.
    std::set<std::uint8_t> toleratedTextureLumpTypes;
    bool operator==(const ReadOptions&) const = default;
};

struct EncodedLump {
    std::uint8_t type;
    std::vector<std::uint8_t> bytes;
};

class TextureContainerFormat {
public:
    using Bytes = std::vector<std::uint8_t>;
    virtual ~TextureContainerFormat() = default;

    virtual std::string id() const = 0;
    virtual std::string displayName() const = 0;
    virtual bool matches(std::span<const std::uint8_t> data) const = 0;

    // Reads a whole file; the lumps keep their bytes in one pending byte source over `data`.
    virtual TextureContainer read(Bytes data, const std::string& gameProfileID, const ReadOptions& options) const = 0;
    // The same from a buffer (a file read into memory that was never filled first). By default its bytes
    // are copied into a vector.
    virtual TextureContainer read(ByteBuffer data, const std::string& gameProfileID,
                                  const ReadOptions& options) const;
    // Only what a listing needs: facts, byte counts, and decoders for the lumps.
    virtual TextureDirectory readDirectory(Bytes data, const std::string& gameProfileID,
                                           const ReadOptions& options) const;
    // The same from a buffer, its bytes kept as they are. By default they are copied into a vector.
    virtual TextureDirectory readDirectory(ByteBuffer data, const std::string& gameProfileID,
                                           const ReadOptions& options) const;
    // The same from a source that reads its file on demand, reading no more than a listing needs; the lumps
    // read their bytes from the source when asked. By default the whole file is read first.
    virtual TextureDirectory readDirectory(const std::shared_ptr<FileSource>& source,
                                           const std::string& gameProfileID, const ReadOptions& options) const;

    // The same with the tolerated lump types of the game with this id in the standard registry (its first
    // game when none has the id); the id is kept as given and no game is detected.
    TextureContainer read(Bytes data, const std::string& gameProfileID) const;
    TextureDirectory readDirectory(Bytes data, const std::string& gameProfileID) const;

    virtual Bytes write(const TextureContainer& container) const = 0;
    // Also throws std::filesystem::filesystem_error for the file's own errors.
    virtual void write(const TextureContainer& container, const std::filesystem::path& path) const;

    virtual OpaqueLumpKind describeOpaque(std::uint8_t type, const FileSlice& bytes) const;
    virtual std::int64_t mipLevels() const = 0;
    // The bytes the lump occupies in a file of this format, without padding.
    virtual std::int64_t encodedSize(const Lump& lump) const = 0;
    // One lump as type and bytes, for transfers between windows and programs.
    virtual EncodedLump encodeLump(const Lump& lump) const = 0;
    // The inverse of encodeLump for outside bytes; never fails (bytes that are no texture become opaque).
    virtual Lump decodeLump(const std::string& name, std::uint8_t type, Bytes bytes) const = 0;
    virtual std::int64_t fileSize(const TextureContainer& container) const = 0;
    // Makes a texture stored under a tolerated type be written under the format's texture type from now on.
    virtual void repairStoredTextureType(Lump& lump) const = 0;
};

} // namespace radidu
