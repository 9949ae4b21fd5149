#pragma once
// Reads the texture names and the world entity's keys out of a Hammer RMF 2.2 map source, walking the
// object tree only as far as the faces and skipping everything else by its known size. An RMF file lists
// no WADs, so the result's wadPaths are always empty. Reading throws WADError.

#include "RADIdu/Formats/MAP/MapFile.h"

#include <array>
#include <cstdint>
#include <span>

namespace radidu {

class RMFFile {
public:
    RMFFile() = delete;

    // Found at offset 4, after the version.
    static constexpr std::array<std::uint8_t, 3> magic{'R', 'M', 'F'};

    // At least 7 bytes with the magic at offset 4.
    static bool matches(std::span<const std::uint8_t> data);

    // Throws unknownFormat for data that does not match or holds an object it cannot walk (also groups
    // nested 64 deep), unsupportedFormat for a version other than 2.2, invalidLumpCount for a count that
    // cannot fit in the bytes left, and truncated where the bytes end inside a field.
    static MapFile read(std::span<const std::uint8_t> data);
};

} // namespace radidu
