#pragma once
// The directory entry a lump was read with, kept so that an untouched lump is written back byte for byte.
// `header` holds the entry's 24 bytes from its size field on: size, type, compression, pad1, pad2, name;
// held in place, so that copying a lump (windows keep several copies of every lump) allocates nothing for
// it.

#include "RADIdu/Binary/FileSource.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace radidu {

struct OriginalEntry {
    using Header = std::array<std::uint8_t, 24>;

    std::string formatID;
    Header header;
    FileSlice slice;

    OriginalEntry(std::string format, const Header& entryHeader, FileSlice lumpSlice)
        : formatID(std::move(format)), header(entryHeader), slice(std::move(lumpSlice)) {}
    // Precondition: exactly 24 header bytes.
    OriginalEntry(std::string format, std::span<const std::uint8_t> entryHeader, FileSlice lumpSlice);

    // Assembles the header from a WAD directory entry's fields; `size` is written back with its bit pattern.
    static OriginalEntry wad(std::span<const std::uint8_t> nameField, std::uint8_t type, std::uint8_t compression,
                             std::uint8_t pad1, std::uint8_t pad2, std::uint32_t size, FileSlice slice,
                             std::string formatID);

    std::int64_t byteCount() const { return slice.count(); }
    // Throws WADError::unreadable(name) when the file can no longer be read.
    std::vector<std::uint8_t> bytes(const std::string& name) const { return slice.data(name); }

    std::uint8_t type() const { return header.size() > 4 ? header[4] : 0; }
    std::uint8_t compression() const { return header.size() > 5 ? header[5] : 0; }

    bool operator==(const OriginalEntry& other) const {
        return formatID == other.formatID && header == other.header && slice == other.slice;
    }
};

} // namespace radidu
