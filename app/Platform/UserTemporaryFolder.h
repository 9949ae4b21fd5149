#pragma once
// The current user's own folder inside the shared temporary folder ("texelforge-<uid>", mode 0700), where
// the application keeps staging files and other private temporary files. Other users can write to the
// temporary folder, so the folder is accepted only when it is a real folder (not a link) owned by us.

#include <filesystem>

namespace texelforge {

namespace UserTemporaryFolder {

// The system's temporary folder ($TMPDIR, else /tmp).
std::filesystem::path systemTemporaryFolder();

// Where the folder is, without touching it.
std::filesystem::path location(const std::filesystem::path& temporaryFolder = systemTemporaryFolder());

// Creates the folder when missing and checks it. Throws FileError (Kind::folder) when it cannot be made or
// is not a folder of ours.
std::filesystem::path ensure(const std::filesystem::path& temporaryFolder = systemTemporaryFolder());

// Opens the folder for use with the *at() calls, checked as by ensure() but never created; -1 when it is
// absent or not ours. The caller closes the descriptor.
int open(const std::filesystem::path& temporaryFolder = systemTemporaryFolder());

} // namespace UserTemporaryFolder

} // namespace texelforge
