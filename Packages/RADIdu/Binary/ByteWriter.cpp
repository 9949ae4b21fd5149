/*
 * Appends values low byte first and writes fixed-width Latin-1 name fields; the vector only ever
 * grows.
 */
#include "RADIdu/Binary/ByteWriter.h"

#include "RADIdu/Binary/Latin1.h"

namespace radidu {

void ByteWriter::uint16(std::uint16_t v) {
    data_.push_back(static_cast<std::uint8_t>(v));
    data_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::uint32(std::uint32_t v) {
    data_.push_back(static_cast<std::uint8_t>(v));
    data_.push_back(static_cast<std::uint8_t>(v >> 8));
    data_.push_back(static_cast<std::uint8_t>(v >> 16));
    data_.push_back(static_cast<std::uint8_t>(v >> 24));
}

void ByteWriter::string(std::string_view text, std::int64_t fieldLength) {
    // A field of zero or fewer bytes writes nothing, not even the closing 0.
    if (fieldLength <= 0) return;
    const auto field = static_cast<std::size_t>(fieldLength);
    std::size_t written = 0;
    for (const char32_t c : unicodeScalars(text)) {
        // Stops one byte short of the field, so the padding below adds at least one 0. With
        // fieldLength 4 and the text "abcdef", this writes "abc" and then one 0.
        if (written + 1 >= field) break;
        data_.push_back(c < 256 ? static_cast<std::uint8_t>(c) : std::uint8_t{'?'});
        ++written;
    }
    data_.resize(data_.size() + (field - written), 0);
}

} // namespace radidu
