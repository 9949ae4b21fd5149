#pragma once
// The container layout WAD2 and WAD3 share: a 12-byte header, the lumps, and a directory of 32-byte
// entries. Reads check every count and offset against the file; writes repack the lumps from offset 12,
// each on a multiple of 4, with the directory last. Throws WADError.

#include "RADIdu/Binary/FileSource.h"
#include "RADIdu/Formats/TextureContainerFormat.h"
#include "RADIdu/Model/OriginalEntry.h"
#include "RADIdu/Model/TextureContainer.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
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
    std::span<const std::uint8_t> bytes; // a view of the file's bytes for the lump
};

// What a format hands the writer.
struct Layout {
    std::array<std::uint8_t, 4> magic;
    std::string formatID;
    std::function<std::int64_t(const Lump&)> size;
    std::function<EncodedLump(const Lump&)> encode;
};

std::vector<DirectoryEntry> directory(std::span<const std::uint8_t> data, const std::array<std::uint8_t, 4>& magic,
                                      const std::string& formatID, const std::shared_ptr<FileSource>& source);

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
TextureContainer read(std::vector<std::uint8_t> data, const std::array<std::uint8_t, 4>& magic,
                      const std::string& formatID, const std::string& gameProfileID, const Classifier& classify);
TextureDirectory readDirectory(std::vector<std::uint8_t> data, const std::array<std::uint8_t, 4>& magic,
                               const std::string& formatID, const std::string& gameProfileID,
                               const Classifier& classify);

bool startsWith(std::span<const std::uint8_t> data, const std::array<std::uint8_t, 4>& magic);

} // namespace radidu::WADFile
