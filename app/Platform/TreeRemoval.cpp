/*
 * Removes a tree by descriptor: each folder is opened relative to its parent without following a
 * link, emptied, then removed.
 */
#include "Platform/TreeRemoval.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace texelforge::TreeRemoval {

bool removeEntry(int folder, const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
    if (::unlinkat(folder, name.c_str(), 0) == 0) return true;
    // Unlinking a folder fails with EISDIR or EPERM; any other error ends here, true only when
    // nothing was there.
    if (errno != EISDIR && errno != EPERM) return errno == ENOENT;

    // A folder: O_NOFOLLOW makes a link that replaced it meanwhile fail here instead of being entered.
    const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0) return false;
    DIR* listing = ::fdopendir(inner);
    if (!listing) {
        ::close(inner);
        return false;
    }
    // All names are read before any removal, so removing does not disturb the listing in progress.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    for (const auto& child : names)
        removeEntry(::dirfd(listing), child);
    ::closedir(listing);
    // Children that could not be removed are not checked; the folder's own removal then fails and
    // reports it.
    return ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

bool removePath(const std::filesystem::path& path) {
    std::filesystem::path entry = path;
    // A trailing slash, as in "a/b/", leaves no file name; its parent path "a/b" names the entry.
    if (!entry.has_filename()) entry = entry.parent_path();
    if (!entry.has_filename()) return false;
    const std::filesystem::path parent = entry.has_parent_path() ? entry.parent_path() : ".";
    const int folder = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return errno == ENOENT;
    const bool removed = removeEntry(folder, entry.filename().string());
    ::close(folder);
    return removed;
}

} // namespace texelforge::TreeRemoval
