/*
 * Implements the out-of-line reads. Each one checks its range with checkRange before touching a
 * byte, then decodes little-endian values or returns a view, and a failed check throws.
 */
#include "RADIdu/Binary/ByteReader.h"

#include "RADIdu/Binary/Latin1.h"
#include "RADIdu/Formats/WADError.h"

#include <algorithm>
#include <cstring>

namespace radidu {

void ByteReader::throwTruncated(std::int64_t offset, std::int64_t length) const {
    const std::int64_t n = count();
    // The error reports how many bytes lie at and after the offset, clamped to 0. For offset 10 in
    // an 8-byte buffer this is 0, and a negative offset counts as 0, so all 8 are reported.
    throw WADError::truncated(offset, length, std::max<std::int64_t>(0, n - std::max<std::int64_t>(offset, 0)));
}

std::uint16_t ByteReader::uint16(std::int64_t offset) const {
    checkRange(offset, 2);
    const auto* p = data_.data() + offset;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

float ByteReader::float32(std::int64_t offset) const {
    const std::uint32_t bits = uint32(offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::span<const std::uint8_t> ByteReader::bytes(std::int64_t offset, std::int64_t length) const {
    checkRange(offset, length);
    return data_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

std::string ByteReader::string(std::int64_t offset, std::int64_t fieldLength) const {
    const auto field = bytes(offset, fieldLength);
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return latin1ToUtf8(std::span<const std::uint8_t>(field.begin(), end));
}

} // namespace radidu
