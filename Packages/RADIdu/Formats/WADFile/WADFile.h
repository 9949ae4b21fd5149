#pragma once
// The container layout WAD2 and WAD3 share: a 12-byte header, the lumps, and a directory of 32-byte
// entries. Reads check every count and offset against the file; writes repack the lumps from offset 12,
// each on a multiple of 4, with the directory last. Throws WADError.

#include "RADIdu/Binary/FileSource.h"
#include "RADIdu/Formats/TextureContainerFormat.h"
#include "RADIdu/Model/LumpFacts.h"
#include "RADIdu/Model/OriginalEntry.h"
#include "RADIdu/Model/TextureContainer.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace radidu::WADFile {

constexpr std::int64_t headerSize = 12;
constexpr std::int64_t entrySize = 32;
constexpr std::int64_t largestFile = 2147483647;

struct DirectoryEntry {
    std::string name;
    OriginalEntry original;
    // The lump's first bytes, up to a texture header's 40: all a classifier looks at besides the entry.
    // Read from a file only for the lumps a format wants them of; empty for the others.
    std::span<const std::uint8_t> head;
};

// An entry as a format looks at it to tell what its lump is.
struct EntryView {
    const std::string& name;
    std::uint8_t type;
    std::uint8_t compression;
    std::int64_t byteCount;
    std::span<const std::uint8_t> head;
};

// What a format makes of an entry, told without building its lump: the facts a listing shows.
struct LumpShape {
    std::optional<TextureSize> textureSize; // present exactly for textures
    std::optional<std::uint8_t> storedTextureType;
};
// Must agree with the format's classifier on every entry.
using Describer = std::function<LumpShape(const EntryView& entry)>;

// Whether a format wants the head of a lump of this type and compression when it lists a directory.
using HeadFilter = std::function<bool(std::uint8_t type, std::uint8_t compression)>;

// What a format hands the writer.
struct Layout {
    std::array<std::uint8_t, 4> magic;
    std::string formatID;
    std::function<std::int64_t(const Lump&)> size;
    std::function<EncodedLump(const Lump&)> encode;
};

std::int64_t fileSize(const TextureContainer& container, const std::function<std::int64_t(const Lump&)>& size);

// Emits the file in consecutive pieces, in order.
void encode(const TextureContainer& container, const Layout& layout,
            const std::function<void(std::span<const std::uint8_t>)>& emit);

std::vector<std::uint8_t> write(const TextureContainer& container, const Layout& layout);
// Streams the file to `path`, keeping about 1 MiB in memory. Also throws std::filesystem::filesystem_error.
void write(const TextureContainer& container, const Layout& layout, const std::filesystem::path& path);

// The read pipeline both formats follow; `classify` turns one directory entry into a lump (new id given),
// and may move the entry's name and original entry into it.
using Classifier = std::function<Lump(const UUID& id, DirectoryEntry& entry)>;
TextureContainer read(ByteBuffer data, const std::array<std::uint8_t, 4>& magic, const std::string& formatID,
                      const std::string& gameProfileID, const Classifier& classify);
// A listing: each entry's facts from what `describe` makes of it, its lump classified from the kept
// directory bytes and heads whenever the entry is decoded (same id, name, payload and kept entry each time;
// the slices' lineages are new). Heads are kept only of the lumps `wantsHead` picks.
TextureDirectory readDirectory(ByteBuffer data, const std::array<std::uint8_t, 4>& magic,
                               const std::string& formatID, const std::string& gameProfileID,
                               const Classifier& classify, const Describer& describe, const HeadFilter& wantsHead);
// The same over a source that reads its file on demand: the header, the directory in one read and the heads
// `wantsHead` picks, in one batch; no pixels. The checks and errors are those of the read from bytes; a
// file that changes meanwhile throws WADError::unreadable. The lumps read their bytes when asked.
TextureDirectory readDirectory(const std::shared_ptr<FileSource>& source, const std::array<std::uint8_t, 4>& magic,
                               const std::string& formatID, const std::string& gameProfileID,
                               const Classifier& classify, const Describer& describe, const HeadFilter& wantsHead);

bool startsWith(std::span<const std::uint8_t> data, const std::array<std::uint8_t, 4>& magic);

// A run of a file's bytes.
struct Extent {
    std::int64_t offset = 0;
    std::int64_t count = 0;
    bool operator==(const Extent&) const = default;
};
// Where the directory lies, by the file's first bytes (at least 12; the signature is not looked at) and
// its size; none when they are no sound header, and reading then fails on the header alone.
std::optional<Extent> directoryExtent(std::span<const std::uint8_t> header, std::int64_t size);
// The lumps the directory's bytes name inside a file of `size` bytes, in offset order, joined where they
// overlap or nearly touch: with the header and the directory, all of the file a read looks at.
std::vector<Extent> lumpExtents(std::span<const std::uint8_t> directory, std::int64_t size);

} // namespace radidu::WADFile
