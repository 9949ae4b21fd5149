#pragma once
// A file that a write in place (FilePlacement) hasn't finished: it starts with the mark that such a write
// puts first and replaces last, which no WAD has. While the writer holds the file's lock, the write is
// under way, and a reader says that another program is writing the file; once it doesn't, the write was
// interrupted, and every program that reads the file says so and names where the saved version is kept,
// rather than calling it no WAD. None of them changes it. Throws only where said.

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

// Whether the open file starts with the mark; `error` is the errno of a failed read (then not marked).
struct MarkRead {
    bool marked = false;
    int error = 0;
};
MarkRead markOf(int fd);
// The same for the file at the path; one that can't be read isn't marked.
bool isMarked(const std::filesystem::path& file);

// Where the saved version of an interrupted write of the file is now: the copy of the newest entry whose
// record names the file (by its device and inode, or its resolved path), else the newest copy in
// "Recovered" noted for it; none when there is none, or none could be read.
std::optional<std::filesystem::path> keptCopy(const std::filesystem::path& file);

// Whether a program (this one too, but not this thread) holds the lock of the file now: a write of it is
// under way.
bool beingWritten(const std::filesystem::path& file);

// When the file's first bytes are the mark: throws FileError::Kind::beingWritten while a write of it is under
// way, else FileError::unfinished, naming the kept copy.
void check(std::span<const std::uint8_t> head, const std::filesystem::path& file);

} // namespace UnfinishedFile

} // namespace texelforge
