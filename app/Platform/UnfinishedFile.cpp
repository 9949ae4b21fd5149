#include "Platform/UnfinishedFile.h"

#include "Platform/InPlaceEntry.h"
#include "Platform/StateFolder.h"

#include <algorithm>
#include <sys/stat.h>
#include <tuple>

namespace texelforge::UnfinishedFile {

namespace {

bool present(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// When the note at `path` was written; none when it isn't there.
std::optional<struct timespec> writtenAt(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return st.st_mtim;
}

} // namespace

bool isMarked(std::span<const std::uint8_t> head) {
    return head.size() >= mark.size() &&
           std::equal(mark.begin(), mark.end(), head.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

std::optional<std::filesystem::path> keptCopy(const std::filesystem::path& file) {
    struct stat st {};
    const bool found = ::stat(file.c_str(), &st) == 0;
    const auto name = InPlaceEntry::resolved(file);
    const auto folder = StateFolder::location();
    std::optional<std::filesystem::path> newest;
    struct timespec newestAt {};
    const auto consider = [&](const std::filesystem::path& copy, const struct timespec& at) {
        if (!present(copy)) return;
        if (newest && std::tie(at.tv_sec, at.tv_nsec) <= std::tie(newestAt.tv_sec, newestAt.tv_nsec)) return;
        newest = copy;
        newestAt = at;
    };
    for (const auto& entry : StateFolder::entries(InPlaceEntry::prefix)) {
        const auto path = folder / entry;
        const auto record = InPlaceEntry::readRecord(path);
        const auto at = writtenAt(path / InPlaceEntry::recordName);
        if (record.value && at &&
            ((found && record.value->device == static_cast<std::uint64_t>(st.st_dev) &&
              record.value->inode == static_cast<std::uint64_t>(st.st_ino)) ||
             record.value->target == name))
            consider(path / InPlaceEntry::copyName, *at);
        // A copy that was moved to "Recovered" as its entry went.
        const auto aside = InPlaceEntry::readAside(path / InPlaceEntry::asideName);
        const auto noted = writtenAt(path / InPlaceEntry::asideName);
        if (aside.value && noted && !present(path / InPlaceEntry::copyName) &&
            (aside.value->target == name || (record.value && record.value->target == name)))
            consider(aside.value->copy, *noted);
    }
    for (const auto& note : StateFolder::entries(InPlaceEntry::recoveredPrefix)) {
        const auto aside = InPlaceEntry::readAside(folder / note);
        const auto at = writtenAt(folder / note);
        if (aside.value && at && aside.value->target == name) consider(aside.value->copy, *at);
    }
    return newest;
}

void check(std::span<const std::uint8_t> head, const std::filesystem::path& file) {
    if (isMarked(head)) throw FileError::unfinished(file, keptCopy(file));
}

} // namespace texelforge::UnfinishedFile
