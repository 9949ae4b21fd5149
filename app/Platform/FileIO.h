#pragma once
// Reading a user's file into memory the program owns, with pread: never mapped, since another program
// truncating a mapped file kills the reader on Linux. Throws FileError.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace texelforge {

namespace FileIO {

using Bytes = std::vector<std::uint8_t>;

// The whole file as it is now (a file shortened meanwhile gives what was there). A folder, device or pipe
// throws FileError::Kind::readCorruptFile; any other failure FileError::Kind::read.
Bytes readAll(const std::filesystem::path& path);

// Reads from `offset` until `out` is full or the file ends, repeating short and interrupted reads. Returns
// the number of bytes read, or -1 with errno set.
std::int64_t readAt(int descriptor, std::int64_t offset, std::span<std::uint8_t> out);

} // namespace FileIO

} // namespace texelforge
