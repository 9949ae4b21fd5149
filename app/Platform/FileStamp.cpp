/*
 * Builds stamps from stat results, by path with links followed or by open descriptor, and tells
 * whether the file now at a path differs from a known stamp.
 */
#include "Platform/FileStamp.h"

namespace texelforge {

FileStamp FileStamp::of(const struct stat& st) {
    // Nanosecond fields are kept so two writes within the same second still differ.
    return {static_cast<std::uint64_t>(st.st_dev),         static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),         static_cast<std::int64_t>(st.st_mtim.tv_sec),
            static_cast<std::int64_t>(st.st_mtim.tv_nsec), static_cast<std::int64_t>(st.st_ctim.tv_sec),
            static_cast<std::int64_t>(st.st_ctim.tv_nsec)};
}

std::optional<FileStamp> FileStamp::of(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return of(st);
}

std::optional<FileStamp> FileStamp::of(int descriptor) {
    struct stat st {};
    if (::fstat(descriptor, &st) != 0) return std::nullopt;
    return of(st);
}

bool FileStamp::changedSince(const std::optional<FileStamp>& known, const std::filesystem::path& path) {
    if (!known) return false;
    const auto now = of(path);
    // A path that can't be looked at now yields false; any differing field counts, such as a new
    // inode after a rename.
    return now && *now != *known;
}

} // namespace texelforge
