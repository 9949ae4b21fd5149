// Reads arbitrary bytes as a TGA picture: the header, the checks that tell a TGA file from other content,
// and the decoder within the size its callers allow.

#include "TexelforgeKit/Imaging/TGADecoder.h"

#include <cstddef>
#include <cstdint>
#include <span>

using namespace texelforgekit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const bool footer = TGADecoder::hasFooter(bytes);
    const auto header = TGADecoder::header(bytes);
    if (!header) return 0;
    (void)header->maxEncodedSize();
    (void)TGADecoder::looksLikeTGA(*header, static_cast<std::int64_t>(size), footer);
    // Callers bound the picture before decoding it (4 bytes a pixel); here, to stay within the fuzzer's
    // memory limit, at 4 megapixels.
    if (header->width * header->height > (std::int64_t{1} << 22)) return 0;
    if (const auto image = TGADecoder::decode(bytes)) (void)image->constBits();
    return 0;
}
