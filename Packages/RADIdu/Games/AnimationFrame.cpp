/*
 * Hashes a frame from its base's bytes, its variant, index and cycle: the same four fields its
 * defaulted equality compares.
 */
#include "RADIdu/Games/AnimationFrame.h"

#include "RADIdu/Binary/Hasher.h"

#include <span>

namespace radidu {

std::size_t AnimationFrame::hashValue() const {
    Hasher hasher;
    hasher.combine(std::span(reinterpret_cast<const std::uint8_t*>(base.data()), base.size()));
    hasher.combine(static_cast<std::int64_t>(variant));
    hasher.combine(index);
    hasher.combine(static_cast<std::int64_t>(cycle));
    return hasher.finalize();
}

} // namespace radidu
