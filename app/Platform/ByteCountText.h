#pragma once
// A byte count as the desktop shows file sizes: decimal units, "1 byte", "768 bytes", "2 kB", "1.5 MB",
// "1.23 GB", and zero spelled out ("Zero kB"). Throws nothing.

#include <QString>

#include <cstdint>

namespace texelforge {

namespace ByteCountText {

QString file(std::int64_t count);

} // namespace ByteCountText

} // namespace texelforge
