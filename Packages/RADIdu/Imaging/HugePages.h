#pragma once
// Large image buffers on huge pages where the system offers them only on request: a fresh 4 KiB page costs a
// fault of its own on first write, and a 1024 × 1024 picture in linear light spans 3,000 of them. A hint;
// nothing changes where huge pages are unavailable. Throws what the vector's allocation throws.

#include <cstddef>
#include <vector>

namespace radidu {

struct HugePages {
    HugePages() = delete;

    // Asks for huge pages behind the whole huge pages that lie inside the bytes at `data`.
    static void request(const void* data, std::size_t bytes);

    // Reserves room for `count` values, on huge pages where the buffer spans some, before anything is written
    // to it.
    template <typename T> static void reserve(std::vector<T>& values, std::size_t count) {
        values.reserve(count);
        request(values.data(), values.capacity() * sizeof(T));
    }
};

} // namespace radidu
