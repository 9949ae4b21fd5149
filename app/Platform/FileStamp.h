#pragma once
// What tells whether a file on disk is still the one a program last read or wrote, without reading it:
// its device and inode (the file, not the name: a replace by rename gives a new one), its size, and its
// modification and change times to the nanosecond. The change time is the one a writer can't set back: an
// edit that keeps the size and restores the modification time still moves it. Throws nothing.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace texelforge {

struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;

    // The file at the path, links followed; none when it can't be looked at.
    static std::optional<FileStamp> of(const std::filesystem::path& path);
    // The open file.
    static std::optional<FileStamp> of(int descriptor);

    // The stamp of what `st` describes.
    static FileStamp of(const struct stat& st);

    // Whether the file at the path is no longer the one `known` describes: how every writer checks, under
    // the file's lock and right before it places its own, that nobody wrote the file since it was read. No
    // stamp known, or no file there now (a file gone is no one's work to lose), is no change.
    static bool changedSince(const std::optional<FileStamp>& known, const std::filesystem::path& path);

    bool operator==(const FileStamp&) const = default;
};

} // namespace texelforge
