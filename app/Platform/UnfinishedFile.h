#pragma once
// A file that an interrupted write in place left unfinished (FilePlacement): it starts with the mark that
// such a write puts first and replaces last, which no WAD has. Every program that reads it says so, and
// names where the saved version is kept, rather than calling it no WAD; none of them changes it. Throws only
// where said.

#include "Platform/FileError.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace texelforge {

namespace UnfinishedFile {

inline constexpr std::string_view mark{"\0TF~", 4};

// Whether a file's first bytes are the mark.
bool isMarked(std::span<const std::uint8_t> head);

// Where the saved version of an interrupted write of the file is now: the copy of the newest entry whose
// record names the file (by its device and inode, or its resolved path), else the newest copy in
// "Recovered" noted for it; none when there is none, or none could be read.
std::optional<std::filesystem::path> keptCopy(const std::filesystem::path& file);

// Throws FileError::unfinished, naming the kept copy, when the file's first bytes are the mark.
void check(std::span<const std::uint8_t> head, const std::filesystem::path& file);

} // namespace UnfinishedFile

} // namespace texelforge
