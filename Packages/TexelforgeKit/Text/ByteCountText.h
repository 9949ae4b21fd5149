#pragma once
// A byte count as the desktop shows file sizes: decimal units, "1 byte", "812 bytes", "5 KB", "1.2 MB",
// "3.41 GB", and zero spelled out ("Zero KB"). Numbers follow the current locale. Throws nothing.

#include <QString>

#include <cstdint>

namespace texelforgekit::ByteCountText {

QString file(std::int64_t count);

} // namespace texelforgekit::ByteCountText
