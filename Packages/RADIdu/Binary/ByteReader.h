#pragma once
// Bounds-checked little-endian reading of a byte buffer. Keeps no position: every read names its
// offset, counted from the buffer's first byte. A failed check throws WADError::truncated.

#include <cstdint>
#include <span>
#include <string>

namespace radidu {

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::int64_t count() const { return static_cast<std::int64_t>(data_.size()); }
    std::span<const std::uint8_t> data() const { return data_; }

    // Throws unless offset and length are not negative and the range lies within the buffer.
    void checkRange(std::int64_t offset, std::int64_t length) const {
        const std::int64_t n = count();
        if (offset >= 0 && length >= 0 && offset <= n && n - offset >= length) return;
        throwTruncated(offset, length);
    }

    std::uint8_t uint8(std::int64_t offset) const {
        checkRange(offset, 1);
        return data_[static_cast<std::size_t>(offset)];
    }
    std::uint16_t uint16(std::int64_t offset) const;
    std::uint32_t uint32(std::int64_t offset) const {
        checkRange(offset, 4);
        const auto* p = data_.data() + offset;
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    std::int32_t int32(std::int64_t offset) const { return static_cast<std::int32_t>(uint32(offset)); }
    float float32(std::int64_t offset) const;

    // The checked range as a view into the buffer (no copy).
    std::span<const std::uint8_t> bytes(std::int64_t offset, std::int64_t length) const;

    // A fixed-width name field: ISO 8859-1 bytes up to the first 0 (the whole field when it has none),
    // returned as UTF-8.
    std::string string(std::int64_t offset, std::int64_t fieldLength) const;

private:
    [[noreturn]] void throwTruncated(std::int64_t offset, std::int64_t length) const;

    std::span<const std::uint8_t> data_;
};

} // namespace radidu
