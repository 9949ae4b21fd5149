/*
 * Makes version-4 identifiers from a per-thread 64-bit Mersenne Twister seeded on first use, and
 * prints them as hex.
 */
#include "RADIdu/Model/UUID.h"

#include <random>

namespace radidu {

namespace {
std::mt19937_64& generator() {
    // thread_local gives each thread its own engine, seeded once from six random_device draws, so
    // threads never share generator state.
    thread_local std::mt19937_64 engine = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    return engine;
}
} // namespace

UUID::UUID() {
    const std::uint64_t a = generator()(), b = generator()();
    for (int i = 0; i < 8; ++i) {
        // Bytes 0 to 7 come from a and 8 to 15 from b, lowest byte first.
        bytes_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(a >> (8 * i));
        bytes_[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(b >> (8 * i));
    }
    // Sets the high nibble of byte 6 to 4 (the version) and the top two bits of byte 8 to 10 (the
    // variant), overwriting those random bits.
    bytes_[6] = static_cast<std::uint8_t>((bytes_[6] & 0x0F) | 0x40);
    bytes_[8] = static_cast<std::uint8_t>((bytes_[8] & 0x3F) | 0x80);
}

UUID UUID::fromBytes(const std::array<std::uint8_t, 16>& bytes) {
    // NoInit skips the random constructor, so no generator draws are spent on bytes that are
    // overwritten at once.
    UUID id{NoInit{}};
    id.bytes_ = bytes;
    return id;
}

std::string UUID::string() const {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give 8-4-4-4-12: 32 digits plus 4 dashes fill the 36
        // reserved characters.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(digits[bytes_[i] >> 4]);
        out.push_back(digits[bytes_[i] & 0xF]);
    }
    return out;
}

} // namespace radidu
