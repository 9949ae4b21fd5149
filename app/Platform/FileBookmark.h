#pragma once
// A way back to a file that may have moved: versioned bytes holding the file's device, inode and path.
// Resolving never mounts, waits for or asks anything: the file at the path is found (stale when another
// inode is there now, as after a save that renamed a new file into place); a vanished path is sought by
// its inode in its old folder and the folders beside it, one level deep and within a bound, and a file
// found there has moved. Bytes that do not parse are no bookmark. Any thread; throws nothing.

#include <QByteArray>

#include <filesystem>
#include <optional>

namespace texelforge::FileBookmark {

struct Resolved {
    std::filesystem::path path;
    // The path holds another file than the one the bookmark was made of.
    bool stale = false;
};

// At most this many folders, and entries in all, are looked through for a moved file.
constexpr int searchedFolderLimit = 64;
constexpr int searchedEntryLimit = 20000;

// None when the file cannot be looked at.
std::optional<QByteArray> make(const std::filesystem::path& file);
// None for bytes that are no bookmark and for a file that is nowhere to be found.
std::optional<Resolved> resolve(const QByteArray& bookmark);

} // namespace texelforge::FileBookmark
