#include "Platform/UnfinishedFile.h"

#include "Platform/FileLock.h"
#include "Platform/InPlaceEntry.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace texelforge::UnfinishedFile {

bool isMarked(std::span<const std::uint8_t> head) {
    return head.size() >= mark.size() &&
           std::equal(mark.begin(), mark.end(), head.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

MarkRead markOf(int fd) {
    std::array<std::uint8_t, mark.size()> head{};
    ssize_t read = 0;
    while ((read = ::pread(fd, head.data(), head.size(), 0)) < 0 && errno == EINTR) {
    }
    if (read < 0) return {false, errno};
    return {static_cast<std::size_t>(read) == head.size() && isMarked(head), 0};
}

bool isMarked(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    const bool marked = markOf(fd).marked;
    ::close(fd);
    return marked;
}

std::optional<std::filesystem::path> keptCopy(const std::filesystem::path& file) {
    return InPlaceEntry::savedVersion(file);
}

bool beingWritten(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return false;
    // A reader that holds the lock itself, for a write of its own, reads what an interrupted write left.
    if (FileLock::heldHere(st)) return false;
    return FileLock::heldInThisProcess(st) || FileLock::heldElsewhere(file);
}

void check(std::span<const std::uint8_t> head, const std::filesystem::path& file) {
    if (!isMarked(head)) return;
    // Marked while its writer holds the lock: a write under way, not one that was cut short.
    if (beingWritten(file)) throw FileError(FileError::Kind::beingWritten, file);
    throw FileError::unfinished(file, keptCopy(file));
}

} // namespace texelforge::UnfinishedFile
