#include "RADIdu/Binary/Hasher.h"

#include <random>
#include <xxhash.h>

namespace radidu {

std::uint64_t Hasher::processSeed() {
    static const std::uint64_t seed = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }();
    return seed;
}

Hasher::Hasher() : state_(processSeed()) {}

// Each step is keyed by everything fed before it, so order matters and no state needs allocating.
void Hasher::combine(std::int64_t value) {
    state_ = XXH3_64bits_withSeed(&value, sizeof value, state_);
}

void Hasher::combine(std::span<const std::uint8_t> bytes) {
    state_ = XXH3_64bits_withSeed(bytes.data(), bytes.size(), state_);
}

} // namespace radidu
