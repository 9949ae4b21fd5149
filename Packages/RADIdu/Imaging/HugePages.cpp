#include "RADIdu/Imaging/HugePages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace radidu {

void HugePages::request(const void* data, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
    // Only the whole huge pages inside the buffer: its neighbours' memory is left as it is.
    constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (start + bytes) & ~(huge - 1);
    // A failure only means small pages, as without the hint.
    if (data != nullptr && end > first) (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace radidu
