#pragma once
// Copying bytes between two open files from their current positions: copy_file_range where the files
// allow it, plain reads and writes where they don't; and writing bytes whole. Throws nothing.

#include <cstddef>

namespace texelforge {

namespace FileCopy {

// Copies `count` bytes. Returns 0, or the errno of the failure (EIO when the source ends early).
int copy(int from, int to, std::size_t count);

// Writes all of the bytes, however many calls it takes. Returns 0, or the errno of the failure (EIO when a
// write wrote nothing).
int writeAll(int to, const void* data, std::size_t size);

} // namespace FileCopy

} // namespace texelforge
