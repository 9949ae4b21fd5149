#pragma once
// The user's state folder for Texelforge ($XDG_STATE_HOME/texelforge, else ~/.local/state/texelforge, mode
// 0700): what must outlive a crash and a restart, unlike the temporary folder. Its entries are named
// "<prefix><pid>-<boot>-s<start>-<UUID>" ("<prefix><pid>-<boot>-<UUID>" of older builds): the owner's
// process identifier, the start of the boot's identifier and the process's start (ProcessOwner), so that a
// later start can tell an entry whose owner ended, also where its identifier went to another process,
// after a restart or before. Throws only where said.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace texelforge {

namespace StateFolder {

// Where the folder is, without touching it; empty when neither XDG_STATE_HOME nor HOME is set.
std::filesystem::path location();
// Creates the folder when missing. Throws FileError (Kind::write), also when there is no location.
std::filesystem::path ensure();

// A new entry name of this process.
std::string newEntryName(const std::string& prefix);
// Whether an entry of that prefix belongs to a process that has ended (or to an earlier boot); none for a
// name that is no such entry.
std::optional<bool> ownerHasEnded(const std::string& name, const std::string& prefix);
// Whether the entry is this process's own.
bool isOwn(const std::string& name, const std::string& prefix);

// The names in the folder with that prefix. `error`, when given, gets 0, or the errno of a folder that
// can't be listed (then there are none); a folder that isn't there has no entries.
std::vector<std::string> entries(const std::string& prefix, int* error = nullptr);

// Writes the bytes to a new file at `path` (not there before); `flushed`, to disk with its folder before
// this returns. Throws FileError (Kind::write).
void writeNew(const std::filesystem::path& path, const std::string& bytes, bool flushed = true);
// The whole of a small file; none when it can't be read. `error`, when given, gets 0, or ENOENT for a file
// that isn't there, or the errno of why it couldn't be read: only ENOENT says there is nothing.
std::optional<std::string> readSmall(const std::filesystem::path& path, int* error = nullptr);

// What a file of the folder is said to fail with when it is a link, a folder, a pipe or a device where a
// file of ours belongs: no system call gives it.
inline constexpr int notAFile = 4096;
// Opens a file of the folder with `flags`, never through a link at its name nor waiting for a pipe, and
// only where it is a regular file: the descriptor, else -1 with errno set (notAFile for anything else).
int openFile(const std::filesystem::path& path, int flags);
// Flushes the folder's entries to disk: 0, else the errno of opening or flushing it.
int flushFolder(const std::filesystem::path& folder);

} // namespace StateFolder

} // namespace texelforge
