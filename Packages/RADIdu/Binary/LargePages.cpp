#include "RADIdu/Binary/LargePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace radidu::LargePages {

namespace {
constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
constexpr std::size_t smallest = 4 * hugePage;
} // namespace

void advise(const void* data, std::size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
    if (!data || bytes < smallest) return;
    const auto start = (reinterpret_cast<std::uintptr_t>(data) + hugePage - 1) & ~(hugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(hugePage - 1);
    if (end <= start) return;
    // Refused advice (no transparent huge pages here) leaves the memory as it was.
    (void)::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace radidu::LargePages
