#include "App/StartupHeap.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace texelforge {

namespace {

// Grows the heap and takes the memory back; the work that puts its pages in place, or none.
std::function<void()> grownHeap(std::size_t bytes) {
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
    void* block = std::malloc(bytes);
    if (!block) return {};
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    std::free(block);
    // Only whole pages inside the block, which is now free memory at the top of the heap.
    constexpr std::uintptr_t page = 4096;
    const std::uintptr_t begin = (at + page - 1) & ~(page - 1);
    const std::uintptr_t end = (at + bytes) & ~(page - 1);
    if (end <= begin) return {};
    // Had the block come from a map of its own, it is gone again: the kernel then refuses, harmlessly.
    return
        [begin, end] { (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE); };
}

} // namespace

StartupHeap::StartupHeap(std::size_t bytes) : StartupWork(grownHeap(bytes)) {}

} // namespace texelforge
