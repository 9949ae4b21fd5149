/*
 * Builds the 24-byte header an entry is kept with, either copied from given bytes or assembled
 * from a WAD directory entry's fields.
 */
#include "RADIdu/Model/OriginalEntry.h"

#include "RADIdu/Model/Precondition.h"

#include <algorithm>

namespace radidu {

OriginalEntry::OriginalEntry(std::string format, std::span<const std::uint8_t> entryHeader, FileSlice lumpSlice)
    : formatID(std::move(format)), header{}, slice(std::move(lumpSlice)) {
    // This is checked before the copy, so no more than 24 bytes are ever written into header.
    precondition(entryHeader.size() == header.size(), "a directory entry's kept header holds 24 bytes");
    std::copy(entryHeader.begin(), entryHeader.end(), header.begin());
}

OriginalEntry OriginalEntry::wad(std::span<const std::uint8_t> nameField, std::uint8_t type,
                                 std::uint8_t compression, std::uint8_t pad1, std::uint8_t pad2, std::uint32_t size,
                                 FileSlice slice, std::string formatID) {
    Header header{};
    // Size goes in little-endian: 0x00000102 becomes 02 01 00 00 in bytes 0 to 3.
    for (std::size_t i = 0; i < 4; ++i) header[i] = static_cast<std::uint8_t>(size >> (8 * i));
    header[4] = type;
    header[5] = compression;
    header[6] = pad1;
    header[7] = pad2;
    // The name fills bytes 8 to 23; a longer field is cut to 16 bytes, and a shorter one leaves
    // the rest zero from header{}.
    std::copy_n(nameField.begin(), std::min<std::size_t>(nameField.size(), 16), header.begin() + 8);
    return OriginalEntry(std::move(formatID), header, std::move(slice));
}

} // namespace radidu
