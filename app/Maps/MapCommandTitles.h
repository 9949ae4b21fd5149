#pragma once
// The titles of map commands that depend on how many maps are connected. Throws nothing.

#include <QString>

#include <cstddef>

namespace texelforge::MapCommandTitles {

// "Stop Comparing with the Map" for exactly one map, else "Stop Comparing with All Maps".
QString stopComparing(std::size_t connectedMaps);

} // namespace texelforge::MapCommandTitles
