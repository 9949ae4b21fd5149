#pragma once
// Little-endian appending to one growing buffer. Nothing is ever overwritten; nothing fails.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace radidu {

class ByteWriter {
public:
    void reserve(std::size_t capacity) { data_.reserve(capacity); }

    void uint8(std::uint8_t value) { data_.push_back(value); }
    void uint16(std::uint16_t value);
    void uint32(std::uint32_t value);
    void bytes(std::span<const std::uint8_t> bytes) { data_.insert(data_.end(), bytes.begin(), bytes.end()); }
    void zeros(std::size_t count) { data_.resize(data_.size() + count, 0); }

    // A name field of exactly fieldLength bytes: the first fieldLength - 1 Unicode scalars of the UTF-8
    // text, a scalar above U+00FF as '?', then zeros. The field always ends in at least one 0.
    void string(std::string_view text, std::int64_t fieldLength);

    std::size_t size() const { return data_.size(); }
    const std::vector<std::uint8_t>& data() const& { return data_; }
    std::vector<std::uint8_t> take() { return std::move(data_); }

private:
    std::vector<std::uint8_t> data_;
};

} // namespace radidu
