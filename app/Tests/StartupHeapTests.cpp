#include "App/StartupHeap.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace texelforge;

namespace {

// Whether every whole page of [block, block + size) is in memory.
bool resident(const void* block, std::size_t size) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(page - 1);
    std::vector<unsigned char> pages((end - begin) / page);
    if (::mincore(reinterpret_cast<void*>(begin), end - begin, pages.data()) != 0) return false;
    for (const unsigned char state : pages)
        if (!(state & 1)) return false;
    return true;
}

} // namespace

TEST(StartupHeapTests, TheFirstWindowsLargeBlocksComeFromPagesAlreadyInMemory) {
    {
        StartupHeap memory(std::size_t(8) << 20);
        memory.wait();
    }
    // As large as a window's picture: from the heap, and in memory before it is first written.
    const std::size_t size = std::size_t(4) << 20;
    void* picture = std::malloc(size);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(resident(picture, size));
    std::free(picture);
}
