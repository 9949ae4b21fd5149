#include "RADIdu/Model/OriginalEntry.h"

namespace radidu {

OriginalEntry OriginalEntry::wad(std::span<const std::uint8_t> nameField, std::uint8_t type,
                                 std::uint8_t compression, std::uint8_t pad1, std::uint8_t pad2, std::uint32_t size,
                                 FileSlice slice, std::string formatID) {
    std::vector<std::uint8_t> header;
    header.reserve(24);
    for (int shift = 0; shift < 32; shift += 8) header.push_back(static_cast<std::uint8_t>(size >> shift));
    header.insert(header.end(), {type, compression, pad1, pad2});
    header.insert(header.end(), nameField.begin(), nameField.end());
    return OriginalEntry(std::move(formatID), std::move(header), std::move(slice));
}

} // namespace radidu
