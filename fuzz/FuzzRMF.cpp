// Reads arbitrary bytes as a Hammer RMF map source.

#include "RADIdu/Formats/RMF/RMFFile.h"
#include "RADIdu/Formats/WADError.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        (void)radidu::RMFFile::read({data, size});
    } catch (const radidu::WADError&) {
    }
    return 0;
}
