#pragma once
// Advice for the large arrays a read of a big directory fills: a million entries take hundreds of
// megabytes, and faulting them in one small page at a time costs more than filling them (much more on a
// virtual machine). Huge pages, where the kernel grants them on request, take 512 times fewer faults.
// Only advice: where it is refused or unsupported nothing changes. Throws nothing.

#include <cstddef>
#include <vector>

namespace radidu::LargePages {

// For the whole huge pages inside `bytes` bytes from `data`; nothing for a run of less than a few of them.
void advise(const void* data, std::size_t bytes) noexcept;

// For the capacity of a vector that was just reserved and not yet filled.
template <typename T> void advise(const std::vector<T>& reserved) noexcept {
    advise(reserved.data(), reserved.capacity() * sizeof(T));
}

} // namespace radidu::LargePages
