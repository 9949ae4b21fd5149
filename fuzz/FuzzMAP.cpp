// Reads arbitrary bytes as MAP text and detects its game.

#include "RADIdu/Formats/MAP/MapFile.h"
#include "RADIdu/Formats/WADError.h"
#include "RADIdu/Games/GameProfileRegistry.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        (void)radidu::GameProfileRegistry::standard().detectGame(radidu::MapFile::read({data, size}));
    } catch (const radidu::WADError&) {
    }
    return 0;
}
