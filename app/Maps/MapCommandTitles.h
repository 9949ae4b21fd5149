#pragma once
// The titles of the map commands and headers, singular for a count of exactly one and plural for every
// other count, 0 included. Throws nothing.

#include <QString>

#include <cstddef>

namespace texelforge::MapCommandTitles {

// "Stop Comparing with the Map" / "Stop Comparing with All Maps".
QString stopComparing(std::size_t count);
// "Every texture the map uses is in this WAD." / "Every texture the maps use is in this WAD."
QString nothingMissing(std::size_t count);
// "WADs the Map Lists" / "WADs the Maps List".
QString listedWADs(std::size_t count);

} // namespace texelforge::MapCommandTitles
