// Recognises, decodes and re-encodes a single mip texture lump, in both WAD flavours.

#include "RADIdu/Formats/WAD3/WAD3Format.h"
#include "RADIdu/Formats/WADError.h"
#include "RADIdu/Formats/WADFile/MipTextureCodec.h"

#include <cstddef>
#include <cstdint>

using namespace radidu;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    (void)MipTextureCodec::hasStandardLayout(bytes);
    // Only bytes that decode accepts go on to the round trip.
    if (const auto texture = MipTextureCodec::decode(bytes)) {
        const auto encoded = MipTextureCodec::encode(*texture, "FUZZ");
        // The written size must equal what encodedSize predicts; a mismatch traps, which the
        // fuzzer reports as a crash.
        if (static_cast<std::int64_t>(encoded.size()) != MipTextureCodec::encodedSize(*texture)) __builtin_trap();
    }
    if (const auto texture = WAD3Format::decodeOwned(bytes)) (void)WAD3Format::encode(*texture, "FUZZ");
    // Outside any try, so any exception decodeLump throws ends the run as a crash; only encoding
    // the lump back may fail with WADError.
    const Lump lump = WAD3Format().decodeLump("FUZZ", 0x43, {bytes.begin(), bytes.end()});
    try {
        (void)WAD3Format().encodeLump(lump);
    } catch (const WADError&) {
    }
    return 0;
}
