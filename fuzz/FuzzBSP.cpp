// Reads arbitrary bytes as a compiled map: textures, names, game clues and the detected game.

#include "RADIdu/Formats/BSP/MapTextures.h"
#include "RADIdu/Formats/WADError.h"
#include "RADIdu/Games/GameProfileRegistry.h"

#include <cstddef>
#include <cstdint>

using namespace radidu;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    (void)MapTextures::detect(bytes);
    (void)GameProfileRegistry::standard().detectGameInMap(bytes);
    // Each reader gets its own try, so a WADError from one still lets the next run on the same
    // bytes.
    try {
        const auto contents = MapTextures::read(bytes);
        // Asking for each texture's first-level pixel array puts the pixel decoding to work as
        // well as the reading of names and sizes.
        for (const auto& lump : contents.textures) (void)lump.mipTexture()->mips[0].pixelArray();
    } catch (const WADError&) {
    }
    try {
        (void)MapTextures::names(bytes);
    } catch (const WADError&) {
    }
    try {
        (void)MapTextures::gameClues(bytes);
    } catch (const WADError&) {
    }
    // libFuzzer wants 0 here; only a crash or a sanitizer report marks a failing input.
    return 0;
}
