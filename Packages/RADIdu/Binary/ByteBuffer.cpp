/*
 * Owns the bytes through either vector_ or raw_, with data_ and size_ pointing at whichever holds
 * them. A move hands over that owner and the pointer together, so the bytes keep their address.
 */
#include "RADIdu/Binary/ByteBuffer.h"

#include <algorithm>
#include <new>
#include <utility>

namespace radidu {

ByteBuffer::ByteBuffer(std::vector<std::uint8_t> bytes)
    : vector_(std::move(bytes)), data_(vector_.data()), size_(vector_.size()) {}

ByteBuffer ByteBuffer::uninitialized(std::size_t size) {
    ByteBuffer buffer;
    // Default-initialised: no byte is written here.
    buffer.raw_.reset(new std::uint8_t[std::max<std::size_t>(size, 1)]);
    buffer.data_ = buffer.raw_.get();
    buffer.size_ = size;
    return buffer;
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : vector_(std::move(other.vector_)), raw_(std::move(other.raw_)), data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    if (this == &other) return *this;
    vector_ = std::move(other.vector_);
    raw_ = std::move(other.raw_);
    // Leaves other null and of size 0, so it reads as an empty buffer.
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    return *this;
}

void ByteBuffer::shrink(std::size_t size) {
    // Only lowers size_ and keeps the allocation; a larger size changes nothing.
    size_ = std::min(size_, size);
}

} // namespace radidu
