// Reads arbitrary bytes as MAP text.

#include "RADIdu/Formats/MAP/MapFile.h"
#include "RADIdu/Formats/WADError.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        (void)radidu::MapFile::read({data, size});
    } catch (const radidu::WADError&) {
    }
    return 0;
}
