// Loads arbitrary bytes that libheif takes for a HEIF file (HEIC, AVIF) the way pictures are imported:
// measured from the header, then decoded at a bounded size.

#include "TexelforgeKit/Imaging/ImageBridge.h"

#include <QByteArray>

#include <libheif/heif.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace texelforgekit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Everything else goes to Qt's readers, which are not ours to fuzz.
    if (size < 12 || heif_check_filetype(data, static_cast<int>(std::min<std::size_t>(size, 64))) !=
                         heif_filetype_yes_supported)
        return 0;
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto measured = ImageBridge::pixelSize(bytes);
    // The importer's bound is 1 GiB of pixels; the fuzzer's memory limit asks for less.
    if (measured && measured->width * measured->height > (std::int64_t{1} << 22)) return 0;
    if (const auto image = ImageBridge::loadImage(bytes, 64)) (void)image->constBits();
    return 0;
}
