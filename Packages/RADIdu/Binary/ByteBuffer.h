#pragma once
// An owned, fixed run of bytes: either a vector taken over, or memory allocated without being filled, for a
// reader that overwrites all of it anyway (a file read whole: filling 40 MB with zeros first costs more than
// reading it on every core). Move-only; the bytes stay where they are when it moves.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace radidu {

class ByteBuffer {
public:
    ByteBuffer() = default;
    // Takes the vector's bytes over, without copying them.
    ByteBuffer(std::vector<std::uint8_t> bytes); // implicit: a vector of bytes is such a buffer
    // `size` bytes of unspecified value, to be written before they are read. Throws std::bad_alloc.
    static ByteBuffer uninitialized(std::size_t size);

    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::uint8_t* begin() const { return data_; }
    const std::uint8_t* end() const { return data_ + size_; }
    std::span<std::uint8_t> bytes() { return {data_, size_}; }
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

    // Keeps only the first `size` bytes (no more than there are).
    void shrink(std::size_t size);

private:
    std::vector<std::uint8_t> vector_;
    std::unique_ptr<std::uint8_t[]> raw_;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace radidu
