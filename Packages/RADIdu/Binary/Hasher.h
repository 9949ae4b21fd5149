#pragma once
// Hash values for value types: XXH3 with a seed drawn once per process, so hash values differ between
// runs and nothing may store them. Feed the same things in the same order to get the same value.

#include <cstddef>
#include <cstdint>
#include <span>

namespace radidu {

class Hasher {
public:
    Hasher();

    void combine(std::int64_t value);
    void combine(std::span<const std::uint8_t> bytes);

    std::size_t finalize() const { return static_cast<std::size_t>(state_); }

    static std::uint64_t processSeed();

private:
    std::uint64_t state_;
};

} // namespace radidu
