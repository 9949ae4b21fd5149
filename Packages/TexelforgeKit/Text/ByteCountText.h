#pragma once
// Byte counts as the file manager shows file sizes: decimal units (1 KB = 1000 bytes), whole bytes and
// kilobytes, one decimal for megabytes, two from gigabytes on, trailing zeros dropped ("Zero KB",
// "812 bytes", "5 KB", "1.2 MB", "3.41 GB"). Throws nothing.

#include <QString>

#include <cstdint>

namespace texelforgekit {

class ByteCountText {
public:
    ByteCountText() = delete;

    static QString file(std::int64_t byteCount);
};

} // namespace texelforgekit
