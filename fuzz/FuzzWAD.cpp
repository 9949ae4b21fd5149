// Opens arbitrary bytes as a WAD, decodes every lump and writes the container back.

#include "RADIdu/Formats/WAD2/WAD2Format.h"
#include "RADIdu/Formats/WAD3/WAD3Format.h"
#include "RADIdu/Formats/WADError.h"

#include <cstddef>
#include <cstdint>

using namespace radidu;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const WAD2Format wad2;
    static const WAD3Format wad3;
    std::vector<std::uint8_t> bytes(data, data + size);
    const TextureContainerFormat& format = wad3.matches(bytes) ? static_cast<const TextureContainerFormat&>(wad3) : wad2;
    try {
        const auto container = format.read(bytes, "quake", ReadOptions{{0x41, 0x43}});
        for (const auto& lump : container.lumps) {
            if (const auto* texture = lump.mipTexture()) {
                for (const auto& level : texture->mips) (void)level.pixelArray();
                if (texture->palette) (void)texture->palette->colors();
            } else {
                (void)format.describeOpaque(lump.payload().opaqueLump()->type, lump.payload().opaqueLump()->bytes);
            }
            const auto encoded = format.encodeLump(lump);
            (void)format.decodeLump(lump.name(), encoded.type, encoded.bytes);
        }
        const auto written = format.write(container);
        if (static_cast<std::int64_t>(written.size()) != format.fileSize(container)) __builtin_trap();
        (void)format.read(written, "quake", {});
    } catch (const WADError&) {
    }
    return 0;
}
