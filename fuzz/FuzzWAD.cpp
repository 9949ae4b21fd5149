// Opens arbitrary bytes as a WAD through the format registry (which detects the game), decodes every
// lump and writes the container back.

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Formats/WADError.h"

#include <cstddef>
#include <cstdint>

using namespace radidu;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& registry = FormatRegistry::standard();
    try {
        // read detects the format and the game; a WADError from it or from any later step ends
        // this input quietly.
        const auto container = registry.read({data, data + size});
        const auto& format = *registry.format(container.formatID);
        for (const auto& lump : container.lumps) {
            // Lumps that are not mip textures are taken as opaque payloads and described by the
            // format instead.
            if (const auto* texture = lump.mipTexture()) {
                for (const auto& level : texture->mips) (void)level.pixelArray();
                if (texture->palette) (void)texture->palette->colors();
            } else {
                (void)format.describeOpaque(lump.payload().opaqueLump()->type, lump.payload().opaqueLump()->bytes);
            }
            // Each lump is encoded and decoded again on its own, before the whole container is
            // written.
            const auto encoded = format.encodeLump(lump);
            (void)format.decodeLump(lump.name(), encoded.type, encoded.bytes);
        }
        // The written byte count must equal what fileSize predicts, else it traps; the written
        // bytes are then read back through the same format.
        const auto written = format.write(container);
        if (static_cast<std::int64_t>(written.size()) != format.fileSize(container)) __builtin_trap();
        (void)format.read(written, "quake", {});
    } catch (const WADError&) {
    }
    return 0;
}
