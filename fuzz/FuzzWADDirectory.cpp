// Lists arbitrary bytes as a WAD directory (detecting its game) and decodes every entry on demand.

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Formats/WAD2/WAD2Format.h"
#include "RADIdu/Formats/WAD3/WAD3Format.h"
#include "RADIdu/Formats/WADError.h"

#include <cstddef>
#include <cstdint>

using namespace radidu;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built once for the whole run; their addresses only pick which magic digit each pass writes.
    static const WAD2Format wad2;
    static const WAD3Format wad3;
    for (const TextureContainerFormat* format : {static_cast<const TextureContainerFormat*>(&wad2),
                                                 static_cast<const TextureContainerFormat*>(&wad3)}) {
        std::vector<std::uint8_t> bytes(data, data + size);
        // Each pass rewrites the fourth byte of the magic, so one input is listed once as WAD2 and
        // once as WAD3; inputs shorter than 4 bytes go through unchanged in both passes.
        if (size >= 4) bytes[3] = format == &wad2 ? '2' : '3';
        try {
            // bytes is built anew at the top of each pass, so it can be moved here.
            const auto directory = FormatRegistry::standard().readDirectory(std::move(bytes));
            for (const auto& entry : directory.entries) {
                const Lump lump = directory.lump(entry);
                // Each lump is built from its entry only when asked for; drawablePixels then
                // decodes its first level.
                if (const auto* texture = lump.mipTexture()) (void)texture->mips[0].drawablePixels();
            }
        } catch (const WADError&) {
        }
    }
    return 0;
}
